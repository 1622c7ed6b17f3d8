#pragma once

#include "db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace sd {

// Where reading a large result differs between the engines, each difference one function here:
// nothing else in the loader or the footer totals asks which backend it runs on.

// A large result whose rowids are wanted, in its order.
struct RowidRequest {
    QString table;                // the table read
    QString source;               // the table and condition without the order
    QString orderBy;              // empty for the table's order (the rowids may then come in any order)
    QVariantList params;          // for the condition
    QStringList sumColumns;       // the quoted names of the columns whose sums a footer may want
    std::vector<qint64> firstIds; // the rows read before, in the result's order
};

// The rowids of a result in its order, gathered the quickest way the database offers; with the
// sums of every sum column when the same pass gives them (`out->sums` then holds one a column,
// else none). The order of what was gathered is checked against a statement stepped row by row.
// False when the database offers nothing better than stepping the statement, or the check fails.
bool gatherRowids(Database& db, const RowidRequest& request, RowidScan* out);

} // namespace sd
