#pragma once

#include <QString>
#include <QVariantList>
#include <utility>

namespace sd {

// Every column of the rows of one table that meet a condition, in an order. A grid that pages
// or edits reads through one of these: its rows are fetched by rowid. The condition and order
// are written by the data layer from fixed column lists; what a user typed or picked goes into
// `params` only.
struct TableQuery {
    TableQuery() = default;
    TableQuery(QString table, QString where = {}, QVariantList params = {}, QString orderBy = {})
        : table(std::move(table)), where(std::move(where)), params(std::move(params)),
          orderBy(std::move(orderBy)) {}

    QString table;
    QString where;       // the condition without "where", with positional `?`; empty for every row
    QVariantList params; // for the `?` of `where`
    QString orderBy;     // the terms without "order by"; empty for the table's own order

    // "select * from <table> [where …] [order by …]": the statement the result stands for.
    QString sql() const;
    // The table and condition without the order.
    QString source() const;
    // The table's columns, comma-separated, in the schema's order.
    QString columnList() const;
};

// A table or column name as an SQL identifier.
QString quotedName(const QString& name);

} // namespace sd
