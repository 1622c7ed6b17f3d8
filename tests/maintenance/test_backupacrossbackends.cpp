// labels: backends
// Backups, restores, initialisation and purge on whichever backend the run uses: a .bak moves between
// a file and a server, a failed restore changes nothing, the safety copies are real backups.
#include "common/FailureText.h"
#include "common/ProgramFolder.h"
#include "core/data/Schema.h"
#include "core/data/TableQuery.h"
#include "core/maintenance/Backup.h"
#include "core/maintenance/Initialise.h"
#include "core/maintenance/Purge.h"
#include "core/maintenance/Restore.h"
#include "db/Database.h"
#include "db/DatabasePassword.h"
#include "db/ShopSchema.h"
#include "gui/app/TMAIN.h"
#include "platform/File.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace sd;

namespace {

using Rows = QList<QVariantList>;

// The file's identity with its size and time: the same for a link to it, another for any copy.
QString identityOf(const QString& path) {
    const int fd = platform::openFile(path, platform::OpenRead);
    const QString identity = fd >= 0 ? platform::fileIdentity(fd) : QString();
    if (fd >= 0)
        platform::closeFile(fd);
    return identity;
}

// Every table's rows with their rowids, in rowid order, read through `db`.
QMap<QString, Rows> contents(Database& db) {
    QMap<QString, Rows> all;
    QStringList tables = shopTableNames();
    tables << QStringLiteral("操作日志") << counterTableNames();
    for (const QString& table : tables) {
        Statement st(db, QStringLiteral("select rowid, %1 from \"%2\" order by rowid")
                             .arg(TableQuery(table).columnList(), table));
        Rows rows;
        while (st.next()) {
            QVariantList row;
            for (int c = 0; c < st.columnCount(); ++c)
                row << st.value(c);
            rows << row;
        }
        if (st.hasError())
            qWarning("%s: %s", qPrintable(table), qPrintable(st.error()));
        all.insert(table, rows);
    }
    return all;
}

QMap<QString, Rows> fileContents(const QString& path) {
    Database db;
    if (!db.open(path, databasePassword()))
        return {};
    return contents(db);
}

// Rows whose rowids have gaps, money beyond 32 bits and in ten-thousandths, dates, nulls and texts.
void fillShop(Database& db) {
    const QStringList statements = {
        QStringLiteral(
            "insert into 客户信息(客户编号,客户名称,地址,电话) values(1,'张三','城关镇 东村','0551-1234')"),
        QStringLiteral("insert into 客户信息(客户编号,客户名称) values(2,'李四''s 店')"),
        QStringLiteral("insert into 客户信息(客户编号,客户名称) values(3,'王五')"),
        QStringLiteral("delete from 客户信息 where 客户编号=2"),
        QStringLiteral("insert into dinggou(id,日期,客户编号,价格,利润,发票) "
                       "values(1,'2024-02-29',1,123456789012345,-5,1)"),
        QStringLiteral("insert into 维修记录(id,日期,客户编号,维修费) values(1,'1999-12-31',3,12345)"),
        QStringLiteral("insert into 帐款明细(id,日期,客户编号,应付金额,付款情况) "
                       "values('订购1','2024-02-29',1,99,'未付款')"),
        QStringLiteral("insert into 收款记录(日期,客户编号,金额) values('2024-03-01',1,1)"),
        QStringLiteral("insert into 乡镇(乡镇,村庄) values('城关镇','东村')"),
        QStringLiteral("insert into 操作日志(时间,操作员,操作) values('2024-03-01 08:00:00','0001','登录')"),
        QStringLiteral("insert into 接修单(单号,日期,客户编号,故障,预计费用,状态) "
                       "values(4,'2024-03-02',1,'不开机',1500000,'维修中')"),
        QStringLiteral("insert into 接修单状态记录(单号,时间,操作员,原状态,新状态) "
                       "values(4,'2024-03-02 09:00:00','0001','已接修','维修中')"),
        QStringLiteral("insert into 机器更换记录(维修记录号,原序列号,新序列号) values(1,'OLD','NEW')"),
    };
    Transaction tx(db);
    for (const QString& sql : statements) {
        QString error;
        QVERIFY2(db.exec(sql, {}, &error), qPrintable(sql + QLatin1Char(' ') + error));
    }
    QVERIFY(tx.commit());
}

// The restore's own log row aside, what a restore of `expected` must leave.
QMap<QString, Rows> withoutRestoreRow(QMap<QString, Rows> all) {
    Rows& log = all[QStringLiteral("操作日志")];
    if (!log.isEmpty() && log.last().value(3) == QStringLiteral("恢复"))
        log.removeLast();
    return all;
}

} // namespace

class TestBackupAcrossBackends : public QObject {
    Q_OBJECT
private slots:
    void aBackupRestoresOnTheOtherBackendAndBack() {
        sdtest::ProgramFolderFixture fx;
        fillShop(fx.db());
        const QMap<QString, Rows> original = contents(fx.db());
        QCOMPARE(original.value(QStringLiteral("客户信息")).size(), 2);

        // The backend's own backup is a shop file holding exactly its rows, rowids and values.
        const QString bak = fx.file(QStringLiteral("shop.bak"));
        QString error;
        QVERIFY2(backupDatabaseFile(fx.db(), bak, &error), qPrintable(error));
        QVERIFY2(isRestorableDatabase(bak, &error), qPrintable(error));
        QCOMPARE(fileContents(bak), original);
        QCOMPARE(QDir(fx.path()).entryList({QStringLiteral("*.new*")}, QDir::Files), QStringList());

        // A new row on the backend goes away with the restore; rows added afterwards get fresh rowids.
        fx.exec(QStringLiteral("insert into 客户信息(客户编号,客户名称) values(9,'后来的')"));
        QVERIFY2(restoreDatabaseFile(*fx.dm(), bak, &error), qPrintable(error));
        QCOMPARE(withoutRestoreRow(contents(fx.db())), original);
        if (fx.db().isServer()) {
            // The restored tables are vacuumed and analysed at once, not when the server comes round.
            QCOMPARE(fx.scalar(QStringLiteral("select count(*) from pg_stat_user_tables where relname = "
                                              "'客户信息' and last_vacuum is not null and last_analyze "
                                              "is not null"))
                         .toLongLong(),
                     1LL);
        }
        fx.exec(QStringLiteral("insert into 客户信息(客户编号,客户名称) values(10,'新客户')"));
        QCOMPARE(fx.scalar(QStringLiteral("select rowid from 客户信息 where 客户编号=10")).toLongLong(),
                 original.value(QStringLiteral("客户信息")).last().value(0).toLongLong() + 1);

        // A file written by the file backend alone restores here just the same.
        const QString made = fx.file(QStringLiteral("made-on-a-file.bak"));
        QVERIFY(createShopDatabase(made, databasePassword()));
        {
            Database file;
            QVERIFY(file.open(made, databasePassword()));
            fillShop(file);
            QVERIFY(file.exec(QStringLiteral("update 维修项目 set 维修项目='主板' where rowid=2")));
        }
        // The log is never rewound: the file's rows arrive, the log stays as it was plus the restore.
        QMap<QString, Rows> expected = fileContents(made);
        expected[QStringLiteral("操作日志")] = contents(fx.db()).value(QStringLiteral("操作日志"));
        QVERIFY2(restoreDatabaseFile(*fx.dm(), made, &error), qPrintable(error));
        QCOMPARE(withoutRestoreRow(contents(fx.db())), expected);
    }

    void aRestoreThatFailsMidwayLeavesTheServerAsItWas() {
        if (!sdtest::serverBackend())
            QSKIP("a file restore replaces the whole file; its failures are in test_maintenance");
        sdtest::ProgramFolderFixture fx;
        fillShop(fx.db());
        const QString bak = fx.file(QStringLiteral("shop.bak"));
        QVERIFY(backupDatabaseFile(fx.db(), bak));
        fx.exec(QStringLiteral("insert into 客户信息(客户编号,客户名称) values(9,'后来的')"));
        const QMap<QString, Rows> before = contents(fx.db());

        // The last table refuses its rows, after every other table was emptied and filled.
        fx.refuse(QStringLiteral("收款记录"), QStringLiteral("insert"), QStringLiteral("磁盘坏了"));
        TMAIN main;
        Dialogs::pushFileName(bak);
        main.N12Click();
        QCOMPARE(sdtest::messages().last(), QStringLiteral("恢复数据失败，请重试！!"));
        QVERIFY2(Dialogs::shown().last().detail.contains(QStringLiteral("磁盘坏了")),
                 qPrintable(Dialogs::shown().last().detail));
        fx.stopRefusing(QStringLiteral("收款记录"));
        QCOMPARE(contents(fx.db()), before);

        // A value the server cannot hold, in the file's last table, fails the same way.
        {
            Database file;
            QVERIFY(file.open(bak, databasePassword()));
            QVERIFY(file.exec(QStringLiteral("update 收款记录 set 金额='一元'")));
        }
        QString error;
        QVERIFY(!restoreDatabaseFile(*fx.dm(), bak, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(contents(fx.db()), before);
    }

    // The analysis after a server's load is no part of the restore: the rows stay restored when it
    // fails, and the failure goes to the log with its cause.
    void aFailedAnalysisAfterTheLoadIsLoggedAndTheRestoreStands() {
        if (!sdtest::serverBackend())
            QSKIP("a file is not analysed after a restore");
        sdtest::ProgramFolderFixture fx;
        fillShop(fx.db());
        const QMap<QString, Rows> original = contents(fx.db());
        const QString bak = fx.file(QStringLiteral("shop.bak"));
        QVERIFY(backupDatabaseFile(fx.db(), bak));
        fx.exec(QStringLiteral("insert into 客户信息(客户编号,客户名称) values(9,'后来的')"));
        // Another session holds the lock a vacuum of 维修项目 waits for (not the load's), and this
        // session waits a short while only.
        const QString name = fx.scalar(QStringLiteral("select current_database()")).toString();
        fx.exec(QStringLiteral("ALTER DATABASE %1 SET lock_timeout = '200ms'").arg(quotedName(name)));
        QString error;
        QVERIFY2(fx.dm()->connectDatabase(&error), qPrintable(error));
        Database other;
        QVERIFY2(other.openServer(databaseServerSettings(), &error), qPrintable(error));
        QVERIFY(other.execScript(
            QStringLiteral("BEGIN; LOCK TABLE \"维修项目\" IN SHARE UPDATE EXCLUSIVE MODE"), &error));

        QVERIFY2(restoreDatabaseFile(*fx.dm(), bak, &error), qPrintable(error));
        other.execScript(QStringLiteral("ROLLBACK"));
        fx.exec(QStringLiteral("ALTER DATABASE %1 RESET lock_timeout").arg(quotedName(name)));
        QCOMPARE(withoutRestoreRow(contents(fx.db())), original);
        QFile log(failureLogPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY2(text.contains(QStringLiteral("更新统计信息")), qPrintable(text));
        // The other tables were analysed all the same.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from pg_stat_user_tables where relname in "
                                          "('客户信息', '维修项目') and last_vacuum is not null"))
                     .toLongLong(),
                 1LL);
    }

    void aBackupIntoAFolderThatCannotBeWrittenLeavesNoFile() {
        sdtest::ProgramFolderFixture fx;
        QFile blocker(fx.file(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString target = fx.file(QStringLiteral("not-a-folder/copy.bak"));
        TMAIN main;
        Dialogs::pushFileName(fx.file(QStringLiteral("not-a-folder/copy")));
        main.N3Click();
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("备份数据失败，请重试！!")});
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(QDir(fx.path()).entryList({QStringLiteral("*.new*")}, QDir::Files), QStringList());
    }

    void theAutomaticBackupIsCopiedAgainAfterAnyChange() {
        sdtest::ProgramFolderFixture fx;
        fillShop(fx.db());
        const QDate day(2024, 5, 1);
        QVERIFY(makeAutomaticBackup(fx.db(), nullptr, day));
        // Unchanged: the next day's file is the same file.
        QVERIFY(makeAutomaticBackup(fx.db(), nullptr, day.addDays(1)));
        QCOMPARE(identityOf(automaticBackupPath(day.addDays(1))), identityOf(automaticBackupPath(day)));
        QVERIFY(!identityOf(automaticBackupPath(day)).isEmpty());
        // An edit in place keeps every count and largest rowid, and still makes a new copy.
        fx.exec(QStringLiteral("update dinggou set 价格=价格+1"));
        QVERIFY(makeAutomaticBackup(fx.db(), nullptr, day.addDays(2)));
        QVERIFY(identityOf(automaticBackupPath(day.addDays(2))) != identityOf(automaticBackupPath(day)));
        QCOMPARE(fileContents(automaticBackupPath(day.addDays(2))), contents(fx.db()));
    }

    void initialisationAndPurgeStartWithARealBackup() {
        sdtest::ProgramFolderFixture fx;
        fillShop(fx.db());
        const QMap<QString, Rows> before = contents(fx.db());
        QString kept;
        QString error;
        QVERIFY2(keepSafetyCopy(fx.db(), QStringLiteral("清除前"), &kept, &error), qPrintable(error));
        QCOMPARE(fileContents(kept), before);
        QVERIFY2(purgeHistoryBefore(fx.db(), QDate(2024, 1, 1), &error), qPrintable(error));
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 维修记录")).toInt(), 0);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from dinggou")).toInt(), 1);

        QVERIFY2(keepSafetyCopy(fx.db(), QStringLiteral("初始化前"), &kept, &error), qPrintable(error));
        QVERIFY2(initialiseDatabase(fx.db(), &error), qPrintable(error));
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 客户信息")).toInt(), 0);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 维修项目")).toInt(), 6);
        // Initialisation is one transaction: a refused step leaves everything.
        fx.exec(QStringLiteral("insert into 客户信息(客户编号,客户名称) values(1,'张三')"));
        fx.refuse(QStringLiteral("维修项目"), QStringLiteral("insert"), QStringLiteral("不行"));
        QVERIFY(!initialiseDatabase(fx.db(), &error));
        fx.stopRefusing(QStringLiteral("维修项目"));
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 客户信息")).toInt(), 1);
    }
};

SD_TEST_MAIN(TestBackupAcrossBackends)
#include "test_backupacrossbackends.moc"
