#include "common/Dialect.h"

#include "common/ShopSchema.h"

#include <QHash>
#include <QRegularExpression>

namespace sd::dialect {

namespace {

using Rx = QRegularExpression;
constexpr auto kNoCase = Rx::CaseInsensitiveOption;

const QHash<QString, QStringList>& schemaColumns() {
    static const QHash<QString, QStringList> columns = [] {
        QHash<QString, QStringList> tables;
        static const Rx create(
            QStringLiteral(R"re(CREATE TABLE (?:IF NOT EXISTS )?"([^"]+)" \(([^;]*)\);)re"));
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

QString quoted(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// Rewrites a stretch of the statement outside quotes and numbers its `?`.
QString rewriteUnquoted(QString text, int* parameter) {
    static const Rx ifnull(QStringLiteral(R"(\bifnull\s*\()"), kNoCase);
    static const Rx like(QStringLiteral(R"(\blike\b)"), kNoCase);
    static const Rx isNot(QStringLiteral(R"(\bis\s+not\s+\?)"), kNoCase);
    static const Rx is(QStringLiteral(R"(\bis\s+\?)"), kNoCase);
    static const Rx begin(QStringLiteral(R"(^\s*begin\s+immediate\b)"), kNoCase);
    static const Rx lastRowid(QStringLiteral(R"(\blast_insert_rowid\s*\(\s*\))"), kNoCase);
    // A unary plus keeps SQLite from sorting by an index; the server has none for text.
    static const Rx unaryPlus(QStringLiteral(R"((\bby\s+|,\s*)\+\s*(?=\w|$))"),
                              kNoCase | Rx::UseUnicodePropertiesOption);
    text.replace(ifnull, QStringLiteral("coalesce("));
    text.replace(like, QStringLiteral("ilike"));
    text.replace(isNot, QStringLiteral("is distinct from ?"));
    text.replace(is, QStringLiteral("is not distinct from ?"));
    text.replace(begin, QStringLiteral("BEGIN"));
    text.replace(lastRowid, QStringLiteral("lastval()"));
    text.replace(unaryPlus, QStringLiteral("\\1"));
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        if (c == QLatin1Char('?'))
            out += QLatin1Char('$') + QString::number(++*parameter);
        else
            out += c;
    }
    return out;
}

QString translate(const QString& sql) {
    QString text = sql;
    static const Rx indexedBy(QStringLiteral(R"re(\bindexed\s+by\s+"(?:[^"]|"")*"\s*)re"), kNoCase);
    text.replace(indexedBy, QString());
    // SQLite matches a number against a pattern by its text; a server needs the cast.
    static const Rx likeOperand(QStringLiteral(R"re(("(?:[^"]|"")+"|[\w.]+)\s+(not\s+)?like\b)re"),
                                kNoCase | Rx::UseUnicodePropertiesOption);
    text.replace(likeOperand, QStringLiteral("CAST(\\1 AS text) \\2ilike"));
    // SQLite's like has no escape character, the server's has `\`: `escape ''` after a pattern of
    // literals, parameters and columns joined by `||` lets a typed backslash match itself.
    static const Rx likePattern(
        QStringLiteral(
            R"re(\b(i?like\s+(?>(?:'(?:[^']|'')*'|"(?:[^"]|"")+"|\?|[\w.]+)(?:\s*\|\|\s*)re"
            R"re((?:'(?:[^']|'')*'|"(?:[^"]|"")+"|\?|[\w.]+))*))(?=\s*(?:$|\)|;|\b(?:and|or|order|)re"
            R"re(group|limit|then|when|else|end|union)\b)))re"),
        kNoCase | Rx::UseUnicodePropertiesOption);
    text.replace(likePattern, QStringLiteral("\\1 escape ''"));
    // "select *" lists the table's columns without the hidden rowid.
    static const Rx star(QStringLiteral(R"re(\bselect\s+(rowid\s*,\s*)?\*\s+from\s+"((?:[^"]|"")+)")re"),
                         kNoCase);
    QString expanded;
    qsizetype from = 0;
    for (auto m = star.globalMatch(text); m.hasNext();) {
        const auto match = m.next();
        const QStringList columns =
            schemaColumns().value(match.captured(2).replace(QStringLiteral("\"\""), QStringLiteral("\"")));
        if (columns.isEmpty())
            continue;
        QStringList names;
        for (const QString& c : columns)
            names << quoted(c);
        expanded += text.mid(from, match.capturedStart() - from) + QStringLiteral("select ") +
                    (match.capturedLength(1) ? QStringLiteral("rowid, ") : QString()) +
                    names.join(QLatin1Char(',')) + QStringLiteral(" from \"") + match.captured(2) +
                    QLatin1Char('"');
        from = match.capturedEnd();
    }
    text = expanded + text.mid(from);

    QString out;
    out.reserve(text.size() + 16);
    int parameter = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        qsizetype start = i;
        while (i < n && text[i] != QLatin1Char('\'') && text[i] != QLatin1Char('"'))
            ++i;
        out += rewriteUnquoted(text.mid(start, i - start), &parameter);
        if (i >= n)
            break;
        const QChar quote = text[i];
        start = i++;
        while (i < n) {
            if (text[i] == quote) {
                if (i + 1 < n && text[i + 1] == quote) {
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            ++i;
        }
        out += text.mid(start, i - start);
    }
    return out;
}

} // namespace

QString serverSql(const QString& sql) {
    // Statements repeat (grids page through the same few); each is rewritten once per thread.
    thread_local QHash<QString, QString> cache;
    auto it = cache.constFind(sql);
    if (it != cache.constEnd())
        return *it;
    if (cache.size() > 4096)
        cache.clear();
    const QString translated = translate(sql);
    cache.insert(sql, translated);
    return translated;
}

QString serverSchemaSql(const QString& schema) {
    QString sql = schema;
    static const Rx create(QStringLiteral(R"re((CREATE TABLE (?:IF NOT EXISTS )?"[^"]+" \())re"));
    sql.replace(create, QStringLiteral("\\1\n  rowid BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"));
    static const Rx integer(QStringLiteral(R"(\bINTEGER\b)"));
    static const Rx text(QStringLiteral(R"(\bTEXT\b)"));
    sql.replace(integer, QStringLiteral("BIGINT"));
    sql.replace(text, QStringLiteral("TEXT COLLATE \"C\""));
    return sql;
}

QStringList tableColumns(const QString& table) {
    return schemaColumns().value(table);
}

} // namespace sd::dialect
