#pragma once

#include "common/SchemaDescription.h"

#include "core/data/RowStore.h"
#include "core/data/TableQuery.h"
#include "db/IntegerArray.h"

#include <QHash>
#include <QStringList>
#include <optional>
#include <vector>

namespace sd {

class Database;

// A table query's result as it opened: every rowid in the result's order, the first rows
// themselves, and the footer sums the reading gave on the way.
struct LoadedRows {
    static constexpr size_t kWholeRows = 1024; // a result up to this size is read whole at open

    QStringList columns;
    QList<schema::Kind> kinds;    // each column's kind, by the schema column it comes from
    RowIds ids;                   // every row of the result, in its order
    std::vector<qint64> firstIds; // the rows read, in `rows`
    RowStore rows;
    bool whole = false; // every row was read
    // Sums of money columns (none: out of the 64-bit range), for those the reading gave.
    QHash<int, std::optional<qint64>> sums;
};

// Reads the result of `table`: a small result whole, in one pass with its footer sums; a larger
// one as its first rows and then its rowids alone (with the sums where the same pass gives them).
// Rowids the database gathered are used only when their order checks out (gatherRowids), else
// the result's statement is stepped on. False with the statement's error.
bool loadTableRows(Database& db, const TableQuery& table, LoadedRows* out, QString* error);

// Puts rowids in ascending order. The rowids of a table's rows are distinct and mostly dense, so a
// bitmap over their range orders a million of them in a few milliseconds, where a comparison sort
// took some 80 ms; a sparse range or a repeated value gets the comparison sort.
void sortRowids(RowIds& ids);

} // namespace sd
