#include "db/ShopSchema.h"

#include "common/IsolatedChild.h"
#include "db/CipherPages.h"
#include "db/Database.h"
#include "db/DatabaseBackend.h"
#include "platform/File.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace sd {

namespace {

QString script(const QList<schema::Table>& tables, const QList<schema::Index>& indexes,
               schema::Engine engine) {
    QString sql = QStringLiteral("\n");
    for (const schema::Table& t : tables)
        sql += schema::createTableSql(t, engine) + QStringLiteral(";\n");
    for (const schema::Index& i : indexes)
        sql += schema::createIndexSql(i, engine) + QStringLiteral(";\n");
    return sql;
}

} // namespace

QString shopSchemaSql(schema::Engine engine) {
    return script(schema::shopTables(), schema::shopIndexes(), engine);
}

QString auditLogSchemaSql(schema::Engine engine) {
    return script({schema::auditLogTable()}, schema::auditLogIndexes(), engine);
}

QString counterSchemaSql(schema::Engine engine) {
    return script(schema::counterTables(), schema::counterIndexes(), engine);
}

QStringList counterTableNames() {
    QStringList names;
    for (const schema::Table& t : schema::counterTables())
        names << t.name;
    return names;
}

QString databaseIdentitySchemaSql(schema::Engine engine) {
    return script({schema::identityTable()}, {}, engine);
}

schema::Engine engineOf(Database& db) {
    return db.backend().schemaEngine();
}

QStringList shopTableNames() {
    QStringList names;
    for (const schema::Table& t : schema::shopTables())
        names << t.name;
    return names;
}

namespace {

using Columns = QStringList; // "name type" of each column, in order

QHash<QString, Columns> columnsOf(Database& db) {
    QHash<QString, Columns> tables;
    for (const QString& table : shopTableNames()) {
        Statement st(db, QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
        if (!st.isValid())
            continue;
        Columns columns;
        while (st.next())
            columns << st.value(1).toString() + QLatin1Char(' ') + st.value(2).toString().toUpper();
        tables.insert(table, columns);
    }
    return tables;
}

// The columns as the schema creates them, read back from a scratch database in memory.
const QHash<QString, Columns>& expectedColumns() {
    static const QHash<QString, Columns> expected = [] {
        Database db;
        QHash<QString, Columns> tables;
        if (db.open(QStringLiteral(":memory:"), QStringLiteral("scratch"), nullptr, true) &&
            db.execScript(shopSchemaSql()))
            tables = columnsOf(db);
        return tables;
    }();
    return expected;
}

bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

} // namespace

bool checkShopStructure(Database& db, QString* error) {
    // The connection's own test first, by the same query: a schema row that names a shop table as a
    // view or an index still gives that name its columns below.
    for (const QString& table : shopTableNames()) {
        if (db.tableExists(table))
            continue;
        if (db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name=?"), {table})
                .toLongLong() > 0)
            return fail(error, QStringLiteral("数据库结构不正确（“%1”不是数据表）").arg(table));
        return fail(error, QStringLiteral("数据库结构不正确（缺少数据表“%1”）").arg(table));
    }
    const QHash<QString, Columns> found = columnsOf(db);
    for (const QString& table : shopTableNames()) {
        const Columns& want = expectedColumns().value(table);
        const Columns have = found.value(table);
        if (have.isEmpty())
            return fail(error, QStringLiteral("数据库结构不正确（缺少数据表“%1”）").arg(table));
        if (have == want)
            continue;
        QStringList names;
        for (const QString& column : have)
            names << column.section(QLatin1Char(' '), 0, 0);
        for (const QString& column : want) {
            const QString name = column.section(QLatin1Char(' '), 0, 0);
            if (!names.contains(name))
                return fail(error,
                            QStringLiteral("数据库结构不正确（数据表“%1”缺少字段“%2”）").arg(table, name));
        }
        return fail(error, QStringLiteral("数据库结构不正确（数据表“%1”的字段与本系统的不符）").arg(table));
    }
    return true;
}

bool checkShopDatabase(Database& db, QString* error) {
    QString raw;
    // quick_check reads and checks every page (a cut or damaged copy fails it) in one pass; the full
    // integrity_check also matches every index entry to its row, twenty times slower on a large shop,
    // which a copy made page by page from a sound database does not need.
    const QVariant integrity = db.scalar(QStringLiteral("PRAGMA quick_check"), {}, &raw);
    if (!integrity.isValid())
        return fail(error, QStringLiteral("数据库文件已损坏（") + raw + QStringLiteral("）"));
    if (integrity.toString() != QStringLiteral("ok"))
        return fail(error, QStringLiteral("数据库文件已损坏（完整性检查：") + integrity.toString() +
                               QStringLiteral("）"));
    return checkShopStructure(db, error);
}

bool checkShopDatabaseFile(const QString& path, const QString& key, QString* error) {
    Database db;
    QString raw;
    if (!db.open(path, key, &raw))
        return fail(error, raw);
    return checkShopDatabase(db, error);
}

bool checkCopiedShopDatabaseFile(const QString& path, const QString& key, const CipherPages& pages,
                                 QString* error) {
    if (!pages.allAuthentic())
        return checkShopDatabaseFile(path, key, error);
    if (QFileInfo(path).size() != pages.pages() * CipherPages::kPageSize)
        return fail(error, QStringLiteral("数据库文件已损坏（副本的大小与原文件不符）"));
    Database db;
    QString raw;
    if (!db.open(path, key, &raw))
        return fail(error, raw);
    // The header's page count: a file cut or grown after the header was written differs.
    const QVariant count = db.scalar(QStringLiteral("PRAGMA page_count"), {}, &raw);
    if (!count.isValid())
        return fail(error, QStringLiteral("数据库文件已损坏（") + raw + QStringLiteral("）"));
    if (count.toLongLong() != pages.pages())
        return fail(error, QStringLiteral("数据库文件已损坏（页数与文件大小不符）"));
    return checkShopStructure(db, error);
}

namespace {

constexpr int kUnsoundExit = 1;

// What the connection will do with the file, and a read of every page: whatever of it kills SQLite
// kills the child. What quick_check reports is not asked for: the connection never asked it.
bool openAndReadAll(const QString& path, const QString& key, QString* error) {
    Database db;
    if (!db.open(path, key, error) || !checkShopStructure(db, error))
        return false;
    db.scalar(QStringLiteral("PRAGMA quick_check"));
    return true;
}

// Registered before main(): a later registration of the name (a test's) must not be overwritten.
const bool registered = [] {
    registerChildJob(kShopDatabaseCheckJob, [](const QStringList& args, int fd) {
        QString why;
        if (args.value(2) == QLatin1String("gate") ? checkShopDatabaseFile(args.value(0), args.value(1), &why)
                                                   : openAndReadAll(args.value(0), args.value(1), &why))
            return 0;
        const QByteArray text = why.toUtf8();
        qsizetype done = 0;
        while (done < text.size()) {
            const qint64 n = platform::writeFile(fd, text.constData() + done, text.size() - done);
            if (n <= 0)
                break;
            done += n;
        }
        return kUnsoundExit;
    });
    return true;
}();

} // namespace

bool checkShopDatabaseFileIsolated(const QString& path, const QString& key, QString* error,
                                   IsolatedCheck check) {
    (void)registered;
    QByteArray said;
    ChildLimits limits;
    // quick_check reads every page: a large shop takes its time, a crafted file fails at once.
    const qint64 size = QFileInfo(path).size();
    limits.timeLimitMs = static_cast<int>(std::min<qint64>(30000 + size / (4 * 1024), 30 * 60 * 1000));
    limits.idleLimitMs = limits.timeLimitMs; // the child says nothing until it is done
    // The connections' page cache region and SQLite's own work; a file that needs more is refused.
    limits.memoryLimitBytes = qint64(512) * 1024 * 1024;
    limits.outputLimitBytes = 64 * 1024;
    const ChildResult result = runChildJob(
        kShopDatabaseCheckJob,
        {path, key, check == IsolatedCheck::Gate ? QStringLiteral("gate") : QStringLiteral("open")},
        [&said](const char* data, qsizetype size) {
            said.append(data, size);
            return true;
        },
        limits);
    if (result.finished())
        return true;
    if (result.outcome == ChildOutcome::Failed && result.exitCode == kUnsoundExit && !said.isEmpty())
        return fail(error, QString::fromUtf8(said));
    return fail(error, result.cause());
}

} // namespace sd
