#include "core/data/RowSort.h"

#include "core/data/Query.h"
#include "db/Database.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace sd {

int compareValues(const QVariant& a, const QVariant& b) {
    bool aNull = !a.isValid() || a.isNull();
    bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    bool aNum = a.typeId() == QMetaType::LongLong || a.typeId() == QMetaType::Double;
    bool bNum = b.typeId() == QMetaType::LongLong || b.typeId() == QMetaType::Double;
    if (aNum && bNum) {
        if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong)
            return a.toLongLong() < b.toLongLong() ? -1 : (a.toLongLong() > b.toLongLong() ? 1 : 0);
        return a.toDouble() < b.toDouble() ? -1 : (a.toDouble() > b.toDouble() ? 1 : 0);
    }
    if (aNum != bNum)
        return aNum ? -1 : 1;
    return a.toString().compare(b.toString());
}

void SortColumn::set(size_t row, const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        m_kinds[row] = Null;
    } else if (v.typeId() == QMetaType::LongLong) {
        setInteger(row, v.toLongLong());
    } else if (v.typeId() == QMetaType::Double) {
        m_kinds[row] = Real;
        m_numbers.set(row, std::bit_cast<qint64>(v.toDouble()));
    } else {
        if (m_texts.empty())
            m_texts.resize(m_kinds.size());
        m_kinds[row] = Text;
        m_texts[row] = v.toString();
    }
}

namespace {

// Where each rowid of a result is in it, for the rows of a pass that reads them in another order:
// a table over the rowids' range where they are dense (at most 8 bytes a row), else the rows in
// rowid order, searched by halves.
class RowPositions {
public:
    static constexpr quint32 kNone = std::numeric_limits<quint32>::max();

    explicit RowPositions(const RowIds& ids) : m_ids(ids) {
        const size_t n = ids.size();
        if (n == 0)
            return;
        const auto [low, high] = ids.visit([](const auto& v) {
            const auto [l, h] = std::minmax_element(v.begin(), v.end());
            return std::pair<qint64, qint64>(*l, *h);
        });
        const quint64 span = static_cast<quint64>(high) - static_cast<quint64>(low);
        if (span / 2 < n) {
            m_low = low;
            m_table.assign(static_cast<size_t>(span + 1), kNone);
            for (size_t row = 0; row < n; ++row)
                m_table[offset(ids[row])] = static_cast<quint32>(row);
            return;
        }
        m_byId.resize(n);
        std::iota(m_byId.begin(), m_byId.end(), quint32(0));
        if (!ids.isSorted())
            std::sort(m_byId.begin(), m_byId.end(), [&ids](quint32 a, quint32 b) { return ids[a] < ids[b]; });
    }

    // The row of `id`; kNone when the result does not hold it.
    quint32 find(qint64 id) const {
        if (!m_table.empty()) {
            if (id < m_low)
                return kNone;
            const quint64 at = static_cast<quint64>(id) - static_cast<quint64>(m_low);
            return at < m_table.size() ? m_table[static_cast<size_t>(at)] : kNone;
        }
        const auto it = std::lower_bound(m_byId.begin(), m_byId.end(), id,
                                         [this](quint32 row, qint64 wanted) { return m_ids[row] < wanted; });
        return it != m_byId.end() && m_ids[*it] == id ? *it : kNone;
    }

private:
    size_t offset(qint64 id) const {
        return static_cast<size_t>(static_cast<quint64>(id) - static_cast<quint64>(m_low));
    }

    const RowIds& m_ids;
    qint64 m_low = 0;
    LargeArray<quint32> m_table; // by rowid less the lowest
    LargeArray<quint32> m_byId;
};

} // namespace

bool Query::lazySortOrder(const SortKeys& keys, RowIds* out) const {
    // The key values of every row at the row's place in the result: from the rows at hand when the
    // result was read whole, otherwise from one pass over the result that reads only the key
    // columns. A row the pass does not find (deleted since) sorts as null.
    const size_t n = m_ids.size();
    std::vector<SortColumn> values(static_cast<size_t>(keys.size()), SortColumn(n));
    bool atHand = m_whole;
    for (size_t i = 0; atHand && i < n; ++i) {
        const int at = m_cache.find(m_ids[i]);
        if (at < 0) {
            atHand = false;
            break;
        }
        for (qsizetype k = 0; k < keys.size(); ++k)
            values[static_cast<size_t>(k)].set(i, m_cache.rows(), at, keys[k].first);
    }
    if (!atHand) {
        values.assign(static_cast<size_t>(keys.size()), SortColumn(n));
        QStringList names;
        for (const auto& key : keys)
            names << quotedName(m_columns[key.first]);
        const QString select =
            QStringLiteral("select rowid, ") + names.join(QLatin1Char(',')) + QStringLiteral(" from ");
        // The order is what is being replaced; following it could mean one lookup per row.
        auto st = std::make_unique<Statement>(m_db, select + m_source);
        if (st->isValid())
            st->bindAll(m_params);
        else // every row of the table; those not in the result are skipped
            st = std::make_unique<Statement>(m_db, select + quotedName(m_table));
        // The pass comes in whatever order is quickest (often an index's on the key): each row's
        // values go straight to the row's place, found by its rowid.
        const RowPositions positions(m_ids);
        while (st->next()) {
            const quint32 row = positions.find(st->integer(0));
            if (row == RowPositions::kNone)
                continue;
            for (qsizetype k = 0; k < keys.size(); ++k) {
                const int column = static_cast<int>(k) + 1;
                SortColumn& target = values[static_cast<size_t>(k)];
                if (st->isInteger(column))
                    target.setInteger(row, st->integer(column));
                else
                    target.set(row, st->value(column));
            }
        }
        if (!st->isValid() || st->hasError())
            return false;
    }
    RowIds::Narrow order = sortedOrder<qint32>(n, keys, values);
    values.clear();
    values.shrink_to_fit();
    *out = m_ids.reordered(std::move(order));
    return true;
}

void Query::sortRows(const SortKeys& keys) {
    if (recordCount() < 2 || keys.isEmpty())
        return;
    if (m_state != State::Browse) {
        QString err;
        if (!post(&err)) {
            emit postFailed(err);
            return;
        }
    }
    if (m_lazy) {
        RowIds order;
        if (!lazySortOrder(keys, &order))
            return;
        const qint64 currentId = m_current >= 0 ? m_ids[static_cast<size_t>(m_current)] : 0;
        emit aboutToReset();
        m_ids = std::move(order);
        const size_t at = m_ids.indexOf(currentId);
        m_current = at == m_ids.size() ? (m_ids.empty() ? -1 : 0) : static_cast<int>(at);
        emit wasReset();
        emit currentChanged(m_current);
        return;
    }
    const size_t n = static_cast<size_t>(m_rows.rowCount());
    std::vector<SortColumn> values(static_cast<size_t>(keys.size()), SortColumn(n));
    for (size_t i = 0; i < n; ++i) {
        for (qsizetype k = 0; k < keys.size(); ++k)
            values[static_cast<size_t>(k)].set(i, m_rows, static_cast<int>(i), keys[k].first);
    }
    const LargeArray<size_t> order = sortedOrder<size_t>(n, keys, values);
    emit aboutToReset();
    int newCurrent = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        if (static_cast<int>(order[i]) == m_current)
            newCurrent = static_cast<int>(i);
    }
    m_rows.reorder(order);
    m_current = newCurrent;
    emit wasReset();
    emit currentChanged(m_current);
}

} // namespace sd
