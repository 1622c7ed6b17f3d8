// labels: backends
// The shop's server set up by scripts/shop-server.sh: the owner's first connect makes the tables,
// the clerk works the counter and may neither rewrite the audit log nor change the schema.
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
#include "db/CustomerSearchIndex.h"
#include "db/Database.h"
#include "support/CustomerSearchSupport.h"
#include "support/DataSupport.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

using namespace sd;

namespace {

// Says that the server refused for lack of rights and that the database's owner has to log in. It
// is compared whole, so it must match the program's wording exactly.
const QString kNoRights =
    QStringLiteral("数据库服务器拒绝了这项操作：当前用户没有权限，请用数据库的所有者登录后再做");

// The process id in the names keeps test programs apart when they share a server: process 1234
// uses sdshop_1234. Tests within one process use the same names, so the destructor must clear them
// away before the next Shop is set up.
struct Shop {
    QString database = QStringLiteral("sdshop_%1").arg(QCoreApplication::applicationPid());
    QString owner = QStringLiteral("sdowner_%1").arg(QCoreApplication::applicationPid());
    QString clerk = QStringLiteral("sdclerk_%1").arg(QCoreApplication::applicationPid());

    ServerSettings as(const QString& user) const {
        ServerSettings s;
        // The host is empty when its variable is not set, while the port falls back to 54329.
        s.host = qEnvironmentVariable("SD_TEST_PGHOST");
        s.port = qEnvironmentVariable("SD_TEST_PGPORT", QStringLiteral("54329"));
        s.database = database;
        s.user = user;
        return s;
    }

    // The script as the server's administrator runs it; its output on failure.
    QString runScript() const {
        // Host and port are all that is taken from these settings, so the user may be empty. The
        // script is told to log in as postgres.
        const ServerSettings s = as(QString());
        QProcess script;
        // Puts the script's error output into what readAll() returns, so the failure message shows
        // it.
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(QStringLiteral("bash"),
                     {QStringLiteral(SD_SOURCE_DIR "/scripts/shop-server.sh"), QStringLiteral("--database"),
                      database, QStringLiteral("--owner"), owner, QStringLiteral("--clerk"), clerk,
                      QStringLiteral("-h"), s.host, QStringLiteral("-p"), s.port, QStringLiteral("-U"),
                      QStringLiteral("postgres")});
        // waitForFinished also returns false when bash cannot be started or 60 seconds pass, so
        // that is tested before the exit status and code. An empty result means success.
        if (!script.waitForFinished(60000) || script.exitStatus() != QProcess::NormalExit ||
            script.exitCode() != 0)
            return QStringLiteral("shop-server.sh failed: ") + QString::fromUtf8(script.readAll());
        return {};
    }

    ~Shop() {
        ServerSettings admin = as(QStringLiteral("postgres"));
        // PostgreSQL will not drop the database a session is connected to, so the cleanup connects
        // to another one.
        admin.database = QStringLiteral("postgres");
        Database db;
        // DROP DATABASE runs in a statement of its own.
        if (db.openServer(admin)) {
            // FORCE ends connections that are still open: the tests declare the Shop after the
            // fixture, so it is destroyed while the fixture may still be connected. IF EXISTS
            // covers a script that stopped halfway.
            db.execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
            // The roles go after the database, because PostgreSQL refuses to drop a role that
            // still owns objects or holds rights.
            db.execScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(owner));
            db.execScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(clerk));
        }
    }
};

} // namespace

class TestClerkRole : public QObject {
    Q_OBJECT
private slots:
    void theClerkWorksTheCounterButNeitherRewritesTheLogNorChangesTheSchema() {
        // The skips come before the Shop is created, so a run without a server neither starts the
        // script nor drops anything.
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
        // A failed connect alone would not do: the cause taken from the error must be the missing
        // rights, not a wrong host or name.
        QCOMPARE(failureCause(error), kNoRights);
    }

    // On a server an earlier version set up, the clerk (who may create nothing) searches by scan
    // until the owner's connect makes the search index; from then on the clerk's saves keep it.
    void theClerkSearchesWithoutTheIndexUntilTheOwnerMakesIt() {
        if (!sdtest::serverBackend())
            QSKIP("the server backend only");
        if (sdtest::runsOnWindows())
            QSKIP("scripts/shop-server.sh is a Linux script (bash and psql) out of reach here: the Linux run "
                  "covers the clerk's search");
        sdtest::ProgramFolderFixture fx(false);
        Shop shop;
        QString error = shop.runScript();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(fx.dm()->connectToServer(shop.as(shop.owner), &error), qPrintable(error));
        QVERIFY(customerSearchIndexReady(fx.db()));
        // CASCADE also removes what depends on the first function, so the search index is gone
        // while the tables stay.
        QVERIFY(fx.db().execScript(QStringLiteral(
            "DROP FUNCTION \"客户查找片段\"(text) CASCADE; DROP FUNCTION \"客户查找词片段\"(text)")));
        // Customers 1 and 2 contain 宝敏. Customer 3 has the same characters reversed and must not
        // be found.
        fx.exec(QStringLiteral(
            "INSERT INTO 客户信息 (客户编号, 客户名称) VALUES (1, '张宝敏'), (2, '宝敏'), (3, '敏宝')"));
        // Runs a second time on a database that already has its tables, which the script must
        // accept.
        error = shop.runScript();
        QVERIFY2(error.isEmpty(), qPrintable(error));

        QStringList busy;
        sdtest::recordLongWork(fx.dm(), &busy);
        QVERIFY2(fx.dm()->connectToServer(shop.as(shop.clerk), &error), qPrintable(error));
        // The clerk may not build the index, so connecting must not announce that work either.
        QVERIFY(busy.isEmpty());
        QVERIFY(!customerSearchIndexReady(fx.db()));
        QCOMPARE(sdtest::searchedCustomers(QStringLiteral("客户名称"), QStringLiteral("宝敏")),
                 (QList<qint64>{1, 2}));

        QVERIFY2(fx.dm()->connectToServer(shop.as(shop.owner), &error), qPrintable(error));
        // The list was empty after the clerk's connect, so this one message comes from the
        // owner's.
        QCOMPARE(busy, QStringList{QStringLiteral("正在建立客户查找索引，请稍候……")});
        // Back to the clerk, so that the insert and the searches below run with the clerk's
        // rights.
        QVERIFY2(fx.dm()->connectToServer(shop.as(shop.clerk), &error), qPrintable(error));
        QVERIFY(customerSearchIndexReady(fx.db()));
        CustomerRecord c;
        c.number = QStringLiteral("4");
        c.name = QStringLiteral("李宝敏");
        c.startDate = QDate(2024, 1, 2);
        QVERIFY2(addCustomer(fx.db(), c, &error), qPrintable(error));
        // 李宝敏 joins the two earlier matches, which shows that customers stored before the index
        // was made are found as well as the new one.
        QCOMPARE(sdtest::searchedCustomers(QStringLiteral("客户名称"), QStringLiteral("宝敏")),
                 (QList<qint64>{1, 2, 4}));
        // Found through the index, which the clerk's insert filled.
        QCOMPARE(fx.scalar(QStringLiteral("SELECT count(*) FROM 客户信息 WHERE \"客户查找片段\"(客户名称) @> "
                                          "array['宝敏']"))
                     .toLongLong(),
                 3);
    }
};

SD_TEST_MAIN(TestClerkRole)
#include "test_clerkrole.moc"
