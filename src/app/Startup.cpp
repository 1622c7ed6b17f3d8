#include "app/Startup.h"

#include "app/TMAIN.h"
#include "app/Tguanyu.h"

namespace sd {

void createStartupDialogs() {
    // Order matters: edit operator, about box, sales record editor, repair record editor,
    // edit customer, add customer.
    new Tguanyu(MAIN);
}

} // namespace sd
