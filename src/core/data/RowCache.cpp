/*
 * Keeps rows in a RowStore, with a hash from rowid to position in it. The first rows arrive
 * through adopt, and fetchPage adds later ones a page at a time. The two members must change
 * together, since a position means nothing once the store is reset.
 */
#include "core/data/RowCache.h"

#include "core/data/TableQuery.h"
#include "db/Database.h"

#include <QSet>
#include <algorithm>

namespace sd {

void RowCache::clear(int columns) {
    m_index.clear();
    m_rows.reset(columns);
}

void RowCache::adopt(const std::vector<qint64>& ids, RowStore rows) {
    m_index.clear();
    m_index.reserve(static_cast<qsizetype>(ids.size()));
    // Position i in `ids` is taken as the row number in `rows`, so both must have the same order
    // and length.
    for (size_t i = 0; i < ids.size(); ++i)
        m_index.insert(ids[i], static_cast<int>(i));
    m_rows = std::move(rows);
}

void RowCache::insert(qint64 id, const QVariantList& values) {
    m_index.insert(id, m_rows.append(values));
}

void RowCache::fetchPage(Database& db, const QString& table, const RowIds& ids, int row,
                         const QHash<qint64, QVariantList>& skip) {
    // Pages are aligned to multiples of kPageRows: row 300 gives first 256 and last 512, or the
    // end of a shorter result.
    const int first = row - row % kPageRows;
    const int last = std::min(static_cast<int>(ids.size()), first + kPageRows);
    QVariantList wanted;
    for (int i = first; i < last; ++i) {
        const qint64 id = ids[static_cast<size_t>(i)];
        if (id > 0 && !m_index.contains(id) && !skip.contains(id))
            wanted << id;
    }
    if (wanted.isEmpty())
        return;
    // With 4000 rows stored and 256 wanted, 4256 exceeds 4096 and the cache is emptied first.
    if (m_rows.rowCount() + wanted.size() > kRows)
        clear(m_rows.columnCount());
    QString marks = QStringLiteral("?");
    for (int i = 1; i < wanted.size(); ++i)
        marks += QStringLiteral(",?");
    Statement st(db, QStringLiteral("select rowid, ") + TableQuery(table).columnList() +
                         QStringLiteral(" from ") + quotedName(table) + QStringLiteral(" where rowid in (") +
                         marks + QLatin1Char(')'));
    st.bindAll(wanted);
    QSet<qint64> found;
    while (st.next()) {
        const qint64 id = st.integer(0);
        found.insert(id);
        // Column 0 is the rowid, so values are taken from column 1 on.
        m_index.insert(id, m_rows.appendFrom(st, 1));
    }
    // A row deleted elsewhere since the result was opened shows as empty.
    for (const QVariant& id : wanted) {
        // The blank entry also makes contains() true, so this id is not queried again while
        // cached.
        if (!found.contains(id.toLongLong()))
            insert(id.toLongLong(), QVariantList(m_rows.columnCount()));
    }
}

} // namespace sd
