#pragma once

#include "core/data/RowStore.h"
#include "db/IntegerArray.h"
#include "db/LargeArrays.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <bit>
#include <numeric>
#include <vector>

namespace sd {

// How a result orders two values of a column: null first, then numbers, then texts.
int compareValues(const QVariant& a, const QVariant& b);

using SortKeys = QList<QPair<int, Qt::SortOrder>>;

// The values of one sort column for every row of a result, ordered as compareValues orders the
// QVariants they stand for: a kind and four bytes a row (eight once a value needs them), and text
// only for rows that hold text.
class SortColumn {
public:
    enum Kind : unsigned char { Null, Integer, Real, Text };

    explicit SortColumn(size_t rows) : m_kinds(rows, Null), m_numbers(rows) {}

    void setInteger(size_t row, qint64 v) {
        m_kinds[row] = Integer;
        m_numbers.set(row, v);
    }
    void set(size_t row, const RowStore& rows, int at, int column) {
        const Cell cell = rows.cell(at, column);
        if (cell.kind == Cell::Kind::Integer)
            setInteger(row, cell.integer);
        else
            set(row, rows.value(at, column));
    }
    void set(size_t row, const QVariant& v);
    int compare(size_t a, size_t b) const {
        const Kind ka = m_kinds[a];
        const Kind kb = m_kinds[b];
        if (ka == Integer && kb == Integer) {
            const qint64 x = m_numbers[a];
            const qint64 y = m_numbers[b];
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        if (ka == Null || kb == Null)
            return ka == kb ? 0 : (ka == Null ? -1 : 1);
        const bool aNum = ka != Text;
        const bool bNum = kb != Text;
        if (aNum && bNum) {
            const double x = number(a);
            const double y = number(b);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        if (aNum != bNum)
            return aNum ? -1 : 1;
        return m_texts[a].compare(m_texts[b]);
    }

private:
    double number(size_t row) const {
        return m_kinds[row] == Integer ? static_cast<double>(m_numbers[row])
                                       : std::bit_cast<double>(m_numbers[row]);
    }

    LargeArray<Kind> m_kinds;
    IntegerArray m_numbers; // an integer, or the bits of a real
    LargeArray<QString> m_texts;
};

// The rows 0..n-1 in the order of `keys`, stable (rows that compare equal keep their order); the
// values of row i are at i in each key's column. Ties go by the row itself, which keeps them in
// order without the buffer a stable sort takes (half a result or more).
template <typename Index>
LargeArray<Index> sortedOrder(size_t n, const SortKeys& keys, const std::vector<SortColumn>& values) {
    LargeArray<Index> order(n);
    std::iota(order.begin(), order.end(), Index(0));
    std::sort(order.begin(), order.end(), [&](Index a, Index b) {
        for (qsizetype k = 0; k < keys.size(); ++k) {
            const int c =
                values[static_cast<size_t>(k)].compare(static_cast<size_t>(a), static_cast<size_t>(b));
            if (c != 0)
                return keys[k].second == Qt::AscendingOrder ? c < 0 : c > 0;
        }
        return a < b;
    });
    return order;
}

} // namespace sd
