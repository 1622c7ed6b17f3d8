/*
 * Opens the shared lookup-table window on a two-column table, township beside village, through
 * DM1's ADOQuery18 and DataSource18, adding nothing of its own but the window title.
 */
#include "gui/masterdata/Txiangzhen.h"

#include "core/data/DM1.h"
#include "core/masterdata/LookupTables.h"

namespace sd {

Txiangzhen::Txiangzhen(QWidget* parent)
    : LookupTableWindow(QStringLiteral("xiangzhen"), QSize(316, 604), QStringLiteral("乡镇、村庄列表"),
                        DM1->ADOQuery18, DM1->DataSource18, townshipTable(),
                        {{QStringLiteral("乡镇"), QStringLiteral("乡镇"), 120},
                         {QStringLiteral("村庄"), QStringLiteral("村庄"), 120}},
                        parent) {
    setWindowTitle(QStringLiteral("乡镇、村庄设置"));
}

} // namespace sd
