#include "core/data/FooterTotals.h"

#include "db/DatabaseBackend.h"

#include "core/data/BackendReads.h"
#include "core/data/Money.h"
#include "core/data/Query.h"
#include "core/data/RowSort.h"

#include <memory>

namespace sd {

// Every footer's sum is worked out here: from the rows at hand, from the sums kept by the pass
// that read a large result, or by the database over the result's rows.

// Every row of a result held in memory (read whole at open), until `visit` says stop. For a table
// query these are what the table holds for the listed rows (a new row not posted yet is not in the
// table), as the database would see them. False when some rows are not at hand.
bool Query::visitRowsAtHand(const std::function<bool(const RowStore&, int)>& visit) const {
    if (!m_lazy) {
        for (int row = 0; row < m_rows.rowCount(); ++row) {
            if (!visit(m_rows, row))
                break;
        }
        return true;
    }
    if (!m_whole)
        return false;
    for (size_t i = 0; i < m_ids.size(); ++i) {
        const qint64 id = m_ids[i];
        if (id < 0)
            continue;
        const int at = m_cache.find(id);
        if (at < 0)
            return false;
        if (!visit(m_cache.rows(), at))
            break;
    }
    return true;
}

std::optional<qint64> Query::columnSum(int column, bool* overflow) const {
    if (overflow)
        *overflow = false;
    if (column < 0 || column >= m_columns.size())
        return std::nullopt;
    auto outOfRange = [overflow] {
        if (overflow)
            *overflow = true;
        return std::nullopt;
    };
    qint64 sum = 0;
    bool wrapped = false;
    auto add = [&](const RowStore& rows, int row) {
        const Cell cell = rows.cell(row, column);
        if (cell.kind == Cell::Kind::Integer)
            wrapped = __builtin_add_overflow(sum, cell.integer, &sum);
        else if (cell.kind != Cell::Kind::Null)
            wrapped = !addExact(sum, rows.value(row, column));
        return !wrapped;
    };
    if (!m_lazy) {
        visitRowsAtHand(add);
        return wrapped ? outOfRange() : std::optional<qint64>(sum);
    }
    // Kept from the pass that read the result, until its rows change (a sort leaves them alone).
    if (auto it = m_sums.constFind(column); it != m_sums.constEnd())
        return *it ? *it : outOfRange();
    if (visitRowsAtHand(add) || wrapped)
        return wrapped ? outOfRange() : std::optional<qint64>(sum);
    sum = 0;
    // One pass adds up the asked column and every money column: footers usually want several.
    QList<int> summed = {column};
    for (int i = 0; i < m_columns.size(); ++i) {
        if (i != column && isMoney(i))
            summed << i;
    }
    auto sumOf = [&](const QList<int>& columns) {
        QStringList terms;
        for (int c : columns)
            terms << QStringLiteral("coalesce(sum(") + quotedName(m_columns[c]) + QStringLiteral("), 0)");
        // Without the result's order: a sum visits its rows in whatever order is quickest.
        const QString select =
            QStringLiteral("select ") + terms.join(QLatin1Char(',')) + QStringLiteral(" from ");
        auto st = std::make_unique<Statement>(m_db, select + m_source);
        if (!st->isValid())
            st = std::make_unique<Statement>(m_db, select + QLatin1Char('(') + m_sql + QLatin1Char(')'));
        st->bindAll(m_params);
        return st;
    };
    // SQLite's sum() fails rather than wrap; then the asked column alone tells whether it was the one.
    const QLatin1String overflowText("integer overflow");
    std::unique_ptr<Statement> st = sumOf(summed);
    bool ok = st->next();
    if (!ok && summed.size() > 1 && st->error().contains(overflowText)) {
        summed = {column};
        st = sumOf(summed);
        ok = st->next();
    }
    if (!ok) {
        if (!st->error().contains(overflowText))
            return std::nullopt;
        m_sums.insert(column, std::nullopt);
        return outOfRange();
    }
    for (int i = 0; i < summed.size(); ++i) {
        const QVariant total = st->value(i);
        m_sums.insert(summed[i], m_db.backend().sumIsExact(total) ? std::optional<qint64>(total.toLongLong())
                                                                  : std::nullopt);
    }
    if (!m_sums.value(column))
        return outOfRange();
    return m_sums.value(column);
}

std::optional<qint64> Query::columnSumWhere(int column, int conditionColumn, const QVariant& equals,
                                            bool* overflow) const {
    if (overflow)
        *overflow = false;
    if (column < 0 || column >= m_columns.size() || conditionColumn < 0 ||
        conditionColumn >= m_columns.size())
        return std::nullopt;
    qint64 sum = 0;
    bool wrapped = false;
    auto add = [&](const RowStore& rows, int row) {
        if (compareValues(rows.value(row, conditionColumn), equals) != 0)
            return true;
        const QVariant v = rows.value(row, column);
        if (!v.isValid() || v.isNull())
            return true;
        wrapped = __builtin_add_overflow(sum, v.toLongLong(), &sum);
        return !wrapped;
    };
    auto result = [&]() -> std::optional<qint64> {
        if (overflow)
            *overflow = wrapped;
        return wrapped ? std::nullopt : std::optional<qint64>(sum);
    };
    if (visitRowsAtHand(add) || wrapped)
        return result();
    sum = 0;
    Statement st(m_db, QStringLiteral("select coalesce(sum(case when ") +
                           quotedName(m_columns[conditionColumn]) + QStringLiteral("=? then ") +
                           quotedName(m_columns[column]) + QStringLiteral(" end), 0) from ") + m_source);
    st.bindAll(QVariantList{equals} + m_params);
    if (!st.next()) {
        if (overflow)
            *overflow = st.error().contains(QLatin1String("integer overflow"));
        return std::nullopt;
    }
    if (!m_db.backend().sumIsExact(st.value(0))) {
        if (overflow)
            *overflow = true;
        return std::nullopt;
    }
    return st.value(0).toLongLong();
}

namespace {

// A footer shows a sum of amounts as it is and a sum of whole numbers as yuan; nothing when it is
// out of range. Amounts stored before the limit on typed amounts can add up past any figure; so
// can a column of whole numbers once it is taken as yuan.
std::optional<Money> footerAmount(bool money, qint64 total, bool overflow) {
    if (overflow)
        return std::nullopt;
    return money ? std::optional<Money>(Money::fromUnits(total)) : Money::checkedFromYuan(total);
}

} // namespace

std::optional<Money> Query::footerSum(int column) const {
    bool overflow = false;
    const qint64 total = column < 0 ? 0 : columnSum(column, &overflow).value_or(0);
    return footerAmount(isMoney(column), total, overflow);
}

std::optional<Money> Query::footerSumWhere(int column, int conditionColumn, const QVariant& equals) const {
    bool overflow = false;
    const qint64 total =
        column < 0 ? 0 : columnSumWhere(column, conditionColumn, equals, &overflow).value_or(0);
    return footerAmount(isMoney(column), total, overflow);
}

} // namespace sd
