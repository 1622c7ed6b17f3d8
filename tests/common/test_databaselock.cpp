/*
 * Checks, with real processes and lock files, that one database serves one program at a time. One
 * test tries the lock in the temp folder from a forked child under another account, which learns
 * the folder through TMPDIR. Another holds a DatabaseLock while the database file is swapped
 * beneath it. The last starts the built program, then plays a second copy and the compaction
 * inside the test process, first while the program runs and again after it is killed. TMPDIR
 * belongs to the whole process, so a test that changes it has to put it back.
 */
#include "common/DatabaseLock.h"
#include "common/ProgramFolder.h"
#include "common/SingleInstance.h"
#include "db/Compaction.h"
#include "db/DatabasePassword.h"
#include "gui/app/Startup.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sd;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether process `pid` has `path` open.
bool hasOpen(qint64 pid, const QString& path) {
    // The links under /proc name the resolved file, so a path that leads through a symbolic link
    // would never match without this.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) == canonical)
            return true;
    }
    return false;
}

// Runs `check` in a child process as another account (nobody) when the test runs as root, so that
// file modes bind it; its result is the child's.
template <class F> bool inChildAsAnotherAccount(F check) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first: once the user ID is no longer root's, the process may not change
        // its group. Exit code 2 keeps a failed switch apart from the 0 and 1 that carry the
        // result of `check`.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A crash or a failed switch of account stops the run here; otherwise it would pass for a
    // plain "false" from `check`.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 2)
        qFatal("the child process failed");
    return WEXITSTATUS(status) == 0;
}

} // namespace

class TestDatabaseLock : public QObject {
    Q_OBJECT
private slots:
    // A file with mode 0444 can still be opened for reading, which is enough to try flock, so the
    // two read-only rows differ only in whether somebody holds the lock. With mode 0000 nothing
    // can be learned about a holder, and the program is expected to start.
    void staleTempLockOfAnotherAccount_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("holderRunning");
        QTest::addColumn<bool>("starts");
        QTest::newRow("read-only lock file, nobody running") << 0444 << false << true;
        QTest::newRow("read-only lock file, its holder running") << 0444 << true << false;
        QTest::newRow("lock file that cannot be opened") << 0000 << false << true;
    }
    void staleTempLockOfAnotherAccount() {
        QFETCH(int, mode);
        QFETCH(bool, holderRunning);
        QFETCH(bool, starts);
        QTemporaryDir temp;
        // Mode 0705: the other account can enter and list the folder but can neither create nor
        // delete files in it, so it has to cope with the lock file as it finds it.
        QVERIFY(QFile::setPermissions(temp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadOther | QFile::ExeOther));
        const QString lockFile = QDir(temp.path()).filePath(kSingleInstanceName + QStringLiteral(".lock"));
        const QByteArray name = QFile::encodeName(lockFile);
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        // The umask does not touch fchmod, so the mode is exactly the row's. The descriptor opened
        // before stays usable, even at 0000.
        QCOMPARE(::fchmod(fd, static_cast<mode_t>(mode)), 0);
        // A flock belongs to the open file description. The child inherits this one through the
        // fork, but a fresh open of the file in the child still conflicts with it.
        if (holderRunning)
            QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);

        const QByteArray oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        const bool started = inChildAsAnotherAccount([] {
            SingleInstance instance(kSingleInstanceName);
            return instance.acquire();
        });
        qputenv("TMPDIR", oldTemp);
        ::close(fd);
        QCOMPARE(started, starts);
    }

    void lockFollowsTheDatabaseThroughAReplacement() {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("database.mdb"));
        QFile(db).open(QIODevice::WriteOnly);
        DatabaseLock first(db);
        QCOMPARE(first.acquire(), DatabaseLock::Result::Acquired);
        QVERIFY(QFile::exists(DatabaseLock::lockFilePath(db)));

        // Restore and compaction put a new file in the database's place by a rename.
        const QString replacement = dir.filePath(QStringLiteral("new.mdb"));
        QFile(replacement).open(QIODevice::WriteOnly);
        // POSIX rename replaces an existing target in one step, where QFile::rename would refuse.
        // The path now leads to a different inode, so a lock tied to the old one would no longer
        // stop anybody.
        QCOMPARE(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(db).constData()), 0);

        DatabaseLock second(db);
        QString error;
        QCOMPARE(second.acquire(&error), DatabaseLock::Result::InUse);
        QVERIFY2(error.contains(QStringLiteral("database is locked")), qPrintable(error));
        // The object that was refused is used again here: a failed acquire must not spoil a later
        // one.
        first.release();
        QCOMPARE(second.acquire(), DatabaseLock::Result::Acquired);
    }

    // The real program holds the database; another copy with its own temp folder and dbcompact are
    // refused until it has ended.
    void secondProgramOnOneDatabaseIsRefusedWhateverItsTempFolder() {
        sdtest::ProgramFolderFixture fx(false);
        const QString program = fx.file(QStringLiteral("servicedesk"));
        QVERIFY(QFile::copy(QStringLiteral(SD_BINARY_DIR "/servicedesk"), program));
        QTemporaryDir tempA;
        QTemporaryDir tempB;
        const QByteArray database = readAll(databasePath());

        // The environment is set on the child alone, and the offscreen platform lets it run
        // without a display.
        auto start = [&](QProcess& process, const QString& temp) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("TMPDIR"), temp);
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            process.setProcessEnvironment(env);
            process.start(program, {});
            return process.waitForStarted();
        };
        QProcess first;
        QVERIFY(start(first, tempA.path()));
        // Connected (waiting at the login) means past the locks.
        QTRY_VERIFY_WITH_TIMEOUT(hasOpen(first.processId(), databasePath()), 30000);

        // A copy that shares the temp folder ends at once, silently.
        QProcess sameTemp;
        QVERIFY(start(sameTemp, tempA.path()));
        QVERIFY(sameTemp.waitForFinished(30000));
        QCOMPARE(sameTemp.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sameTemp.exitCode(), 0);

        // A copy with its own temp folder is told that the database cannot be used.
        const QByteArray oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tempB.path()));
        {
            // Destroyed at the end of the block, before the compaction and the later start are
            // tried.
            RunLocks second;
            QVERIFY(!takeRunLocks(second));
        }
        qputenv("TMPDIR", oldTemp);
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("无法连接到指定的数据库！请重试！")});
        QCOMPARE(Dialogs::shown().last().caption, QStringLiteral("错误"));
        QVERIFY(Dialogs::shown().last().detail.contains(QStringLiteral("数据库正被其他程序使用")));

        QString error;
        QVERIFY(!CompactDatabaseFile(databasePath(), kDefaultDatabasePassword, &error));
        QVERIFY2(error.contains(QStringLiteral("database is locked")), qPrintable(error));
        // The refused compaction has left the file as it was before the first program started,
        // byte for byte.
        QVERIFY(readAll(databasePath()) == database);

        // kill() sends SIGKILL, so the program gets no chance to clean up. Whatever it leaves
        // behind must stop neither the compaction nor the next start.
        first.kill();
        QVERIFY(first.waitForFinished(30000));
        QVERIFY2(CompactDatabaseFile(databasePath(), kDefaultDatabasePassword, &error), qPrintable(error));
        qputenv("TMPDIR", QFile::encodeName(tempB.path()));
        // Lives until the test returns, so the last compaction runs into its locks. That it gets
        // them at all shows that the compaction before it let go of its own.
        RunLocks next;
        const bool nextStarts = takeRunLocks(next);
        qputenv("TMPDIR", oldTemp);
        QVERIFY(nextStarts);
        // Nor does dbcompact replace the file under this one.
        QVERIFY(!CompactDatabaseFile(databasePath(), kDefaultDatabasePassword, &error));
    }
};

SD_TEST_MAIN(TestDatabaseLock)
#include "test_databaselock.moc"
