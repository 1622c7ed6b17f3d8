/*
 * Runs the program's start, login, close and help against a real installation in a temporary
 * folder, and checks where the shop's data ends up. InstalledProgram installs the package, removes
 * write permission and redirects HOME and the program folder, so the tests exercise the path
 * functions as an installed program would. A table-driven test covers the choice of folder alone,
 * with empty folders in place of an installation. The overrides, the environment and DM1 are
 * shared by the whole process, so the tests clear the overrides and DM1 when they finish.
 */
#include "common/ProgramFolder.h"
#include "core/security/CurrentOperator.h"
#include "db/Database.h"
#include "db/DatabasePassword.h"
#include "gui/app/TMAIN.h"
#include "gui/security/Tloginform.h"
#include "gui/ui/Desktop.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace sd;

namespace {

// A file that cannot be opened reads as empty, so a check for non-empty content also catches a
// missing file.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The programs and their own files as the package installs them (<prefix>/bin, <prefix>/share, no
// shop data beside them), read-only, and a fresh HOME. Root, who may write anywhere, runs it as is.
struct InstalledProgram {
    // Deletes the tree when this object is destroyed. The destructor's body runs before that and
    // restores write permission, without which an ordinary user could not remove the files.
    QTemporaryDir work;
    QString prefix;
    QString program;
    QString share;
    QString home;

    InstalledProgram() {
        prefix = work.filePath(QStringLiteral("usr"));
        program = prefix + QStringLiteral("/bin");
        share = prefix + QStringLiteral("/share/servicedesk");
        home = work.filePath(QStringLiteral("home"));
        QProcess install;
        install.start(QStringLiteral("cmake"),
                      {QStringLiteral("--install"), QStringLiteral(SD_BINARY_DIR), QStringLiteral("--prefix"),
                       prefix, QStringLiteral("--component"), QStringLiteral("package")});
        // qFatal ends the whole run, since nothing here can be tested without the installed files.
        if (!install.waitForFinished(120000) || install.exitCode() != 0)
            qFatal("cmake --install failed: %s", install.readAllStandardError().constData());
        // Follows the installation, which has to write into the same tree.
        QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a-w"), prefix});
        QDir().mkpath(home);
        qputenv("HOME", QFile::encodeName(home));
        // If set, it would take precedence over HOME/.local/share and lead the data out of the
        // temporary folder.
        qunsetenv("XDG_DATA_HOME");
        // The test binary runs from elsewhere; this makes the path functions answer as if it were
        // in the installed bin folder.
        setProgramFolderOverride(program);
        Dialogs::setTestMode(true);
    }
    ~InstalledProgram() {
        setProgramFolderWritableOverride(std::nullopt);
        setProgramFolderOverride(QString());
        QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("u+w"), prefix});
    }
    // The place expected under the temporary HOME, written out here and not taken from the
    // functions being tested.
    QString dataFile(const QString& relative) const {
        return QDir(home).filePath(QStringLiteral(".local/share/servicedesk/") + relative);
    }
};

} // namespace

class TestInstalledLayout : public QObject {
    Q_OBJECT
private slots:
    void installedProgramsKeepTheShopInTheUsersDataFolder() {
        InstalledProgram installed;
        QVERIFY(!QFileInfo::exists(QDir(installed.program).filePath(QStringLiteral("database"))));
        // dataFile() of an empty name ends in a slash; chopped(1) removes it before the
        // comparison.
        QCOMPARE(dataFolder(), installed.dataFile(QString()).chopped(1));
        QCOMPARE(databasePath(), installed.dataFile(QStringLiteral("database/database.mdb")));
        QCOMPARE(settingsFilePath(), installed.dataFile(QStringLiteral("myini.ini")));

        QString error;
        QVERIFY2(prepareDataFolder(&error), qPrintable(error));
        // On a first start the shop's database is a byte-for-byte copy of the delivered one.
        QCOMPARE(readAll(databasePath()), readAll(deliveredDatabasePath()));
        {
            Database delivered;
            QVERIFY(delivered.open(deliveredDatabasePath(), kDefaultDatabasePassword));
            QVERIFY(delivered.tableExists(QStringLiteral("操作日志")));
        }
        QVERIFY(!readAll(defaultBackgroundPath()).isEmpty());
        QVERIFY(QFileInfo(backupFolder()).isDir());
        // The delivered file is read-only, and a plain file copy would take over its permissions
        // and leave a database that cannot be saved to.
        QVERIFY(QFileInfo(databasePath()).isWritable());

        {
            TDM1 dm;
            DM1 = &dm;
            QVERIFY2(dm.connectDatabase(&error), qPrintable(error));
            TMAIN main;
            Tloginform form;
            // Cleared so that the operator found after the click can come from this login alone.
            CurrentOperator() = {};
            main.connectLogin(&form);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QCOMPARE(form.cbusername->currentText(), QStringLiteral("0001"));
            // No password is typed: the preselected account 0001 must be let in as delivered.
            sdtest::click(form.button1);
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QCOMPARE(CurrentOperator().Number, QStringLiteral("0001"));
            // The status-bar clock: date and time, no time-zone abbreviation.
            QVERIFY2(QRegularExpression(QStringLiteral(" \\d\\d:\\d\\d:\\d\\d$"))
                         .match(main.RzClockStatus1->text())
                         .hasMatch(),
                     qPrintable(main.RzClockStatus1->text()));
            // Makes the shop's database differ from the delivered one, which the check of a later
            // start relies on.
            dm.ADOConnection1.exec(
                QStringLiteral("insert into 客户信息(客户编号, 客户名称) values(1, '张三')"));
            // The close names the folder the automatic copy went to.
            Dialogs::clearShown();
            // Queued before FormClose(), whose question takes it as the answer: Cancel declines
            // the further manual backup.
            Dialogs::pushAnswer(Dialogs::Result::Cancel);
            main.FormClose();
            QCOMPARE(Dialogs::shown().size(), 1);
            QCOMPARE(
                Dialogs::shown().first().text,
                QStringLiteral(
                    "退出系统前软件已经自动进行数据备份！，备份文件名称为当前日期，备份文件存放地址为“") +
                    installed.dataFile(QStringLiteral("backup")) +
                    QStringLiteral("”文件夹下。您还需要再次手动备份，以便保留备份文件副本吗？点击“确定”"
                                   "再次进行备份，点击“取消”不再次备份！"));
            // The automatic copy is named after the day, for example 2024-03-05.bak.
            QVERIFY(QFileInfo(installed.dataFile(QStringLiteral("backup/") +
                                                 QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                                                 QStringLiteral(".bak")))
                        .isFile());
            // DM1 points to a local of this block and must not outlive it.
            DM1 = nullptr;
        }

        // A later start keeps the shop's database.
        const QByteArray shop = readAll(databasePath());
        // If both files were equal, the comparison after the second call could not tell a kept
        // database from a fresh copy.
        QVERIFY(shop != readAll(deliveredDatabasePath()));
        QVERIFY(prepareDataFolder(&error));
        QCOMPARE(readAll(databasePath()), shop);
    }

    // Where the shop and the program's own files are, by the layout around the program and whether
    // the program's folder may be written (root may write /usr/bin).
    void theLayoutAroundTheProgramPlacesTheShop_data() {
        // program and share are relative to a temporary root; inUsersFolder tells whether the data
        // is expected under HOME or beside the program.
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("share");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("inUsersFolder");
        QTest::newRow("program folder") << "dist"
                                        << "dist/share/servicedesk" << true << false;
        QTest::newRow("read-only program folder") << "dist"
                                                  << "dist/share/servicedesk" << false << true;
        // Write permission alone does not decide: with share next to bin the data goes to the
        // user's folder even when the program folder is writable.
        QTest::newRow("installed, root") << "usr/bin"
                                         << "usr/share/servicedesk" << true << true;
        QTest::newRow("installed") << "usr/bin"
                                   << "usr/share/servicedesk" << false << true;
        // The name bin does not decide either, as share lies inside the program folder here and
        // not beside it.
        QTest::newRow("program folder named bin") << "bin"
                                                  << "bin/share/servicedesk" << true << false;
    }
    void theLayoutAroundTheProgramPlacesTheShop() {
        QFETCH(QString, program);
        QFETCH(QString, share);
        QFETCH(bool, writable);
        QFETCH(bool, inUsersFolder);
        QTemporaryDir work;
        const QDir root(work.path());
        // Just the folders are made. The functions below are compared as paths, so none of the
        // files they name has to exist.
        QVERIFY(root.mkpath(program) && root.mkpath(share));
        const QString home = root.filePath(QStringLiteral("home"));
        qputenv("HOME", QFile::encodeName(home));
        qunsetenv("XDG_DATA_HOME");
        setProgramFolderOverride(root.filePath(program));
        setProgramFolderWritableOverride(writable);
        // Runs on every way out of the function, including the early return of a failed QCOMPARE.
        auto restore = qScopeGuard([] {
            setProgramFolderWritableOverride(std::nullopt);
            setProgramFolderOverride(QString());
        });
        QCOMPARE(dataFolder(),
                 inUsersFolder ? home + QStringLiteral("/.local/share/servicedesk") : root.filePath(program));
        QCOMPARE(deliveredDatabasePath(), root.filePath(share + QStringLiteral("/database/database.mdb")));
        QCOMPARE(deliveredPicturePath(), root.filePath(share + QStringLiteral("/image/001.jpg")));
        QCOMPARE(userGuidePath(), root.filePath(share + QStringLiteral("/guide/index.html")));
    }

    void helpOpensTheShopsChmElseTheGuideElseSaysSo_data() {
        // chm puts a help.chm into the share folder, opens is the result the desktop reports, and
        // tried lists the files expected to be asked for, in order.
        QTest::addColumn<bool>("chm");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QStringList>("tried");
        const QString chm = QStringLiteral("help.chm");
        const QString guide = QStringLiteral("guide/index.html");
        QTest::newRow("guide") << false << true << QStringList{guide};
        QTest::newRow("help.chm") << true << true << QStringList{chm};
        // help.chm exists but fails to open, so the guide is tried after it.
        QTest::newRow("nothing opens") << true << false << QStringList{chm, guide};
    }
    void helpOpensTheShopsChmElseTheGuideElseSaysSo() {
        QFETCH(bool, chm);
        QFETCH(bool, opens);
        QFETCH(QStringList, tried);
        InstalledProgram installed;
        if (chm) {
            // The installation is read-only; write permission on the folder itself is enough to
            // add a file to it.
            QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("u+w"), installed.share});
            QFile f(QDir(installed.share).filePath(QStringLiteral("help.chm")));
            // Opening for writing creates an empty file, which is enough because nothing is really
            // opened in test mode.
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(prepareDataFolder());
        TDM1 dm;
        DM1 = &dm;
        QVERIFY(dm.connectDatabase());
        Desktop::setTestMode(true, opens);
        {
            // The inner block destroys the main window while DM1 still points to a live object.
            TMAIN main;
            main.N36->trigger();
            QList<QUrl> expected;
            for (const QString& file : tried)
                expected << QUrl::fromLocalFile(QDir(installed.share).filePath(file));
            // Compares the order as well as the files, so a guide tried before help.chm would
            // fail.
            QCOMPARE(Desktop::opened(), expected);
            // One successful opening is enough for silence; the message is due when no file could
            // be opened.
            if (opens)
                QVERIFY(sdtest::messages().isEmpty());
            else
                QCOMPARE(sdtest::messages(),
                         QStringList{
                             QStringLiteral("无法打开系统帮助！\n程序目录中没有帮助文件，或者系统中没有能打开"
                                            "它的程序（如网页浏览器）。")});
        }
        Desktop::setTestMode(false);
        DM1 = nullptr;
    }
};

SD_TEST_MAIN(TestInstalledLayout)
#include "test_installedlayout.moc"
