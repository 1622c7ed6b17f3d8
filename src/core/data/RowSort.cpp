#include "core/data/RowSort.h"

#include "core/data/Query.h"
#include "db/Database.h"

#include <algorithm>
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
        m_numbers[row] = std::bit_cast<qint64>(v.toDouble());
    } else {
        if (m_texts.empty())
            m_texts.resize(m_kinds.size());
        m_kinds[row] = Text;
        m_texts[row] = v.toString();
    }
}

bool Query::lazySortOrder(const SortKeys& keys, std::vector<qint64>* out) const {
    // The key values of every row, and where each row's values are: from the rows at hand when the
    // result was read whole, otherwise from one pass over the result that reads only the key columns.
    const size_t n = m_ids.size();
    std::vector<SortColumn> values(static_cast<size_t>(keys.size()), SortColumn(n));
    std::vector<quint32> valuesOf(n);
    std::iota(valuesOf.begin(), valuesOf.end(), quint32(0));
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
        values.assign(static_cast<size_t>(keys.size()), SortColumn(0));
        // Grown by doubling, two million keys took twice their room and a copy at each step.
        for (SortColumn& column : values)
            column.reserve(n + 1);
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
        // The pass comes in whatever order is quickest (often an index's on the key): its rowids
        // are sorted once and matched with the result's in one sweep, not looked up row by row.
        std::vector<std::pair<qint64, quint32>> read;
        read.reserve(n);
        while (st->next()) {
            size_t at = 0;
            for (qsizetype k = 0; k < keys.size(); ++k) {
                const int column = static_cast<int>(k) + 1;
                SortColumn& target = values[static_cast<size_t>(k)];
                at = target.append();
                if (st->isInteger(column))
                    target.setInteger(at, st->integer(column));
                else
                    target.set(at, st->value(column));
            }
            read.emplace_back(st->integer(0), static_cast<quint32>(at));
        }
        if (!st->isValid() || st->hasError())
            return false;
        std::sort(read.begin(), read.end());
        // A row the pass did not find (deleted since) sorts as null.
        size_t none = 0;
        for (SortColumn& column : values)
            none = column.append();
        std::vector<quint32> byId(n);
        std::iota(byId.begin(), byId.end(), quint32(0));
        if (!std::is_sorted(m_ids.begin(), m_ids.end()))
            std::sort(byId.begin(), byId.end(), [this](quint32 a, quint32 b) { return m_ids[a] < m_ids[b]; });
        auto r = read.begin();
        for (quint32 row : byId) {
            const qint64 id = m_ids[row];
            while (r != read.end() && r->first < id)
                ++r;
            valuesOf[row] = r != read.end() && r->first == id ? r->second : static_cast<quint32>(none);
        }
    }
    const std::vector<quint32> order =
        sortedOrder<quint32>(n, keys, values, [&valuesOf](quint32 row) { return valuesOf[row]; });
    values.clear();
    valuesOf.clear();
    valuesOf.shrink_to_fit();
    out->resize(n);
    for (size_t i = 0; i < n; ++i)
        (*out)[i] = m_ids[order[i]];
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
        std::vector<qint64> order;
        if (!lazySortOrder(keys, &order))
            return;
        qint64 currentId = m_current >= 0 ? m_ids[static_cast<size_t>(m_current)] : 0;
        emit aboutToReset();
        m_ids = std::move(order);
        auto it = std::find(m_ids.begin(), m_ids.end(), currentId);
        m_current = it == m_ids.end() ? (m_ids.empty() ? -1 : 0) : static_cast<int>(it - m_ids.begin());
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
    const std::vector<size_t> order = sortedOrder<size_t>(n, keys, values, [](size_t row) { return row; });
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
