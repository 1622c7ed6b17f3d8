#pragma once

#include "reports/export/ExportTable.h"

namespace sd {

class DBGrid;

// What the grid shows: its visible columns in display order with their titles, widths and
// alignment, every row of its query, and its footer row.
//
// `walkQuery` reads the rows the way a dataset is read, first to last: afterwards the last row
// is current and the query stands at its end of data. Otherwise the cursor is left alone.
ExportTable snapshotGrid(const DBGrid& grid, bool walkQuery);

} // namespace sd
