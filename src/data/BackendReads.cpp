#include "data/BackendReads.h"

#include "common/Dialect.h"
#include "data/TableQuery.h"

#include <algorithm>
#include <charconv>

namespace sd {

namespace {

// True when the planner answers the statement from indexes alone, without reading the table's rows.
bool servedByIndexAlone(Database& db, const QString& sql) {
    Statement plan(db, QStringLiteral("explain query plan ") + sql);
    bool covered = plan.isValid();
    while (covered && plan.next()) {
        const QString step = plan.value(3).toString();
        if ((step.startsWith(QLatin1String("SCAN ")) || step.startsWith(QLatin1String("SEARCH "))) &&
            !step.contains(QLatin1String("COVERING INDEX")))
            covered = false;
    }
    return covered && !plan.hasError();
}

// The most rows a result from `table` can hold: its highest rowid (rowids of the shop's tables are
// positive and unique), at least `atLeast`, at most 32 M.
size_t rowidBound(Database& db, const QString& table, size_t atLeast) {
    constexpr qint64 kMost = qint64(1) << 25;
    const qint64 highest =
        db.scalar(QStringLiteral("select max(rowid) from ") + quotedName(table)).toLongLong();
    return static_cast<size_t>(
        std::clamp(highest, static_cast<qint64>(atLeast), std::max(kMost, qint64(atLeast))));
}

// Gathers the rowids and sums of `sql` (rowid, then the summed columns) inside SQLite, in the
// statement's order: an ordered inner statement is not flattened into the aggregate, so it feeds
// the aggregate in its order. False when a summed value is not a whole number or the scan fails.
bool scanInside(Database& db, const QString& sql, const QVariantList& params, int sumColumns,
                RowidScan* scan) {
    QStringList names{QStringLiteral("sd_r")};
    for (int i = 0; i < sumColumns; ++i)
        names << QStringLiteral("sd_s%1").arg(i);
    const QString list = names.join(QLatin1Char(','));
    const QString wrapped =
        QStringLiteral("with sd_t(%1) as (%2) select %3(%1) from sd_t").arg(list, sql, kRowidScanFunction);
    return db.scanRowids(wrapped, params, sumColumns, scan) && scan->wholeNumbers;
}

// Whether `ids` begins with `first`.
bool beginsWith(const std::vector<qint64>& ids, const std::vector<qint64>& first) {
    return ids.size() >= first.size() && std::equal(first.begin(), first.end(), ids.begin());
}

// Whether `ids` begins as `sql` stepped row by row does, for as many rows as `count`.
bool beginsAsStepped(Database& db, const QString& sql, const QVariantList& params,
                     const std::vector<qint64>& ids, size_t count) {
    Statement st(db, sql);
    st.bindAll(params);
    size_t i = 0;
    while (i < count && i < ids.size() && st.next() && st.integer(0) == ids[i])
        ++i;
    return i == std::min(count, ids.size()) && st.isValid() && !st.hasError();
}

// On a file: inside SQLite, from an index holding the rowids (and the sums, when one holds those
// too), so that a whole table's rows need not be decrypted. Without such an index, stepping the
// result's own statement reads no more than this would. The list is checked against the same
// statement stepped, not against the first rows: those come from a statement of every column,
// whose plan may order rows that compare equal otherwise (a list ordered by 付款情况 alone).
bool gatherOnFile(Database& db, const RowidRequest& request, RowidScan* out) {
    const QString order =
        request.orderBy.isEmpty() ? QString() : QStringLiteral(" order by ") + request.orderBy;
    QString sums;
    for (const QString& column : request.sumColumns)
        sums += QLatin1Char(',') + column;
    const QString tail = QStringLiteral(" from ") + request.source + order;
    const QString withSums = QStringLiteral("select rowid") + sums + tail;
    const QString idsOnly = QStringLiteral("select rowid") + tail;
    const bool sumsToo = !request.sumColumns.isEmpty() && servedByIndexAlone(db, withSums);
    if (!sumsToo && !servedByIndexAlone(db, idsOnly))
        return false;
    // Room for every rowid at once: a list grown by doubling moved a million rowids again at each
    // step and faulted in fresh memory for each copy.
    out->ids.reserve(rowidBound(db, request.table, request.firstIds.size()));
    const QString& sql = sumsToo ? withSums : idsOnly;
    return scanInside(db, sql, request.params, sumsToo ? static_cast<int>(request.sumColumns.size()) : 0,
                      out) &&
           (request.orderBy.isEmpty() ||
            beginsAsStepped(db, sql, request.params, out->ids, request.firstIds.size()));
}

// On a server: the rowids as one joined value (the sums are one aggregate there when a footer
// wants them). The value's order is the server's plan's, not promised: a list that does not begin
// as the first rows read does is refused.
bool gatherOnServer(Database& db, const RowidRequest& request, RowidScan* out) {
    Statement list(db, dialect::rowidListSql(request.source, request.orderBy));
    list.bindAll(request.params);
    out->ids.clear();
    out->sums.clear();
    out->overflow.clear();
    if (list.next()) {
        const QByteArray text = list.value(0).toString().toLatin1();
        const char* at = text.constData();
        const char* end = at + text.size();
        while (at < end) {
            qint64 id = 0;
            const auto [next, problem] = std::from_chars(at, end, id);
            if (problem != std::errc())
                return false;
            out->ids.push_back(id);
            at = next + 1; // past the comma
        }
    }
    return list.isValid() && !list.hasError() &&
           (request.orderBy.isEmpty() || beginsWith(out->ids, request.firstIds));
}

} // namespace

size_t firstRowsLimit(const Database& db, size_t rows) {
    return db.isServer() ? rows : 0;
}

bool gatherRowids(Database& db, const RowidRequest& request, RowidScan* out) {
    return db.isServer() ? gatherOnServer(db, request, out) : gatherOnFile(db, request, out);
}

bool sumFitsExactly(const Database& db, const QVariant& sum) {
    return !db.isServer() || sum.typeId() != QMetaType::Double;
}

} // namespace sd
