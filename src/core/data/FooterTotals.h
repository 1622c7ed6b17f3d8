#pragma once

#include "core/data/RowStore.h"
#include "db/Database.h"

#include <QList>
#include <QVariant>
#include <optional>
#include <vector>

namespace sd {

// Adds a value to an exact sum as a footer counts it (null counts nothing); false when the sum
// would leave the 64-bit range.
inline bool addExact(qint64& sum, const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return true;
    return !__builtin_add_overflow(sum, v.toLongLong(), &sum);
}

// Exact sums of some columns kept as the rows of a result go by; a sum that leaves the 64-bit
// range is marked as such, never wrapped.
struct Totals {
    QList<int> columns; // the summed columns of the result
    std::vector<qint64> sums;
    std::vector<char> overflow;

    void clear() {
        sums.assign(static_cast<size_t>(columns.size()), 0);
        overflow.assign(static_cast<size_t>(columns.size()), 0);
    }
    void add(size_t i, const QVariant& v) {
        if (!overflow[i] && !addExact(sums[i], v))
            overflow[i] = 1;
    }
    // One value: a whole number is added as it is, anything else as addExact reads it.
    void addCell(size_t k, const Cell& cell) {
        if (overflow[k] || cell.kind == Cell::Kind::Null)
            return;
        if (cell.kind != Cell::Kind::Integer)
            add(k, cell.toVariant());
        else if (__builtin_add_overflow(sums[k], cell.integer, &sums[k]))
            overflow[k] = 1;
    }
    void addStored(const RowStore& rows, int row) {
        for (qsizetype i = 0; i < columns.size(); ++i)
            addCell(static_cast<size_t>(i), rows.cell(row, columns[i]));
    }
    // The current row of a statement that holds the rowid first, then either every column of the
    // result or (`packed`) the summed columns alone.
    void addFrom(const Statement& st, bool packed) {
        for (qsizetype i = 0; i < columns.size(); ++i)
            addCell(static_cast<size_t>(i), st.cell(1 + (packed ? static_cast<int>(i) : columns[i])));
    }
    std::optional<qint64> result(qsizetype i) const {
        const size_t k = static_cast<size_t>(i);
        return overflow[k] ? std::nullopt : std::optional<qint64>(sums[k]);
    }
};

} // namespace sd
