// labels: backends
// A server connection's settings and failures: the server's password apart from the files' key,
// and each refusal of the server named in Chinese.
#include "common/FailureText.h"
#include "common/IniFile.h"
#include "core/maintenance/Backup.h"
#include "db/Database.h"
#include "db/DatabasePassword.h"
#include "gui/app/TMAIN.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

namespace {
// Shared by the table of causes and the test of the connection message, so both expect the same
// sentence.
const QString kNoDatabase = QStringLiteral("数据库服务器上没有这个库（设置中的“库名=”不对，或库尚未建立）");
// Three refusals share this cause: no right to a table, no right to a schema, and not being a
// table's owner.
const QString kNoRights =
    QStringLiteral("数据库服务器拒绝了这项操作：当前用户没有权限，请用数据库的所有者登录后再做");
} // namespace

// The first two tests compare texts and need no server. The last two write to the settings file of
// a program folder fixture and then connect, so the settings have to be in place before the
// connection is made.
class TestServerConnection : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a raw failure text with the sentence the user is to see. failureCause has to
    // find the known part behind a long prefix, which differs between a socket and a TCP
    // connection.
    void eachRefusalOfTheServerHasItsCause_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("cause");
        const QString socket =
            QStringLiteral("connection to server on socket \"/run/postgresql/.s.PGSQL.5432\" failed: ");
        const QString tcp =
            QStringLiteral("connection to server at \"shop-server\" (10.0.0.5), port 5432 failed: ");
        QTest::newRow("missing database")
            << socket + QStringLiteral("FATAL:  database \"shop\" does not exist") << kNoDatabase;
        QTest::newRow("missing role") << tcp + QStringLiteral("FATAL:  role \"shop\" does not exist")
                                      << QStringLiteral("数据库服务器上没有这个用户（设置中的“用户=”不对）");
        QTest::newRow("too many connections")
            << tcp + QStringLiteral("FATAL:  sorry, too many clients already")
            << QStringLiteral("数据库服务器的连接数已满：请关闭其他工作站上不用的程序后重试");
        // Other wording for the same state: the free slots left are kept for superusers. It has to
        // give the same advice as the row above.
        QTest::newRow("reserved slots")
            << tcp + QStringLiteral("FATAL:  remaining connection slots are reserved for non-replication "
                                    "superuser connections")
            << QStringLiteral("数据库服务器的连接数已满：请关闭其他工作站上不用的程序后重试");
        QTest::newRow("peer authentication")
            << socket + QStringLiteral("FATAL:  Peer authentication failed for user \"shop\"")
            << QStringLiteral(
                   "数据库服务器只接受同名的系统用户（peer认证）：设置中的“用户=”与登录本机的用户不同，"
                   "或请服务器管理员在 pg_hba.conf 中改用密码认证");
        QTest::newRow("wrong password")
            << tcp + QStringLiteral("FATAL:  password authentication failed for user \"shop\"")
            << QStringLiteral("数据库服务器的用户名或密码不对");
        QTest::newRow("no password") << tcp + QStringLiteral("fe_sendauth: no password supplied")
                                     << QStringLiteral(
                                            "没有数据库服务器的密码（设置文件[数据库]中的“服务器密码=”，"
                                            "或本用户的 .pgpass）");
        QTest::newRow("not in pg_hba.conf")
            << tcp + QStringLiteral("FATAL:  no pg_hba.conf entry for host \"10.0.0.9\", user \"shop\", "
                                    "database \"shop\", SSL encryption")
            << QStringLiteral(
                   "数据库服务器不允许这台工作站以这个用户连接这个库（pg_hba.conf 中没有相应的行）");
        QTest::newRow("server not started")
            << tcp + QStringLiteral("Connection refused\n\tIs the server running on that host and accepting "
                                    "TCP/IP connections?")
            << QStringLiteral("无法连接到数据库服务器（服务器没有启动，或主机、端口不对）");
        QTest::newRow("no network") << tcp + QStringLiteral(
                                                 "No route to host\n\tIs the server running on that host "
                                                 "and accepting TCP/IP connections?")
                                    << QStringLiteral(
                                           "无法连接到数据库服务器（网络不通：请检查网线和服务器是否开机）");
        // The text contains "No such file or directory", yet it has to be taken as a failed
        // connection and not as a missing file.
        QTest::newRow("no socket") << socket +
                                          QStringLiteral("No such file or directory\n\tIs the server running "
                                                         "locally and accepting connections on that socket?")
                                   << QStringLiteral("无法连接到数据库服务器");
        // This and the file row below differ in little more than what follows "permission denied":
        // with a table or schema named it is the server's refusal, alone it is the file system's.
        QTest::newRow("a clerk's table")
            << QStringLiteral("permission denied for table 操作日志") << kNoRights;
        QTest::newRow("a clerk's DDL") << QStringLiteral("permission denied for schema public") << kNoRights;
        QTest::newRow("a clerk's vacuum") << QStringLiteral("must be owner of table 销售记录") << kNoRights;
        // The file's and the OS's texts keep their own causes.
        QTest::newRow("a file") << QStringLiteral("Permission denied")
                                << QStringLiteral("没有访问该文件或文件夹的权限");
        // "does not exist" is not enough to name a missing database. A text without a known cause
        // comes back unchanged.
        QTest::newRow("a missing table, not a database") << QStringLiteral("relation \"x\" does not exist")
                                                         << QStringLiteral("relation \"x\" does not exist");
    }
    void eachRefusalOfTheServerHasItsCause() {
        QFETCH(QString, raw);
        QFETCH(QString, cause);
        QCOMPARE(failureCause(raw), cause);
    }

    // libpq ignores a password file that group or others can read and then reports that no
    // password was supplied, which hides the real reason. explainServerConnectFailure looks at the
    // file's mode and puts that reason before the raw text.
    void aPasswordFileOthersMayReadIsNamed() {
        if (sdtest::runsOnWindows())
            QSKIP(
                "libpq on Windows does not look at the password file's permissions: the Linux run covers it");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pgpass"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("*:*:shop:shop:geheim\n");
        file.close();
        const QString raw =
            QStringLiteral("connection to server at \"shop-server\" (10.0.0.5), port 5432 failed: "
                           "fe_sendauth: no password supplied");
        ServerSettings settings;
        // Mode 0644: readable by group and others, which is what makes libpq pass over the file.
        QVERIFY(
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        // One arg call fills both places of %1, so the path appears in the explanation and in the
        // command to run.
        QCOMPARE(
            explainServerConnectFailure(settings, raw, path),
            QStringLiteral("密码文件%1其他用户也可以读取，数据库客户端因此没有使用它：请执行 chmod 600 %1\n")
                    .arg(path) +
                raw);
        // The detail keeps the Chinese sentence first and the server's text after it.
        QVERIFY(failureCause(explainServerConnectFailure(settings, raw, path))
                    .startsWith(QStringLiteral("密码文件")));
        // With a password in the settings libpq never read the file.
        settings.password = QStringLiteral("x");
        QCOMPARE(explainServerConnectFailure(settings, raw, path), raw);
        // The password has to go first, or the next checks would return the raw text because of it
        // and prove nothing about their own condition.
        settings.password.clear();
        // The file's mode is still too open here, but a timeout has nothing to do with a password,
        // so nothing is added.
        QCOMPARE(explainServerConnectFailure(settings, QStringLiteral("timeout expired"), path),
                 QStringLiteral("timeout expired"));
        // With mode 0600 libpq does use the file, so the missing password has another reason and
        // the text stays as it is. The same holds below for a file that does not exist.
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(explainServerConnectFailure(settings, raw, path), raw);
        QCOMPARE(explainServerConnectFailure(settings, raw, dir.filePath(QStringLiteral("none"))), raw);
    }

    // Two passwords must stay apart: the one in the settings logs in to the server, while
    // databasePassword is the key of database files. If the first leaked into the second, a backup
    // could not be opened with the default key.
    void theServerPasswordIsNotTheKeyOfTheBackups() {
        sdtest::ProgramFolderFixture fx;
        const IniFile ini = settingsFile();
        QVERIFY(ini.writeString(kDatabaseSection, kServerPasswordKey, QStringLiteral("server-secret")));
        // A settings file edited by hand keeps the editor's mode until the program reads it.
        QVERIFY(QFile::setPermissions(ini.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                      QFile::ReadOther));
        // This call does more than read: it also takes the rights of group and others from the
        // settings file, so it has to run before the mode is checked.
        QCOMPARE(databaseServerSettings().password, QStringLiteral("server-secret"));
        // Windows has no such modes to tighten (a user's own folders are private there).
        if (!sdtest::runsOnWindows())
            QCOMPARE(QFile::permissions(ini.path()) & ~(QFile::ReadUser | QFile::WriteUser),
                     QFile::ReadOwner | QFile::WriteOwner);
        // The server password is set by now, and the files' key still has its default.
        QCOMPARE(databasePassword(), kDefaultDatabasePassword);
        // The test cluster trusts every connection, so the password does not stop the connect.
        QString error;
        QVERIFY2(fx.dm()->connectDatabase(&error), qPrintable(error));
        const QString backup = fx.file(QStringLiteral("backup/made.bak"));
        QVERIFY2(backupDatabaseFile(fx.db(), backup, &error), qPrintable(error));
        // A second Database opens the backup with the default key, and the row count shows that
        // its data can be read with it.
        Database copy;
        QVERIFY2(copy.open(backup, kDefaultDatabasePassword, &error), qPrintable(error));
        QCOMPARE(copy.scalar(QStringLiteral("select count(*) from \"维修项目\"")), QVariant(qlonglong(6)));
    }

    // Follows a wrong database name from the settings file through the program's start to the
    // dialog the user gets.
    void aMissingDatabaseIsNamedInTheConnectionMessage() {
        if (!sdtest::serverBackend())
            QSKIP("the server backend only");
        sdtest::ProgramFolderFixture fx(false);
        // The name is changed before TMAIN is made, so that FormCreate connects with it.
        QVERIFY(
            settingsFile().writeString(kDatabaseSection, kServerDatabaseKey, QStringLiteral("no_such_shop")));
        TMAIN main;
        // A failed connection makes FormCreate return false after exactly one dialog: a general
        // sentence as its text and the cause as its detail.
        QVERIFY(!main.FormCreate());
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].text, QStringLiteral("无法连接到指定的数据库！请重试！"));
        // The detail opens with the Chinese cause. That sentence holds no database name, so
        // finding no_such_shop shows that more than the cause is passed on.
        QVERIFY2(Dialogs::shown()[0].detail.startsWith(kNoDatabase), qPrintable(Dialogs::shown()[0].detail));
        QVERIFY(Dialogs::shown()[0].detail.contains(QStringLiteral("no_such_shop")));
    }
};

SD_TEST_MAIN(TestServerConnection)
#include "test_serverconnection.moc"
