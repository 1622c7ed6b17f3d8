// labels: backends
// links: data
#include "common/IniFile.h"
#include "common/ProgramFolder.h"
#include "core/data/Schema.h"
#include "core/maintenance/Backup.h"
#include "db/Database.h"
#include "db/DatabaseIdentity.h"
#include "db/DatabasePassword.h"
#include "support/DataSupport.h"
#include "support/TestMain.h"

#include "platform/File.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace sd;

namespace {

// The file's identity with its size and time: the same while it is untouched, and for a link to
// it; another for any copy.
QString identityOf(const QString& path) {
    const int fd = platform::openFile(path, platform::OpenRead);
    if (fd < 0) {
        qWarning("no file %s", qPrintable(path));
        // A missing file gives an empty identity, which differs from that of a real file. A check
        // that two identities differ therefore does not prove that the file exists; the tests
        // follow it with countIn.
        return {};
    }
    const QString identity = platform::fileIdentity(fd);
    platform::closeFile(fd);
    return identity;
}

bool setModified(const QString& path, const QDateTime& time) {
    QFile f(path);
    // ReadWrite leaves the content alone, where WriteOnly would empty the database whose time is
    // being set.
    return f.open(QIODevice::ReadWrite) && f.setFileTime(time, QFileDevice::FileModificationTime);
}

int countIn(const QString& file, const QString& table) {
    Database db;
    // -1 is a count no table can have, so a file that is missing or is no database fails the
    // comparison instead of passing as an empty table.
    if (!db.open(file, databasePassword()))
        return -1;
    return db.scalar(QStringLiteral("select count(*) from \"%1\"").arg(table)).toInt();
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void touchFile(const QString& path) {
    QFile f(path);
    // WriteOnly empties an existing file, so the content is the one byte "x" afterwards. A failed
    // QVERIFY returns from this helper alone: the test is marked as failed, but its next lines
    // still run.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

QStringList names(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* name : list)
        out << QString::fromUtf8(name);
    return out;
}

// Date and time of day, as in 2025-01-04-101010.bak. The anchors keep out a day's own backup,
// 2025-03-11.bak, and names with a further suffix such as -恢复前.
const QRegularExpression kSetAsideName(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}-\\d{6}\\.bak$"));
// Two days in a row, passed in as the current day so that the names of the backups do not depend
// on the clock.
const QDate kDay1(2025, 3, 10);
const QDate kDay2(2025, 3, 11);

} // namespace

// The tests call makeAutomaticBackup with a day of their choice and then look at the backup
// folder. identityOf tells a file that was left or linked from one that was copied, and countIn
// shows that a backup opens and what it holds. The choice of the backups to delete is tested on
// bare names first, then once on real files.
class TestAutomaticBackup : public QObject {
    Q_OBJECT
private slots:
    void unchangedDatabaseIsNotCopiedAgain() {
        sdtest::ProgramFolderFixture fx;
        QVERIFY(makeAutomaticBackup(fx.db(), nullptr, kDay1));
        const QString first = automaticBackupPath(kDay1);
        const QString made = identityOf(first);
        // Two missing files would have equal, empty identities, so the comparisons below mean
        // something only if this one is not empty.
        QVERIFY(!made.isEmpty());

        // Again the same day: the file is left as it is.
        QVERIFY(makeAutomaticBackup(fx.db(), nullptr, kDay1));
        QCOMPARE(identityOf(first), made);
        // The next day: the day's name is given to the same file, no copy.
        QVERIFY(makeAutomaticBackup(fx.db(), nullptr, kDay2));
        QCOMPARE(identityOf(automaticBackupPath(kDay2)), made);

        // A change: a fresh copy that holds it; the earlier day keeps its file.
        fx.exec(QStringLiteral("insert into 维修项目(维修项目) values('电源')"));
        const int items = fx.scalar(QStringLiteral("select count(*) from 维修项目")).toInt();
        QVERIFY(makeAutomaticBackup(fx.db(), nullptr, kDay2));
        QVERIFY(identityOf(automaticBackupPath(kDay2)) != made);
        QCOMPARE(countIn(automaticBackupPath(kDay2), QStringLiteral("维修项目")), items);
        // Until the change both days were names of one file. The new copy has to take over the
        // second name as a file of its own; writing into the shared file would have changed the
        // first day's backup too, and its count would be items instead of items - 1.
        QCOMPARE(identityOf(first), made);
        QCOMPARE(countIn(first, QStringLiteral("维修项目")), items - 1);
    }

    void aChangeIsSeenWhenSizeAndTimeStayTheSame() {
        if (sdtest::serverBackend())
            QSKIP("sets the database file's time back");
        sdtest::ProgramFolderFixture fx;
        // The file's time on a whole second, which every system can put back exactly.
        const QDateTime time = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 60);
        // Set before the first backup, so that the time seen then is the one put back after the
        // update.
        QVERIFY(setModified(databasePath(), time));
        QVERIFY(makeAutomaticBackup(fx.db(), nullptr, kDay1));
        const QString made = identityOf(automaticBackupPath(kDay1));
        const qint64 size = QFileInfo(databasePath()).size();
        // An update in place, then the old time put back: a file system with a coarse clock.
        fx.exec(QStringLiteral(
            "update 维修项目 set 维修项目='甲' where rowid=(select min(rowid) from 维修项目)"));
        // A condition of the test: had the update changed the size, the change could be noticed by
        // that alone.
        QCOMPARE(QFileInfo(databasePath()).size(), size);
        QVERIFY(setModified(databasePath(), time));

        QVERIFY(makeAutomaticBackup(fx.db(), nullptr, kDay1));
        QVERIFY(identityOf(automaticBackupPath(kDay1)) != made);
        // The update leaves the number of rows as it was, so this shows that the new file opens as
        // a database, not that it holds the new text.
        QCOMPARE(countIn(automaticBackupPath(kDay1), QStringLiteral("维修项目")),
                 fx.scalar(QStringLiteral("select count(*) from 维修项目")).toInt());
    }

    void aMissingOrReplacedBackupIsCopiedAgain() {
        sdtest::ProgramFolderFixture fx;
        QVERIFY(makeAutomaticBackup(fx.db(), nullptr, kDay1));
        // Someone put another file in the backup's place: it is no copy of this database.
        QVERIFY(QFile::remove(automaticBackupPath(kDay1)));
        // The old file is removed first, so this is a new file at the same path and not the old
        // backup cut short.
        touchFile(automaticBackupPath(kDay1));
        // The database has not changed, so this is the case where the last backup would be linked
        // to the new day. Linking without a look at that file would pass the single byte on as a
        // backup, and countIn would give -1.
        QVERIFY(makeAutomaticBackup(fx.db(), nullptr, kDay2));
        QCOMPARE(countIn(automaticBackupPath(kDay2), QStringLiteral("维修项目")),
                 fx.scalar(QStringLiteral("select count(*) from 维修项目")).toInt());
    }

    // The day's file is replaced only by a copy of the same database, also when the database is unchanged
    // since the last backup (the shortcut that links that backup onto the day's name).
    void theDaysFileOfAnotherDatabaseIsSetAside_data() {
        // dayFile chooses how the test prepares the file that already has the day's name; setAside
        // says whether its bytes must survive under another name.
        QTest::addColumn<QString>("dayFile");
        QTest::addColumn<bool>("setAside");
        QTest::newRow("a copy of this database") << QStringLiteral("same") << false;
        QTest::newRow("another shop's database") << QStringLiteral("other") << true;
        QTest::newRow("a database of an older version") << QStringLiteral("no identity") << true;
        QTest::newRow("the delivered database") << QStringLiteral("delivered") << true;
        QTest::newRow("a legacy Jet file") << QStringLiteral("jet") << true;
        QTest::newRow("not a database") << QStringLiteral("junk") << true;
    }
    void theDaysFileOfAnotherDatabaseIsSetAside() {
        QFETCH(QString, dayFile);
        QFETCH(bool, setAside);
        sdtest::ProgramFolderFixture fx;
        // Backs up the day before first, so that the backup under test finds an unchanged database
        // and could take the linking shortcut.
        QVERIFY(makeAutomaticBackup(fx.db(), nullptr, kDay1));
        const QString day = automaticBackupPath(kDay2);
        QString error;
        if (dayFile == QStringLiteral("same")) {
            // A backup carries the identity of its database, which is what lets the next one
            // replace it.
            QVERIFY2(backupDatabaseFile(fx.db(), day, &error), qPrintable(error));
        } else if (dayFile == QStringLiteral("jet")) {
            QVERIFY(QFile::copy(QStringLiteral(SD_FIXTURES_DIR "/jet4/database.mdb"), day));
        } else if (dayFile == QStringLiteral("junk")) {
            touchFile(day);
        } else {
            QVERIFY2(createShopDatabase(day, databasePassword(), &error), qPrintable(error));
            // Goes out of scope with this branch, before the file's bytes are read for the later
            // comparison.
            Database other;
            QVERIFY(other.open(day, databasePassword()));
            if (dayFile == QStringLiteral("no identity"))
                QVERIFY(other.execScript(QStringLiteral("DROP TABLE \"数据库标识\"")));
            else if (dayFile == QStringLiteral("delivered"))
                QVERIFY(setDatabaseIdentity(other, kDeliveredDatabaseIdentity));
            QVERIFY(other.exec(QStringLiteral("insert into 维修项目(维修项目) values('另一家')")));
        }
        const QByteArray before = readAll(day);
        // The day's file is already in this list, so what is new afterwards can only be a name the
        // backup added.
        const QStringList others = QDir(backupFolder()).entryList(QDir::Files);

        QVERIFY2(makeAutomaticBackup(fx.db(), &error, kDay2), qPrintable(error));
        const QString identity = databaseIdentity(fx.db());
        QVERIFY(!identity.isEmpty());
        // Holds in each case: whatever had the day's name before, it now belongs to a backup of
        // this database.
        QCOMPARE(databaseFileIdentity(day, databasePassword()), identity);
        QStringList added = QDir(backupFolder()).entryList(QDir::Files);
        for (const QString& name : others)
            added.removeAll(name);
        if (!setAside) {
            QCOMPARE(added, QStringList());
            return;
        }
        QCOMPARE(added.size(), 1);
        // filter keeps the names that match, so equality means that the one added name has the
        // form with date and time.
        QCOMPARE(QStringList(added).filter(kSetAsideName), added);
        QVERIFY(readAll(QDir(backupFolder()).filePath(added[0])) == before);

        // The next close neither replaces the kept file nor sets the day's file aside again; the
        // thinning leaves the kept file.
        QVERIFY(makeAutomaticBackup(fx.db(), &error, kDay2));
        // 60 days on is 2025-05-10, well past the default of 30 days to keep, so thinning has old
        // files to judge.
        QVERIFY(makeAutomaticBackup(fx.db(), &error, kDay2.addDays(60)));
        QVERIFY(readAll(QDir(backupFolder()).filePath(added[0])) == before);
        QCOMPARE(QDir(backupFolder()).entryList(QDir::Files).filter(kSetAsideName), added);
    }

    void thinning_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("keepDays");
        QTest::addColumn<QStringList>("removed");
        const QDate today(2025, 3, 15);
        // Today counts as one of the days: with 30 days and today 2025-03-15 the first day kept is
        // 2025-02-14.
        QTest::newRow("the last 30 days are all kept")
            << names({"2025-02-14.bak", "2025-02-20.bak", "2025-03-01.bak", "2025-03-15.bak"}) << today << 30
            << QStringList{};
        // Marks the limit exactly. 2025-02-14 is inside the 30 days and stays although 2025-02-02
        // is the earliest of its month; 2025-02-13 is one day outside and goes. January keeps the
        // 3rd.
        QTest::newRow("before them the earliest of each month")
            << names({"2025-01-03.bak", "2025-01-10.bak", "2025-01-20.bak", "2025-02-02.bak",
                      "2025-02-13.bak", "2025-02-14.bak", "2025-03-15.bak"})
            << today << 30 << names({"2025-01-10.bak", "2025-01-20.bak", "2025-02-13.bak"});
        // 2024-11-02 stays as the earliest of its month and 2024-11-20 as the newest of all, so a
        // shop that was closed for long keeps its latest backup.
        QTest::newRow("the newest stays however old")
            << names({"2024-11-02.bak", "2024-11-20.bak"}) << today << 30 << QStringList{};
        // Seven days reach back to 2025-03-09. The 8th is outside and not the earliest of March,
        // which is the 1st.
        QTest::newRow("a week") << names({"2025-03-01.bak", "2025-03-08.bak", "2025-03-09.bak",
                                          "2025-03-15.bak"})
                                << today << 7 << names({"2025-03-08.bak"});
        // With a limit in force 2024-01-06 would go, being old and not the first of its month.
        QTest::newRow("0 keeps everything")
            << names({"2024-01-05.bak", "2024-01-06.bak", "2025-03-15.bak"}) << today << 0 << QStringList{};
        // 2025-01-03 stays as the first of January and 2025-01-09 goes. The names between them
        // differ in a suffix, a time, the case of the ending or missing zeros, and 2025-02-30 is
        // no date; none of these may be deleted.
        QTest::newRow("only automatic names")
            << names({"2025-01-03.bak", "2025-01-04-101010-恢复前.bak", "2025-01-04-101010-初始化前-2.bak",
                      "2025-01-04-101010.bak", "2025-01-05.BAK", "2025-01-06.bak.bak", "2025-1-7.bak",
                      "2025-02-30.bak", "x2025-01-08.bak", "2025-01-08.bak.link.new", "2025-01-09.bak",
                      "2025-03-15.bak"})
            << today << 30 << names({"2025-01-09.bak"});
    }

    void thinning() {
        QFETCH(QStringList, names);
        QFETCH(QDate, today);
        QFETCH(int, keepDays);
        QFETCH(QStringList, removed);
        // The order of the result is compared too: it follows the order of the names given.
        QCOMPARE(automaticBackupsToRemove(names, today, keepDays), removed);
    }

    void theCloseBackupThinsByTheSettingAndLeavesOtherFiles() {
        sdtest::ProgramFolderFixture fx;
        const QDir folder(backupFolder());
        // Names close to an automatic one, which thinning has to pass over.
        const QStringList others =
            names({"2025-01-04-101010-恢复前.bak", "2025-01-05.bak.bak", "mine.bak", "2025-01-06.BAK"});
        for (const QString& name :
             others + names({"2025-01-02.bak", "2025-01-03.bak", "2025-03-05.bak", "2025-03-06.bak"}))
            touchFile(folder.filePath(name));
        QVERIFY(settingsFile().writeString(QStringLiteral("备份"), QStringLiteral("自动备份保留天数"),
                                           QStringLiteral("7")));
        QVERIFY(makeAutomaticBackup(fx.db(), nullptr, kDay2));
        // Seven days up to 2025-03-11 begin on 2025-03-05. Of the older two, 2025-01-02 stays as
        // the first of its month and 2025-01-03 is gone; 2025-03-11 is the backup just made.
        QStringList expected =
            others + names({"2025-01-02.bak", "2025-03-05.bak", "2025-03-06.bak", "2025-03-11.bak"});
        expected.sort();
        QCOMPARE(folder.entryList(QDir::Files, QDir::Name), expected);
    }

    void keepDaysSetting() {
        sdtest::ProgramFolderFixture fx(false);
        QCOMPARE(automaticBackupKeepDays(), 30); // no settings file
        // Spaces around the number are ignored. 0 is a valid value, as it turns thinning off; an
        // empty, negative, fractional or non-numeric text falls back to 30 and not to 0.
        const QList<QPair<const char*, int>> cases = {{"7", 7},    {" 45 ", 45}, {"0", 0},   {"", 30},
                                                      {"abc", 30}, {"-3", 30},   {"2.5", 30}};
        for (const auto& [value, days] : cases) {
            QVERIFY(settingsFile().writeString(QStringLiteral("备份"), QStringLiteral("自动备份保留天数"),
                                               QString::fromUtf8(value)));
            // The same key is rewritten in each round, so the value has to be read from the
            // settings again with each call.
            QCOMPARE(automaticBackupKeepDays(), days);
        }
    }
};

SD_TEST_MAIN(TestAutomaticBackup)
#include "test_automaticbackup.moc"
