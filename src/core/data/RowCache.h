#pragma once

#include "core/data/RowStore.h"
#include "db/IntegerArray.h"

#include <QHash>
#include <QString>
#include <QVariantList>
#include <vector>

namespace sd {

class Database;

// The rows of a large result read so far, by rowid, as the database gave them. A page of rows is
// read by rowid when one of them is first shown; the cache holds at most kRows rows and starts
// again empty when a page would not fit (rows come back a page at a time when shown again).
class RowCache {
public:
    static constexpr int kPageRows = 256;
    static constexpr int kRows = 4096;

    // Empties the cache for rows of `columns` values.
    void clear(int columns);
    // Takes `rows`, the first rows of a result, whose rowids are `ids` in the same order.
    void adopt(const std::vector<qint64>& ids, RowStore rows);
    void insert(qint64 id, const QVariantList& values);
    void remove(qint64 id) { m_index.remove(id); }
    bool contains(qint64 id) const { return m_index.contains(id); }
    // Where the row of `id` is in rows(); -1 when it was not read.
    int find(qint64 id) const { return m_index.value(id, -1); }
    const RowStore& rows() const { return m_rows; }

    // Reads the page of `ids` (a result's rowids in its order) holding `row` from `table`, but for
    // the rows read already and those in `skip`. A row deleted since the result opened shows empty.
    void fetchPage(Database& db, const QString& table, const RowIds& ids, int row,
                   const QHash<qint64, QVariantList>& skip);

private:
    QHash<qint64, int> m_index; // where each row is in m_rows
    RowStore m_rows;
};

} // namespace sd
