#include "core/data/TableQuery.h"

#include "db/Dialect.h"

namespace sd {

QString quotedName(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QString TableQuery::source() const {
    return where.isEmpty() ? quotedName(table) : quotedName(table) + QStringLiteral(" where ") + where;
}

QString TableQuery::columnList() const {
    // Named, not `*`: a server's table has a rowid column of its own that `*` would show.
    QStringList names;
    for (const QString& column : dialect::tableColumns(table))
        names << quotedName(column);
    return names.isEmpty() ? QStringLiteral("*") : names.join(QLatin1Char(','));
}

QString TableQuery::sql() const {
    QString s = QStringLiteral("select * from ") + source();
    if (!orderBy.isEmpty())
        s += QStringLiteral(" order by ") + orderBy;
    return s;
}

} // namespace sd
