#include "core/data/BackendReads.h"

#include "core/data/TableQuery.h"
#include "db/DatabaseBackend.h"

#include <algorithm>
#include <charconv>

namespace sd {

namespace {

// The most rows a result from `table` can hold: its highest rowid (rowids of the shop's tables are
// positive and unique), at least `atLeast`, at most 32 M.
size_t rowidBound(Database& db, const QString& table, size_t atLeast) {
    constexpr qint64 kMost = qint64(1) << 25;
    const qint64 highest =
        db.scalar(QStringLiteral("select max(rowid) from ") + quotedName(table)).toLongLong();
    return static_cast<size_t>(
        std::clamp(highest, static_cast<qint64>(atLeast), std::max(kMost, qint64(atLeast))));
}

// Whether `ids` begins as `sql` stepped row by row does, for as many rows as `count`.
bool beginsAsStepped(Database& db, const QString& sql, const QVariantList& params, const RowIds& ids,
                     size_t count) {
    Statement st(db, sql);
    st.bindAll(params);
    size_t i = 0;
    while (i < count && i < ids.size() && st.next() && st.integer(0) == ids[i])
        ++i;
    return i == std::min(count, ids.size()) && st.isValid() && !st.hasError();
}

} // namespace

bool gatherRowids(Database& db, const RowidRequest& request, RowidScan* out) {
    DatabaseBackend& backend = db.backend();
    const QString order =
        request.orderBy.isEmpty() ? QString() : QStringLiteral(" order by ") + request.orderBy;
    QString sums;
    for (const QString& column : request.sumColumns)
        sums += QLatin1Char(',') + column;
    const QString tail = QStringLiteral(" from ") + request.source + order;
    const QString withSums = QStringLiteral("select rowid") + sums + tail;
    const QString idsOnly = QStringLiteral("select rowid") + tail;
    // From an index holding the rowids (and the sums, when the backend finds them worth reading on
    // the way), so that a whole table's rows need not be read. A backend that sends a whole result
    // at once gathers in any case: stepping would fetch every row of the result. Otherwise
    // stepping the result's own statement reads no more than gathering would.
    const QString sumsAlone = QStringLiteral("select ") + request.sumColumns.join(QLatin1Char(',')) +
                              QStringLiteral(" from ") + request.source;
    const bool sumsToo = !request.sumColumns.isEmpty() &&
                         backend.sumsInGatheringPass(db, idsOnly, withSums, sumsAlone, request.params);
    const bool indexed = sumsToo || backend.servedByIndexAlone(db, idsOnly);
    const bool wholeResults = !backend.firstRowsLimit(1).isEmpty();
    if (!indexed && !wholeResults)
        return false;
    // Room for every rowid at once: a list grown by doubling moved a million rowids again at each
    // step and faulted in fresh memory for each copy.
    if (indexed)
        out->ids.reserve(rowidBound(db, request.table, request.firstIds.size()));
    const QString& sql = sumsToo ? withSums : idsOnly;
    if (!db.gatherRowids(sql, request.params, sumsToo ? static_cast<int>(request.sumColumns.size()) : 0, out))
        return false;
    // The gathered order is the plan's, which keeps but does not promise the statement's: it must
    // begin as the first rows read did or, failing that, as the same statement stepped does. The
    // first rows come from a statement of every column, whose plan may order rows that compare
    // equal otherwise (a list ordered by 付款情况 alone): a difference there is no fault yet.
    const size_t count = request.firstIds.size();
    bool asFirstRows = out->ids.size() >= count;
    for (size_t i = 0; asFirstRows && i < count; ++i)
        asFirstRows = out->ids[i] == request.firstIds[i];
    return request.orderBy.isEmpty() || asFirstRows ||
           beginsAsStepped(db, sql + backend.firstRowsLimit(static_cast<int>(count)), request.params,
                           out->ids, count);
}

} // namespace sd
