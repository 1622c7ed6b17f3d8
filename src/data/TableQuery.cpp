/*
 * Builds the select for a table query: source joins table and condition, sql adds the order. Only
 * the table name is quoted; where and orderBy go in as written.
 */
#include "data/TableQuery.h"

namespace sd {

QString quotedName(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QString TableQuery::source() const {
    return where.isEmpty() ? quotedName(table) : quotedName(table) + QStringLiteral(" where ") + where;
}

QString TableQuery::sql() const {
    QString s = QStringLiteral("select * from ") + source();
    if (!orderBy.isEmpty())
        s += QStringLiteral(" order by ") + orderBy;
    return s;
}

} // namespace sd
