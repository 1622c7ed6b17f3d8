// links: data
#include "common/DatabaseLock.h"
#include "common/DatabaseStamp.h"
#include "common/FileUtil.h"
#include "common/Progress.h"
#include "core/data/Schema.h"
#include "db/Compaction.h"
#include "db/Database.h"
#include "db/DatabasePassword.h"
#include "platform/File.h"
#include "platform/FileLock.h"
#include "support/DamagedFiles.h"
#include "support/DataSupport.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <optional>
#include <utility>

using namespace sd;

namespace {

// A file that cannot be opened reads as empty, the same as one with no bytes. A comparison of two
// readings therefore cannot tell a missing file from an empty one, and the failure test below
// checks existence and the link separately.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every row of every table in stored order, and the schema, as text.
QStringList dump(Database& db) {
    QStringList out;
    // Sorted by type and name, so the text does not depend on the order in which the schema
    // entries happen to be stored. Without that, a copy that creates its tables and indexes in
    // another order would look different.
    Statement schema(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"));
    QStringList tables;
    while (schema.next()) {
        out << schema.value(0).toString() + QLatin1Char('|') + schema.value(1).toString() + QLatin1Char('|') +
                   schema.value(2).toString();
        // Indexes and other entries count with their SQL alone; just the tables have rows to read.
        // The names are collected first, so the schema statement has run to its end before the
        // rows are read.
        if (schema.value(0).toString() == QStringLiteral("table"))
            tables << schema.value(1).toString();
    }
    for (const QString& table : tables) {
        Statement rows(db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        while (rows.next()) {
            // Each row line starts with its table's name, while schema lines start with the type,
            // such as "table|". The tests rely on this to pick one table's rows with a pattern
            // like ^客户信息\|.
            QString line = table;
            for (int i = 0; i < rows.columnCount(); ++i)
                line += QLatin1Char('|') + rows.value(i).toString();
            out << line;
        }
    }
    return out;
}

// A folder below `base` whose path is exactly `length` characters long.
QString folderOfLength(const QString& base, int length) {
    QString path = base;
    while (path.size() < length) {
        // The minus one leaves room for the separator. From a base of 30 characters to 241: a part
        // of 100 gives 131, another 100 gives 232, and a last part of 8 gives 241. The cap of 100
        // keeps each folder name below the 255 that common file systems allow for one name.
        const int part = qMin(100, length - static_cast<int>(path.size()) - 1);
        path += QLatin1Char('/') + QString(qMax(part, 1), QLatin1Char('d'));
    }
    QDir().mkpath(path);
    return path;
}

// The temporary folder of this process (TMPDIR on Linux, TMP and TEMP on Windows); empty: the one
// it started with.
void setTempFolder(const QString& folder) {
    // Filled once, at the first call, before that call changes anything; later calls find the
    // saved values and not a folder set by a test. The optional keeps a variable that was not set
    // apart from one set to an empty text, so that the first kind is unset again and the second
    // gets its empty value back.
    static const QList<std::pair<const char*, std::optional<QByteArray>>> started = [] {
        QList<std::pair<const char*, std::optional<QByteArray>>> values;
        for (const char* name : {"TMPDIR", "TMP", "TEMP"})
            values.append(
                {name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
        return values;
    }();
    // All three variables are set on each platform, whichever of them the system reads, and all
    // three go back together.
    for (const auto& [name, value] : started) {
        if (!folder.isEmpty())
            qputenv(name, QFile::encodeName(QDir::toNativeSeparators(folder)));
        else if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
}

// Lists the working copies by the start of their name, hidden ones too. A folder that does not
// exist gives an empty list.
QStringList leftovers(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("~SM*")}, QDir::Files | QDir::Hidden);
}

} // namespace

// Runs CompactDatabaseFile against real encrypted files. Qt Test calls init before and cleanup
// after each test function, and for each row of a _data function, so every run starts with a new
// shop database and its own temp folder. Most tests thin the database out first, compact it, and
// then look at three places: the database itself, the folder beside it and the temp folder.
class TestCompaction : public QObject {
    Q_OBJECT

    QTemporaryDir* m_dir = nullptr;
    // Kept apart from the database's folder, so that a working copy left in the one and a stray
    // file beside the database in the other are found separately.
    QString m_temp;
    QString m_db;

    // Leaves a file that is mostly free space. The remark is 400 characters of three UTF-8 bytes,
    // 1200 bytes a row and about 3.6 MB for 3000 rows; the delete then keeps the customers
    // divisible by 50, which is 3000 / 50 = 60 rows.
    void fillAndThinOut() {
        Database db;
        QVERIFY(db.open(m_db, kDefaultDatabasePassword));
        Transaction t(db);
        const QString remark(400, QChar(0x5907));
        for (int i = 1; i <= 3000; ++i)
            QVERIFY(db.exec(
                QStringLiteral("INSERT INTO 客户信息(客户编号, 客户名称, 备注, 起用日期) VALUES(?, ?, ?, ?)"),
                {i, QStringLiteral("客户%1").arg(i), remark, QStringLiteral("2024-03-01")}));
        // An amount of nine digits and a negative one, so that the comparison of the rows also
        // covers numbers and not just text.
        QVERIFY(db.exec(QStringLiteral(
            "INSERT INTO dinggou(id, 日期, 客户编号, 价格, 利润, 发票) VALUES(1, '2024-03-02', 7, "
            "123456789, -5000, 1)")));
        QVERIFY(t.commit());
        // Comes after the commit on purpose: the full rows have to reach the file first, or there
        // would be no freed pages for the compaction to give back.
        QVERIFY(db.exec(QStringLiteral("DELETE FROM 客户信息 WHERE 客户编号 % 50 <> 0")));
    }

private slots:
    void progressIsPumpedDuringTheExport() {
        {
            // The block ends this connection before the compaction starts; another connection that
            // holds a lock on the file makes it fail, as the "writer" and "reader" situations
            // below show.
            Database db;
            QVERIFY(db.open(m_db, kDefaultDatabasePassword));
            Transaction t(db);
            for (int i = 1; i <= 5000; ++i)
                QVERIFY(db.exec(QStringLiteral("INSERT INTO 客户信息(客户编号, 客户名称) VALUES(?, ?)"),
                                {i, QStringLiteral("客户%1").arg(i)}));
            // Enough pages that the copy is written out before its commit.
            QVERIFY(db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                           "WHERE i < 40000) INSERT INTO dinggou(id, 日期, 客户编号, 价格) "
                                           "SELECT i, '2024-01-01', i % 5000, i * 10000 FROM n")));
            QVERIFY(t.commit());
        }
        int calls = 0;
        int whileWriting = 0;
        // Declared outside the pump's block so that it outlives the pump, yet opened inside it.
        // That is the case the last check needs: a connection made while the pump existed and used
        // after it is gone.
        Database kept;
        {
            // Each call looks into the temp folder and counts a copy that already has bytes. A
            // copy that is still empty does not count, so whileWriting shows calls made between
            // the first write and the removal of the copy.
            ProgressPump pump(
                [&] {
                    ++calls;
                    for (const QString& name : leftovers(m_temp))
                        if (QFileInfo(QDir(m_temp).filePath(name)).size() > 0)
                            ++whileWriting;
                },
                0);
            QString error;
            QVERIFY2(CompactDatabaseFile(m_db, kDefaultDatabasePassword, &error), qPrintable(error));
            QVERIFY(kept.open(m_db, kDefaultDatabasePassword));
        }
        // A lower bound, as the exact number of calls depends on how the work is divided up.
        QVERIFY2(calls >= 20, qPrintable(QString::number(calls)));
        // Some while the compacted copy was being written.
        QVERIFY(whileWriting > 0);
        // Gone with the pump, also from a connection opened while it lived.
        const int before = calls;
        // The leading % in the pattern makes SQLite read every customer, enough work for a
        // callback left behind to show up in calls. The result can be worked out: 271 of the
        // numbers 0 to 999 contain a 9, the same holds for each of the five thousands up to 4999,
        // and 5000 has none, so 5 * 271 = 1355.
        QCOMPARE(
            kept.scalar(QStringLiteral("SELECT count(*) FROM 客户信息 WHERE 客户名称 LIKE '%9%'")).toInt(),
            1355);
        QCOMPARE(calls, before);
    }

    // The order matters: the QTemporaryDir is made while the process still has its starting temp
    // folder, and the temp variables are then pointed at a folder inside it, which has to exist by
    // the time a compaction wants to put its copy there.
    void init() {
        m_dir = new QTemporaryDir;
        m_temp = m_dir->filePath(QStringLiteral("tmp"));
        QDir().mkpath(m_temp);
        setTempFolder(m_temp);
        QDir().mkpath(m_dir->filePath(QStringLiteral("database")));
        m_db = m_dir->filePath(QStringLiteral("database/database.mdb"));
        QVERIFY(createShopDatabase(m_db, kDefaultDatabasePassword));
    }

    // The temp variables go back before the folder is deleted. Otherwise they would name a folder
    // that is gone, and the QTemporaryDir of the next init could not be made in it.
    void cleanup() {
        setTempFolder(QString());
        delete m_dir;
        m_dir = nullptr;
    }

    void shrinksTheFileAndKeepsEveryRow() {
        fillAndThinOut();
        QStringList before;
        {
            Database db;
            QVERIFY(db.open(m_db, kDefaultDatabasePassword));
            // The user_version lies in the database header and not in a table, so dump cannot see
            // it; it gets a value here that differs from the default 0 and is compared on its own
            // below. The log row adds a second table with known content.
            QVERIFY(db.execScript(
                QStringLiteral("PRAGMA user_version = 3; INSERT INTO 操作日志 VALUES "
                               "('2024-05-06 09:00:00','0001','删除','乡镇','东乡','乡镇=东乡','')")));
            before = dump(db);
        }
        // Makes sure that dump really saw rows, 60 customers and one log entry. Two empty lists
        // would also be equal, and the comparison after the compaction would then prove nothing.
        QCOMPARE(before.filter(QRegularExpression(QStringLiteral("^客户信息\\|"))).size(), 60);
        QCOMPARE(before.filter(QRegularExpression(QStringLiteral("^操作日志\\|"))).size(), 1);
        const qint64 sizeBefore = QFileInfo(m_db).size();

        QString error;
        QVERIFY2(CompactDatabaseFile(m_db, kDefaultDatabasePassword, &error), qPrintable(error));

        // The compacted file has to be below a quarter of the old size. With 60 of 3000 long rows
        // kept, about 2 percent, this leaves ample room for the schema and for partly filled
        // pages.
        QVERIFY2(QFileInfo(m_db).size() * 4 < sizeBefore,
                 qPrintable(QStringLiteral("%1 -> %2").arg(sizeBefore).arg(QFileInfo(m_db).size())));
        Database db;
        QVERIFY2(db.open(m_db, kDefaultDatabasePassword, &error), qPrintable(error));
        // Compares the schema text and the rows in rowid order, so a lost row, a changed value or
        // a missing index shows up here.
        QCOMPARE(dump(db), before);
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA user_version")).toLongLong(), 3LL);
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        db.close();

        Database other;
        // The compacted file must still be encrypted with the same password: another key does not
        // open it, and the name of customer 50, one of those kept, must not be readable in its
        // bytes.
        QVERIFY(!other.open(m_db, QStringLiteral("another key")));
        QVERIFY(!readAll(m_db).contains(QStringLiteral("客户50").toUtf8()));
        QCOMPARE(leftovers(m_temp), QStringList());
        // Nothing of the replacement is left beside the database either; the empty lock file stays,
        // and the stamp that lets servicedesk open the compacted file without reading it in a child.
        QCOMPARE(QDir(m_dir->filePath(QStringLiteral("database"))).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral(".database.mdb.stamp"), QStringLiteral("database.mdb"),
                              QStringLiteral("database.mdb.lock")}));
        QVERIFY(databaseStampMatches(m_db));
    }

    // Each row names a situation, which the test turns into a state of the file or of another
    // connection, and a piece of text that the error has to give as its cause. The number after
    // "damaged:" is the byte offset at which the damage begins.
    void failsAndLeavesTheDatabaseAsItWas_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("reason");
        QTest::newRow("wrong password") << QStringLiteral("password") << QStringLiteral("not a database");
        QTest::newRow("missing file") << QStringLiteral("missing") << QStringLiteral("数据库文件不存在");
        QTest::newRow("symbolic link loop") << QStringLiteral("loop") << QStringLiteral("循环的符号链接");
        QTest::newRow("damaged first page")
            << QStringLiteral("damaged:0") << QStringLiteral("not a database");
        QTest::newRow("damaged inner pages") << QStringLiteral("damaged:1024") << QStringLiteral("malformed");
        QTest::newRow("legacy Jet file") << QStringLiteral("jet") << QStringLiteral("legacy Jet");
        QTest::newRow("servicedesk running")
            << QStringLiteral("servicedesk") << QStringLiteral("database is locked: another servicedesk");
        QTest::newRow("another program writing") << QStringLiteral("writer") << QStringLiteral("locked");
        QTest::newRow("another program reading") << QStringLiteral("reader") << QStringLiteral("locked");
        // SQLite dies on it: in the child that reads a file servicedesk did not leave, not here.
        QTest::newRow("a page size the codec does not use")
            << QStringLiteral("pagesize") << QStringLiteral("读取文件的进程异常终止（信号11）");
        QTest::newRow("disk full while the copy replaces the database")
            << QStringLiteral("full") << QStringLiteral("No space left on device");
    }

    void failsAndLeavesTheDatabaseAsItWas() {
        QFETCH(QString, situation);
        QFETCH(QString, reason);
        if (situation == QStringLiteral("loop") && sdtest::runsOnWindows())
            QSKIP("QFile::link makes a shortcut (.lnk) on Windows, no link the system follows: the Linux run "
                  "covers it");
        fillAndThinOut();
        QString password = kDefaultDatabasePassword;
        // Made for every situation but taken just in the one called "servicedesk"; the object
        // alone does not stand for a running program until acquire is called.
        DatabaseLock servicedesk(m_db);
        Database other;
        // Declared after the connection it reads from, so it is destroyed before it. All three
        // holders live to the end of the function, so the locks last through the compaction and
        // the checks after it.
        std::unique_ptr<Statement> openRead;
        if (situation == QStringLiteral("password")) {
            password = QStringLiteral("qmzorbvexkdu7pW");
        } else if (situation == QStringLiteral("missing")) {
            QVERIFY(QFile::remove(m_db));
        } else if (situation == QStringLiteral("loop")) {
            QVERIFY(QFile::remove(m_db));
            // A link that points to itself. It cannot be followed, so it counts as not existing
            // and reads as empty, and the isSymLink check further down is what shows that the link
            // is still there.
            QVERIFY(QFile::link(m_db, m_db));
        } else if (situation.startsWith(QStringLiteral("damaged:"))) {
            QByteArray bytes = readAll(m_db);
            // Overwrites 4096 bytes with as many others, so this step keeps the length:
            // "damaged:1024" changes the bytes 1024 to 5119, "damaged:0" the bytes 0 to 4095. The
            // last 1000 bytes are then cut off, which leaves the file with an incomplete end as
            // well.
            bytes.replace(situation.section(QLatin1Char(':'), 1).toInt(), 4096, QByteArray(4096, '\x5a'));
            bytes.truncate(bytes.size() - 1000);
            QVERIFY(QFile::remove(m_db));
            QFile f(m_db);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        } else if (situation == QStringLiteral("jet")) {
            QVERIFY(QFile::remove(m_db));
            QVERIFY(QFile::copy(QStringLiteral(SD_FIXTURES_DIR "/jet4/database.mdb"), m_db));
            // QFile::copy takes over the permissions of the source, so the copy is made writable
            // here even where the fixture is read-only.
            QFile(m_db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        } else if (situation == QStringLiteral("pagesize")) {
            QVERIFY(sdtest::writeForeignPageSizeFile(m_db, kDefaultDatabasePassword));
        } else if (situation == QStringLiteral("servicedesk")) {
            QCOMPARE(servicedesk.acquire(), DatabaseLock::Result::Acquired);
        } else if (situation == QStringLiteral("writer")) {
            QVERIFY(other.open(m_db, kDefaultDatabasePassword));
            // Takes SQLite's write lock at once without changing any data, so the bytes compared
            // later stay the same.
            QVERIFY(other.execScript(QStringLiteral("BEGIN IMMEDIATE")));
        } else if (situation == QStringLiteral("reader")) {
            QVERIFY(other.open(m_db, kDefaultDatabasePassword));
            openRead = std::make_unique<Statement>(other, QStringLiteral("SELECT * FROM 客户信息"));
            // One step and no more: a statement that has delivered a row and is not finished keeps
            // its read lock on the file.
            QVERIFY(openRead->next());
        }
        // Read after the situation is set up, since the damaged, replaced or removed file is the
        // state that the failed compaction has to leave alone.
        const bool existed = QFileInfo::exists(m_db);
        const QByteArray before = readAll(m_db);

        QString error;
        if (situation == QStringLiteral("full"))
            setWriteBudgetForTesting(4096);
        QVERIFY(!CompactDatabaseFile(m_db, password, &error));
        // Runs after every situation, so that the limit set for "full" does not reach the rows and
        // tests that follow.
        setWriteBudgetForTesting(-1);
        QVERIFY2(sdtest::namesChildCause(error, reason), qPrintable(error));

        QCOMPARE(QFileInfo::exists(m_db), existed);
        QVERIFY(readAll(m_db) == before);
        QCOMPARE(QFileInfo(m_db).isSymLink(), situation == QStringLiteral("loop"));
        QCOMPARE(leftovers(m_temp), QStringList());
        QStringList beside =
            QDir(m_dir->filePath(QStringLiteral("database"))).entryList(QDir::Files | QDir::Hidden);
        // Taking a name off the list that is not on it does nothing, so the same lines serve the
        // situation with the missing file. A stamp would remain in the list and fail the test:
        // unlike a successful run, a failed one must not leave one.
        beside.removeAll(QStringLiteral("database.mdb"));
        beside.removeAll(QStringLiteral("database.mdb.lock")); // the lock file stays, empty
        QCOMPARE(beside, QStringList());
    }

    void copiesOfDeadRunsGoAtTheNextRun() {
        // Made as a compaction makes its copy.
        QStringList made;
        for (int i = 0; i < 2; ++i) {
            QTemporaryFile f(QDir(m_temp).filePath(QStringLiteral("~SMXXXXXX.tmp")));
            // Keeps the file when the object goes at the end of each pass, as if the program that
            // made it had died before cleaning up.
            f.setAutoRemove(false);
            QVERIFY(f.open() && f.write("a copy of the data") > 0);
            made << f.fileName();
        }
        // Files of others that only look like one.
        const QStringList others = {QStringLiteral("~SM年度报表.tmp"), QStringLiteral("~SMdead01.tmp"),
                                    QStringLiteral("~SMabcdefg.tmp")};
        // Each name misses the pattern in one way. QTemporaryFile puts letters in place of the six
        // X: the first name has four Chinese characters there, the second has digits among its
        // six, the third has seven letters.
        for (const QString& name : others) {
            QFile f(QDir(m_temp).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("the user's own") > 0);
        }
        // Held as a running compaction holds its copy.
        const int held = platform::openFile(made[1], platform::OpenRead);
        QVERIFY(held >= 0);
        // Marks the second copy through a handle that stays open until the compaction is over, so
        // it has to be spared, while the first, which nobody holds, has to go.
        platform::markFileInUse(held);
        QString error;
        QVERIFY2(CompactDatabaseFile(m_db, kDefaultDatabasePassword, &error), qPrintable(error));
        platform::closeFile(held);
        // The first copy is missing from this list, and so is the copy of the run itself: both
        // must be gone. Both lists are sorted the same way because the order of a folder listing
        // is not that of the names above.
        QStringList expected = others + QStringList{QFileInfo(made[1]).fileName()};
        expected.sort();
        QStringList left = leftovers(m_temp);
        left.sort();
        QCOMPARE(left, expected);
    }

    // The first two rows lie on either side of the limit: 241 + 14 = 255 still works, 242 + 14 =
    // 256 does not. In the last two the folder alone reaches or passes 255, before any file name
    // is added.
    void tempFolderPathLimits_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("works");
        // The temp name is the folder, a separator and "~SM" + 6 + ".tmp": 14 characters more.
        QTest::newRow("name of 255 characters") << 241 << true;
        QTest::newRow("name of 256 characters") << 242 << false;
        QTest::newRow("folder of 255 characters") << 255 << false;
        QTest::newRow("folder far too long") << 400 << false;
    }

    void tempFolderPathLimits() {
        QFETCH(int, length);
        QFETCH(bool, works);
        if (length >= 260 && sdtest::runsOnWindows())
            QSKIP("Windows gives no program a temp folder past MAX_PATH: the Linux run covers it");
        fillAndThinOut();
        const QString folder = folderOfLength(m_temp, length);
        // Confirms the length before it is used, as the rows are one character apart and a folder
        // of another length would test the wrong side of the limit.
        QCOMPARE(QDir::toNativeSeparators(folder).size(), length);
        // Replaces the temp folder that init set; cleanup still returns to the one the process
        // started with.
        setTempFolder(folder);
        const QByteArray before = readAll(m_db);

        QString error;
        QCOMPARE(CompactDatabaseFile(m_db, kDefaultDatabasePassword, &error), works);

        if (works) {
            QVERIFY(QFileInfo(m_db).size() < before.size());
        } else {
            // Too long a path has to be refused with its own message, and the database must keep
            // its bytes. A smaller file in the other branch proves that the compaction ran and did
            // not just report success.
            QVERIFY(error.contains(QStringLiteral("too long")));
            QVERIFY(readAll(m_db) == before);
        }
        // Looks in the long folder and not in m_temp, since that is where this run would have put
        // its copy.
        QCOMPARE(leftovers(folder), QStringList());
    }
};

SD_TEST_GUILESS_MAIN(TestCompaction)
#include "test_compaction.moc"
