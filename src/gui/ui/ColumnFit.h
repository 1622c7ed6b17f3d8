#pragma once

#include <QList>

namespace sd {

// What a list's column asks of the width: its designed width, the narrowest it may be (its title,
// numbers and totals whole), and whether it holds names, addresses or remarks that may be cut.
struct ColumnSpace {
    int designed = 80;
    int least = 20;
    bool text = false;
};

enum class ColumnFitMode {
    Proportional, // shares of the width in the designed proportions
    Designed,     // the designed widths, narrower only where they would overflow
};

// Widths for the columns in `available` pixels. Where even that does not fit, texts give up what
// they have above their narrowest first, then the other columns; a column is never narrower than
// its narrowest (what still does not fit scrolls).
QList<int> fitColumnWidths(const QList<ColumnSpace>& columns, int available, ColumnFitMode mode);

} // namespace sd
