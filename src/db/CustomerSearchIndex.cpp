/*
 * Keeps a table of short text pieces (grams) of four customer columns, so that a substring search
 * can look up candidate rows instead of reading every customer. Triggers built from the same SQL
 * as the first fill keep the table in step with the customers. customerSearchGrams() cuts the
 * typed text by the same rules, and customerGramCondition() turns the pieces into a condition on
 * rowid. The rules exist once in SQL and once in C++, and must agree or searches miss rows. The
 * index counts as ready only if its stored statements equal the ones generated here; server
 * databases are passed on to functions of their own.
 */
#include "db/CustomerSearchIndex.h"

#include "db/Database.h"
#include "db/DatabaseBackend.h"
#include "db/ServerCustomerSearchIndex.h"

#include <QHash>
#include <QSet>
#include <utility>

namespace sd {

namespace {

// These names are used both to find the index and to drop it. After a rename, the objects under
// the old name would stay in existing files, triggers included.
const QString kGrams = QStringLiteral("客户查找片段");
const QString kPositions = QStringLiteral("客户查找位置");
const QString kOnInsert = QStringLiteral("客户查找_新增");
const QString kOnUpdate = QStringLiteral("客户查找_修改");
const QString kOnDelete = QStringLiteral("客户查找_删除");

// Texts up to this many characters are indexed whole; a longer one is always a candidate.
constexpr int kPositionCount = 1024;

struct GramColumn {
    QString name;
    QString prefix; // keeps the grams of the columns apart in one table
};

// The columns and prefixes become part of the trigger text, so a change here makes indexMatches()
// refuse the index in existing files until it is built again. Prefixes must differ from each other
// and must not be empty: customerGramCondition() takes an empty one for an unknown column.
const QList<GramColumn>& gramColumns() {
    static const QList<GramColumn> columns = {{QStringLiteral("客户名称"), QStringLiteral("n")},
                                              {QStringLiteral("地址"), QStringLiteral("a")},
                                              {QStringLiteral("电话"), QStringLiteral("p")},
                                              {QStringLiteral("手机"), QStringLiteral("m")}};
    return columns;
}

QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The (gram, customer) rows of one column as a select. `row` is the alias whose columns are read
// ("new", "old", or a table alias given in `from`).
QString gramRows(const GramColumn& c, const QString& row, const QString& from) {
    // Four kinds of row: pairs that are not two digits, runs of four digits, single characters
    // other than digits, and the bare prefix for a text over 1024 characters. The name "Ab12345"
    // gives nab, nb1, n1234, n2345, na and nb. Joining the positions table replaces a loop over
    // the text; a NULL text gives no rows, as its length is NULL too.
    const QString v = row + QLatin1Char('.') + quoted(c.name);
    const QString rid = row + QStringLiteral(".rowid");
    const QString pos = QStringLiteral("p.") + quoted(QStringLiteral("位置"));
    const QString positions = quoted(kPositions) + QStringLiteral(" p");
    const QString fromWithPositions = from.isEmpty() ? positions : from + QStringLiteral(", ") + positions;
    const QString key = QLatin1Char('\'') + c.prefix + QLatin1Char('\'');
    return QStringLiteral(
               "SELECT %1 || lower(substr(%2, %3, 2)) AS g, %4 FROM %5 WHERE %3 < length(%2) "
               "AND substr(%2, %3, 2) NOT GLOB '[0-9][0-9]'\n"
               "UNION ALL SELECT %1 || substr(%2, %3, 4), %4 FROM %5 WHERE %3 <= length(%2) - 3 "
               "AND substr(%2, %3, 4) GLOB '[0-9][0-9][0-9][0-9]'\n"
               "UNION ALL SELECT %1 || lower(substr(%2, %3, 1)), %4 FROM %5 WHERE %3 <= length(%2) "
               "AND substr(%2, %3, 1) NOT GLOB '[0-9]'\n"
               "UNION ALL SELECT %1, %4 %6WHERE length(%2) > %7")
        .arg(key, v, pos, rid, fromWithPositions,
             from.isEmpty() ? QString() : QStringLiteral("FROM ") + from + QLatin1Char(' '))
        .arg(kPositionCount);
}

QString allGramRows(const QString& row, const QString& from = {}) {
    QStringList parts;
    for (const GramColumn& c : gramColumns())
        parts << gramRows(c, row, from);
    return parts.join(QStringLiteral("\nUNION ALL "));
}

QString insertGrams(const QString& row) {
    // Distinct: a statement run with OR ABORT would carry its conflict rule into the trigger.
    return QStringLiteral("INSERT OR IGNORE INTO %1 (\"片段\", \"客户\") SELECT DISTINCT * FROM (\n%2);\n")
        .arg(quoted(kGrams), allGramRows(row));
}

// Works out the old row's grams again, so that each entry is found by the full primary key (gram,
// customer). Looking for the customer alone would scan the table, whose key starts with the gram.
QString deleteGrams(const QString& row) {
    return QStringLiteral(
               "DELETE FROM %1 WHERE \"客户\" = %2.rowid AND \"片段\" IN (SELECT g FROM (\n%3));\n")
        .arg(quoted(kGrams), row, allGramRows(row));
}

// Each statement as SQLite keeps it in sqlite_master, so an index made by another version is seen.
QList<std::pair<QString, QString>> objects() {
    // IS NOT also sees a change from or to NULL, which <> would not. The rowid is compared because
    // the entries are keyed on it; updates that touch none of these leave the index alone.
    QStringList changed;
    for (const GramColumn& c : gramColumns())
        changed << QStringLiteral("old.%1 IS NOT new.%1").arg(quoted(c.name));
    changed << QStringLiteral("old.rowid IS NOT new.rowid");
    const QString customers = quoted(QStringLiteral("客户信息"));
    // The order matters: createCustomerSearchIndex() takes the first two as the tables and the
    // rest as triggers. In the update trigger the delete comes before the insert, or grams shared
    // by the old and new text would be lost.
    return {
        {kPositions,
         QStringLiteral("CREATE TABLE %1 (\"位置\" INTEGER PRIMARY KEY)").arg(quoted(kPositions))},
        {kGrams, QStringLiteral("CREATE TABLE %1 (\"片段\" TEXT NOT NULL, \"客户\" INTEGER NOT NULL, "
                                "PRIMARY KEY (\"片段\", \"客户\")) WITHOUT ROWID")
                     .arg(quoted(kGrams))},
        {kOnInsert, QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN\n%3END")
                        .arg(quoted(kOnInsert), customers, insertGrams(QStringLiteral("new")))},
        {kOnUpdate, QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2 WHEN %3 BEGIN\n%4%5END")
                        .arg(quoted(kOnUpdate), customers, changed.join(QStringLiteral(" OR ")),
                             deleteGrams(QStringLiteral("old")), insertGrams(QStringLiteral("new")))},
        {kOnDelete, QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN\n%3END")
                        .arg(quoted(kOnDelete), customers, deleteGrams(QStringLiteral("old")))},
    };
}

// Yields 1 to 1024, one row for each character position at which gramRows() may start a piece.
QString fillPositions() {
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                          "INSERT INTO %1 SELECT i FROM n")
        .arg(quoted(kPositions))
        .arg(kPositionCount);
}

// Same set as GLOB '[0-9]' in gramRows(); full-width and other Unicode digits count as ordinary
// characters in both.
bool isAsciiDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

} // namespace

// The positions are filled straight after their table, since the triggers read them: with an empty
// table they would add only the bare-prefix rows of long texts. No grams are filled for customers
// already present; createCustomerSearchIndex() does that.
QString customerSearchIndexSql() {
    QString sql;
    for (const auto& object : objects()) {
        sql += object.second + QStringLiteral(";\n");
        if (object.first == kPositions)
            sql += fillPositions() + QStringLiteral(";\n");
    }
    return sql;
}

namespace {

bool indexMatches(Database& db) {
    static const QList<std::pair<QString, QString>> wanted = objects();
    QHash<QString, QString> found;
    // One placeholder for each entry of objects(); the two counts have to change together.
    Statement st(db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE name IN (?, ?, ?, ?, ?)"));
    for (int i = 0; i < wanted.size(); ++i)
        st.bind(i + 1, wanted[i].first);
    while (st.isValid() && st.next())
        found.insert(st.value(0).toString(), st.value(1).toString());
    if (!st.isValid() || st.hasError())
        return false;
    for (const auto& object : wanted) {
        // A missing object gives an empty string here and so counts as a difference.
        if (found.value(object.first) != object.second)
            return false;
    }
    return true;
}

} // namespace

bool customerSearchIndexReady(Database& db) {
    if (db.backend().isServer())
        return serverCustomerSearchIndexReady(db);
    if (!db.backend().keepsCustomerSearchIndex())
        return false;
    // Every search asks; the answer stands until the schema changes (the file's schema cookie
    // counts every change, whoever made it) or the connection is opened again.
    struct Known {
        quint64 open = 0;
        qint64 schema = -1;
        bool ready = false;
    };
    static QHash<const Database*, Known> known;
    // Read before indexMatches(), so if another connection changes the schema in between, the
    // older number is stored with the answer and the next call checks again.
    const qint64 schema = db.scalar(QStringLiteral("PRAGMA schema_version")).toLongLong();
    Known& k = known[&db];
    if (k.open == db.openSerial() && k.schema == schema)
        return k.ready;
    k = {db.openSerial(), schema, indexMatches(db)};
    return k.ready;
}

bool dropCustomerSearchIndex(Database& db, const QString& schema, QString* error) {
    const QString prefix = quoted(schema) + QLatin1Char('.');
    QString sql;
    // Triggers go first: one left behind without its tables would make writes to the customer
    // table fail. IF EXISTS lets this run on a file with no index or only part of one.
    for (const QString& trigger : {kOnInsert, kOnUpdate, kOnDelete})
        sql += QStringLiteral("DROP TRIGGER IF EXISTS ") + prefix + quoted(trigger) + QStringLiteral(";\n");
    for (const QString& table : {kGrams, kPositions})
        sql += QStringLiteral("DROP TABLE IF EXISTS ") + prefix + quoted(table) + QStringLiteral(";\n");
    return db.execScript(sql, error);
}

// On a file this opens no transaction of its own. The caller needs one, as
// buildCustomerSearchIndex() has, or a failed step leaves a partial index and a customer written
// before the triggers exist may be missed.
bool createCustomerSearchIndex(Database& db, QString* error) {
    if (db.backend().isServer())
        return createServerCustomerSearchIndex(db, error);
    if (!dropCustomerSearchIndex(db, QStringLiteral("main"), error))
        return false;
    const QList<std::pair<QString, QString>> all = objects();
    // Tables first, filled in key order (far quicker than row by row), then the triggers.
    if (!db.execScript(all[0].second + QStringLiteral(";\n") + fillPositions() + QStringLiteral(";\n") +
                           all[1].second + QStringLiteral(";\n"),
                       error))
        return false;
    // Column by column: the sort of each stays in memory (temp files would not be encrypted), and
    // one column's grams take a quarter of what all would.
    for (const GramColumn& c : gramColumns()) {
        // ORDER BY 1, 2 is the primary key's order, so rows go in by key within a column. IGNORE
        // drops repeats: "aaa" yields the pair aa twice for the same customer.
        const QString fill =
            QStringLiteral("INSERT OR IGNORE INTO %1 (\"片段\", \"客户\") SELECT * FROM (\n%2) ORDER BY 1, 2")
                .arg(quoted(kGrams), gramRows(c, QStringLiteral("c"),
                                              quoted(QStringLiteral("客户信息")) + QStringLiteral(" c")));
        if (!db.exec(fill, {}, error))
            return false;
    }
    for (int i = 2; i < all.size(); ++i) {
        if (!db.execScript(all[i].second, error))
            return false;
    }
    return true;
}

bool buildCustomerSearchIndex(Database& db, QString* error) {
    Transaction tx(db);
    if (!tx.isActive()) {
        if (error)
            *error = tx.error();
        return false;
    }
    // The commit is reached only when every step of the build succeeded.
    return createCustomerSearchIndex(db, error) && tx.commit(error);
}

bool isCustomerGramColumn(const QString& column) {
    for (const GramColumn& c : gramColumns()) {
        if (c.name == column)
            return true;
    }
    return false;
}

// "Ab%1234" gives ab and 1234. Digit runs shorter than four give nothing, so "123" returns an
// empty list, which customerGramCondition() reports as no condition.
QStringList customerSearchGrams(const QString& text) {
    QStringList grams;
    QSet<QString> seen;
    const auto add = [&](const std::u32string& piece, size_t from, size_t length) {
        const QString gram = QString::fromUcs4(piece.data() + from, static_cast<qsizetype>(length));
        if (!seen.contains(gram)) {
            seen.insert(gram);
            grams << gram;
        }
    };
    // The typed % and _ stay wildcards of the like: grams come from the literal runs between them.
    std::u32string piece;
    // Whole code points, because SQLite's substr() and length() count characters; in UTF-16 a
    // character outside the basic plane would be split in two.
    const QList<uint> chars = text.toUcs4();
    for (qsizetype i = 0; i <= chars.size(); ++i) {
        // One step past the end acts as a closing wildcard, so that the last piece is handled like
        // the others.
        const char32_t c = i < chars.size() ? static_cast<char32_t>(chars[i]) : U'%';
        if (c != U'%' && c != U'_') {
            // Folds A to Z only, as SQLite's built-in lower() does; folding more here would look
            // for grams that the table does not hold.
            piece += (c >= U'A' && c <= U'Z') ? c - U'A' + U'a' : c;
            continue;
        }
        // A lone character (a one-character search, or one between wildcards) looks up itself.
        if (piece.size() == 1 && !isAsciiDigit(piece[0]))
            add(piece, 0, 1);
        // Written as k + 1 < size because the size is unsigned: size - 1 would wrap round for an
        // empty piece, as between two wildcards.
        for (size_t k = 0; k + 1 < piece.size(); ++k) {
            if (!(isAsciiDigit(piece[k]) && isAsciiDigit(piece[k + 1])))
                add(piece, k, 2);
        }
        for (size_t k = 0; k + 3 < piece.size(); ++k) {
            if (isAsciiDigit(piece[k]) && isAsciiDigit(piece[k + 1]) && isAsciiDigit(piece[k + 2]) &&
                isAsciiDigit(piece[k + 3]))
                add(piece, k, 4);
        }
        piece.clear();
    }
    return grams;
}

// The condition only narrows the rows: a customer can hold all the grams in other places, so the
// like itself still has to be tested. No value means the index cannot help, for an unindexed
// column or a text without grams.
std::optional<GramCondition> customerGramCondition(const QString& column, const QString& text) {
    QString prefix;
    for (const GramColumn& c : gramColumns()) {
        if (c.name == column)
            prefix = c.prefix;
    }
    if (prefix.isEmpty())
        return std::nullopt;
    const QStringList grams = customerSearchGrams(text);
    if (grams.isEmpty())
        return std::nullopt;
    // SQLite groups compound selects from left to right, so the intersections are done before the
    // UNION adds the long texts. The parameters follow that order: "Ab1" on the column with prefix
    // n binds nab, nb1 and then n.
    const QString select =
        QStringLiteral("SELECT \"客户\" FROM ") + quoted(kGrams) + QStringLiteral(" WHERE \"片段\"=?");
    GramCondition condition;
    QStringList parts;
    for (const QString& gram : grams) {
        parts << select;
        condition.params << QString(prefix + gram);
    }
    // A text too long for the positions is a candidate whatever its grams.
    condition.where = QStringLiteral("rowid IN (") + parts.join(QStringLiteral(" INTERSECT ")) +
                      QStringLiteral(" UNION ") + select + QStringLiteral(")");
    condition.params << prefix;
    return condition;
}

// Compares the whole statement and not the name, so a trigger that bears one of our names but does
// something else is dropped as well. No view belongs to the index, so all views go.
bool dropForeignTriggersAndViews(Database& db, QString* error) {
    QStringList ours;
    const QList<std::pair<QString, QString>> all = objects();
    for (const auto& object : all)
        ours << object.second;
    QList<std::pair<QString, QString>> foreign; // type, name
    {
        // The names are gathered first and the statement ends with this block, so the drops do not
        // change sqlite_master while it is being read.
        Statement st(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE type IN ('trigger', "
                                        "'view')"));
        while (st.next()) {
            if (st.value(0).toString() != QStringLiteral("trigger") || !ours.contains(st.value(2).toString()))
                foreign.append({st.value(0).toString(), st.value(1).toString()});
        }
        if (!st.isValid() || st.hasError()) {
            if (error)
                *error = st.error();
            return false;
        }
    }
    for (const auto& [type, name] : foreign) {
        const QString drop = type == QStringLiteral("trigger") ? QStringLiteral("DROP TRIGGER ")
                                                               : QStringLiteral("DROP VIEW ");
        if (!db.execScript(drop + quoted(name), error))
            return false;
    }
    return true;
}

} // namespace sd
