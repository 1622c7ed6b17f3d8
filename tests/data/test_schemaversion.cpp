// labels: backends
// The schema's version: a database of the schema the program made before versions were kept is
// upgraded step by step after a safety copy, one of a newer program is refused untouched, and the
// schema the description makes is the one those databases have.
#include "common/FailureText.h"
#include "common/ProgramFolder.h"
#include "common/SchemaDescription.h"
#include "core/data/Query.h"
#include "core/data/Schema.h"
#include "core/data/SchemaVersion.h"
#include "core/maintenance/Restore.h"
#include "db/DataGeneration.h"
#include "db/Database.h"
#include "db/DatabaseIdentity.h"
#include "db/DatabasePassword.h"
#include "db/ShopSchema.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QDir>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace sd;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Today's DDL as the version before versions ran it, kept as it was.
QString fixtureSql(const QString& name) {
    return QString::fromUtf8(readAll(QStringLiteral(SD_FIXTURES_DIR "/schema-v0/") + name));
}

bool openShop(Database& db, QString* error, bool create = false) {
    if (sdtest::serverBackend())
        return db.openServer(databaseServerSettings(), error);
    return db.open(databasePath(), kDefaultDatabasePassword, error, create);
}

// A shop's database as the version before versions made it, lacking an index of an earlier one,
// with a customer. `drop` names what else it lacks.
void makeUnversionedShop(const QString& drop = {}) {
    QString error;
    if (!sdtest::serverBackend())
        QFile::remove(databasePath());
    Database db;
    QVERIFY2(openShop(db, &error, true), qPrintable(error));
    Transaction tx(db);
    QVERIFY2(db.execScript(fixtureSql(sdtest::serverBackend() ? QStringLiteral("server.sql")
                                                              : QStringLiteral("file.sql")),
                           &error),
             qPrintable(error));
    QVERIFY2(insertInitialRows(db, &error) && setDatabaseIdentity(db, newDatabaseIdentity(), &error),
             qPrintable(error));
    QVERIFY2(db.execScript(QStringLiteral("DROP INDEX \"ix_dinggou_日期_地址\"") + drop, &error),
             qPrintable(error));
    QVERIFY2(
        db.exec(QStringLiteral("INSERT INTO \"客户信息\" (\"客户编号\", \"客户名称\") VALUES (7, '王五')"),
                {}, &error),
        qPrintable(error));
    QVERIFY2(tx.commit(&error), qPrintable(error));
    QCOMPARE(schemaVersion(db), std::optional<int>(0));
}

QStringList backups() {
    return QDir(programFolder() + QStringLiteral("/backup")).entryList(QDir::Files);
}

} // namespace

class TestSchemaVersion : public QObject {
    Q_OBJECT
private slots:
    void aDatabaseOfTheSchemaBeforeVersionsIsUpgraded() {
        sdtest::ProgramFolderFixture fx(false);
        makeUnversionedShop();
        QStringList busy;
        sdtest::recordLongWork(fx.dm(), &busy);
        QString error;
        QVERIFY2(fx.dm()->connectDatabase(&error), qPrintable(error));
        // A server's indexes of before hold no rowids: they are made again; its schema of before
        // had no search index (the file's fixture has it).
        const bool server = sdtest::serverBackend();
        QStringList notices{QStringLiteral("正在升级数据库，请稍候……"),
                            QStringLiteral("正在添加索引，请稍候……")};
        if (server)
            notices << QStringLiteral("正在更新索引，请稍候……")
                    << QStringLiteral("正在建立客户查找索引，请稍候……");
        QCOMPARE(busy, notices);
        QCOMPARE(schemaVersion(fx.db()), std::optional<int>(kSchemaVersion));
        QVERIFY(fx.db().indexExists(QStringLiteral("ix_dinggou_日期_地址")));
        QCOMPARE(fx.scalar(QStringLiteral("SELECT \"客户名称\" FROM \"客户信息\" WHERE \"客户编号\"=7"))
                     .toString(),
                 QStringLiteral("王五"));
        // The copy holds the database as it was, before any step.
        const QStringList kept = backups();
        QCOMPARE(kept.size(), 1);
        QVERIFY2(kept[0].endsWith(QStringLiteral("-升级前.bak")), qPrintable(kept[0]));
        {
            Database copy;
            QVERIFY(
                copy.open(programFolder() + QStringLiteral("/backup/") + kept[0], kDefaultDatabasePassword));
            QCOMPARE(copy.scalar(QStringLiteral("SELECT count(*) FROM \"客户信息\"")).toLongLong(), 1LL);
        }
        const QString log = QString::fromUtf8(readAll(failureLogPath()));
        QVERIFY2(log.contains(QStringLiteral("数据结构版本0升级到版本3，完成的步骤：添加索引")),
                 qPrintable(log));
        const QList<QVariantList> audit =
            fx.rows(QStringLiteral("SELECT \"操作\", \"原值\", \"新值\" FROM \"操作日志\""));
        QCOMPARE(
            audit,
            (QList<QVariantList>{
                {QStringLiteral("升级"), QStringLiteral("版本0"),
                 server ? QStringLiteral(
                              "版本3（添加索引、索引加入行号、添加数据代数、建立客户查找索引、添加交款金额"
                              "索引、添加接修单）")
                        : QStringLiteral("版本3（添加索引、添加数据代数、添加交款金额索引、添加接修单）")}}));
        // Once at the current version it is only opened.
        QVERIFY2(fx.dm()->connectDatabase(&error), qPrintable(error));
        QCOMPARE(backups().size(), 1);
        QCOMPARE(busy, notices);
    }

    // Steps that find their part there do nothing; the others run, in order, in the one upgrade.
    void theStepsRunAreTheOnesTheDatabaseLacks() {
        sdtest::ProgramFolderFixture fx(false);
        makeUnversionedShop(QStringLiteral("; DROP TABLE \"操作日志\"; DROP TABLE \"数据库标识\""));
        QString error;
        QVERIFY2(fx.dm()->connectDatabase(&error), qPrintable(error));
        QVERIFY(fx.db().indexExists(QStringLiteral("ix_操作日志_时间")));
        QVERIFY(!databaseIdentity(fx.db()).isEmpty());
        QCOMPARE(
            fx.scalar(QStringLiteral("SELECT \"新值\" FROM \"操作日志\"")).toString(),
            sdtest::serverBackend()
                ? QStringLiteral("版本3（添加索引、索引加入行号、添加操作日志、添加数据库标识、添加数据代数、"
                                 "建立客户查找索引、添加交款金额索引、添加接修单）")
                : QStringLiteral("版本3（添加索引、添加操作日志、添加数据库标识、添加数据代数、添加交款金额索"
                                 "引、添加接修单）"));
    }

    // The indexes a server reads whole lists from hold each row's rowid, as a file's do, so that a
    // list's rowids in their order come from the index alone; one made before they did is made
    // again, its rows untouched.
    void aServersListIndexesHoldTheRowid() {
        if (!sdtest::serverBackend())
            QSKIP("a file's index holds the rowid in any case");
        sdtest::ProgramFolderFixture fx;
        QStringList listing;
        for (const schema::Index& index : schema::shopIndexes()) {
            if (index.holdsRowid)
                listing << index.name;
        }
        std::sort(listing.begin(), listing.end(),
                  [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
        QVERIFY(listing.contains(QStringLiteral("ix_dinggou_客户名称")));
        QVERIFY(!listing.contains(QStringLiteral("ix_dinggou_电话")));
        const auto holding = [&fx] {
            QStringList names;
            for (const QVariantList& row :
                 fx.rows(QStringLiteral("SELECT indexname FROM pg_catalog.pg_indexes WHERE "
                                        "schemaname=current_schema() AND indexdef LIKE '% INCLUDE (rowid)%' "
                                        "ORDER BY indexname COLLATE \"C\"")))
                names << row.value(0).toString();
            return names;
        };
        QCOMPARE(holding(), listing);
        QVERIFY(pendingUpgradeSteps(fx.db(), kSchemaVersion).isEmpty());
        fx.exec(QStringLiteral(
            "INSERT INTO dinggou (\"客户名称\", \"价格\") VALUES ('王五', 300), ('李四', 200)"));
        fx.exec(QStringLiteral("DROP INDEX \"ix_dinggou_客户名称\""));
        fx.exec(QStringLiteral("CREATE INDEX \"ix_dinggou_客户名称\" ON dinggou (\"客户名称\")"));
        QCOMPARE(holding().size(), listing.size() - 1);
        QString error;
        QVERIFY2(fx.dm()->connectDatabase(&error), qPrintable(error));
        QCOMPARE(holding(), listing);
        QCOMPARE(fx.rows(QStringLiteral("SELECT \"客户名称\", \"价格\" FROM dinggou ORDER BY \"客户名称\"")),
                 (QList<QVariantList>{{QStringLiteral("李四"), 200LL}, {QStringLiteral("王五"), 300LL}}));
    }

    void aDatabaseOfANewerVersionIsRefusedUntouched() {
        sdtest::ProgramFolderFixture fx;
        fx.exec(QStringLiteral("DROP INDEX \"ix_dinggou_日期_地址\""));
        QString error;
        QVERIFY2(setSchemaVersion(fx.db(), kSchemaVersion + 1, &error), qPrintable(error));
        const QByteArray before = sdtest::serverBackend() ? QByteArray() : readAll(databasePath());
        const QStringList backupsBefore = backups();
        QVERIFY(!fx.dm()->connectDatabase(&error));
        QCOMPARE(error, QStringLiteral(
                            "数据库由较新版本的程序（数据结构版本%1）建立，本程序只认识到版本%2，无法打开。")
                            .arg(kSchemaVersion + 1)
                            .arg(kSchemaVersion));
        QVERIFY(!fx.db().isOpen());
        QCOMPARE(backups(), backupsBefore);
        Database db;
        QVERIFY2(openShop(db, &error), qPrintable(error));
        QVERIFY(!db.indexExists(QStringLiteral("ix_dinggou_日期_地址")));
        QCOMPARE(schemaVersion(db), std::optional<int>(kSchemaVersion + 1));
        if (!sdtest::serverBackend())
            QCOMPARE(readAll(databasePath()), before);
    }

    // A newer program's backup is refused before anything is replaced or loaded.
    void aNewerProgramsBackupIsNotRestored() {
        sdtest::ProgramFolderFixture fx;
        const QString copy = fx.file(QStringLiteral("backup/newer.bak"));
        QString error;
        QVERIFY2(createShopDatabase(copy, kDefaultDatabasePassword, &error), qPrintable(error));
        {
            Database db;
            QVERIFY(db.open(copy, kDefaultDatabasePassword, &error));
            QVERIFY(setSchemaVersion(db, kSchemaVersion + 1, &error));
        }
        fx.exec(QStringLiteral("INSERT INTO \"维修项目\" (\"维修项目\") VALUES ('电源')"));
        QVERIFY(!restoreDatabaseFile(*fx.dm(), copy, &error));
        QCOMPARE(error, newerSchemaMessage(kSchemaVersion + 1));
        QCOMPARE(backups(), QStringList{QStringLiteral("newer.bak")});
        QVERIFY(fx.db().isOpen());
        QCOMPARE(fx.scalar(QStringLiteral("SELECT count(*) FROM \"维修项目\" WHERE \"维修项目\"='电源'"))
                     .toLongLong(),
                 1LL);
    }

    // The description makes what the version before versions made, to the byte: every existing shop
    // file still passes the structure check, and its tables and indexes are those of a new one.
    void theDescriptionMakesTodaysSchema() {
        if (sdtest::serverBackend())
            QSKIP("the file's schema text");
        QString error;
        Database before;
        Database now;
        QTemporaryDir dir;
        QVERIFY2(
            before.open(dir.filePath(QStringLiteral("before.db")), kDefaultDatabasePassword, &error, true),
            qPrintable(error));
        QVERIFY2(now.open(dir.filePath(QStringLiteral("now.db")), kDefaultDatabasePassword, &error, true),
                 qPrintable(error));
        // Version 0 and what was added since: the data generation table, the index of every
        // payment's date and amount, the counter's tables.
        QVERIFY2(
            before.execScript(fixtureSql(QStringLiteral("file.sql")) +
                                  QStringLiteral("CREATE INDEX \"ix_收款记录_日期_金额\" ON \"收款记录\" "
                                                 "(\"日期\", \"金额\");") +
                                  counterSchemaSql(),
                              &error),
            qPrintable(error));
        QVERIFY2(addDataGenerationTable(before, &error), qPrintable(error));
        QVERIFY2(createSchema(now, &error), qPrintable(error));
        const auto objects = [](Database& db) {
            QStringList out;
            Statement st(db,
                         QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name"));
            while (st.next())
                out << st.value(0).toString() + QLatin1Char(' ') + st.value(1).toString() + QLatin1Char(' ') +
                           st.value(2).toString() + QLatin1Char('\n') + st.value(3).toString();
            return out;
        };
        QCOMPARE(objects(now), objects(before));
        QVERIFY2(checkShopStructure(before, &error), qPrintable(error));
    }

    // Whether a result column holds money comes from the column it reads, whatever it is called; only
    // a computed column goes by its name.
    void aResultColumnHoldsWhatItsTableColumnHolds_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("money");
        QTest::addColumn<bool>("boolean");
        QTest::newRow("money under another name")
            << QStringLiteral("select \"价格\" as \"单价\" from dinggou") << true << false;
        QTest::newRow("text under a money name")
            << QStringLiteral("select \"客户名称\" as \"金额\" from dinggou") << false << false;
        QTest::newRow("a whole number under a money name")
            << QStringLiteral("select \"id\" as \"利润\" from \"维修记录\"") << false << false;
        QTest::newRow("a flag under another name")
            << QStringLiteral("select \"发票\" as \"开票\" from \"帐款明细\"") << false << true;
        QTest::newRow("a sum by its name")
            << QStringLiteral("select sum(\"价格\") as \"价格\" from dinggou") << true << false;
        QTest::newRow("an expression by its name") << QStringLiteral("select 1 as \"x\"") << false << false;
    }

    void aResultColumnHoldsWhatItsTableColumnHolds() {
        QFETCH(QString, sql);
        QFETCH(bool, money);
        QFETCH(bool, boolean);
        sdtest::ProgramFolderFixture fx;
        Query q(fx.db(), QStringLiteral("q"));
        QString error;
        QVERIFY2(q.open(sql, {}, &error), qPrintable(error));
        QCOMPARE(q.isMoney(0), money);
        QCOMPARE(q.isBoolean(0), boolean);
    }

    void aTableQueryKnowsItsColumnsByTheTable() {
        sdtest::ProgramFolderFixture fx;
        Query q(fx.db(), QStringLiteral("q"));
        QString error;
        QVERIFY2(q.openTable(TableQuery(QStringLiteral("帐款明细")), &error), qPrintable(error));
        QStringList money;
        for (int c = 0; c < q.columnNames().size(); ++c) {
            if (q.isMoney(c))
                money << q.columnNames()[c];
        }
        QCOMPARE(money, QStringList{QStringLiteral("应付金额")});
    }

    void theDeliveredDatabaseIsAtTheCurrentVersion() {
        if (sdtest::serverBackend())
            QSKIP("the delivered database is a file");
        Database db;
        QString error;
        QVERIFY2(db.open(QStringLiteral(SD_BINARY_DIR "/assets/database/database.mdb"),
                         kDefaultDatabasePassword, &error),
                 qPrintable(error));
        QCOMPARE(schemaVersion(db), std::optional<int>(kSchemaVersion));
        QVERIFY(pendingUpgradeSteps(db, kSchemaVersion).isEmpty());
    }
};

SD_TEST_MAIN(TestSchemaVersion)
#include "test_schemaversion.moc"
