// labels: backends
// links: data
// A save never waits without a bound for a lock another connection holds, and a lost server
// connection is replaced by the next action.
#include "common/ProgramFolder.h"
#include "common/Progress.h"
#include "core/maintenance/Backup.h"
#include "core/maintenance/Initialise.h"
#include "core/maintenance/Purge.h"
#include "core/maintenance/Restore.h"
#include "core/masterdata/CustomerStore.h"
#include "core/transactions/EntryStore.h"
#include "db/DataGeneration.h"
#include "db/DatabasePassword.h"
#include "support/DataSupport.h"
#include "support/TestMain.h"

#include <QTest>

using namespace sd;

namespace {

SaleEntry sale(qint64 customer) {
    SaleEntry s;
    s.customer.number = QString::number(customer);
    s.customer.name = QStringLiteral("客户%1").arg(customer);
    s.model = QStringLiteral("T60");
    s.price = QStringLiteral("10");
    s.profit = QStringLiteral("1");
    s.date = QDate(2024, 5, 6);
    s.paid = true;
    s.operatorNumber = QStringLiteral("0001");
    return s;
}

// A second connection to the fixture's database, as another workstation (or, on a file, another
// window's connection) has it.
bool openOther(Database& other) {
    QString error;
    const bool ok = sdtest::serverBackend() ? other.openServer(databaseServerSettings(), &error)
                                            : other.open(databasePath(), kDefaultDatabasePassword, &error);
    if (!ok)
        qWarning("other connection: %s", qPrintable(error));
    return ok;
}

// A short bound for the test, and a count of the notices the windows turn into a busy dialog.
class ShortBound {
public:
    ShortBound() {
        WriteLockWait::boundMs = 2000;
        WriteLockWait::onLongWait = [this]() -> std::shared_ptr<void> {
            ++notices;
            return nullptr;
        };
    }
    ~ShortBound() {
        WriteLockWait::boundMs = m_bound;
        WriteLockWait::onLongWait = nullptr;
    }
    int notices = 0;

private:
    int m_bound = WriteLockWait::boundMs;
};

// The customers the sales are for.
void addCustomers() {
    for (const int number : {7, 8, 9}) {
        CustomerRecord c;
        c.number = QString::number(number);
        c.name = QStringLiteral("客户%1").arg(number);
        c.startDate = QDate(2024, 5, 6);
        QString error;
        QVERIFY2(addCustomer(DM1->ADOConnection1, c, &error), qPrintable(error));
    }
}

qint64 count(sdtest::ProgramFolderFixture& fx, const QString& table) {
    return fx.scalar(QStringLiteral("select count(*) from ") + table).toLongLong();
}

} // namespace

class TestServerWaits : public QObject {
    Q_OBJECT
private slots:

    // The other connection holds its lock on this thread, so the save returns only if it gives up.
    void aSaveAgainstAHeldLockGivesUpWithNothingWritten_data() {
        QTest::addColumn<QString>("hold");
        QTest::addColumn<int>("notices"); // a table's lock is waited for inside one statement
        QTest::newRow("write lock") << QString() << 1;
        if (sdtest::serverBackend())
            QTest::newRow("table") << QStringLiteral("lock table dinggou in access exclusive mode") << 0;
    }

    void aSaveAgainstAHeldLockGivesUpWithNothingWritten() {
        QFETCH(QString, hold);
        QFETCH(int, notices);
        sdtest::ProgramFolderFixture fx;
        addCustomers();
        QVERIFY(saveSale(fx.db(), sale(7)).ok);
        ShortBound bound;
        Database other;
        QVERIFY(openOther(other));
        std::unique_ptr<Transaction> writer;
        if (hold.isEmpty()) {
            writer = std::make_unique<Transaction>(other);
            QVERIFY(writer->isActive());
        } else {
            QVERIFY(other.exec(QStringLiteral("begin")));
            QVERIFY(other.exec(hold));
        }

        const EntryResult refused = saveSale(fx.db(), sale(8));
        QVERIFY(!refused.ok);
        QCOMPARE(refused.error, kOtherWorkstationSaving);
        QCOMPARE(bound.notices, notices);
        QVERIFY(!fx.db().inTransaction());

        if (writer)
            writer->rollback();
        else
            QVERIFY(other.exec(QStringLiteral("rollback")));
        QCOMPARE(count(fx, QStringLiteral("dinggou")), qint64(1));
        QCOMPARE(count(fx, QStringLiteral("帐款明细")), qint64(1));
        // Once the lock is free the same entry saves, under the next number.
        const EntryResult saved = saveSale(fx.db(), sale(8));
        QVERIFY2(saved.ok, qPrintable(saved.error));
        QCOMPARE(saved.number, qint64(2));
    }

    void theNextSaveAfterALostConnectionWorks() {
        if (!sdtest::serverBackend())
            QSKIP("a file has no connection to lose");
        sdtest::ProgramFolderFixture fx;
        addCustomers();
        Database other;
        QVERIFY(openOther(other));
        const QVariant program = fx.scalar(QStringLiteral("select pg_backend_pid()"));
        auto dropProgram = [&] {
            // As a server restart does to every workstation.
            QVERIFY(other.scalar(QStringLiteral("select pg_terminate_backend(?)"), {program}).toBool());
        };
        QVERIFY(saveSale(fx.db(), sale(7)).ok);

        dropProgram();
        const EntryResult afterRestart = saveSale(fx.db(), sale(8));
        QVERIFY2(afterRestart.ok, qPrintable(afterRestart.error));
        QCOMPARE(afterRestart.number, qint64(2));
        QVERIFY(fx.scalar(QStringLiteral("select pg_backend_pid()")) != program);

        // Lost in the middle of a write: nothing of it is kept, nothing runs on without its start.
        const QVariant again = fx.scalar(QStringLiteral("select pg_backend_pid()"));
        {
            Transaction tx(fx.db());
            QVERIFY(tx.isActive());
            QVERIFY(fx.db().exec(QStringLiteral("insert into dinggou (id, 客户编号) values (3, 9)")));
            QVERIFY(other.scalar(QStringLiteral("select pg_terminate_backend(?)"), {again}).toBool());
            QString error;
            QVERIFY(!fx.db().exec(QStringLiteral("insert into dinggou (id, 客户编号) values (4, 9)"), {},
                                  &error));
            QVERIFY2(error.startsWith(QStringLiteral("与数据库服务器的连接已断开")), qPrintable(error));
            QVERIFY(!fx.db().exec(QStringLiteral("insert into dinggou (id, 客户编号) values (5, 9)")));
            QVERIFY(!tx.commit(&error));
        }
        QCOMPARE(count(fx, QStringLiteral("dinggou")), qint64(2));
        const EntryResult afterLoss = saveSale(fx.db(), sale(9));
        QVERIFY2(afterLoss.ok, qPrintable(afterLoss.error));
        QCOMPARE(afterLoss.number, qint64(3));

        // Still down: the save says so, and works once the server is back.
        const QString database = other.scalar(QStringLiteral("select current_database()")).toString();
        ServerSettings elsewhere = databaseServerSettings();
        elsewhere.database = QStringLiteral("postgres"); // a database cannot close itself
        Database admin;
        QVERIFY(admin.openServer(elsewhere));
        const QString allow = QStringLiteral("alter database \"%1\" allow_connections %2").arg(database);
        QString error;
        QVERIFY2(admin.execScript(allow.arg(QStringLiteral("false")), &error), qPrintable(error));
        QVERIFY(other
                    .scalar(QStringLiteral("select pg_terminate_backend(?)"),
                            {fx.scalar(QStringLiteral("select pg_backend_pid()"))})
                    .toBool());
        const EntryResult down = saveSale(fx.db(), sale(9));
        QVERIFY2(admin.execScript(allow.arg(QStringLiteral("true")), &error), qPrintable(error));
        QVERIFY(!down.ok);
        QVERIFY2(down.error.startsWith(QStringLiteral("与数据库服务器的连接已断开，现在仍无法连接服务器")),
                 qPrintable(down.error));
        QVERIFY2(down.error.contains(QStringLiteral("服务器恢复后即可再保存")), qPrintable(down.error));
        QCOMPARE(count(fx, QStringLiteral("dinggou")), qint64(3));
        QVERIFY(saveSale(fx.db(), sale(9)).ok);
    }

    // Another workstation's write over data it read before the change is refused; once it reads
    // again it writes.
    void aWriteAfterARestoreElsewhereIsRefused_data() {
        QTest::addColumn<QString>("change");
        // A file restore replaces the file under every connection: the program reconnects.
        if (sdtest::serverBackend())
            QTest::newRow("数据恢复") << QStringLiteral("restore");
        QTest::newRow("数据初始化") << QStringLiteral("initialise");
        QTest::newRow("历史数据清除") << QStringLiteral("purge");
    }

    void aWriteAfterARestoreElsewhereIsRefused() {
        QFETCH(QString, change);
        sdtest::ProgramFolderFixture fx;
        addCustomers();
        QVERIFY(saveSale(fx.db(), sale(7)).ok);
        const QString backup = fx.file(QStringLiteral("backup/before.bak"));
        QString error;
        QVERIFY2(backupDatabaseFile(fx.db(), backup, &error), qPrintable(error));
        Database stale;
        QVERIFY(openOther(stale));
        rememberDataGeneration(stale);
        QVERIFY(stale.dataGeneration().has_value());

        bool changed = false;
        if (change == QLatin1String("restore"))
            changed = restoreDatabaseFile(*fx.dm(), backup, &error);
        else if (change == QLatin1String("initialise"))
            changed = initialiseDatabase(fx.db(), &error);
        else
            changed = purgeHistoryBefore(fx.db(), QDate(2030, 1, 1), &error);
        QVERIFY2(changed, qPrintable(error));
        const qint64 sales = count(fx, QStringLiteral("dinggou"));
        const qint64 customers = count(fx, QStringLiteral("客户信息"));
        if (customers == 0)
            addCustomers();

        const EntryResult refused = saveSale(stale, sale(8));
        QVERIFY(!refused.ok);
        QCOMPARE(refused.error, kDataReplaced);
        QCOMPARE(count(fx, QStringLiteral("dinggou")), sales);
        // The workstation that made the change goes on writing.
        QVERIFY(saveSale(fx.db(), sale(9)).ok);

        refreshDataGeneration(stale);
        const EntryResult saved = saveSale(stale, sale(8));
        QVERIFY2(saved.ok, qPrintable(saved.error));
        QCOMPARE(count(fx, QStringLiteral("dinggou")), sales + 2);
    }
};

SD_TEST_GUILESS_MAIN(TestServerWaits)
#include "test_serverwaits.moc"
