#pragma once

#include "core/data/TableQuery.h"

#include <QStringList>

namespace sd {

class Query;

// The repair items a repair can tick (维修项目), in the table's order.
TableQuery repairItemTable();
// The townships with their villages (乡镇), by township.
TableQuery townshipTable();

// The names of the repair items, read on the scratch query.
bool loadRepairItems(Query* scratch, QStringList* items, QString* error = nullptr);

} // namespace sd
