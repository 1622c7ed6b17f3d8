/*
 * Shares a width out among columns in one of two ways: scaling designed widths up or down, or
 * keeping them and cutting only the overflow. Neither goes below a column's least width.
 */
#include "gui/ui/ColumnFit.h"

#include <algorithm>
#include <cmath>

namespace sd {

QList<int> fitColumnWidths(const QList<ColumnSpace>& columns, int available, ColumnFitMode mode) {
    const qsizetype n = columns.size();
    QList<int> widths(n);
    // Example: designed 100 and 100, least 20 and 120, available 200. The scale is 1, so the
    // second column is pinned at 120; the next pass gives 80 / 100 = 0.8, and the widths are 80
    // and 120.
    if (mode == ColumnFitMode::Proportional && available > 50) {
        // A column whose share is below its narrowest keeps that, and the others share what is left.
        QList<bool> pinned(n, false);
        double scale = 0;
        // A pass either pins another column or ends the loop, so n + 1 passes are enough.
        for (qsizetype pass = 0; pass <= n; ++pass) {
            qint64 freeBase = 0;
            qint64 room = available;
            for (qsizetype i = 0; i < n; ++i) {
                if (pinned[i])
                    room -= columns[i].least;
                else
                    freeBase += columns[i].designed;
            }
            // With every column pinned there is nothing to scale, and the division below would be
            // by zero.
            if (freeBase <= 0)
                break;
            scale = std::max(0.0, double(room) / double(freeBase));
            bool changed = false;
            for (qsizetype i = 0; i < n; ++i) {
                if (!pinned[i] && columns[i].designed * scale < columns[i].least) {
                    pinned[i] = true;
                    changed = true;
                }
            }
            if (!changed)
                break;
        }
        for (qsizetype i = 0; i < n; ++i)
            widths[i] =
                pinned[i] ? columns[i].least : std::max(columns[i].least, int(columns[i].designed * scale));
        return widths;
    }
    // Starting at minus the available width leaves the overflow: 300 + 200 in 400 gives 100.
    qint64 excess = -available;
    for (qsizetype i = 0; i < n; ++i) {
        widths[i] = std::max(columns[i].designed, columns[i].least);
        excess += widths[i];
    }
    if (available <= 50)
        return widths;
    for (const bool texts : {true, false}) {
        if (excess <= 0)
            break;
        qint64 slack = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (columns[i].text == texts)
                slack += widths[i] - columns[i].least;
        }
        if (slack <= 0)
            continue;
        // Rounding up may cut slightly too much but never too little: excess 100 over rooms of 100
        // and 50 cuts 67 and 34, leaving -1. The cut is limited to the room.
        const double share = std::min(1.0, double(excess) / double(slack));
        for (qsizetype i = 0; i < n; ++i) {
            if (columns[i].text != texts)
                continue;
            const int room = widths[i] - columns[i].least;
            const int cut = std::min(room, int(std::ceil(room * share)));
            widths[i] -= cut;
            excess -= cut;
        }
    }
    return widths;
}

} // namespace sd
