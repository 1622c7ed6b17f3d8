/*
 * Drives the main window TMAIN through start-up, child windows, resizing and closing, and checks
 * the outcome in widget state, recorded dialogs and files on disk. The window tests set up a
 * ProgramFolderFixture first, lay out settings and pictures in its folder, and only then construct
 * TMAIN, because FormCreate reads what it finds there. No dialog waits for a click: a test queues
 * its answers with Dialogs::pushAnswer before the action and afterwards reads what was shown from
 * Dialogs::shown or sdtest::messages. The backup tests near the end also call makeAutomaticBackup
 * directly, without a window.
 */
#include "common/Gbk.h"
#include "common/IniFile.h"
#include "common/ProgramFolder.h"
#include "common/SingleInstance.h"
#include "core/data/Schema.h"
#include "core/maintenance/Backup.h"
#include "db/DatabasePassword.h"
#include "gui/app/MarqueeLabel.h"
#include "gui/app/TMAIN.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

using namespace sd;

namespace {

// A file that cannot be opened gives an empty array, just as an empty file does.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The folder is made first because QImage::save does not create it. A failing QVERIFY here marks
// the test as failed but returns only from this helper, so the caller runs on.
void writePicture(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QVERIFY(image.save(path, "JPG"));
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot whose name ends in
// _data supplies the rows for the slot without that ending.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void singleInstanceRefusesASecondHolder() {
        // The process id keeps test programs that run at the same time from holding each other's
        // lock.
        const QString name = QStringLiteral("sd-test-lock-%1").arg(QCoreApplication::applicationPid());
        {
            // The inner block ends the holder's life before the last acquire. Both objects live in
            // one process, so the lock has to refuse a second object and not just a second
            // program.
            SingleInstance first(name);
            QVERIFY(first.acquire());
            SingleInstance second(name);
            QVERIFY(!second.acquire());
            QVERIFY(!second.isHeld());
        }
        // Gone with its holder: a new start works again.
        SingleInstance again(name);
        QVERIFY(again.acquire());
    }

    void captionAndSettingsWithoutSettingsFile() {
        sdtest::ProgramFolderFixture fx;
        // With no settings file the background comes from the default path, so a picture must lie
        // there for Image1 to appear.
        writePicture(defaultBackgroundPath());
        TMAIN main;
        QVERIFY(main.FormCreate());
        QCOMPARE(main.windowTitle(), QStringLiteral("岚微电脑公司销售、维修及客户管理系统V4.69"));
        QCOMPARE(main.Label1->text(), QStringLiteral("岚微电脑公司"));
        QCOMPARE(main.Label2->text(), QStringLiteral("销售、维修及客户管理系统"));
        QCOMPARE(main.RzMarqueeStatus1->text(), QString());
        // The window is never shown in this test, so isVisible would be false either way; isHidden
        // tells whether the label itself was hidden.
        QVERIFY(!main.Image1->isHidden());
        QVERIFY(sdtest::messages().isEmpty());
        QVERIFY(!QFile::exists(settingsFilePath())); // reading writes nothing
    }

    void captionFromAGbkSettingsFile() {
        sdtest::ProgramFolderFixture fx;
        QFile f(settingsFilePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The three keys are present, two of them without a value, which is a different case from
        // a missing file: there the built-in shop name appears, here the name stays empty.
        f.write(toGbk(QStringLiteral("[程序参数]\r\n店铺名称=\r\n广告语=欢迎光临\r\n背景=\r\n")));
        f.close();
        TMAIN main;
        QVERIFY(main.FormCreate());
        // An empty stored name stays empty; an empty picture path falls back to the default,
        // which is missing here: no picture, no message.
        QCOMPARE(main.windowTitle(), QStringLiteral("销售、维修及客户管理系统V4.69"));
        // Goes through the object name and the Qt property instead of the member, so both must
        // stay available under these names.
        QCOMPARE(main.findChild<QWidget*>(QStringLiteral("RzMarqueeStatus1"))->property("text").toString(),
                 QStringLiteral("欢迎光临"));
        QVERIFY(main.Image1->isHidden());
        QVERIFY(sdtest::messages().isEmpty());
    }

    void damagedPictureIsSilentlyLeftOut() {
        sdtest::ProgramFolderFixture fx;
        QString broken = fx.file(QStringLiteral("image/broken.jpg"));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first three bytes are those of a JPEG file, but nothing decodable follows. The space
        // after the last escape matters, since a hex digit there would be read as part of it.
        f.write("\xFF\xD8\xFF not really a picture");
        f.close();
        QVERIFY(settingsFile().writeString(kProgramSection, QStringLiteral("背景"), broken));
        TMAIN main;
        QVERIFY(main.FormCreate());
        QVERIFY(main.Image1->isHidden());
        QVERIFY(sdtest::messages().isEmpty());
    }

    void connectionFailureShowsItsMessage() {
        sdtest::ProgramFolderFixture fx(false);
        // The wrong password has to be stored before FormCreate, which connects with what the
        // settings hold.
        QVERIFY(settingsFile().writeString(kDatabaseSection, kDatabasePasswordKey, QStringLiteral("falsch")));
        TMAIN main;
        QVERIFY(!main.FormCreate());
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].text, QStringLiteral("无法连接到指定的数据库！请重试！"));
        QCOMPARE(Dialogs::shown()[0].caption, QStringLiteral("错误"));
        QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Error);
        // A failed start must not leave a backup behind.
        QVERIFY(QDir(backupFolder()).entryList(QDir::Files).isEmpty());
    }

    // The database the settings name, or a failure that says why: never the file in place of a
    // server the settings name, nor a settings file that could not be read.
    void settingsChooseTheDatabaseOrStopTheStart_data() {
        QTest::addColumn<QString>("encoding");
        // A "-" leaves the key out of the file, while an empty string writes the key with no
        // value. Both must lead to the database file.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("detail"); // the start of the failure's detail; empty: the start goes on
        const QString server = QStringLiteral("无法连接到数据库服务器");
        // The message repeats the type as it was read, so the row with a Chinese type in UTF-8
        // also shows that the file was decoded correctly.
        const QString unknown = QStringLiteral(
            "设置文件myini.ini的[数据库]中“类型=%1”无法识别，只能是SQLCipher（数据库文件，不填即是）或"
            "PostgreSQL（数据库服务器）");
        QTest::newRow("no type") << QStringLiteral("GBK") << QStringLiteral("-") << QString();
        QTest::newRow("empty type") << QStringLiteral("UTF-8") << QString() << QString();
        // The blanks and the lower case must not matter when the type is compared.
        QTest::newRow("sqlcipher") << QStringLiteral("GBK") << QStringLiteral(" sqlcipher ") << QString();
        QTest::newRow("PostgreSQL in GBK") << QStringLiteral("GBK") << QStringLiteral("PostgreSQL") << server;
        QTest::newRow("postgresql in UTF-8")
            << QStringLiteral("UTF-8") << QStringLiteral("postgresql") << server;
        QTest::newRow("PostgreSQL in UTF-8 with its mark")
            << QStringLiteral("UTF-8 mark") << QStringLiteral("PostgreSQL") << server;
        QTest::newRow("unknown") << QStringLiteral("GBK") << QStringLiteral("MySQL") << unknown.arg(u"MySQL");
        QTest::newRow("unknown in UTF-8")
            << QStringLiteral("UTF-8") << QStringLiteral("服务器") << unknown.arg(u"服务器");
        // The type in this row would give the server failure if the file were read, so getting the
        // size message instead shows that the file was refused before its type counted.
        QTest::newRow("over 1 MB") << QStringLiteral("large") << QStringLiteral("PostgreSQL")
                                   << QStringLiteral("设置文件myini.ini过大（超过1 MB），无法读取");
    }

    void settingsChooseTheDatabaseOrStopTheStart() {
        QFETCH(QString, encoding);
        QFETCH(QString, type);
        QFETCH(QString, detail);
        sdtest::ProgramFolderFixture fx(false);
        QString text = QStringLiteral("[程序参数]\r\n店铺名称=红星电脑\r\n[数据库]\r\n");
        if (type != QStringLiteral("-"))
            text += QStringLiteral("类型=") + type + QStringLiteral("\r\n");
        // Nothing creates this path in the fixture's folder, so the PostgreSQL rows cannot
        // connect. The rows that use the database file get the same two keys and must start in
        // spite of them.
        text += QStringLiteral("主机=%1\r\n端口=5999\r\n").arg(fx.file(QStringLiteral("no-server")));
        // The prefix covers "UTF-8" and "UTF-8 mark"; the "GBK" and "large" rows are both written
        // in GBK.
        QByteArray bytes = encoding.startsWith(QStringLiteral("UTF-8")) ? text.toUtf8() : toGbk(text);
        if (encoding == QStringLiteral("UTF-8 mark"))
            bytes.prepend("\xEF\xBB\xBF");
        // One comment line with kMaxSettingsFileSize filler bytes puts the file over the limit
        // whatever the length of the text before it, and leaves its keys as they were.
        if (encoding == QStringLiteral("large"))
            bytes += ';' + QByteArray(kMaxSettingsFileSize, 'x') + "\r\n";
        QFile f(settingsFilePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        // Taken before the start, so that a refused start can be shown to have left the database
        // file unchanged byte for byte.
        const QByteArray database = readAll(databasePath());

        TMAIN main;
        const bool started = main.FormCreate();
        if (detail.isEmpty()) {
            QVERIFY2(started, qPrintable(sdtest::lastMessage()));
            // An open connection alone would not do: it must be to the file and not to a server.
            QVERIFY(DM1->ADOConnection1.isOpen() && !DM1->ADOConnection1.isServer());
            QCOMPARE(main.windowTitle(), QStringLiteral("红星电脑销售、维修及客户管理系统V4.69"));
            QVERIFY(sdtest::messages().isEmpty());
        } else {
            QVERIFY(!started);
            QVERIFY(!DM1->ADOConnection1.isOpen());
            QCOMPARE(Dialogs::shown().size(), 1);
            // Text, caption and icon are the same for every cause; the detail tells them apart.
            QCOMPARE(Dialogs::shown()[0].text, QStringLiteral("无法连接到指定的数据库！请重试！"));
            QCOMPARE(Dialogs::shown()[0].caption, QStringLiteral("错误"));
            QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Error);
            QVERIFY2(Dialogs::shown()[0].detail.startsWith(detail), qPrintable(Dialogs::shown()[0].detail));
            QCOMPARE(readAll(databasePath()), database);
        }
        // Holds for both outcomes: a start neither rewrites the settings nor converts their
        // encoding.
        QCOMPARE(readAll(settingsFilePath()), bytes);
    }

    void childWindowsOpenOncePerCaption() {
        sdtest::ProgramFolderFixture fx;
        TMAIN main;
        main.show();
        int created = 0;
        // Counting the calls tells a reused window from a new one. The count goes to 1 and 2 for
        // the two captions, stays at 2 when the first is asked for again, and reaches 3 once that
        // window has been closed.
        auto factory = [&created] {
            ++created;
            return new QWidget;
        };
        QVERIFY(!main.ActivateChildByCaption(QStringLiteral("测试窗口")));
        QWidget* first = main.openChild(QStringLiteral("测试窗口"), factory);
        QVERIFY(first);
        QCOMPARE(first->windowTitle(), QStringLiteral("测试窗口"));
        main.openChild(QStringLiteral("另一个"), factory);
        // The parent of the content widget is its QMdiSubWindow. At this point the first window is
        // minimized and the other was opened after it, so the next call has to restore the window
        // as well as activate it.
        first->parentWidget()->showMinimized();
        // A null result means that a window with this caption already existed and was brought
        // forward.
        QVERIFY(!main.openChild(QStringLiteral("测试窗口"), factory));
        QCOMPARE(created, 2);
        QMdiSubWindow* sub = main.mdiArea()->activeSubWindow();
        QCOMPARE(sub->widget(), first);
        QVERIFY(!sub->isMinimized());
        // Closed windows free themselves; the command then opens a new one.
        QPointer<QWidget> gone = first;
        sub->close();
        // The widget is deleted from the event loop and not inside close, so the test waits for
        // the QPointer to clear.
        QTRY_VERIFY(gone.isNull());
        QVERIFY(main.openChild(QStringLiteral("测试窗口"), factory));
        QCOMPARE(created, 3);
    }

    void titleLabelsStayCentred() {
        sdtest::ProgramFolderFixture fx;
        TMAIN main;
        QVERIFY(main.FormCreate());
        main.show();
        // Two sizes show that the labels follow a resize and were not just placed once.
        for (QSize size : {QSize(900, 600), QSize(1280, 800)}) {
            main.resize(size);
            QTest::qWait(10);
            // The positions are computed from the frame's size, not from the client area, so the
            // expected values must use the same measure.
            int w = main.frameGeometry().width();
            int h = main.frameGeometry().height();
            QCOMPARE(main.Label1->x(), (w - main.Label1->width()) / 2);
            QCOMPARE(main.Label2->x(), (w - main.Label2->width()) / 2);
            QCOMPARE(main.Label2->y(), (h - main.Label2->height()) / 2);
            // Label1 stands above the centred Label2. With a frame 600 high and both labels 40
            // high, Label1 is at (600 - 160) / 2 = 220 and Label2 at (600 - 40) / 2 = 280, which
            // leaves a gap of 20.
            QCOMPARE(main.Label1->y(), (h - 4 * main.Label1->height()) / 2);
        }
    }

    void cancelledCloseChangesNothing() {
        sdtest::ProgramFolderFixture fx;
        TMAIN main;
        QVERIFY(main.FormCreate());
        main.show();
        Dialogs::pushAnswer(Dialogs::Result::Cancel);
        // close returns false when the window ignores the close event, which is what Cancel must
        // bring about.
        QVERIFY(!main.close());
        QVERIFY(main.isVisible());
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("确实要退出本系统吗？")});
        QCOMPARE(Dialogs::shown()[0].caption, QStringLiteral("系统提示"));
        QCOMPARE(Dialogs::shown()[0].buttons, Dialogs::Buttons::OkCancel);
        QVERIFY(!QFile::exists(automaticBackupPath()));
    }

    void closeMakesTodaysBackupAndOffersAnother() {
        sdtest::ProgramFolderFixture fx;
        QDir(backupFolder()).removeRecursively(); // created when missing
        TMAIN main;
        QVERIFY(main.FormCreate());
        main.show();
        // Answers are used in the order they were queued: Ok confirms leaving, Cancel declines the
        // further backup. Declining must not keep the window open.
        Dialogs::pushAnswer(Dialogs::Result::Ok);
        Dialogs::pushAnswer(Dialogs::Result::Cancel);
        QVERIFY(main.close());
        // The path is put together here rather than taken from automaticBackupPath, so the folder
        // and the dated name are tested too.
        const QString backup = QDir(fx.path()).filePath(
            QStringLiteral("backup/") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
            QStringLiteral(".bak"));
        QCOMPARE(readAll(backup), readAll(databasePath()));
        QCOMPARE(sdtest::messages().size(), 2);
        QVERIFY(sdtest::messages()[1].startsWith(QStringLiteral("退出系统前软件已经自动进行数据备份！")));
        QCOMPARE(Dialogs::shown()[1].caption, QStringLiteral("提示"));
        QCOMPARE(Dialogs::shown()[1].icon, Dialogs::Icon::Question);
        // The backup opens with the database password and holds the data.
        Database copy;
        QVERIFY(copy.open(backup, databasePassword()));
        QCOMPARE(copy.scalar(QStringLiteral("select 姓名 from 操作员")).toString(),
                 QStringLiteral("系统管理员"));
    }

    void secondCloseOfTheDayReplacesTheBackup() {
        sdtest::ProgramFolderFixture fx;
        QVERIFY(makeAutomaticBackup(fx.db()));
        // The new row makes the database differ from the first backup; without it a stale file
        // would pass the comparison below.
        fx.exec(QStringLiteral("insert into 维修项目 (维修项目) values ('电源')"));
        QVERIFY(makeAutomaticBackup(fx.db()));
        QCOMPARE(readAll(automaticBackupPath()), readAll(databasePath()));
        // One file in the folder means that the second run replaced the first and left no
        // temporary file.
        QCOMPARE(QDir(backupFolder()).entryList(QDir::Files),
                 QStringList{QFileInfo(automaticBackupPath()).fileName()});
        Database copy;
        QVERIFY(copy.open(automaticBackupPath(), databasePassword()));
        // Six items come with the fixture and the seventh is the row inserted between the two
        // backups.
        QCOMPARE(copy.scalar(QStringLiteral("select count(*) from 维修项目")).toLongLong(), 7LL);
    }

    void failedBackupShowsItsMessageAndLeavesNoFile() {
        sdtest::ProgramFolderFixture fx;
        // A file where the backup folder should be: nothing can be written there.
        QDir(backupFolder()).removeRecursively();
        // Opening for writing creates the empty file that takes the folder's name.
        QFile blocker(backupFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TMAIN main;
        QVERIFY(main.FormCreate());
        main.show();
        // One answer is enough, as the failure is only reported and no further backup is offered.
        // The window closes all the same.
        Dialogs::pushAnswer(Dialogs::Result::Ok);
        QVERIFY(main.close());
        QCOMPARE(sdtest::messages(), (QStringList{QStringLiteral("确实要退出本系统吗？"),
                                                  QStringLiteral("备份数据失败，请重试！")}));
        QCOMPARE(Dialogs::shown()[1].caption, QStringLiteral("错误"));
        QCOMPARE(Dialogs::shown()[1].icon, Dialogs::Icon::Error);
        // The file in the way must still be there, neither deleted nor replaced by a folder.
        QVERIFY(QFileInfo(backupFolder()).isFile());
    }

    void backupRefusesWhileATransactionIsOpen() {
        sdtest::ProgramFolderFixture fx;
        // Declared after the fixture and therefore destroyed before it, while the database it
        // refers to still exists.
        Transaction tx(fx.db());
        fx.exec(QStringLiteral("insert into 维修项目 (维修项目) values ('电源')"));
        QString error;
        QVERIFY(!makeAutomaticBackup(fx.db(), &error));
        QVERIFY(!QFile::exists(automaticBackupPath()));
    }
};

SD_TEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
