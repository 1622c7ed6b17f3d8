// labels: backends
#include "common/DatabaseLock.h"
#include "common/FileUtil.h"
#include "common/IniFile.h"
#include "common/ProgramFolder.h"
#include "core/data/Schema.h"
#include "db/Database.h"
#include "db/DatabasePassword.h"
#include "support/TestSupport.h"

#include "compact/TForm1.h"

#include "support/TestMain.h"
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>

using namespace sd;

namespace {

// Holds what a message box showed, as the box itself is closed by the time a test compares. If
// none was answered the fields keep their defaults, an empty caption and NoIcon, and the
// comparisons fail.
struct ShownBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QString detail;
};

// Clicks `button` and answers the message box it opens with OK, the way a user does.
ShownBox clickAndConfirm(QAbstractButton* button) {
    // The click does not return before the modal box is closed, so nothing after it could press
    // OK. A timer does it from inside: it fires in the event loop that the box runs, copies the
    // contents and clicks, and then the click handler of the window runs to its end.
    ShownBox shown;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The progress dialog is a modal widget too, but no QMessageBox, so the cast gives null
        // for it and the timer just tries again 10 ms later.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stops before the click, so that a box is answered once and a later timeout cannot
        // overwrite what was recorded. The contents are copied before the click as well, because
        // it closes the box.
        poll.stop();
        shown = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->detailedText()};
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    sdtest::click(button);
    return shown;
}

// Gives an empty array when the file cannot be opened, so two readings of a file that is not there
// are equal.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Drives the real window through its buttons, as a user would, and compares the message boxes, the
// window's visibility and the data behind it. Each test makes its own ProgramFolderFixture. The
// backend decides what runs: tests of the database file are skipped on a server, the server test
// is skipped without one, and the tests of the window's looks and of unusable settings run on
// both.
class TestCompactWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_temp;

private slots:
    // Set once before the first test and kept for the whole class, so temporary files go into a
    // folder that disappears with the test object.
    void initTestCase() { qputenv("TMPDIR", QFile::encodeName(m_temp.path())); }

    void looksAsTheShopKnowsIt() {
        sdtest::ProgramFolderFixture fx(false);
        TForm1 Form1;
        Form1.show();
        QCOMPARE(Form1.objectName(), QStringLiteral("Form1"));
        QCOMPARE(Form1.windowTitle(), QStringLiteral("ACCESS数据库压缩工具"));
        QCOMPARE(Form1.size(), QSize(265, 167));
        QVERIFY(Form1.windowFlags() & Qt::WindowCloseButtonHint);
        // Close is the one title bar button asked for; a window that could be minimized or
        // maximized fails here.
        QVERIFY(!(Form1.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // The child widgets are looked up by object name, so renaming one breaks these checks even
        // when the window looks the same.
        QCOMPARE(sdtest::find<QLabel>(&Form1, QStringLiteral("Label1"))->text(),
                 QStringLiteral("压缩前请把软件关闭！"));
        QCOMPARE(sdtest::find<QGroupBox>(&Form1, QStringLiteral("GroupBox1"))->title(), QString());
        QCOMPARE(sdtest::find<QPushButton>(&Form1, QStringLiteral("BitBtn1"))->text(),
                 QStringLiteral("开始压缩"));
        QCOMPARE(sdtest::find<QPushButton>(&Form1, QStringLiteral("BitBtn2"))->text(),
                 QStringLiteral("退出"));

        // The second button closes the window without asking; a box opened here would find nobody
        // to answer it, as this click does not go through clickAndConfirm.
        sdtest::click(Form1.BitBtn2);
        QVERIFY(!Form1.isVisible());
    }

    void compactsWithTheSharedPasswordAndCloses() {
        if (sdtest::serverBackend())
            QSKIP("the database file's compaction");
        sdtest::ProgramFolderFixture fx(false);
        // A shop whose deployment changed the database password.
        const QString password = QStringLiteral("别的密码-42");
        // The password is put into the settings first, then the fixture's database is replaced by
        // one made with it. A tool that used the default password instead of the configured one
        // could not open this file.
        QVERIFY(settingsFile().writeString(kDatabaseSection, kDatabasePasswordKey, password));
        QVERIFY(QFile::remove(databasePath()));
        QVERIFY(createShopDatabase(databasePath(), password));
        {
            Database db;
            QVERIFY(db.open(databasePath(), password));
            Transaction t(db);
            // The amounts are i * 10000. After the delete the customers 1 to 10 are left, and
            // their sum is 55 * 10000 = 550000, which is where the "10/550000" at the end comes
            // from.
            for (int i = 1; i <= 2000; ++i)
                QVERIFY(db.exec(
                    QStringLiteral("INSERT INTO 收款记录(日期, 客户编号, 金额, 经手人) VALUES(?, ?, ?, ?)"),
                    {QStringLiteral("2024-05-06"), i, qint64(i) * 10000, QStringLiteral("0001")}));
            QVERIFY(t.commit());
            // Deleted after the commit, so that the 2000 rows have been written to the file and
            // their space is there to be given back.
            QVERIFY(db.exec(QStringLiteral("DELETE FROM 收款记录 WHERE 客户编号 > 10")));
        }
        const qint64 sizeBefore = QFileInfo(databasePath()).size();
        TForm1 Form1;
        Form1.show();
        // What is on the screen while the compaction runs.
        QString busy;
        // Set up before the click, as the click blocks until everything is over. It fires once,
        // when events are next processed, and must then find the progress dialog in front; if it
        // does not, busy stays empty and the comparison fails.
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()))
                busy = dialog->windowTitle() + QLatin1Char('|') + dialog->labelText();
        });

        ShownBox box = clickAndConfirm(Form1.BitBtn1);

        QCOMPARE(busy, QStringLiteral("ACCESS数据库压缩工具|正在压缩数据库，请稍候……"));
        QCOMPARE(box.caption, QStringLiteral("提示"));
        QCOMPARE(box.text, QStringLiteral("数据库压缩成功！"));
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // Success closes the window once the box is confirmed, while the failures below leave it
        // open.
        QVERIFY(!Form1.isVisible());
        QVERIFY(QFileInfo(databasePath()).size() < sizeBefore);
        // A new connection with the same password shows that the compacted file still opens with
        // it and holds the rows that were kept.
        Database db;
        QVERIFY(db.open(databasePath(), password));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) || '/' || sum(金额) FROM 收款记录")).toString(),
                 QStringLiteral("10/550000"));
    }

    void failureKeepsTheWindowOpenForAnotherTry() {
        if (sdtest::serverBackend())
            QSKIP("the database file's compaction");
        sdtest::ProgramFolderFixture fx(false);
        const QByteArray before = readAll(databasePath());
        TForm1 Form1;
        Form1.show();
        ShownBox box;
        {
            // Stands for the running program. The lock is released at the end of this block, which
            // is what allows the second click further down to succeed.
            DatabaseLock servicedesk(databasePath());
            QCOMPARE(servicedesk.acquire(), DatabaseLock::Result::Acquired);
            box = clickAndConfirm(Form1.BitBtn1);
        }
        QCOMPARE(box.caption, QStringLiteral("错误"));
        QCOMPARE(box.text, QStringLiteral("数据库压缩失败，请重试！压缩前要确定关闭了使用中的软件！"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // The main text is the same for every failure tested here; what went wrong is told in the
        // detail alone, so it must not be empty.
        QVERIFY(!box.detail.isEmpty()); // the cause
        QVERIFY(Form1.isVisible());
        QVERIFY(readAll(databasePath()) == before);

        // servicedesk closed: the next click goes through.
        box = clickAndConfirm(Form1.BitBtn1);
        // The same window object is used again, so a failed attempt must leave it and its button
        // in a working state.
        QCOMPARE(box.text, QStringLiteral("数据库压缩成功！"));
        QVERIFY(!Form1.isVisible());
    }

    // Settings that name no database the tool knows compact nothing, the file least of all.
    void settingsNamingNoKnownDatabaseAreItsFailure_data() {
        // The kind is also the value written as the type, which is why "Access" appears in the
        // expected detail. "large" is not written; it selects the other way of spoiling the
        // settings.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("detail");
        QTest::newRow("unknown type")
            << QStringLiteral("Access")
            << QStringLiteral("设置文件myini.ini的[数据库]中“类型=Access”无法识别，只能是"
                              "SQLCipher（数据库文件，不填即是）或PostgreSQL（数据库服务器）");
        QTest::newRow("over 1 MB") << QStringLiteral("large")
                                   << QStringLiteral("设置文件myini.ini过大（超过1 MB），无法读取");
    }

    void settingsNamingNoKnownDatabaseAreItsFailure() {
        QFETCH(QString, kind);
        QFETCH(QString, detail);
        sdtest::ProgramFolderFixture fx(false);
        if (kind == QStringLiteral("large")) {
            QFile f(settingsFilePath());
            QVERIFY(f.open(QIODevice::Append));
            // A comment line, so it adds no setting. Its text alone has the length of the limit,
            // and the semicolon and the line end add three bytes, so the file is too large
            // whatever it held before.
            f.write(";" + QByteArray(kMaxSettingsFileSize, 'x') + "\r\n");
        } else {
            QVERIFY(settingsFile().writeString(kDatabaseSection, kDatabaseTypeKey, kind));
        }
        // Both files are read after the settings have been spoiled and before the click, so that
        // any change found later comes from the tool.
        const QByteArray settings = readAll(settingsFilePath());
        const QByteArray database = readAll(databasePath());
        TForm1 Form1;
        Form1.show();
        const ShownBox box = clickAndConfirm(Form1.BitBtn1);
        QCOMPARE(box.caption, QStringLiteral("错误"));
        QCOMPARE(box.text, QStringLiteral("数据库压缩失败，请重试！压缩前要确定关闭了使用中的软件！"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        // Compared in full and not just by its start: the user has to learn which file, section
        // and value to correct, or that the file is too large.
        QCOMPARE(box.detail, detail);
        QVERIFY(Form1.isVisible());
        QVERIFY(readAll(databasePath()) == database);
        // The unusable settings must stay as they are too; the tool may not repair or replace
        // them.
        QVERIFY(readAll(settingsFilePath()) == settings);
    }

    void aMissingDatabaseIsNamedAsTheCauseAndNotMade() {
        if (sdtest::serverBackend())
            QSKIP("the database file's compaction");
        sdtest::ProgramFolderFixture fx(false);
        QVERIFY(QFile::remove(databasePath()));
        TForm1 Form1;
        Form1.show();
        const ShownBox box = clickAndConfirm(Form1.BitBtn1);
        QCOMPARE(box.text, QStringLiteral("数据库压缩失败，请重试！压缩前要确定关闭了使用中的软件！"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY2(box.detail.startsWith(QStringLiteral("数据库文件不存在：")), qPrintable(box.detail));
        // SQLite by default creates a database that it is asked to open and does not find. An
        // empty new file here would hide the loss of the real one.
        QVERIFY(!QFileInfo::exists(databasePath()));
    }

    // A full disk is no other program: the fixed text, and the cause under it.
    void failureOnAFullDiskNamesTheCause() {
        if (sdtest::serverBackend())
            QSKIP("the database file's compaction");
        sdtest::ProgramFolderFixture fx(false);
        const QByteArray before = readAll(databasePath());
        TForm1 Form1;
        Form1.show();
        ShownBox box;
        // The copy over the database meets the full disk (a full temp folder reads the same).
        setWriteBudgetForTesting(4096);
        box = clickAndConfirm(Form1.BitBtn1);
        // Lifted before the first check, because a failing check leaves the function at once and
        // the limit would then stay in force for the tests after it.
        setWriteBudgetForTesting(-1);
        QCOMPARE(box.caption, QStringLiteral("错误"));
        QCOMPARE(box.text, QStringLiteral("数据库压缩失败，请重试！压缩前要确定关闭了使用中的软件！"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        // The detail starts with a line in the user's language, and the line break shows that more
        // follows below it. Just the first line is compared.
        QVERIFY2(box.detail.startsWith(QStringLiteral("磁盘空间已满\n")), qPrintable(box.detail));
        QVERIFY(Form1.isVisible());
        QVERIFY(readAll(databasePath()) == before);
    }

    // On a server the tables are vacuumed in place, but only while no workstation is connected.
    void compactsAServerDatabaseNobodyElseIsConnectedTo() {
        if (!sdtest::serverBackend())
            QSKIP("a server database");
        sdtest::ProgramFolderFixture fx; // a workstation, connected
        {
            // One transaction for all 3000 rows, which saves a commit for each of them. The delete
            // comes after it and leaves customers 1 to 10, again 10 rows with a sum of 550000.
            Transaction t(fx.db());
            for (int i = 1; i <= 3000; ++i)
                fx.exec(
                    QStringLiteral("INSERT INTO 收款记录(日期, 客户编号, 金额, 经手人) VALUES(?, ?, ?, ?)"),
                    {QStringLiteral("2024-05-06"), i, qint64(i) * 10000, QStringLiteral("0001")});
            QVERIFY(t.commit());
        }
        fx.exec(QStringLiteral("DELETE FROM 收款记录 WHERE 客户编号 > 10"));
        // The sum of the rowids is part of the content because rewriting the table must not number
        // its rows anew. Its value is not known beforehand, so the next check takes just the first
        // two parts, and the whole text is compared before and after.
        const QString contentSql =
            QStringLiteral("SELECT count(*) || '/' || sum(金额) || '/' || sum(rowid) FROM 收款记录");
        const QString content = fx.scalar(contentSql).toString();
        QCOMPARE(content.section(QLatin1Char('/'), 0, 1), QStringLiteral("10/550000"));
        // Counts the table with its indexes and its out-of-line storage. PostgreSQL does not
        // return the space of deleted rows at the delete itself, so the size taken here still
        // includes most of the 3000 rows.
        const QString sizeSql = QStringLiteral("SELECT pg_total_relation_size('\"收款记录\"')");
        const qint64 sizeBefore = fx.scalar(sizeSql).toLongLong();

        // The fixture's connection is still open at this point, so the first click has to be
        // refused, and the unchanged size shows that no table was rewritten.
        TForm1 Form1;
        Form1.show();
        ShownBox box = clickAndConfirm(Form1.BitBtn1);
        QCOMPARE(box.caption, QStringLiteral("错误"));
        QCOMPARE(box.text, QStringLiteral("数据库压缩失败，请重试！压缩前要确定关闭了使用中的软件！"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY2(box.detail.startsWith(QStringLiteral("数据库正被其他程序使用\n")), qPrintable(box.detail));
        QVERIFY(Form1.isVisible());
        QCOMPARE(fx.scalar(sizeSql).toLongLong(), sizeBefore);

        // The workstation closed: the next click goes through, and the data is what it was.
        fx.dm()->disconnectDatabase();
        // The server ends a closed session's process a moment after the client went: wait for that.
        QTRY_VERIFY_WITH_TIMEOUT(
            [] {
                // Each try opens a connection of its own and closes it on leaving the lambda, so
                // the probe does not stay connected. It leaves itself out of the count by its
                // process id and waits until no session named servicedesk is left on this
                // database, for at most 10 seconds. Without the wait the second click could still
                // meet the old session and be refused.
                Database probe;
                return probe.openServer(databaseServerSettings()) &&
                       probe.scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                                   "current_database() AND application_name = 'servicedesk' "
                                                   "AND pid <> pg_backend_pid()"))
                               .toLongLong() == 0;
            }(),
            10000);
        box = clickAndConfirm(Form1.BitBtn1);
        QCOMPARE(box.caption, QStringLiteral("提示"));
        QCOMPARE(box.text, QStringLiteral("数据库压缩成功！"));
        QCOMPARE(box.icon, QMessageBox::Information);
        QVERIFY(!Form1.isVisible());
        // The fixture has been disconnected, so the result is read through a new connection: the
        // table must be smaller, with the same count, sum and rowids as before.
        Database db;
        QVERIFY(db.openServer(databaseServerSettings()));
        QVERIFY(db.scalar(sizeSql).toLongLong() < sizeBefore);
        QCOMPARE(db.scalar(contentSql).toString(), content);
    }
};

SD_TEST_MAIN(TestCompactWindow)
#include "test_compactwindow.moc"
