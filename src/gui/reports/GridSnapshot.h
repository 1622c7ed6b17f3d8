#pragma once

#include "gui/reports/export/ExportTable.h"

#include <functional>

namespace sd {

class DBGrid;

// What the grid shows: its visible columns in display order with their titles, widths and
// alignment, every row of its query, and its footer row.
//
// With `moveToEnd` the query ends as after reading it first to last: the last row current and
// the query at its end of data. Otherwise the cursor is left alone.
ExportTable snapshotGrid(const DBGrid& grid, bool moveToEnd);

// The same read a part at a time, so that a writer can take each part while the next is read:
// tables of the same columns, the first with at least `firstRows` records (all when fewer) and
// the footer row, the others with `partRows` records each, in order. Reading stops early when
// `put` returns false.
void snapshotGridInParts(const DBGrid& grid, bool moveToEnd, int firstRows, int partRows,
                         const std::function<bool(ExportTable&&)>& put);

} // namespace sd
