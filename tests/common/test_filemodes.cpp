// labels: backends
#include "common/FailureText.h"
#include "common/FileUtil.h"
#include "common/IniFile.h"
#include "common/ProgramFolder.h"
#include "core/data/DM1.h"
#include "core/data/LegacyImport.h"
#include "core/data/Schema.h"
#include "core/maintenance/Backup.h"
#include "core/maintenance/Restore.h"
#include "db/Compaction.h"
#include "db/DatabasePassword.h"
#include "gui/app/Startup.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace sd;

namespace {

// Tests work on a copy of this file, since the conversion rewrites its input in place.
const QString kJetFixture = QStringLiteral(SD_FIXTURES_DIR "/jet4/database.mdb");

// A failed check marks the test as failed but returns only from this helper; the calling test runs
// on. An existing file is emptied and keeps its mode.
void writeRaw(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

int folderMode(const QString& path) {
    struct stat st {};
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky. A
    // failed stat gives -1, which equals no real mode.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

void setMode(const QString& path, int mode) {
    QVERIFY2(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0, qPrintable(path));
}

// Pads to four digits, so 384 becomes "0600". Comparing these strings makes a failure readable,
// and the log line is checked against the same form.
QString octal(int mode) {
    return QStringLiteral("%1").arg(mode, 4, 8, QLatin1Char('0'));
}

// A log that does not exist counts as one without lines, so a test can expect silence without
// first creating the file.
QStringList logLines() {
    QFile log(failureLogPath());
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestFileModes : public QObject {
    Q_OBJECT
private slots:
    // The usual umask, under which new files would be readable by everyone.
    void init() { ::umask(022); }

    // Collects one file from each way of writing and compares all modes at the end. Under the
    // umask set in init() a file created without care would come out as 0644. The settings, the
    // compacted and the converted file are set to 0644 beforehand, which shows that rewriting a
    // file closes it too.
    void everyFileTheProgramMakesIsItsOwnersAlone() {
        sdtest::ProgramFolderFixture fx;
        QTemporaryDir documents;
        QString error;
        // A fixed day, so that automaticBackupPath(day) further down names the very file made
        // here, even if the test runs past midnight.
        const QDate day(2026, 5, 1);
        QVERIFY2(makeAutomaticBackup(fx.db(), &error, day), qPrintable(error));
        QString safetyCopy;
        QVERIFY2(keepSafetyCopy(fx.db(), QStringLiteral("恢复前"), &safetyCopy, &error), qPrintable(error));
        const QString manual = documents.filePath(QStringLiteral("店里的备份.bak"));
        QVERIFY2(backupDatabaseFile(fx.db(), manual, &error), qPrintable(error));

        // Files that were there before, readable by everyone, are written back as the owner's.
        writeRaw(settingsFilePath(), "[程序参数]\r\n");
        setMode(settingsFilePath(), 0644);
        QVERIFY(settingsFile().writeString(QStringLiteral("程序参数"), QStringLiteral("店铺名称"),
                                           QStringLiteral("红星电脑")));
        const QString key = databasePassword();
        const QString compacted = documents.filePath(QStringLiteral("compacted.mdb"));
        QVERIFY(createShopDatabase(compacted, key));
        // Opened up again after its creation, so that the private mode found later can only come
        // from the compaction.
        setMode(compacted, 0644);
        QVERIFY2(CompactDatabaseFile(compacted, key, &error), qPrintable(error));
        const QString converted = documents.filePath(QStringLiteral("old.mdb"));
        QVERIFY(QFile::copy(kJetFixture, converted));
        setMode(converted, 0644);
        // Any other result would mean that the mode checked below is not that of a converted file.
        QCOMPARE(convertLegacyDatabaseInPlace(converted, key, nullptr, &error), LegacyConversion::Converted);
        // One entry makes sure that there is a log file whose mode can be checked.
        logFailure(QStringLiteral("测试"), QStringLiteral("one line"));

        QList<std::pair<const char*, QString>> made = {
            {"automatic backup", automaticBackupPath(day)},
            {"safety copy", safetyCopy},
            {"manual backup", manual},
            {"settings", settingsFilePath()},
            {"compaction output", compacted},
            {"conversion output", converted},
            {"log", failureLogPath()},
        };
        // Only where the shop lives in a file is there a database file to restore. This step needs
        // the manual backup made above, and it replaces the database that the earlier steps copied
        // from.
        if (!sdtest::serverBackend()) {
            setMode(databasePath(), 0644);
            QVERIFY2(restoreDatabaseFile(*fx.dm(), manual, &error), qPrintable(error));
            made.append({"restored database", databasePath()});
        }
        for (const auto& [what, path] : made)
            QVERIFY2(fileMode(path) == kPrivateFileMode,
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(what), octal(fileMode(path)))));
    }

    void theFirstStartMakesAPrivateDataFolderAndDatabase() {
        QTemporaryDir work;
        const QString program = work.filePath(QStringLiteral("program"));
        const QString home = work.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(program + QStringLiteral("/share/servicedesk/database")));
        QVERIFY(QDir().mkpath(home));
        setProgramFolderOverride(program);
        // The override has to be in place by now, because deliveredDatabasePath() is asked for a
        // path inside the temporary program folder.
        QVERIFY(createShopDatabase(deliveredDatabasePath(), kDefaultDatabasePassword));
        // The mode an installed file usually has; the copy made for the user must not take it
        // over.
        setMode(deliveredDatabasePath(), 0644);
        // XDG_DATA_HOME would take precedence over HOME, so it is removed; the data folder then
        // falls under the temporary home and not under that of whoever runs the test.
        qputenv("HOME", QFile::encodeName(home));
        qunsetenv("XDG_DATA_HOME");
        // Permission bits do not bind root: the program folder counts as read-only, as installed.
        setProgramFolderWritableOverride(false);
        // A failed check returns from the middle of the test; the guard still lifts both
        // overrides, so that later tests see the real program folder.
        auto restore = qScopeGuard([] {
            setProgramFolderWritableOverride(std::nullopt);
            setProgramFolderOverride(QString());
        });
        QCOMPARE(dataFolder(), home + QStringLiteral("/.local/share/servicedesk"));

        QString error;
        QVERIFY2(makeDataFolder(&error), qPrintable(error));
        QVERIFY2(prepareDataFolder(&error), qPrintable(error));
        // Compared as text, since a plain number would report 0755 as 493.
        QCOMPARE(octal(folderMode(dataFolder())), octal(0700));
        QCOMPARE(octal(fileMode(databasePath())), octal(kPrivateFileMode));

        // A folder an earlier version left open to everyone is closed at the next start.
        setMode(dataFolder(), 0755);
        QVERIFY2(makeDataFolder(&error), qPrintable(error));
        QCOMPARE(octal(folderMode(dataFolder())), octal(0700));
        // The program folder itself, where it holds the shop, is left as it is.
        setProgramFolderWritableOverride(true);
        setMode(program, 0755);
        QVERIFY2(makeDataFolder(&error), qPrintable(error));
        QCOMPARE(octal(folderMode(program)), octal(0755));
    }

    // For a file of our own the bits of group and others go and the owner's stay: 0664 becomes
    // 0600, while 0444 becomes 0400 and gains no write permission. A file of another account keeps
    // its mode.
    void anExistingDatabaseIsClosedToOthersAtStart_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("ours");
        QTest::addColumn<int>("after");
        QTest::newRow("readable by everyone") << 0644 << true << 0600;
        QTest::newRow("writable by the group") << 0664 << true << 0600;
        QTest::newRow("read-only stays read-only") << 0444 << true << 0400;
        QTest::newRow("already private") << 0600 << true << 0600;
        QTest::newRow("another account's") << 0644 << false << 0644;
    }

    void anExistingDatabaseIsClosedToOthersAtStart() {
        QFETCH(int, before);
        QFETCH(bool, ours);
        QFETCH(int, after);
        sdtest::ProgramFolderFixture fx(false);
        if (!QFileInfo::exists(databasePath()))
            QVERIFY(createShopDatabase(databasePath(), kDefaultDatabasePassword));
        setMode(databasePath(), before);
        // Giving a file away takes root's rights, so this row needs them. Root could also change
        // the mode of such a file, so an unchanged 0644 shows that the owner is looked at, not
        // just whether chmod works.
        if (!ours)
            QVERIFY(::chown(QFile::encodeName(databasePath()).constData(), 65534, 65534) == 0);

        protectDatabaseFile();
        QCOMPARE(octal(fileMode(databasePath())), octal(after));
        QStringList lines = logLines();
        // Covers the file that was already private and the one of another account: where nothing
        // changes, nothing is logged.
        if (before == after) {
            QCOMPARE(lines, QStringList());
        } else {
            QCOMPARE(lines.size(), 1);
            // The first 20 characters of the entry are left out of the comparison. For the
            // group-writable row the rest ends in "0664 -> 0600".
            QCOMPARE(lines[0].mid(20),
                     QStringLiteral("数据库文件改为只有本用户可以读写: %1: %2 -> %3")
                         .arg(QDir::toNativeSeparators(databasePath()), octal(before), octal(after)));
        }
        // The next start has nothing to say.
        protectDatabaseFile();
        // Compared with the lines read before, so the entry of the first call must still be there
        // and no second one may follow.
        QCOMPARE(logLines(), lines);
    }
};

SD_TEST_MAIN(TestFileModes)
#include "test_filemodes.moc"
