#include "core/data/ResultLoader.h"

#include "core/data/BackendReads.h"
#include "core/data/FooterTotals.h"
#include "core/data/Schema.h"
#include "db/Database.h"
#include "db/DatabaseBackend.h"

#include <algorithm>
#include <bit>

namespace sd {

namespace {

bool failed(const QString& text, QString* error) {
    if (error)
        *error = text;
    return false;
}

// The rowids of a large result past its first rows (`ids` holds those, read by `all`), and the
// footer sums where the same pass gives them (`totals` loses the columns it cannot give): as the
// database gathers them; else by stepping `all` on; else, when `all` stopped at its limit, by
// stepping the rowids alone.
bool readRemainingRowids(Database& db, const TableQuery& table, Statement& all, bool limited,
                         const QStringList& columns, const std::vector<qint64>& firstIds, Totals& totals,
                         RowIds* ids, QString* error) {
    RowidRequest request{table.table, table.source(), table.orderBy, table.params, {}, firstIds};
    for (int c : totals.columns)
        request.sumColumns << quotedName(columns[c]);
    RowidScan scan;
    if (gatherRowids(db, request, &scan)) {
        *ids = std::move(scan.ids);
        if (scan.sums.size() == static_cast<size_t>(totals.columns.size())) {
            totals.sums = std::move(scan.sums);
            totals.overflow = std::move(scan.overflow);
        } else {
            totals.columns.clear(); // asked of the database when a footer wants them
        }
        return true;
    }
    if (!limited) {
        // The same statement stepped on: its order is the first rows' by definition.
        while (all.next()) {
            ids->push_back(all.integer(0));
            totals.addFrom(all, false);
        }
        return all.hasError() ? failed(all.error(), error) : true;
    }
    const QString order = table.orderBy.isEmpty() ? QString() : QStringLiteral(" order by ") + table.orderBy;
    Statement narrow(db, QStringLiteral("select rowid from ") + request.source + order);
    narrow.bindAll(table.params);
    ids->clear();
    while (narrow.next())
        ids->push_back(narrow.integer(0));
    totals.columns.clear();
    return !narrow.isValid() || narrow.hasError() ? failed(narrow.error(), error) : true;
}

template <typename Ids> void sortRowidsOf(Ids& ids) {
    using Id = typename Ids::value_type;
    if (ids.size() < 2 || std::is_sorted(ids.begin(), ids.end()))
        return;
    const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
    const qint64 first = *low;
    // The offset of the highest from the lowest, which fits in 64 bits whatever the two are.
    const quint64 span = static_cast<quint64>(*high) - static_cast<quint64>(first);
    if (span / 8 > ids.size()) {
        std::sort(ids.begin(), ids.end());
        return;
    }
    std::vector<quint64> bits(static_cast<size_t>(span / 64 + 1), 0);
    size_t distinct = 0;
    for (const qint64 id : ids) {
        const quint64 at = static_cast<quint64>(id) - static_cast<quint64>(first);
        quint64& word = bits[static_cast<size_t>(at / 64)];
        const quint64 bit = quint64(1) << (at % 64);
        distinct += (word & bit) == 0;
        word |= bit;
    }
    if (distinct != ids.size()) {
        std::sort(ids.begin(), ids.end());
        return;
    }
    size_t out = 0;
    for (size_t w = 0; w < bits.size(); ++w) {
        for (quint64 word = bits[w]; word != 0; word &= word - 1)
            ids[out++] = static_cast<Id>(static_cast<quint64>(first) + w * 64 +
                                         static_cast<quint64>(std::countr_zero(word)));
    }
}

} // namespace

void sortRowids(RowIds& ids) {
    ids.visit([](auto& v) { sortRowidsOf(v); });
}

bool loadTableRows(Database& db, const TableQuery& table, LoadedRows* out, QString* error) {
    // Without an order of its own the result keeps the table's order, as "select *" shows it:
    // the rowids are sorted here, so the database may read the rows in whatever order is quickest.
    const QString source = table.source();
    const QString order = table.orderBy.isEmpty() ? QString() : QStringLiteral(" order by ") + table.orderBy;
    const size_t kWholeRows = LoadedRows::kWholeRows;

    // First the rows themselves, as far as a small result goes: most results end there, read with
    // their footer sums in a single pass.
    Statement all(db, QStringLiteral("select rowid, ") + table.columnList() + QStringLiteral(" from ") +
                          source + order + db.backend().firstRowsLimit(static_cast<int>(kWholeRows + 1)));
    if (!all.isValid())
        return failed(all.error(), error);
    all.bindAll(table.params);
    QStringList columns;
    QList<schema::Kind> kinds;
    for (int i = 1; i < all.columnCount(); ++i) {
        columns << all.columnName(i);
        kinds << resultColumnKind(all, i);
    }
    Totals totals;
    for (int i = 0; i < columns.size(); ++i) {
        if (kinds[i] == schema::Kind::Money)
            totals.columns << i;
    }
    totals.clear();
    std::vector<qint64> firstIds;
    RowStore rows;
    rows.reset(static_cast<int>(columns.size()));
    while (firstIds.size() <= kWholeRows && all.next()) {
        totals.addStored(rows, rows.appendFrom(all, 1));
        firstIds.push_back(all.integer(0));
    }
    if (all.hasError())
        return failed(all.error(), error);
    const bool whole = firstIds.size() <= kWholeRows;
    RowIds ids;
    ids.reserve(firstIds.size());
    for (const qint64 id : firstIds)
        ids.push_back(id);
    if (!whole && !readRemainingRowids(db, table, all, !db.backend().firstRowsLimit(1).isEmpty(), columns,
                                       firstIds, totals, &ids, error))
        return false;
    if (table.orderBy.isEmpty())
        sortRowids(ids);
    out->columns = std::move(columns);
    out->kinds = std::move(kinds);
    out->ids = std::move(ids);
    out->firstIds = std::move(firstIds);
    out->rows = std::move(rows);
    out->whole = whole;
    out->sums.clear();
    for (int i = 0; i < totals.columns.size(); ++i)
        out->sums.insert(totals.columns[i], totals.result(i));
    return true;
}

} // namespace sd
