#include "app/TMAIN.h"
#include "masterdata/Tkehu.h"
#include "masterdata/Txiangmu.h"
#include "masterdata/Txiangzhen.h"

namespace sd {

// Every working window opened from the main window's commands, by the caption it is given.
void registerChildWindows(TMAIN* main) {
    main->registerChild(QStringLiteral("客户档案"), [] { return new Tkehu; });
    main->registerChild(QStringLiteral("维修项目设置"), [] { return new Txiangmu; });
    main->registerChild(QStringLiteral("乡镇、村庄设置"), [] { return new Txiangzhen; });
}

} // namespace sd
