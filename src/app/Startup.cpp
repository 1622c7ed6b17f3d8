#include "app/Startup.h"

#include "app/TMAIN.h"
#include "app/Tguanyu.h"

namespace sd {

void createStartupDialogs() {
    new Tguanyu(MAIN);
}

} // namespace sd
