#include "app/Startup.h"

#include "app/TMAIN.h"
#include "app/Tguanyu.h"
#include "masterdata/Txinzengkehu.h"
#include "masterdata/Txiugaikehu.h"
#include "security/Txiugaicaozuoyuan.h"
#include "transactions/Txiugaidinggoujilu.h"
#include "transactions/Txiugaiweixiujilu.h"

namespace sd {

void createStartupDialogs() {
    // Order matters: edit operator, about box, sales record editor, repair record editor,
    // edit customer, add customer.
    new Txiugaicaozuoyuan(MAIN);
    new Tguanyu(MAIN);
    new Txiugaidinggoujilu(MAIN);
    new Txiugaiweixiujilu(MAIN);
    new Txiugaikehu(MAIN);
    new Txinzengkehu(MAIN);
}

} // namespace sd
