#include "db/ServerCustomerSearchIndex.h"

#include "db/Database.h"
#include "db/DatabaseBackend.h"

namespace sd {

namespace {

const QString kCustomers = QStringLiteral("客户信息");
const QString kTextGrams = QStringLiteral("客户查找片段");
const QString kTermGrams = QStringLiteral("客户查找词片段");

const QStringList& gramColumns() {
    static const QStringList columns = {QStringLiteral("客户名称"), QStringLiteral("地址"),
                                        QStringLiteral("电话"), QStringLiteral("手机")};
    return columns;
}

QString indexName(const QString& column) {
    return QStringLiteral("ix_客户信息_%1_查找").arg(column);
}

// Each character but a lone digit, each pair but two digits, each run of four digits, of the text
// lower-cased as ilike compares it: every text column is of collation "C", where lower() folds ASCII
// letters alone (as the file's like does), whatever the collation the call brings. A loop: about three times
// quicker than the same in one select, which counts when a restore or the first connect computes it for every
// customer. Both functions run as whoever writes or searches (the clerk too: functions are anyone's to run).
const QString kTextGramsBody = QStringLiteral(R"(
DECLARE
    l text := lower(t COLLATE "C");
    n int := length(l);
    grams text[] := '{}';
    g text;
BEGIN
    FOR i IN 1..n LOOP
        g := substr(l, i, 1);
        IF ltrim(g, '0123456789') <> '' THEN
            grams := grams || g;
        END IF;
        IF i < n THEN
            g := substr(l, i, 2);
            IF ltrim(g, '0123456789') <> '' THEN
                grams := grams || g;
            END IF;
        END IF;
        IF i + 3 <= n THEN
            g := substr(l, i, 4);
            IF ltrim(g, '0123456789') = '' THEN
                grams := grams || g;
            END IF;
        END IF;
    END LOOP;
    RETURN grams;
END
)");

// The grams a stored text must hold to be like '%' || p || '%': those of each literal run between
// the typed wildcards, where a pair implies its characters (so only a run of one character looks up
// itself). In PL/pgSQL: as an SQL function it took 3 ms to plan and run for every search.
const QString kTermGramsBody = QStringLiteral(R"(
DECLARE
    grams text[] := '{}';
    r text;
BEGIN
    FOREACH r IN ARRAY regexp_split_to_array(p, '[%_]') LOOP
        grams := grams || array(SELECT g FROM unnest("客户查找片段"(r)) AS g WHERE length(g) > 1 OR length(r) = 1);
    END LOOP;
    RETURN grams;
END
)");

QString functionsSql() {
    return QStringLiteral("CREATE OR REPLACE FUNCTION %1(t text) RETURNS text[] LANGUAGE plpgsql IMMUTABLE "
                          "STRICT PARALLEL SAFE AS $body$%2$body$;\n"
                          "CREATE OR REPLACE FUNCTION %3(p text) RETURNS text[] LANGUAGE plpgsql IMMUTABLE "
                          "STRICT PARALLEL SAFE AS $body$%4$body$;\n")
        .arg(quotedIdentifier(kTextGrams), kTextGramsBody, quotedIdentifier(kTermGrams), kTermGramsBody);
}

QString indexesSql() {
    QString sql;
    for (const QString& column : gramColumns())
        sql += QStringLiteral("CREATE INDEX %1 ON %2 USING gin (%3(%4));\n")
                   .arg(quotedIdentifier(indexName(column)), quotedIdentifier(kCustomers),
                        quotedIdentifier(kTextGrams), quotedIdentifier(column));
    return sql;
}

} // namespace

QString serverCustomerSearchIndexSql() {
    return functionsSql() + indexesSql();
}

bool serverCustomerSearchIndexReady(Database& db) {
    // Asked by every search (one look at the catalog): an index dropped or made by another login
    // meanwhile counts from the next search on.
    QString indexes;
    QVariantList params = {QString(quotedIdentifier(kTextGrams) + QStringLiteral("(text)")), kTextGramsBody,
                           QString(quotedIdentifier(kTermGrams) + QStringLiteral("(text)")), kTermGramsBody};
    for (const QString& column : gramColumns()) {
        indexes += indexes.isEmpty() ? QStringLiteral("to_regclass(?)") : QStringLiteral(", to_regclass(?)");
        params << quotedIdentifier(indexName(column));
    }
    params << quotedIdentifier(kCustomers);
    const QVariant ready = db.scalar(
        QStringLiteral(
            "SELECT CASE WHEN (SELECT count(*) FROM pg_catalog.pg_proc p WHERE (p.oid = "
            "to_regprocedure(?) AND p.prosrc = ?) OR (p.oid = to_regprocedure(?) AND p.prosrc = ?)) "
            "= 2 AND (SELECT count(*) FROM pg_catalog.pg_index x WHERE x.indexrelid IN (%1) AND "
            "x.indisvalid AND x.indrelid = to_regclass(?)) = %2 THEN 1 ELSE 0 END")
            .arg(indexes)
            .arg(gramColumns().size()),
        params);
    return ready.toInt() == 1;
}

bool mayCreateServerCustomerSearchIndex(Database& db) {
    return db.scalar(QStringLiteral("SELECT CASE WHEN pg_has_role(c.relowner, 'USAGE') AND "
                                    "has_schema_privilege(c.relnamespace, 'CREATE') THEN 1 ELSE 0 END FROM "
                                    "pg_catalog.pg_class c WHERE c.oid = to_regclass(?)"),
                     {quotedIdentifier(kCustomers)})
               .toInt() == 1;
}

bool createServerCustomerSearchIndex(Database& db, QString* error) {
    QString drop;
    for (const QString& column : gramColumns())
        drop += QStringLiteral("DROP INDEX IF EXISTS %1;\n").arg(quotedIdentifier(indexName(column)));
    // The planner's statistics of the grams come with an analysis; until the server's own comes
    // round (only after many changes) it would guess how many customers a gram finds.
    return db.execScript(drop + functionsSql() + indexesSql() +
                             QStringLiteral("ANALYZE %1;").arg(quotedIdentifier(kCustomers)),
                         error);
}

std::optional<GramCondition> serverCustomerGramCondition(const QString& column, const QString& text) {
    // Which terms have grams does not depend on case, so the file's rule tells.
    if (!gramColumns().contains(column) || customerSearchGrams(text).isEmpty())
        return std::nullopt;
    GramCondition condition;
    condition.where =
        QStringLiteral("%1(%2) @> %3(?)")
            .arg(quotedIdentifier(kTextGrams), quotedIdentifier(column), quotedIdentifier(kTermGrams));
    condition.params = {text};
    return condition;
}

} // namespace sd
