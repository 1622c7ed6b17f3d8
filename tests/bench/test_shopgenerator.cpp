// links: data
// The synthetic shop of the benchmark, made by the sd_bench program at its tiny scale.

#include "support/DataSupport.h"

#include "core/data/AuditLog.h"
#include "core/data/Schema.h"
#include "db/Database.h"
#include "db/DatabasePassword.h"
#include "support/TestMain.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The macros are string literals that the compiler joins with the text between them, so the path
// is fixed when the test is built.
const QString kBench = QStringLiteral(SD_BINARY_DIR "/bench/sd_bench" SD_EXECUTABLE_SUFFIX);

// Runs the generator into `dataDir` and returns the file it names.
QString generate(const QString& dataDir, const QString& seed) {
    // The generator runs as a separate process and answers with the path of its file on standard
    // output. An empty result means failure, so callers check it before relying on the path.
    QProcess bench;
    // Enough repairs for some machines to be in the workshop (one in a thousand).
    bench.start(kBench, {QStringLiteral("--generate-only"), QStringLiteral("--scale"), QStringLiteral("tiny"),
                         QStringLiteral("--repairs"), QStringLiteral("3000"), QStringLiteral("--seed"), seed,
                         QStringLiteral("--data-dir"), dataDir});
    // waitForFinished is also false when the program could not be started, so a missing executable
    // ends here as well as a run of more than two minutes.
    if (!bench.waitForFinished(120000) || bench.exitCode() != 0) {
        qWarning("sd_bench failed: %s", bench.readAllStandardError().constData());
        return {};
    }
    // The whole output is taken as the path, with the line end trimmed off, so the generator must
    // print nothing else there.
    return QString::fromUtf8(bench.readAllStandardOutput()).trimmed();
}

// Returns -1 for a failed query and for a NULL result. This matters for sums such as max(id) -
// count(distinct id), which is NULL on an empty table: the check then sees -1 and fails instead of
// passing as 0.
qint64 count(sd::Database& db, const QString& sql) {
    QString error;
    const QVariant v = db.scalar(sql, {}, &error);
    if (!error.isEmpty())
        qWarning("%s: %s", qPrintable(sql), qPrintable(error));
    return v.isValid() ? v.toLongLong() : -1;
}

// Every value of every table in stored order.
QByteArray contents(const QString& file) {
    // Hashes the values and not the file's bytes, since an encrypted file can differ while its
    // contents are equal.
    sd::Database db;
    if (!db.open(file, sd::kDefaultDatabasePassword))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& table : sd::tableNames()) {
        // Without the order, SQLite may return the rows in any sequence and equal shops could hash
        // differently. The quotes allow any table name.
        sd::Statement st(db, QStringLiteral("select * from \"%1\" order by rowid").arg(table));
        while (st.next()) {
            // The separator after each value keeps the column borders in the hash: "ab", "c" and
            // "a", "bc" would otherwise feed it the same bytes. A NULL counts the same as an empty
            // text.
            for (int i = 0; i < st.columnCount(); ++i)
                hash.addData(QByteArray(st.value(i).toString().toUtf8() + '\x1f'));
        }
    }
    return hash.result();
}

} // namespace

// One test asks the generated database whether its records agree with each other, the other
// compares whole databases to see that the seed alone decides what they hold.
class TestShopGenerator : public QObject {
    Q_OBJECT
private slots:
    void shopIsConsistent();
    void seedDecidesTheContents();
};

void TestShopGenerator::shopIsConsistent() {
    // Checked first so that a benchmark program that was not built is reported by its path and not
    // as a failed query later.
    QVERIFY2(QFileInfo(kBench).isExecutable(), qPrintable(kBench));
    QTemporaryDir dir;
    const QString file = generate(dir.path(), QStringLiteral("7"));
    QVERIFY(QFileInfo(file).isFile());
    sd::Database db;
    QString error;
    QVERIFY2(db.open(file, sd::kDefaultDatabasePassword, &error), qPrintable(error));
    QVERIFY(sd::hasShopTables(db));

    // Each row is a query for a single number and the exact value it must give. Queries that count
    // matches expect the full number of records; queries that count violations or take a
    // difference expect 0. The name goes into the failure message.
    struct Expect {
        const char* what;
        QString sql;
        qint64 value;
    };
    // The 3300 entries are one for each of the 300 sales and 3000 repairs. Their ids carry a
    // prefix, so sale 12 is 订购12 and repair 12 is 维修12 and the two never clash. A gapless
    // numbering gives max - count = 300 - 300 = 0; if number 5 were missing and 301 used instead,
    // the result would be 1. Indexes that SQLite makes itself have no sql and are left out of the
    // index count. In the joins a NULL on either side does not match, so it lowers the count.
    const QList<Expect> expectations = {
        {"customers", QStringLiteral("select count(*) from 客户信息"), 60},
        {"sales", QStringLiteral("select count(*) from dinggou"), 300},
        {"repairs", QStringLiteral("select count(*) from 维修记录"), 3000},
        {"entries", QStringLiteral("select count(*) from 帐款明细"), 3300},
        {"sale numbers 1..n", QStringLiteral("select max(id) - count(distinct id) from dinggou"), 0},
        {"repair numbers 1..n", QStringLiteral("select max(id) - count(distinct id) from 维修记录"), 0},
        {"customer numbers 1..n",
         QStringLiteral("select max(客户编号) - count(distinct 客户编号) from 客户信息"), 0},
        {"the schema's indexes",
         QStringLiteral("select count(*) from sqlite_master where type='index' and sql is not null"),
         sd::schemaSql().count(QStringLiteral("CREATE INDEX")) +
             sd::auditLogSchemaSql().count(QStringLiteral("CREATE INDEX")) +
             sd::counterSchemaSql().count(QStringLiteral("CREATE INDEX"))},
        {"administrator", QStringLiteral("select count(*) from 操作员 where 操作员='0001'"), 1},
        {"repair items", QStringLiteral("select count(*) from 维修项目"), sd::kDefaultRepairItems.size()},
        // Each sale and repair has its entry with the same date, customer and amount.
        {"sale entries",
         QStringLiteral(
             "select count(*) from dinggou d join 帐款明细 a on a.id = '订购' || d.id and "
             "a.日期 = d.日期 and a.客户编号 = d.客户编号 and a.应付金额 = d.价格 and a.发票 = d.发票"),
         300},
        {"repair entries",
         QStringLiteral("select count(*) from 维修记录 r join 帐款明细 a on a.id = '维修' || r.id and "
                        "a.日期 = r.日期 and a.客户编号 = r.客户编号 and a.应付金额 = r.维修费"),
         3000},
        {"states", QStringLiteral("select count(*) from 帐款明细 where 付款情况 not in ('已付款', '未付款')"),
         0},
        // Records copy an existing customer taken on no later than the record.
        {"record customers",
         QStringLiteral(
             "select count(*) from dinggou d join 客户信息 c on c.客户编号 = d.客户编号 and "
             "c.客户名称 = d.客户名称 and c.电话 = d.电话 and c.手机 = d.手机 and c.地址 = d.地址 and "
             "c.起用日期 <= d.日期"),
         300},
        {"dates",
         QStringLiteral("select count(*) from 帐款明细 where 日期 not between '2015-01-01' and '2024-12-31' "
                        "or length(日期) <> 10"),
         0},
        {"addresses from township and village",
         QStringLiteral(
             "select count(*) from 客户信息 c where not exists "
             "(select 1 from 乡镇 t where substr(c.地址, 1, length(t.乡镇 || t.村庄)) = t.乡镇 || t.村庄)"),
         0},
        // One payment per paid entry that has an amount, for the same customer, machine and amount,
        // on or after the entry's day; none for unpaid entries.
        {"payments", QStringLiteral("select count(*) from 收款记录"),
         count(db,
               QStringLiteral("select count(*) from 帐款明细 where 付款情况='已付款' and 应付金额 <> 0"))},
        {"paid entries without their payment",
         QStringLiteral(
             "select count(*) from 帐款明细 a where 付款情况='已付款' and 应付金额 <> 0 and not exists "
             "(select 1 from 收款记录 p where p.客户编号 = a.客户编号 and p.主机序列号 = a.主机序列号 "
             "and p.金额 = a.应付金额 and p.日期 >= a.日期)"),
         0},
        {"payments of unpaid entries",
         QStringLiteral("select count(*) from 收款记录 p join 帐款明细 a on a.主机序列号 = p.主机序列号 "
                        "where a.付款情况 = '未付款'"),
         0},
        {"every repair was collected as its own ticket",
         QStringLiteral("select count(*) from 维修记录 r where not exists (select 1 from 接修单 t where "
                        "t.维修记录号=r.id and t.状态='已取机' and t.客户编号=r.客户编号)"),
         0},
        {"the machines in are one in a thousand repairs, none with a repair number",
         QStringLiteral("select count(*) - (select count(*) / 1000 from 维修记录) from 接修单 where "
                        "状态<>'已取机' and 维修记录号 is null"),
         0},
        {"ticket numbers are unique", QStringLiteral("select count(*) - count(distinct 单号) from 接修单"),
         0},
        {"money received = money due on paid entries",
         QStringLiteral("select (select sum(金额) from 收款记录) - "
                        "(select sum(应付金额) from 帐款明细 where 付款情况='已付款')"),
         0},
    };
    // QVERIFY2 leaves the test at the first row that fails, so the rows after it are not reported
    // in that run.
    for (const Expect& e : expectations)
        QVERIFY2(count(db, e.sql) == e.value, qPrintable(QStringLiteral("%1: %2, expected %3")
                                                             .arg(QLatin1String(e.what))
                                                             .arg(count(db, e.sql))
                                                             .arg(e.value)));
    // Both states occur, and some money is still owed.
    QVERIFY(count(db, QStringLiteral(
                          "select count(*) from 帐款明细 where 付款情况='未付款' and 应付金额 <> 0")) > 0);
    // The payments row above compares two queries that would also agree on an empty table; this
    // rules that out.
    QVERIFY(count(db, QStringLiteral("select count(*) from 收款记录")) > 0);
    // The list above expects 3000 / 1000 = 3 machines still in the workshop, just enough to show
    // three different states. Fewer repairs in generate would leave too few.
    QCOMPARE(count(db, QStringLiteral("select count(distinct 状态) from 接修单 where 状态<>'已取机'")), 3);
}

void TestShopGenerator::seedDecidesTheContents() {
    // The equal seeds get separate folders, because in a shared one the second run would return
    // the file kept from the first and the comparison would prove nothing.
    QTemporaryDir first;
    QTemporaryDir second;
    const QString a = generate(first.path(), QStringLiteral("7"));
    const QString b = generate(second.path(), QStringLiteral("7"));
    // Goes into the folder that already holds seed 7. The contents of b are read after this, so
    // the test also shows that another seed does not overwrite the kept file.
    const QString other = generate(second.path(), QStringLiteral("8"));
    QVERIFY(!a.isEmpty() && !b.isEmpty() && !other.isEmpty());
    QCOMPARE(contents(a), contents(b));
    // Besides showing that the seed matters, this catches files that cannot be opened: their
    // contents would all be empty and so equal.
    QVERIFY(contents(a) != contents(other));

    // A second run finds the kept file instead of making it again.
    const QDateTime made = QFileInfo(b).lastModified();
    QCOMPARE(generate(second.path(), QStringLiteral("7")), b);
    // The same path could also come from a file written anew; the unchanged modification time
    // shows that it was left alone.
    QCOMPARE(QFileInfo(b).lastModified(), made);
}

SD_TEST_GUILESS_MAIN(TestShopGenerator)
#include "test_shopgenerator.moc"
