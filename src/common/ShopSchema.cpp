/*
 * Creates the shop's tables and indexes as SQL text, and checks an existing database against that
 * same text. The expected columns are not written down a second time: the SQL is run in a scratch
 * database and read back by the function that also reads the database under test, so a change to
 * the SQL moves the check along with it. Only the list of table names is separate and has to be
 * kept in step by hand. A check runs either in the calling process or in a child process, which
 * reports through its exit code and a text written to a descriptor.
 */
#include "common/ShopSchema.h"

#include "common/Database.h"
#include "common/IsolatedChild.h"
#include "platform/File.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace sd {

// The statements have no IF NOT EXISTS, so running them on a database that already has one of
// these tables or indexes fails. The order of the columns counts too, since checkShopStructure
// compares it.
QString shopSchemaSql() {
    QString flags;
    // Each pass adds one column named by its number, "1" to "17", with the comma in front. That is
    // why the 密码 line before it ends without a comma and nothing trails before the closing
    // bracket.
    for (int i = 1; i <= 17; ++i)
        flags += QStringLiteral(",\n  \"%1\" INTEGER NOT NULL DEFAULT 0").arg(i);
    return QStringLiteral(R"sql(
CREATE TABLE "操作员" (
  "操作员" TEXT,
  "姓名" TEXT,
  "密码" TEXT)sql") +
           flags + QStringLiteral(R"sql(
);
CREATE TABLE "客户信息" (
  "客户编号" INTEGER,
  "客户名称" TEXT,
  "身份证号" TEXT,
  "电话" TEXT,
  "手机" TEXT,
  "地址" TEXT,
  "出生年" TEXT,
  "备注" TEXT,
  "起用日期" TEXT
);
CREATE TABLE "维修项目" (
  "维修项目" TEXT
);
CREATE TABLE "乡镇" (
  "乡镇" TEXT,
  "村庄" TEXT
);
CREATE TABLE "dinggou" (
  "id" INTEGER,
  "日期" TEXT,
  "客户编号" INTEGER,
  "客户名称" TEXT,
  "身份证号" TEXT,
  "电话" TEXT,
  "手机" TEXT,
  "地址" TEXT,
  "出生年" TEXT,
  "订购型号" TEXT,
  "主机序列号" TEXT,
  "价格" INTEGER,
  "利润" INTEGER,
  "发票" INTEGER,
  "发票号码" TEXT,
  "客服人员" TEXT,
  "经手人" TEXT,
  "备注" TEXT
);
CREATE TABLE "维修记录" (
  "id" INTEGER,
  "日期" TEXT,
  "客户编号" INTEGER,
  "客户名称" TEXT,
  "身份证号" TEXT,
  "电话" TEXT,
  "手机" TEXT,
  "地址" TEXT,
  "出生年" TEXT,
  "维修项目" TEXT,
  "主机序列号" TEXT,
  "维修费" INTEGER,
  "利润" INTEGER,
  "发票" INTEGER,
  "发票号码" TEXT,
  "经手人" TEXT,
  "备注" TEXT
);
CREATE TABLE "帐款明细" (
  "id" TEXT,
  "日期" TEXT,
  "客户编号" INTEGER,
  "客户名称" TEXT,
  "电话" TEXT,
  "手机" TEXT,
  "地址" TEXT,
  "主机序列号" TEXT,
  "应付金额" INTEGER,
  "付款情况" TEXT,
  "发票" INTEGER,
  "发票号码" TEXT,
  "经手人" TEXT,
  "备注" TEXT
);
CREATE TABLE "收款记录" (
  "日期" TEXT,
  "客户编号" INTEGER,
  "客户名称" TEXT,
  "电话" TEXT,
  "手机" TEXT,
  "地址" TEXT,
  "主机序列号" TEXT,
  "金额" INTEGER,
  "经手人" TEXT
);
CREATE INDEX "ix_操作员_操作员" ON "操作员" ("操作员");
CREATE INDEX "ix_客户信息_客户编号" ON "客户信息" ("客户编号");
CREATE INDEX "ix_客户信息_客户名称" ON "客户信息" ("客户名称");
CREATE INDEX "ix_客户信息_电话" ON "客户信息" ("电话");
CREATE INDEX "ix_客户信息_手机" ON "客户信息" ("手机");
CREATE INDEX "ix_客户信息_地址" ON "客户信息" ("地址");
CREATE INDEX "ix_乡镇_乡镇" ON "乡镇" ("乡镇");
CREATE INDEX "ix_dinggou_id" ON "dinggou" ("id");
CREATE INDEX "ix_dinggou_日期" ON "dinggou" ("日期");
CREATE INDEX "ix_dinggou_客户编号" ON "dinggou" ("客户编号");
CREATE INDEX "ix_dinggou_客户名称" ON "dinggou" ("客户名称");
CREATE INDEX "ix_dinggou_电话" ON "dinggou" ("电话");
CREATE INDEX "ix_dinggou_手机" ON "dinggou" ("手机");
CREATE INDEX "ix_dinggou_地址" ON "dinggou" ("地址");
CREATE INDEX "ix_dinggou_金额" ON "dinggou" ("价格", "利润");
CREATE INDEX "ix_dinggou_主机序列号" ON "dinggou" ("主机序列号");
CREATE INDEX "ix_dinggou_日期_地址" ON "dinggou" ("日期", "地址", "发票", "价格", "利润");
CREATE INDEX "ix_维修记录_id" ON "维修记录" ("id");
CREATE INDEX "ix_维修记录_日期" ON "维修记录" ("日期");
CREATE INDEX "ix_维修记录_客户编号" ON "维修记录" ("客户编号");
CREATE INDEX "ix_维修记录_客户名称" ON "维修记录" ("客户名称");
CREATE INDEX "ix_维修记录_电话" ON "维修记录" ("电话");
CREATE INDEX "ix_维修记录_手机" ON "维修记录" ("手机");
CREATE INDEX "ix_维修记录_地址" ON "维修记录" ("地址");
CREATE INDEX "ix_维修记录_金额" ON "维修记录" ("维修费", "利润");
CREATE INDEX "ix_维修记录_主机序列号" ON "维修记录" ("主机序列号");
CREATE INDEX "ix_维修记录_日期_地址" ON "维修记录" ("日期", "地址", "发票", "维修费", "利润");
CREATE INDEX "ix_帐款明细_id" ON "帐款明细" ("id");
CREATE INDEX "ix_帐款明细_日期" ON "帐款明细" ("日期");
CREATE INDEX "ix_帐款明细_客户编号" ON "帐款明细" ("客户编号");
CREATE INDEX "ix_帐款明细_客户名称" ON "帐款明细" ("客户名称");
CREATE INDEX "ix_帐款明细_电话" ON "帐款明细" ("电话");
CREATE INDEX "ix_帐款明细_手机" ON "帐款明细" ("手机");
CREATE INDEX "ix_帐款明细_地址" ON "帐款明细" ("地址");
CREATE INDEX "ix_帐款明细_主机序列号" ON "帐款明细" ("主机序列号");
CREATE INDEX "ix_帐款明细_付款情况" ON "帐款明细" ("付款情况", "日期", "应付金额");
CREATE INDEX "ix_帐款明细_付款情况_日期_地址" ON "帐款明细" ("付款情况", "日期", "地址", "发票", "应付金额");
CREATE INDEX "ix_帐款明细_欠款" ON "帐款明细" ("客户名称", "id", "客户编号", "地址", "电话", "手机", "主机序列号", "应付金额", "日期", "备注", "经手人", "付款情况") WHERE "付款情况"='未付款';
CREATE INDEX "ix_收款记录_日期" ON "收款记录" ("日期");
CREATE INDEX "ix_收款记录_客户编号" ON "收款记录" ("客户编号");
CREATE INDEX "ix_收款记录_客户名称" ON "收款记录" ("客户名称");
CREATE INDEX "ix_收款记录_电话" ON "收款记录" ("电话");
CREATE INDEX "ix_收款记录_手机" ON "收款记录" ("手机");
CREATE INDEX "ix_收款记录_地址" ON "收款记录" ("地址");
)sql");
}

// With IF NOT EXISTS on both statements this can be run again on a database that already has the
// table, leaving its rows alone. checkShopStructure does not ask for this table.
QString auditLogSchemaSql() {
    return QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS "操作日志" (
  "时间" TEXT,
  "操作员" TEXT,
  "操作" TEXT,
  "表名" TEXT,
  "编号" TEXT,
  "原值" TEXT,
  "新值" TEXT
);
CREATE INDEX IF NOT EXISTS "ix_操作日志_时间" ON "操作日志" ("时间");
)sql");
}

QString databaseIdentitySchemaSql() {
    return QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS "数据库标识" (
  "标识" TEXT
);
)sql");
}

// Must name the tables that shopSchemaSql creates: one left out here would be created but never
// checked. The order decides which fault is reported first when several tables are wrong.
QStringList shopTableNames() {
    return {QStringLiteral("操作员"),   QStringLiteral("客户信息"), QStringLiteral("维修项目"),
            QStringLiteral("乡镇"),     QStringLiteral("dinggou"),  QStringLiteral("维修记录"),
            QStringLiteral("帐款明细"), QStringLiteral("收款记录")};
}

namespace {

using Columns = QStringList; // "name type" of each column, in order

// Maps each shop table to its columns as "name TYPE", in table order. A table that does not exist
// gives no rows and so an empty list, and a failed prepare leaves the table out; value() makes
// both look the same to the caller.
QHash<QString, Columns> columnsOf(sqlite3* db) {
    QHash<QString, Columns> tables;
    for (const QString& table : shopTableNames()) {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = QStringLiteral("PRAGMA table_info(\"%1\")").arg(table).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            continue;
        Columns columns;
        // Result column 1 is the name and 2 the declared type, upper-cased so that "integer" and
        // "INTEGER" compare equal. NOT NULL, defaults and indexes are not read, so differences
        // there go unnoticed by the comparison.
        while (sqlite3_step(st) == SQLITE_ROW)
            columns
                << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) +
                       QLatin1Char(' ') +
                       QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))).toUpper();
        sqlite3_finalize(st);
        tables.insert(table, columns);
    }
    return tables;
}

// The columns as the schema creates them, read back from a scratch database in memory.
const QHash<QString, Columns>& expectedColumns() {
    // Built once, on first use, and kept for the life of the process. If the scratch database
    // cannot be made the map stays empty; every table then differs from an empty list and the
    // check refuses the database rather than passing it.
    static const QHash<QString, Columns> expected = [] {
        sqlite3* db = nullptr;
        QHash<QString, Columns> tables;
        if (sqlite3_open(":memory:", &db) == SQLITE_OK &&
            sqlite3_exec(db, shopSchemaSql().toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
            tables = columnsOf(db);
        // Also needed after a failed open, because sqlite3_open usually hands out a handle even
        // then.
        sqlite3_close(db);
        return tables;
    }();
    return expected;
}

// Always returns false, so that a check can set its message and leave in one return statement.
bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

} // namespace

// Stops at the first fault found. Tables beyond the shop's own are not looked at, so a database
// carrying the audit trail or other extras still passes.
bool checkShopStructure(Database& db, QString* error) {
    // The connection's own test first, by the same query: a schema row that names a shop table as a
    // view or an index still gives that name its columns below.
    for (const QString& table : shopTableNames()) {
        if (db.tableExists(table))
            continue;
        // Tells the two cases apart for the message: the name exists in the schema but is no
        // table, or it is absent altogether.
        if (db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name=?"), {table})
                .toLongLong() > 0)
            return fail(error, QStringLiteral("数据库结构不正确（“%1”不是数据表）").arg(table));
        return fail(error, QStringLiteral("数据库结构不正确（缺少数据表“%1”）").arg(table));
    }
    const QHash<QString, Columns> found = columnsOf(db.handle());
    for (const QString& table : shopTableNames()) {
        const Columns& want = expectedColumns().value(table);
        const Columns have = found.value(table);
        // Catches a table that tableExists accepted but whose columns could not be read.
        if (have.isEmpty())
            return fail(error, QStringLiteral("数据库结构不正确（缺少数据表“%1”）").arg(table));
        if (have == want)
            continue;
        // Reached only when the lists differ. The name is what stands before the first blank, so
        // "客户编号 INTEGER" gives "客户编号"; this relies on column names without blanks.
        QStringList names;
        for (const QString& column : have)
            names << column.section(QLatin1Char(' '), 0, 0);
        // Goes in schema order, so the first missing column is the one named.
        for (const QString& column : want) {
            const QString name = column.section(QLatin1Char(' '), 0, 0);
            if (!names.contains(name))
                return fail(error,
                            QStringLiteral("数据库结构不正确（数据表“%1”缺少字段“%2”）").arg(table, name));
        }
        // Every expected name is present here, so what differs is a type, the order, or an
        // additional column.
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
    // An invalid value means the query itself failed and raw has the reason. Damage that
    // quick_check could describe comes back as a valid text other than "ok", handled next.
    if (!integrity.isValid())
        return fail(error, QStringLiteral("数据库文件已损坏（") + raw + QStringLiteral("）"));
    if (integrity.toString() != QStringLiteral("ok"))
        return fail(error, QStringLiteral("数据库文件已损坏（完整性检查：") + integrity.toString() +
                               QStringLiteral("）"));
    // The structure is compared only once the pages have been found readable.
    return checkShopStructure(db, error);
}

bool checkShopDatabaseFile(const QString& path, const QString& key, QString* error) {
    Database db;
    QString raw;
    if (!db.open(path, key, &raw))
        return fail(error, raw);
    return checkShopDatabase(db, error);
}

namespace {

// The child's exit code for "refused, with the reason written out". The parent believes the text
// only together with this code.
constexpr int kUnsoundExit = 1;

// What the connection will do with the file, and a read of every page: whatever of it kills SQLite
// kills the child. What quick_check reports is not asked for: the connection never asked it.
bool openAndReadAll(const QString& path, const QString& key, QString* error) {
    Database db;
    if (!db.open(path, key, error) || !checkShopStructure(db, error))
        return false;
    // The result is dropped because the walk through the pages is what matters here; damage that
    // is merely reported does not fail this mode.
    db.scalar(QStringLiteral("PRAGMA quick_check"));
    return true;
}

// Registered before main(): a later registration of the name (a test's) must not be overwritten.
const bool registered = [] {
    // The arguments are path, key and mode, in the order checkShopDatabaseFileIsolated passes
    // them. Any mode other than "gate", a missing one included, takes the open-and-read path.
    registerChildJob(kShopDatabaseCheckJob, [](const QStringList& args, int fd) {
        QString why;
        if (args.value(2) == QLatin1String("gate") ? checkShopDatabaseFile(args.value(0), args.value(1), &why)
                                                   : openAndReadAll(args.value(0), args.value(1), &why))
            return 0;
        const QByteArray text = why.toUtf8();
        qsizetype done = 0;
        // A write may take only part of the text, so it goes on from where the last one stopped.
        // If writing fails the exit code still refuses the file, and the parent falls back to its
        // own description when no text arrived.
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

// Runs the check in a child process, so that a file which crashes SQLite ends the child and
// becomes an ordinary false with a reason here.
bool checkShopDatabaseFileIsolated(const QString& path, const QString& key, QString* error,
                                   IsolatedCheck check) {
    (void)registered;
    QByteArray said;
    ChildLimits limits;
    // quick_check reads every page: a large shop takes its time, a crafted file fails at once.
    const qint64 size = QFileInfo(path).size();
    // 30 seconds plus one millisecond per 4 KiB, at most 30 minutes: a 400 MiB file gets 30000 +
    // 102400 = 132400 ms. The minimum is taken in 64 bits before the cast, so a huge size cannot
    // overflow the int. A missing file has size 0 and gets the 30 seconds.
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
    // The child's own words are used only if it ended with the agreed code and said something. A
    // crash, an exceeded limit or a silent exit is described by cause() instead.
    if (result.outcome == ChildOutcome::Failed && result.exitCode == kUnsoundExit && !said.isEmpty())
        return fail(error, QString::fromUtf8(said));
    return fail(error, result.cause());
}

} // namespace sd
