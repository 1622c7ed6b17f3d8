/*
 * Describes the repair item and township tables as table queries, and collects the repair item
 * names by walking the scratch query, whose former result is lost.
 */
#include "core/masterdata/LookupTables.h"

#include "core/data/Query.h"

namespace sd {

TableQuery repairItemTable() {
    return {QStringLiteral("维修项目")};
}

TableQuery townshipTable() {
    return {QStringLiteral("乡镇"), {}, {}, QStringLiteral("乡镇")};
}

bool loadRepairItems(Query* scratch, QStringList* items, QString* error) {
    items->clear();
    if (!scratch->openTable(repairItemTable(), error))
        return false;
    for (scratch->first(); !scratch->eof(); scratch->next())
        *items << scratch->fieldText(QStringLiteral("维修项目"));
    return true;
}

} // namespace sd
