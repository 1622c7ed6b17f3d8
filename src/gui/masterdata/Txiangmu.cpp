/*
 * Opens the shared lookup-table window on a one-column table through DM1's ADOQuery4 and
 * DataSource4, adding nothing of its own but the window title.
 */
#include "gui/masterdata/Txiangmu.h"

#include "core/data/DM1.h"
#include "core/masterdata/LookupTables.h"

namespace sd {

Txiangmu::Txiangmu(QWidget* parent)
    : LookupTableWindow(QStringLiteral("xiangmu"), QSize(315, 598), QStringLiteral("维修项目列表"),
                        DM1->ADOQuery4, DM1->DataSource4, repairItemTable(),
                        {{QStringLiteral("维修项目"), QStringLiteral("维修项目"), 120}}, parent) {
    setWindowTitle(QStringLiteral("维修项目设置"));
}

} // namespace sd
