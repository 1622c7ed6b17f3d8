#include "common/ProgramFolder.h"
#include "core/data/DM1.h"
#include "core/data/Schema.h"
#include "core/maintenance/Backup.h"
#include "db/Compaction.h"
#include "db/Database.h"
#include "db/DatabaseIdentity.h"
#include "db/DatabasePassword.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <utime.h>

using namespace sd;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A shop's program folder as a start finds it: the program, its delivered files, and whatever the
// test lays out for the shop's data.
struct ShopFolder {
    QTemporaryDir dir;
    QTemporaryDir temp;

    ShopFolder() {
        QDir root(dir.path());
        for (const char* sub : {"share/servicedesk/database", "share/servicedesk/image"})
            root.mkpath(QString::fromLatin1(sub));
        for (const char* file : {"database/database.mdb", "image/001.jpg"})
            QFile::copy(QStringLiteral(SD_BINARY_DIR "/assets/") + QString::fromLatin1(file),
                        root.filePath(QStringLiteral("share/servicedesk/") + QString::fromLatin1(file)));
        setProgramFolderOverride(dir.path());
        Dialogs::setTestMode(true);
    }
    ~ShopFolder() { setProgramFolderOverride(QString()); }

    QString file(const QString& relative) const { return QDir(dir.path()).filePath(relative); }

    // Backups of a shop with a customer: an older one and the day's automatic backup, the newest.
    void addBackups() {
        QDir().mkpath(backupFolder());
        const QString older = QDir(backupFolder()).filePath(QStringLiteral("2026-12-30.bak"));
        for (const QString& path : {older, automaticBackupPath()}) {
            QString error;
            if (!createShopDatabase(path, databasePassword(), &error))
                qFatal("%s", qPrintable(error));
            Database db;
            db.open(path, databasePassword());
            db.exec(QStringLiteral("insert into 客户信息(客户编号, 客户名称) values(1, '张三')"));
        }
        const utimbuf past{1700000000, 1700000000};
        ::utime(QFile::encodeName(older).constData(), &past);
    }

    // Every entry below the folder but the programs' own and the log: a link by its target, a file by
    // a hash of its bytes.
    QStringList contents() const {
        QStringList out;
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = QDir(dir.path()).relativeFilePath(path);
            if (relative.startsWith(QStringLiteral("share/")) || relative == QStringLiteral("servicedesk") ||
                relative == QStringLiteral("servicedesk.log"))
                continue;
            const QFileInfo info(path);
            if (info.isSymLink())
                out << relative + QStringLiteral(" -> ") + info.symLinkTarget();
            else if (info.isDir())
                out << relative + QLatin1Char('/');
            else
                out << relative + QLatin1Char(' ') +
                           QString::fromLatin1(
                               QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256).toHex());
        }
        out.sort();
        return out;
    }
};

// How the shop's database is found: missing (its folder there or not), or a link to nothing or to itself.
void layOut(const QString& database) {
    const QString folder = QFileInfo(databasePath()).absolutePath();
    if (database == QStringLiteral("no folder"))
        return;
    QDir().mkpath(folder);
    if (database == QStringLiteral("lock file only")) {
        QFile lock(databasePath() + QStringLiteral(".lock"));
        lock.open(QIODevice::WriteOnly);
    } else if (database == QStringLiteral("link to nothing")) {
        QFile::link(QStringLiteral("/media/unmounted/database.mdb"), databasePath());
    } else if (database == QStringLiteral("link loop")) {
        QFile::link(databasePath(), databasePath());
    }
}

void addStartRows() {
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("cause");
    QTest::newRow("moved away") << QStringLiteral("lock file only") << QStringLiteral("数据库文件不存在：");
    QTest::newRow("its folder gone") << QStringLiteral("no folder") << QStringLiteral("数据库文件不存在：");
    QTest::newRow("a link to an unmounted drive")
        << QStringLiteral("link to nothing")
        << QStringLiteral("数据库文件不存在（符号链接指向的文件不存在）");
    QTest::newRow("a symbolic link loop")
        << QStringLiteral("link loop") << QStringLiteral("数据库文件的路径中有循环的符号链接：");
}

} // namespace

class TestMissingDatabase : public QObject {
    Q_OBJECT
private slots:
    // The program itself, started on a shop whose database is not there: the connection failure with
    // the cause and the newest backup, and nothing made or changed.
    void aStartWithoutTheDatabaseSaysSoAndChangesNothing_data() { addStartRows(); }
    void aStartWithoutTheDatabaseSaysSoAndChangesNothing() {
        QFETCH(QString, database);
        QFETCH(QString, cause);
        ShopFolder shop;
        QVERIFY(QFile::copy(QStringLiteral(SD_BINARY_DIR "/servicedesk"),
                            shop.file(QStringLiteral("servicedesk"))));
        shop.addBackups();
        layOut(database);
        const QStringList before = shop.contents();

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), shop.temp.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(shop.file(QStringLiteral("servicedesk")), {});
        QVERIFY(program.waitForStarted());
        const QString log = shop.file(QStringLiteral("servicedesk.log"));
        // The failure box is up once its line is in the log; it waits for a click that never comes.
        QTRY_VERIFY_WITH_TIMEOUT(readAll(log).contains("\n"), 30000);
        const QString line = QString::fromUtf8(readAll(log));
        QCOMPARE(line.count(QLatin1Char('\n')), 1);
        QVERIFY2(line.contains(QStringLiteral("无法连接到指定的数据库！请重试！: ") + cause),
                 qPrintable(line));
        if (cause.startsWith(QStringLiteral("数据库文件不存在")))
            QVERIFY2(line.contains(QStringLiteral("最新的备份是") + automaticBackupPath()) &&
                         line.contains(QStringLiteral("请把它复制为") + databasePath()),
                     qPrintable(line));
        QCOMPARE(program.state(), QProcess::Running);
        program.kill();
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(shop.contents(), before);
    }

    // The same in the program's start-up steps, and dbcompact: nothing is copied or made.
    void nothingTakesTheMissingDatabasesPlace_data() { addStartRows(); }
    void nothingTakesTheMissingDatabasesPlace() {
        QFETCH(QString, database);
        QFETCH(QString, cause);
        ShopFolder shop;
        shop.addBackups();
        layOut(database);
        const QStringList before = shop.contents();
        QString error;
        QVERIFY2(prepareDataFolder(&error), qPrintable(error));
        TDM1 dm;
        DM1 = &dm;
        QVERIFY(!dm.connectDatabase(&error));
        DM1 = nullptr;
        QVERIFY2(error.contains(cause), qPrintable(error));
        QVERIFY(!CompactDatabaseFile(databasePath(), databasePassword(), &error));
        QVERIFY2(error.contains(cause), qPrintable(error));
        QCOMPARE(shop.contents(), before);
    }

    // Only a folder that never held a shop gets the delivered database, and the copy takes an
    // identity of its own at its first open.
    void aFirstStartGetsTheDeliveredDatabase_data() {
        QTest::addColumn<QString>("database");
        QTest::newRow("a new data folder") << QStringLiteral("no folder");
        QTest::newRow("a database folder with the lock file only") << QStringLiteral("lock file only");
    }
    void aFirstStartGetsTheDeliveredDatabase() {
        QFETCH(QString, database);
        ShopFolder shop;
        layOut(database);
        QString error;
        QVERIFY2(prepareDataFolder(&error), qPrintable(error));
        QVERIFY(readAll(databasePath()) == readAll(deliveredDatabasePath()));
        QVERIFY(QFileInfo(defaultBackgroundPath()).isFile());
        QVERIFY(QFileInfo(backupFolder()).isDir());
        TDM1 dm;
        DM1 = &dm;
        QVERIFY2(dm.connectDatabase(&error), qPrintable(error));
        const QString identity = databaseIdentity(dm.ADOConnection1);
        DM1 = nullptr;
        QCOMPARE(identity.size(), 32);
        QVERIFY(identity != kDeliveredDatabaseIdentity);
        QCOMPARE(databaseFileIdentity(deliveredDatabasePath(), databasePassword()),
                 kDeliveredDatabaseIdentity);
    }
};

SD_TEST_MAIN(TestMissingDatabase)
#include "test_missingdatabase.moc"
