/*
 * Rewrites SQLite table definitions for PostgreSQL by text replacement and reads column names out
 * of the program's own schema text. Both rely on its layout: quoted names, one column to a line.
 */
#include "common/Dialect.h"

#include "common/ShopSchema.h"

#include <QHash>
#include <QRegularExpression>

namespace sd::dialect {

namespace {

using Rx = QRegularExpression;

const QHash<QString, QStringList>& schemaColumns() {
    static const QHash<QString, QStringList> columns = [] {
        QHash<QString, QStringList> tables;
        // A table body may hold no semicolon, since the match runs to the closing ");".
        static const Rx create(
            QStringLiteral(R"re(CREATE TABLE (?:IF NOT EXISTS )?"([^"]+)" \(([^;]*)\);)re"));
        // Lines that do not begin with a quoted name, such as table constraints, are skipped.
        static const Rx column(QStringLiteral(R"re(^\s*"([^"]+)" )re"), Rx::MultilineOption);
        for (auto m = create.globalMatch(shopSchemaSql() + auditLogSchemaSql() + databaseIdentitySchemaSql());
             m.hasNext();) {
            const auto table = m.next();
            QStringList names;
            for (auto c = column.globalMatch(table.captured(2)); c.hasNext();)
                names << c.next().captured(1);
            tables.insert(table.captured(1), names);
        }
        return tables;
    }();
    return columns;
}

} // namespace

QString serverSchemaSql(const QString& schema) {
    QString sql = schema;
    static const Rx create(QStringLiteral(R"re((CREATE TABLE (?:IF NOT EXISTS )?"[^"]+" \())re"));
    // SQLite gives ordinary tables a rowid by itself; PostgreSQL needs a real column.
    sql.replace(create, QStringLiteral("\\1\n  rowid BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"));
    static const Rx integer(QStringLiteral(R"(\bINTEGER\b)"));
    static const Rx text(QStringLiteral(R"(\bTEXT\b)"));
    // PostgreSQL's INTEGER ends at 2147483647, while SQLite's holds 64 bits.
    sql.replace(integer, QStringLiteral("BIGINT"));
    // The "C" collation compares bytes, as SQLite does by default.
    sql.replace(text, QStringLiteral("TEXT COLLATE \"C\""));
    return sql;
}

QStringList tableColumns(const QString& table) {
    return schemaColumns().value(table);
}

} // namespace sd::dialect
