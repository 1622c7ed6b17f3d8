// labels: backends
// The shop's server set up by scripts/shop-server.sh: the owner's first connect makes the tables,
// the clerk works the counter and may neither rewrite the logs nor change the schema.
#include "common/FailureText.h"
#include "core/counter/Tickets.h"
#include "core/data/DM1.h"
#include "core/maintenance/Backup.h"
#include "core/maintenance/Initialise.h"
#include "core/maintenance/Restore.h"
#include "core/masterdata/CustomerStore.h"
#include "core/transactions/ArrearsStore.h"
#include "core/transactions/EntryStore.h"
#include "core/transactions/RecordCorrection.h"
#include "db/Compaction.h"
#include "db/Database.h"
#include "support/DataSupport.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

using namespace sd;

namespace {

const QString kNoRights =
    QStringLiteral("数据库服务器拒绝了这项操作：当前用户没有权限，请用数据库的所有者登录后再做");

struct Shop {
    QString database = QStringLiteral("sdshop_%1").arg(QCoreApplication::applicationPid());
    QString owner = QStringLiteral("sdowner_%1").arg(QCoreApplication::applicationPid());
    QString clerk = QStringLiteral("sdclerk_%1").arg(QCoreApplication::applicationPid());

    ServerSettings as(const QString& user) const {
        ServerSettings s;
        s.host = qEnvironmentVariable("SD_TEST_PGHOST");
        s.port = qEnvironmentVariable("SD_TEST_PGPORT", QStringLiteral("54329"));
        s.database = database;
        s.user = user;
        return s;
    }

    // The script as the server's administrator runs it; its output on failure.
    QString runScript() const {
        const ServerSettings s = as(QString());
        QProcess script;
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(QStringLiteral("bash"),
                     {QStringLiteral(SD_SOURCE_DIR "/scripts/shop-server.sh"), QStringLiteral("--database"),
                      database, QStringLiteral("--owner"), owner, QStringLiteral("--clerk"), clerk,
                      QStringLiteral("-h"), s.host, QStringLiteral("-p"), s.port, QStringLiteral("-U"),
                      QStringLiteral("postgres")});
        if (!script.waitForFinished(60000) || script.exitStatus() != QProcess::NormalExit ||
            script.exitCode() != 0)
            return QStringLiteral("shop-server.sh failed: ") + QString::fromUtf8(script.readAll());
        return {};
    }

    ~Shop() {
        ServerSettings admin = as(QStringLiteral("postgres"));
        admin.database = QStringLiteral("postgres");
        Database db;
        // DROP DATABASE runs in a statement of its own.
        if (db.openServer(admin)) {
            db.execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
            db.execScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(owner));
            db.execScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(clerk));
        }
    }
};

} // namespace

class TestClerkRole : public QObject {
    Q_OBJECT
private slots:
    void theClerkWorksTheCounterButNeitherRewritesTheLogsNorChangesTheSchema() {
        if (!sdtest::serverBackend())
            QSKIP("the server backend only");
        if (sdtest::runsOnWindows())
            QSKIP("scripts/shop-server.sh is a Linux script (bash and psql) out of reach here: the Linux run "
                  "covers "
                  "the clerk's rights");
        sdtest::ProgramFolderFixture fx(false);
        Shop shop;
        QString error = shop.runScript();
        QVERIFY2(error.isEmpty(), qPrintable(error));

        // Before the owner has made the tables the clerk's connect cannot make them, and says why.
        QVERIFY(!fx.dm()->connectToServer(shop.as(shop.clerk), &error));
        QCOMPARE(failureCause(error), kNoRights);
        QVERIFY2(fx.dm()->connectToServer(shop.as(shop.owner), &error), qPrintable(error));
        fx.dm()->disconnectDatabase();
        error = shop.runScript();
        QVERIFY2(error.isEmpty(), qPrintable(error));

        QVERIFY2(fx.dm()->connectToServer(shop.as(shop.clerk), &error), qPrintable(error));
        Database& db = fx.db();
        CustomerRecord customer;
        customer.number = QStringLiteral("1");
        customer.name = QStringLiteral("张三");
        customer.startDate = QDate(2024, 3, 1);
        QVERIFY2(addCustomer(db, customer, &error), qPrintable(error));
        SaleEntry sale;
        sale.customer.number = QStringLiteral("1");
        sale.customer.name = QStringLiteral("张三");
        sale.model = QStringLiteral("联想 T4900");
        sale.price = QStringLiteral("4999.5");
        sale.profit = QStringLiteral("300");
        sale.date = QDate(2024, 3, 5);
        sale.paid = false;
        sale.operatorNumber = QStringLiteral("0001");
        const EntryResult saved = saveSale(db, sale);
        QVERIFY2(saved.ok, qPrintable(saved.error));

        RecordFields fields;
        fields.customerNumber = 1;
        fields.customerName = QStringLiteral("张三");
        fields.model = QStringLiteral("联想 T4900");
        fields.amount = *Money::parse(QStringLiteral("4800"));
        fields.profit = *Money::parse(QStringLiteral("200"));
        fields.date = QDate(2024, 3, 5);
        QVERIFY2(saveRecordCorrection(db, RecordKind::Sale, saved.number, nullptr, fields, &error),
                 qPrintable(error));

        std::vector<ArrearsEntry> owed;
        QVERIFY2(findArrears(db, QStringLiteral("客户编号"), QStringLiteral("1"), &owed, &error),
                 qPrintable(error));
        QCOMPARE(owed.size(), size_t(1));
        QCOMPARE(owed[0].amount, *Money::parse(QStringLiteral("4800")));
        QVERIFY2(collectArrears(db, owed, QStringLiteral("0001"), QDate(2024, 3, 6), &error),
                 qPrintable(error));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from \"收款记录\"")), QVariant(qlonglong(1)));

        // A machine taken in and put into repair: both add to the tickets' state log.
        TicketEntry ticket;
        ticket.customer = sale.customer;
        ticket.fault = QStringLiteral("开机无显示");
        ticket.date = QDate(2024, 3, 7);
        ticket.operatorNumber = QStringLiteral("0001");
        const EntryResult taken = saveTicket(db, ticket);
        QVERIFY2(taken.ok, qPrintable(taken.error + taken.refusal));
        TicketChange change;
        change.number = taken.number;
        change.shownState = QStringLiteral("已接修");
        change.state = QStringLiteral("维修中");
        change.operatorNumber = QStringLiteral("0001");
        const EntryResult changed = changeTicket(db, change);
        QVERIFY2(changed.ok, qPrintable(changed.error + changed.refusal));
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from \"接修单状态记录\"")),
                 QVariant(qlonglong(2)));

        // The logs are only added to; the schema is the owner's.
        const QString refused[] = {
            QStringLiteral("delete from \"操作日志\""),
            QStringLiteral("update \"操作日志\" set \"时间\" = \"时间\""),
            QStringLiteral("truncate \"操作日志\""),
            QStringLiteral("delete from \"接修单状态记录\""),
            QStringLiteral("update \"接修单状态记录\" set \"新状态\" = '已取机'"),
            QStringLiteral("truncate \"接修单状态记录\""),
            QStringLiteral("create table ersatz (a integer)"),
            QStringLiteral("alter table \"操作员\" add column x integer"),
            QStringLiteral("drop table \"收款记录\""),
        };
        for (const QString& sql : refused) {
            QVERIFY2(!db.execScript(sql, &error), qPrintable(sql));
            QVERIFY2(failureCause(error) == kNoRights, qPrintable(sql + QStringLiteral(": ") + error));
        }
        QVERIFY(db.exec(QStringLiteral("select count(*) from \"操作日志\""), {}, &error));
        // Emptying the books would take the tickets' history with them: the owner's to do, and as the
        // clerk nothing changes.
        QVERIFY(!initialiseDatabase(db, &error));
        QCOMPARE(failureCause(error), kNoRights);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from \"接修单\"")), QVariant(qlonglong(1)));
        // The backup at close is the clerk's too; loading one back replaces the tickets' log with the
        // backup's, so that is the owner's as well.
        const QString backup = fx.file(QStringLiteral("shop.bak"));
        QVERIFY2(backupDatabaseFile(db, backup, &error), qPrintable(error));
        QVERIFY(!restoreDatabaseFile(*fx.dm(), backup, &error));
        QVERIFY2(error.startsWith(kNoRights + QLatin1Char('\n')), qPrintable(error)); // then the safety copy
        QCOMPARE(fx.db().scalar(QStringLiteral("select count(*) from \"接修单状态记录\"")),
                 QVariant(qlonglong(2)));

        // Compaction is the owner's: the clerk's would skip every table without a word.
        fx.dm()->disconnectDatabase();
        QVERIFY(!CompactServerDatabase(shop.as(shop.clerk), &error));
        QCOMPARE(failureCause(error), kNoRights);
        QVERIFY2(CompactServerDatabase(shop.as(shop.owner), &error), qPrintable(error));
        QVERIFY2(fx.dm()->connectToServer(shop.as(shop.owner), &error), qPrintable(error));
        QVERIFY2(initialiseDatabase(fx.db(), &error), qPrintable(error));
        QCOMPARE(fx.db().scalar(QStringLiteral("select count(*) from \"接修单状态记录\"")),
                 QVariant(qlonglong(0)));
        QVERIFY2(restoreDatabaseFile(*fx.dm(), backup, &error), qPrintable(error));
        QCOMPARE(fx.db().scalar(QStringLiteral("select count(*) from \"接修单状态记录\"")),
                 QVariant(qlonglong(2)));
    }
};

SD_TEST_MAIN(TestClerkRole)
#include "test_clerkrole.moc"
