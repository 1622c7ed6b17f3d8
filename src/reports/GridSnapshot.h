#pragma once

#include "reports/export/ExportTable.h"

namespace sd {

class DBGrid;

// What the grid shows: its visible columns in display order with their titles, widths and
// alignment, every row of its query, and its footer row.
//
// With `moveToEnd` the query ends as after reading it first to last: the last row current and
// the query at its end of data. Otherwise the cursor is left alone.
ExportTable snapshotGrid(const DBGrid& grid, bool moveToEnd);

} // namespace sd
