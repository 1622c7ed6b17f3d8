/*
 * Checks the encrypted shop database from the file up to the queries the windows use: opening and
 * refusing files, adding missing indexes, clearing leftovers of killed runs, transactions,
 * statement reuse and the editable or lazily fetched Query. Tests work in temporary folders,
 * mostly through ProgramFolderFixture; those that construct it with false prepare or damage the
 * file first and then connect themselves. Some fork a child process, to die midway through a write
 * or to give up root's rights. Process-wide settings such as TMPDIR must be put back before a test
 * ends, since all tests run in one process.
 */
#include "common/FileUtil.h"
#include "common/IniFile.h"
#include "common/ProgramFolder.h"
#include "core/data/DM1.h"
#include "core/data/Schema.h"
#include "db/Database.h"
#include "db/DatabasePassword.h"
#include "db/PageMemory.h"
#include "gui/app/Startup.h"
#include "gui/ui/DBGrid.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sd;

namespace {
// A file that cannot be opened reads as empty bytes, so comparing contents does not tell a missing
// file from an empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces whatever the file held. A failed check returns from this helper only; the test goes on
// but is marked failed.
void writeRaw(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Bare names, without the folder. Hidden files are included so that a temporary file starting with
// a dot is not overlooked.
QStringList filesBeside(const QString& file) {
    return QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden);
}

// What a replacement of `target` leaves when its process dies midway.
QString killedReplacement(const QString& target) {
    // The listing before the fork is what later singles out the file the child left behind.
    const QStringList before = filesBeside(target);
    const pid_t child = ::fork();
    // The child dies inside the write callback. _exit runs no destructors, so nothing removes the
    // half-written temporary file or renames it over the target.
    if (child == 0) {
        writeFileAtomically(target, [](QIODevice& out, QString*) {
            out.write("half of it");
            ::_exit(0);
            return true;
        });
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    QStringList added = filesBeside(target);
    for (const QString& name : before)
        added.removeAll(name);
    // A function that returns a value cannot use QVERIFY, hence qFatal. Exactly one new name is
    // expected: none would mean the replacement left no trace, and with several the caller could
    // not tell which one to follow.
    if (added.size() != 1)
        qFatal("a killed replacement left %lld files", static_cast<long long>(added.size()));
    return QDir(QFileInfo(target).absolutePath()).filePath(added.first());
}

// Makes an empty file whose XXXXXX is filled in by QTemporaryFile and returns its name. With
// automatic removal off it outlives the object, as a file does when its process is killed.
QString keptTemporaryFile(const QString& pattern) {
    QTemporaryFile file(pattern);
    file.setAutoRemove(false);
    if (!file.open())
        qFatal("cannot create %s", qPrintable(pattern));
    return file.fileName();
}
} // namespace

class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void deliveredDatabaseHoldsTheInitialRows() {
        // The file the build step made for the program folder.
        const QString delivered = QStringLiteral(SD_BINARY_DIR "/assets/database/database.mdb");
        Database db;
        QString error;
        QVERIFY2(db.open(delivered, kDefaultDatabasePassword, &error), qPrintable(error));
        QVERIFY(hasShopTables(db));
        // Columns are read by position from select *, so the checks below also pin the order of
        // the table's columns.
        Statement op(db, QStringLiteral("select * from 操作员"));
        QVERIFY(op.next());
        QCOMPARE(op.value(0).toString(), QStringLiteral("0001"));
        QCOMPARE(op.value(1).toString(), QStringLiteral("系统管理员"));
        QCOMPARE(op.value(2).toString(), QString());
        // Positions 3 to 19, the seventeen columns after the first three, must each hold 1.
        for (int flag = 1; flag <= 17; ++flag)
            QCOMPARE(op.value(2 + flag).toLongLong(), 1LL);
        QVERIFY(!op.next());
        Statement items(db, QStringLiteral("select 维修项目 from 维修项目"));
        QStringList names;
        while (items.next())
            names << items.value(0).toString();
        // Compares the order as well as the names: the rows come back as stored and must follow
        // kDefaultRepairItems.
        QCOMPARE(names, kDefaultRepairItems);
        for (const QString& table :
             {QStringLiteral("客户信息"), QStringLiteral("乡镇"), QStringLiteral("dinggou"),
              QStringLiteral("维修记录"), QStringLiteral("帐款明细"), QStringLiteral("收款记录")})
            QCOMPARE(
                db.scalar(QStringLiteral("select count(*) from \"") + table + QLatin1Char('"')).toLongLong(),
                0LL);
    }

    // A text repeated down a column is decoded once and shared; every row still reads its own value,
    // empty texts stay empty (not null) and a statement run again starts afresh.
    void repeatedTextsReadAsStored() {
        QTemporaryDir dir;
        Database db;
        // The last argument lets open create the file, which does not exist yet.
        QVERIFY(db.open(dir.filePath(QStringLiteral("t.db")), QStringLiteral("k"), nullptr, true));
        // Columns without a type keep each value as it was bound, so the number 5 stays a number
        // between texts.
        QVERIFY(db.execScript(QStringLiteral("create table t (a, b)")));
        // Chosen to trip a shared text: the same value in both columns, a value coming back after
        // an empty text, a number or a null, and 乡镇 beginning with the earlier 乡.
        const QList<QVariantList> rows = {
            {QStringLiteral(""), QStringLiteral("x")},    {QStringLiteral("乡"), QStringLiteral("x")},
            {QStringLiteral("乡"), QStringLiteral("乡")}, {QStringLiteral(""), 5},
            {QStringLiteral(""), QStringLiteral("x")},    {QStringLiteral("乡镇"), QVariant()},
            {QStringLiteral("乡"), QStringLiteral("x")}};
        for (const QVariantList& row : rows)
            QVERIFY(db.exec(QStringLiteral("insert into t values (?, ?)"), row));
        for (int pass = 0; pass < 2; ++pass) {
            Statement st(db, QStringLiteral("select a, b from t order by rowid"));
            int n = 0;
            while (st.next()) {
                QCOMPARE(st.value(0), rows[n][0]);
                // Null and text are compared separately for this column, because the 5 bound as an
                // int may come back as a wider integer type; as text both are 5.
                QCOMPARE(st.value(1).isNull(), rows[n][1].isNull());
                QCOMPARE(st.value(1).toString(), rows[n][1].toString());
                // Qt treats a null QString and an empty one as equal, so the comparison above
                // would not notice an empty text that had turned null.
                QVERIFY(!st.value(0).toString().isNull());
                ++n;
            }
            QCOMPARE(n, rows.size());
        }
    }

    void fileIsUnreadableWithoutTheKey() {
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("x.mdb"));
        QVERIFY(createShopDatabase(path, kDefaultDatabasePassword));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        // An unencrypted SQLite file begins with this header, and its texts could be found in the
        // bytes as UTF-8; neither may appear.
        QVERIFY(!bytes.startsWith("SQLite format 3"));
        QVERIFY(!bytes.contains(QStringLiteral("系统管理员").toUtf8()));
        Database wrong;
        QString error;
        QVERIFY(!wrong.open(path, QStringLiteral("another key"), &error));
        QVERIFY(!error.isEmpty());
        // A missing key is refused like a wrong one, not taken as a request to open the file
        // unencrypted.
        Database none;
        QVERIFY(!none.open(path, QString(), &error));
    }

    void connectionFailsWithoutWritingAnything_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("wrong key") << "wrongkey";
        QTest::newRow("corrupt file") << "corrupt";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("database without the tables") << "notables";
    }
    // Puts the database file into one of five bad states, tries to connect, and compares the
    // file's bytes before and after. A failed connect must neither create, repair nor fill a file.
    void connectionFailsWithoutWritingAnything() {
        QFETCH(QString, kind);
        sdtest::ProgramFolderFixture fx(false);
        const QString path = databasePath();
        if (kind == QStringLiteral("missing")) {
            QFile::remove(path);
        } else if (kind == QStringLiteral("wrongkey")) {
            // The file stays intact here; only the configured key no longer fits it.
            QVERIFY(
                settingsFile().writeString(kDatabaseSection, kDatabasePasswordKey, QStringLiteral("nicht")));
        } else if (kind == QStringLiteral("corrupt")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // ReadWrite does not truncate, so only the bytes from 100 to 4099 are overwritten and
            // the beginning of the file survives.
            f.seek(100);
            f.write(QByteArray(4000, 'x'));
        } else if (kind == QStringLiteral("empty")) {
            QFile f(path);
            // Opening with Truncate is enough to empty the file; nothing needs to be written.
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        } else {
            // This file opens with the right key, so the refusal has to come from the check for
            // the shop's tables. The connection closes at the end of the branch, before the bytes
            // are read.
            QFile::remove(path);
            Database db;
            QVERIFY(db.open(path, kDefaultDatabasePassword, nullptr, true));
            QVERIFY(db.exec(QStringLiteral("create table t (a)")));
        }
        QByteArray before;
        if (QFile f(path); f.open(QIODevice::ReadOnly))
            before = f.readAll();
        QString error;
        QVERIFY(!fx.dm()->connectDatabase(&error));
        // A connection opened on the way to the failure must not stay open.
        QVERIFY(!fx.dm()->ADOConnection1.isOpen());
        QByteArray after;
        if (QFile f(path); f.open(QIODevice::ReadOnly))
            after = f.readAll();
        QCOMPARE(after, before);
        // Needed beside the byte comparison, since a missing file and a newly created empty one
        // both read as no bytes.
        QCOMPARE(QFile::exists(path), kind != QStringLiteral("missing"));
    }

    void aFifoAsDatabaseIsRefusedWithoutWaiting() {
        sdtest::ProgramFolderFixture fx(false);
        QVERIFY(QFile::remove(databasePath()));
        // Opening a FIFO for reading normally waits until someone opens it for writing, so a
        // connect that does not look at the kind of file first would hang.
        QVERIFY(::mkfifo(QFile::encodeName(databasePath()).constData(), 0600) == 0);
        // Has to exist before the connect: its fired() is what tells a prompt refusal from one
        // that came only after waiting.
        sdtest::FifoWatchdog watchdog(databasePath());
        QVERIFY(!fx.dm()->connectDatabase());
        QVERIFY2(!watchdog.fired(), "the connection blocked on the FIFO");
    }

    // A database made before the newer indexes and the audit log, on a disk that is full or in a folder the
    // user cannot write: it opens, serves reads, and gets its indexes once it can be written.
    void databaseWithoutNewerIndexesOpensWhereItCannotBeWritten_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("full disk") << QStringLiteral("full");
        QTest::newRow("read-only folder and file") << QStringLiteral("readonly");
    }
    void databaseWithoutNewerIndexesOpensWhereItCannotBeWritten() {
        QFETCH(QString, kind);
        sdtest::ProgramFolderFixture fx(false);
        {
            Database db;
            QVERIFY(db.open(databasePath(), kDefaultDatabasePassword));
            // Takes away two indexes and the log table, and adds the one customer that
            // opensAndReads looks for. The block closes this connection before the file's bytes
            // are recorded.
            QVERIFY(db.execScript(
                QStringLiteral("drop index \"ix_帐款明细_欠款\"; drop index \"ix_dinggou_金额\"; "
                               "drop table \"操作日志\"; "
                               "insert into 客户信息(客户编号, 客户名称) values(1, '张三')")));
        }
        const QByteArray before = readAll(databasePath());
        const QString folder = QFileInfo(databasePath()).absolutePath();
        // Resolved here: to the ordinary user below the program folder is not writable, so the
        // data folder would be that user's own.
        const QString database = databasePath();
        // Returns a number rather than using test macros, because it also runs in a forked child
        // whose only answer is its exit status: 0 for success, 1 when the connect fails, 2 when
        // the customer is not read back.
        auto opensAndReads = [&]() -> int {
            TDM1 dm;
            if (!dm.connectTo(database, kDefaultDatabasePassword))
                return 1;
            return dm.ADOConnection1.scalar(QStringLiteral("select 客户名称 from 客户信息")).toString() ==
                           QStringLiteral("张三")
                       ? 0
                       : 2;
        };
        if (kind == QStringLiteral("full")) {
            // Limited to this block, because the connect at the end of the test must be able to
            // write again.
            sdtest::DiskFull full(1024); // not even a journal fits
            QCOMPARE(opensAndReads(), 0);
        } else {
            // Permission bits do not bind root: the check runs in a child as an ordinary user.
            QVERIFY(::chmod(QFile::encodeName(fx.path()).constData(), 0755) == 0);
            // Both are needed: the folder's mode keeps a journal from being created beside the
            // database, the file's mode keeps the database itself from being changed.
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
            QVERIFY(::chmod(QFile::encodeName(databasePath()).constData(), 0444) == 0);
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                // The group has to be given up first, since a process that is no longer root may
                // not change it. An ordinary user is already bound by the permissions and skips
                // this; status 3 tells a failed switch from a failed connect.
                if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                    ::_exit(3);
                ::_exit(opensAndReads());
            }
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            ::chmod(QFile::encodeName(folder).constData(), 0755);
            ::chmod(QFile::encodeName(databasePath()).constData(), 0644);
            // Permissions are restored before these checks because a failing check leaves the test
            // at once, and a folder still closed to writing could not be cleaned up.
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), 0);
        }
        if (kind == QStringLiteral("readonly"))
            QCOMPARE(readAll(databasePath()), before);
        // Writable again: the indexes and the audit log are added.
        QVERIFY(fx.dm()->connectDatabase());
        // The same file that opened without its indexes now gets them through the ordinary
        // connect, so the earlier failure to add them was not remembered.
        QCOMPARE(missingIndexes(fx.db()), QStringList());
        QVERIFY(fx.db().tableExists(QStringLiteral("操作日志")));
        QVERIFY(fx.db().indexExists(QStringLiteral("ix_操作日志_时间")));
    }

    // Building an index over a large table takes seconds: the user sees why the program waits.
    void missingIndexesAreAddedUnderABusyNotice() {
        sdtest::ProgramFolderFixture fx;
        // One index is enough to trigger the notice; the fixture is already connected, and the
        // connect below runs the check for missing ones again.
        fx.exec(QStringLiteral("drop index \"ix_dinggou_日期_地址\""));
        QStringList busy;
        sdtest::recordLongWork(fx.dm(), &busy);
        QString error;
        QVERIFY2(fx.dm()->connectDatabase(&error), qPrintable(error));
        QCOMPARE(busy, QStringList{QStringLiteral("正在添加索引，请稍候……")});
        QVERIFY(fx.db().indexExists(QStringLiteral("ix_dinggou_日期_地址")));
        QVERIFY2(fx.dm()->connectDatabase(&error), qPrintable(error));
        // Nothing is missing at the second connect, so no further notice joins the first.
        QCOMPARE(busy.size(), 1);
    }

    void leftoversOfACrashedRunGoAtTheNextStartAndNothingElse() {
        sdtest::ProgramFolderFixture fx(false);
        QTemporaryDir temp;
        // Points temporary files at a folder of the test's own, so the cleanup does not sweep the
        // machine's real one. The variable holds for the whole process and is unset after the
        // cleanup.
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        writeRaw(settingsFilePath(), "[数据库]\r\n");
        writeRaw(fx.file(QStringLiteral("backup/2024-05-06.bak")), "a backup");
        // Made as the program makes them: replacements killed midway, the conversions' files
        // (QTemporaryFile) with a journal, a restore's conversion inside one, a link not yet renamed.
        const QString conversion = keptTemporaryFile(databasePath() + QStringLiteral(".XXXXXX.new"));
        // The helpers create their files while this list is filled; the plain names, such as the
        // journal and the .link.new, do not exist yet and are written in the loop further down.
        // The nested call gives a name with two random parts, each followed by .new.
        const QStringList gone = {
            killedReplacement(databasePath()),
            conversion,
            conversion + QStringLiteral("-journal"),
            keptTemporaryFile(keptTemporaryFile(databasePath() + QStringLiteral(".XXXXXX.new")) +
                              QStringLiteral(".XXXXXX.new")),
            killedReplacement(fx.file(QStringLiteral("backup/2024-05-06.bak"))),
            fx.file(QStringLiteral("backup/2024-05-06.bak.link.new")),
            killedReplacement(settingsFilePath()),
            keptTemporaryFile(temp.filePath(QStringLiteral("~SMXXXXXX.tmp"))),
        };
        // Named by the same pattern as the last file in the list above; what sets it apart is the
        // lock taken on it below.
        const QString held = keptTemporaryFile(temp.filePath(QStringLiteral("~SMXXXXXX.tmp")));
        // Files of the user that only look like leftovers.
        const QStringList kept = {
            fx.file(QStringLiteral("database/database.mdb.jet")),
            fx.file(QStringLiteral("database/database.mdb.2024.new")),
            fx.file(QStringLiteral("database/database.mdb.Ab12Cde.new")),
            fx.file(QStringLiteral("database/database.mdb.Ab-2Cd.new")),
            fx.file(QStringLiteral("database/database.mdb.Ab12Cd.new.bak")),
            fx.file(QStringLiteral("backup/2024-05-06.bak")),
            fx.file(QStringLiteral("backup/客户资料.bak.副本.new")),
            fx.file(QStringLiteral("backup/notes.new")),
            fx.file(QStringLiteral("myini.ini.keep.new")),
            temp.filePath(QStringLiteral("~SM年度报表.tmp")),
            temp.filePath(QStringLiteral("~SMa1b2c3.tmp")),
            held,
        };
        for (const QString& file : gone + kept) {
            // Only names without a file get contents, so those left by the killed replacements
            // stay exactly as the dying process left them.
            if (!QFileInfo::exists(file))
                writeRaw(file, "data");
        }
        // A compaction still running holds its file.
        const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY);
        // A flock belongs to the opened file, not to the process, so removeCrashLeftovers meets
        // the lock even though it runs in the same process. The descriptor must stay open until
        // the cleanup is over, as closing it lets go of the lock.
        QVERIFY(fd >= 0 && ::flock(fd, LOCK_EX) == 0);

        removeCrashLeftovers();

        ::close(fd);
        qunsetenv("TMPDIR");
        for (const QString& file : gone)
            QVERIFY2(!QFile::exists(file), qPrintable(file));
        // Several names miss the pattern of six letters or digits before .new only narrowly: 2024
        // has four characters, Ab12Cde seven, Ab-2Cd contains a sign, and Ab12Cd.new.bak goes on
        // after the ending.
        for (const QString& file : kept)
            QVERIFY2(QFile::exists(file), qPrintable(file));
    }

    void theDatabasePasswordSettingIsTheKey() {
        sdtest::ProgramFolderFixture fx(false);
        QCOMPARE(databasePassword(), kDefaultDatabasePassword);
        // Makes the database anew under a key the settings do not know yet, so the connect fails
        // until the setting is written and succeeds right after, with the same file.
        QVERIFY(createShopDatabase(databasePath(), QStringLiteral("店里的新密码")));
        QVERIFY(!fx.dm()->connectDatabase());
        QVERIFY(settingsFile().writeString(kDatabaseSection, kDatabasePasswordKey,
                                           QStringLiteral("店里的新密码")));
        QString error;
        QVERIFY2(fx.dm()->connectDatabase(&error), qPrintable(error));
    }

    void transactionRollsBackUnlessCommitted() {
        sdtest::ProgramFolderFixture fx;
        {
            // Left without commit, so the end of the block undoes the insert and the count stays
            // at the six initial items. The second block differs only in its commit and reaches
            // seven.
            Transaction tx(fx.db());
            fx.exec(QStringLiteral("insert into 维修项目 (维修项目) values (?)"), {QStringLiteral("电源")});
        }
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 维修项目")).toLongLong(), 6LL);
        {
            Transaction tx(fx.db());
            fx.exec(QStringLiteral("insert into 维修项目 (维修项目) values (?)"), {QStringLiteral("电源")});
            QVERIFY(tx.commit());
        }
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 维修项目")).toLongLong(), 7LL);
        // A commit must also end the transaction, or the next writer would find the file still
        // taken.
        QVERIFY(!fx.db().inTransaction());
    }

    void readSnapshotEndsWithItselfAndLeavesAWriteTransactionAlone() {
        sdtest::ProgramFolderFixture fx;
        const QString count = QStringLiteral("select count(*) from 维修项目");
        {
            // Holds a read transaction for as long as it lives, which is why the connection
            // reports one although nothing is written.
            const ReadSnapshot snapshot(fx.db());
            QVERIFY(fx.db().inTransaction());
            QCOMPARE(fx.scalar(count).toLongLong(), 6LL);
        }
        // The file is let go: a writer can begin.
        QVERIFY(!fx.db().inTransaction());
        {
            Transaction tx(fx.db());
            QVERIFY(tx.isActive());
            fx.exec(QStringLiteral("insert into 维修项目 (维修项目) values (?)"), {QStringLiteral("电源")});
            {
                // Runs inside the open write transaction and therefore sees its uncommitted
                // insert: six items and one more.
                const ReadSnapshot inner(fx.db());
                QCOMPARE(fx.scalar(count).toLongLong(), 7LL);
            }
            // Neither committed nor ended by the snapshot inside it.
            QVERIFY(fx.db().inTransaction());
        }
        // Back to six because the outer transaction was never committed; had the inner snapshot
        // committed on its way out, this would be seven.
        QCOMPARE(fx.scalar(count).toLongLong(), 6LL);
    }

    // The connection's pages come from the reserved region once SQLite's first allocation of a
    // hundred pages for each connection is full, and only the slots pages were put in have been
    // touched: not the whole region at start (82 MB resident in every process).
    void decryptedPagesComeFromTheReservedRegion() {
        sdtest::ProgramFolderFixture fx;
        {
            sd::Transaction tx(fx.db());
            // Each text has over a hundred characters of three bytes in UTF-8, so 600 rows come to
            // more than 180,000 bytes and need many pages.
            for (int i = 0; i < 600; ++i)
                fx.exec(QStringLiteral("insert into 维修项目(维修项目) values(?)"),
                        {QVariant(QStringLiteral("项目%1").arg(i) + QString(100, QChar(0x5b57)))});
            QVERIFY(tx.commit());
        }
        // Taking the length of each text makes SQLite go through the rows once more, so their
        // pages are in memory when the use is measured.
        QVERIFY(fx.scalar(QStringLiteral("select sum(length(维修项目)) from 维修项目")).isValid());
        const sd::PageMemoryUse use = sd::pageMemoryUse();
        QVERIFY2(use.inUse > 0, "the connection's pages came from the heap");
        QCOMPARE(use.all, std::size_t(65536));
        // A slot in use must have been touched, which gives the lower bound. The upper one is a
        // sixteenth of the region: fewer than 4096 of 65536 slots.
        QVERIFY2(use.touched >= use.inUse && use.touched < use.all / 16,
                 qPrintable(QStringLiteral("%1 of %2 slots touched").arg(use.touched).arg(use.all)));
    }

    void statementsRefuseSecondStatementsAndBindValues() {
        sdtest::ProgramFolderFixture fx;
        // The whole text has to be refused, not just its tail: the statement is invalid, and the
        // operator still counted below shows that the delete did not run.
        Statement two(fx.db(), QStringLiteral("select 1; delete from 操作员"));
        QVERIFY(!two.isValid());
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 操作员")).toLongLong(), 1LL);
        // A value with quotes stays a value.
        const QString hostile = QStringLiteral("x'); delete from 操作员; --");
        fx.exec(QStringLiteral("insert into 维修项目 (维修项目) values (?)"), {hostile});
        // Found again by the identical text, so the quotes and the semicolon were stored as plain
        // characters and not read as SQL.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 维修项目 where 维修项目=?"), {hostile})
                     .toLongLong(),
                 1LL);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 操作员")).toLongLong(), 1LL);
    }

    void preparedStatementsAreReusedWithoutTheirPastState() {
        sdtest::ProgramFolderFixture fx;
        const QString sql = QStringLiteral("select 维修项目 from 维修项目 where rowid >= ? order by rowid");
        {
            // Two statements of one text at once: each has its own cursor.
            Statement outer(fx.db(), sql);
            // The outer statement starts at rowid 1 while the inner one, of the same text, is
            // bound to 2 and run in between. With one shared cursor the outer would lose its
            // place; instead its second next() must give a different row.
            outer.bind(1, 1);
            QVERIFY(outer.next());
            const QVariant first = outer.value(0);
            {
                Statement inner(fx.db(), sql);
                inner.bind(1, 2);
                QVERIFY(inner.exec());
            }
            QVERIFY(outer.next());
            QVERIFY(outer.value(0) != first);
        }
        {
            // Values bound for one use are gone at the next.
            Statement again(fx.db(), QStringLiteral("select ?"));
            again.bind(1, 5);
            QVERIFY(again.next());
            QCOMPARE(again.value(0).toLongLong(), 5LL);
        }
        {
            Statement again(fx.db(), QStringLiteral("select ?"));
            // Deliberately runs without a bind: SQLite reads an unbound parameter as null, so a 5
            // here would be left over from the use before.
            QVERIFY(again.next());
            QVERIFY(again.value(0).isNull());
        }
        {
            // A statement left with rows unread keeps nothing locked.
            Statement reading(fx.db(), sql);
            reading.bind(1, 1);
            // Only one row is read before the statement goes out of scope, with its query
            // unfinished.
            QVERIFY(reading.next());
        }
        QString error;
        // SQLite refuses to drop a table while a select on it is still unfinished, so success
        // shows that the abandoned statement was reset when it was handed back.
        QVERIFY2(fx.db().exec(QStringLiteral("drop table 维修项目"), {}, &error), qPrintable(error));
        // This text was prepared successfully before the drop. A kept statement must not pass for
        // valid now; the caller has to get the error of the missing table.
        Statement gone(fx.db(), sql);
        QVERIFY(!gone.isValid());
        QVERIFY2(gone.error().contains(QStringLiteral("no such table")), qPrintable(gone.error()));
    }

    void statementsOutlastAReopenedConnection() {
        sdtest::ProgramFolderFixture fx;
        const QString path = fx.db().path();
        Database db;
        QVERIFY(db.open(path, databasePassword()));
        const QString sql = QStringLiteral("select count(*) from 维修项目");
        // Held by pointer so that its end can be placed exactly: after the connection has been
        // closed and opened again.
        auto left = std::make_unique<Statement>(db, sql);
        QVERIFY(db.scalar(sql).isValid()); // handed back for reuse
        db.close();
        QVERIFY(db.open(path, databasePassword()));
        left.reset(); // belongs to the closed connection: not handed to the new one
        // Run twice on purpose: the first call prepares the text on the new connection, the second
        // can take the statement the first handed back.
        QCOMPARE(db.scalar(sql).toLongLong(), 6LL);
        QCOMPARE(db.scalar(sql).toLongLong(), 6LL);
    }

    void snapshotQueryCursorAndFields() {
        sdtest::ProgramFolderFixture fx;
        // Amounts are stored as whole ten-thousandths: 33505000 / 10000 is 3350.5. The second row
        // has no amount at all, to show that null reads as empty text and not as zero.
        fx.exec(QStringLiteral("insert into 收款记录 (日期, 客户编号, 客户名称, 金额) values ('2026-01-02', "
                               "1, '甲', 33505000)"));
        fx.exec(QStringLiteral(
            "insert into 收款记录 (日期, 客户编号, 客户名称, 金额) values ('2026-01-03', 2, '乙', NULL)"));
        Query* q = fx.dm()->ADOall;
        QVERIFY(q->openTable({QStringLiteral("收款记录"), {}, {}, QStringLiteral("日期")}));
        QCOMPARE(q->recordCount(), 2);
        QVERIFY(!q->eof());
        QCOMPARE(q->fieldText(QStringLiteral("金额")), QStringLiteral("3350.5"));
        // The grid's text always has two decimals here, whereas fieldText above gives the shortest
        // form.
        QCOMPARE(q->displayText(0, q->columnIndex(QStringLiteral("金额"))), QStringLiteral("3350.50"));
        q->next();
        QCOMPARE(q->fieldText(QStringLiteral("客户名称")), QStringLiteral("乙"));
        QCOMPARE(q->fieldText(QStringLiteral("金额")), QString());
        q->next();
        QVERIFY(q->eof());
        // Stepping past the end sets eof but leaves the cursor on the last of the two rows, index
        // 1.
        QCOMPARE(q->currentRow(), 1);
        // A select without rows yields empty text for every field.
        QVERIFY(q->openTable({QStringLiteral("收款记录"), QStringLiteral("客户编号=?"), {99}}));
        // With no rows there is no current record either, yet reading a field must still work.
        QVERIFY(q->eof());
        QCOMPARE(q->fieldText(QStringLiteral("客户名称")), QString());
        // A failed statement leaves the query closed with the database's message.
        QString error;
        QVERIFY(!q->openTable({QStringLiteral("没有这个表")}, &error));
        QVERIFY(error.contains(QStringLiteral("no such table")));
        // The query was open on the payments before; a failure must not leave those old rows
        // looking like the answer.
        QVERIFY(!q->isOpen());
    }

    void largeResultsAreFetchedAsTheyAreNeeded() {
        sdtest::ProgramFolderFixture fx;
        const int n = 40000; // more rows than the row cache holds
        {
            Transaction tx(fx.db());
            // One statement serves all the inserts, and the single transaction around them spares
            // a commit for each row.
            Statement st(fx.db(),
                         QStringLiteral(
                             "insert into 帐款明细 (id, 客户编号, 客户名称, 应付金额) values (?, ?, ?, ?)"));
            for (int i = 1; i <= n; ++i) {
                // SQLite does not accept new values for a statement that has run until it is
                // reset, so this comes before the binding.
                st.reset();
                st.bindAll({QStringLiteral("订购%1").arg(i), i % 97, QStringLiteral("客户%1").arg(i % 97),
                            qlonglong(i) * 10000 + 5});
                QVERIFY(st.exec());
            }
            QVERIFY(tx.commit());
        }
        Query* q = fx.dm()->ADOQuery14;
        // Customer numbers are i % 97, so the condition drops each i that is a multiple of 97: 412
        // of the 40000, leaving 39588.
        QVERIFY(q->openTable({QStringLiteral("帐款明细"), QStringLiteral("客户编号 > ?"), {0}}));
        QVERIFY(q->isLazy());
        int expectedRows = n - n / 97;
        QCOMPARE(q->recordCount(), expectedRows);
        int money = q->columnIndex(QStringLiteral("应付金额"));
        // Kept in 64 bits: the amounts add up to about eight million million, far beyond a 32-bit
        // integer.
        qint64 expectedSum = 0;
        for (int i = 1; i <= n; ++i)
            if (i % 97 != 0)
                expectedSum += qint64(i) * 10000 + 5;
        QCOMPARE(q->columnSum(money), std::optional<qint64>(expectedSum));
        // Rows far apart, in table order, each the row it should be.
        for (int row : {0, 255, 256, 30000, expectedRows - 1}) {
            // Rows 0 to 95 hold i from 1 to 96; row 96 gives 96 + 1 + 1 = 98 and so steps over 97.
            // The last row, 39587, gives 39588 + 412 = 40000.
            int i = row + 1 + row / 96; // skips every 97th
            QCOMPARE(q->value(row, q->columnIndex(QStringLiteral("id"))).toString(),
                     QStringLiteral("订购%1").arg(i));
            QCOMPARE(q->value(row, money).toLongLong(), qint64(i) * 10000 + 5);
        }
        // Walking every row visits each exactly once.
        qint64 walked = 0;
        int count = 0;
        for (q->first(); !q->eof(); q->next()) {
            walked += q->fieldValue(QStringLiteral("应付金额")).toLongLong();
            ++count;
        }
        QCOMPARE(count, expectedRows);
        // The sum is checked beside the count because one row skipped and another read twice would
        // still give the right count.
        QCOMPARE(walked, expectedSum);
        // Sorting has to cover all rows, not just those fetched so far: the largest amount,
        // 400000005, belongs to the very last row of the table.
        q->sortRows({{money, Qt::DescendingOrder}});
        QCOMPARE(q->value(0, money).toLongLong(), qint64(n) * 10000 + 5); // 40000 is no multiple of 97
        QCOMPARE(q->recordCount(), expectedRows);
    }

    void editableQueryInsertsEditsAndDeletesItsRows() {
        sdtest::ProgramFolderFixture fx;
        Query* q = fx.dm()->ADOQuery18;
        QVERIFY(q->open());
        q->append();
        q->setFieldValue(q->columnIndex(QStringLiteral("乡镇")), QStringLiteral("城关镇"));
        q->setFieldValue(q->columnIndex(QStringLiteral("村庄")), QStringLiteral("东关村"));
        QVERIFY(q->post());
        // This second record is never posted; it exists only to be cancelled while a grid is
        // showing it.
        q->append();
        q->setFieldValue(q->columnIndex(QStringLiteral("乡镇")), QStringLiteral("李店乡"));
        {
            // A grid on the query moves its current row off the dropped row; nothing is written.
            DBGrid grid;
            grid.setDataSource(fx.dm()->DataSource18);
            grid.setColumns({{QStringLiteral("乡镇"), QStringLiteral("乡镇")}});
            grid.show();
            q->cancel();
        }
        QCOMPARE(q->recordCount(), 1);
        // Only the posted record reached the table; the cancelled one was never written.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 乡镇")).toLongLong(), 1LL);
        // No explicit switch to editing is needed: setting a field on a row being browsed puts the
        // query into the Edit state, checked next.
        q->setFieldValue(q->columnIndex(QStringLiteral("村庄")), QStringLiteral("西关村"));
        QCOMPARE(q->state(), Query::State::Edit);
        QVERIFY(q->post());
        // A single row with the new village shows that post updated the existing record and did
        // not insert a second one.
        QCOMPARE(fx.rows(QStringLiteral("select 乡镇, 村庄 from 乡镇")),
                 (QList<QVariantList>{{QStringLiteral("城关镇"), QStringLiteral("西关村")}}));
        QVERIFY(q->deleteCurrent());
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 乡镇")).toLongLong(), 0LL);
        // The query's own rows must follow the deletion as well as the table, without being opened
        // again.
        QVERIFY(q->isEmpty());
    }
};

SD_TEST_MAIN(TestDatabase)
#include "test_database.moc"
