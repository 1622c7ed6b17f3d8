// sd_bench: makes a synthetic shop of the chosen scale (kept for later runs) and measures the
// windows of servicedesk on it, each beside the same statements on the raw SQLite API.

#include "Harness.h"
#include "RawSqlite.h"
#include "Scenarios.h"
#include "Server.h"
#include "ShopGenerator.h"
#include "db/SqliteBackend.h"

#include "common/DatabaseStamp.h"
#include "common/ProgramFolder.h"
#include "core/data/DM1.h"
#include "core/maintenance/Backup.h"
#include "core/maintenance/Restore.h"
#include "core/security/CurrentOperator.h"
#include "core/security/PasswordHash.h"
#include "db/Compaction.h"
#include "db/DatabasePassword.h"
#include "gui/ui/Dialogs.h"

#include <sqlite3.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>
#include <cstdio>

using namespace sd;
using namespace sd::bench;

namespace {

// Progress and errors go to stderr, leaving stdout for results: the report, the path printed by
// --generate-only, and the lines a child prints for its parent to parse. The children started here
// forward their stderr, so their messages show up beside the parent's.
void say(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
}

// Gives the first capture group of the first match, trimmed. An unreadable file and a pattern that
// is not found both come back as an empty string, so callers need a fallback for either.
QString firstMatch(const QString& file, const QString& pattern) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // MultilineOption lets ^ and $ match at every line of the text, which the patterns for /proc
    // rely on: the whole file is matched as one string.
    const QRegularExpressionMatch m = QRegularExpression(pattern, QRegularExpression::MultilineOption)
                                          .match(QString::fromUtf8(f.readAll()));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// Where /proc is missing, the line still comes out: the processor reads "unknown CPU", and the
// memory becomes 0 because an empty string converts to 0.
QString machineText() {
    const QString cpu =
        firstMatch(QStringLiteral("/proc/cpuinfo"), QStringLiteral("^model name\\s*:\\s*(.*)$"));
    // MemTotal is in kB, so dividing by 1024 × 1024 gives GB: 16777216 kB becomes 16.
    const double ramGb =
        firstMatch(QStringLiteral("/proc/meminfo"), QStringLiteral("^MemTotal:\\s*(\\d+)")).toDouble() /
        1048576.0;
    return QStringLiteral("%1, %2 threads, %3 GB RAM, %4 %5")
        .arg(cpu.isEmpty() ? QStringLiteral("unknown CPU") : cpu)
        .arg(QThread::idealThreadCount())
        .arg(ramGb, 0, 'f', 0)
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion());
}

// Runs on the global data module, so connect() must have succeeded first.
qint64 countOf(const QString& sql) {
    return DM1->ADOConnection1.scalar(sql).toLongLong();
}

// Lays out a program folder with the shop as its database and an empty backup folder, ready for
// connect(). Whatever `work` held before is deleted, so it must be a folder that belongs to this
// run alone. On failure `error` is set and the parts already made stay on disk.
bool prepareWorkFolder(const QString& work, const QString& shopFile, QString* error) {
    // QFile::copy refuses to overwrite an existing file, so a folder left by an earlier process
    // with the same number would make the copy below fail.
    QDir(work).removeRecursively();
    QDir dir;
    if (!dir.mkpath(work + QStringLiteral("/database")) || !dir.mkpath(work + QStringLiteral("/backup"))) {
        *error = QStringLiteral("cannot create ") + work;
        return false;
    }
    if (!QFile::copy(shopFile, work + QStringLiteral("/database/database.mdb"))) {
        *error = QStringLiteral("cannot copy ") + shopFile;
        return false;
    }
    return true;
}

// Points the program at `work` and opens its database through a new global DM1. The folder has to
// exist already: the parent prepares it, and the child processes connect to that same folder. An
// existing DM1 is not deleted here, so a caller that connects a second time deletes the first one
// before, as measureServer() does.
bool connect(const QString& work, QString* error) {
    // The override comes before the data module is created and connected, so that both already
    // find `work` as the program folder.
    setProgramFolderOverride(work);
    Dialogs::setTestMode(true);
    DM1 = new TDM1(qApp);
    CurrentOperator().Number = QStringLiteral("0001");
    return DM1->connectDatabase(error);
}

// The browsing of every large list runs in a child process, so that its peak is its own.
const QString kMemoryRow = QStringLiteral("Peak memory: every all-records window open, browsed and sorted");

// Starts this same program with --memory-child on the work folder and reads the one line of
// figures it prints. Any trouble ends up in row.failure rather than stopping the benchmark, so the
// row still appears in the table.
Row measureMemory(const QString& work) {
    Row row;
    row.name = kMemoryRow;
    row.target = Target::Memory;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--memory-child"), QStringLiteral("--work"), work});
    // The limit is ten minutes. When it runs out, the QProcess destructor kills the child as this
    // function returns.
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        row.failure = QStringLiteral("the child process failed");
        return row;
    }
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("peak-mb ([0-9.]+) baseline-mb ([0-9.]+) seconds ([0-9.]+)"))
            .match(out);
    if (!m.hasMatch()) {
        row.failure = QStringLiteral("no figures from the child process");
        return row;
    }
    // For "peak-mb 210.5 baseline-mb 80.2 seconds 12.34" the row gets 210.5 MB, a time of 12340 ms
    // and the note "start 80 MB".
    row.megabytes = m.captured(1).toDouble();
    row.ours = m.captured(3).toDouble() * 1000;
    row.note = QStringLiteral("start %1 MB").arg(m.captured(2).toDouble(), 0, 'f', 0);
    return row;
}

double residentMegabytes();

// The child's side of measureMemory(). A nonzero exit code is what tells the parent that it
// failed; the reason goes to stderr.
int memoryChild(const QString& work) {
    QString error;
    if (!connect(work, &error)) {
        say(QStringLiteral("cannot connect: ") + error);
        return 1;
    }
    // Taken once the database is open but before the first window, so the difference to the final
    // peak is what the browsing added.
    const double baseline = peakMemoryMegabytes();
    QElapsedTimer timer;
    timer.start();
    // Where the memory goes, step by step: resident now and the peak so far.
    browseAllRecords([](const QString& step) {
        say(QStringLiteral("memory after %1: resident %2 MB, peak %3 MB")
                .arg(step)
                .arg(residentMegabytes(), 0, 'f', 1)
                .arg(peakMemoryMegabytes(), 0, 'f', 1));
    });
    // The wording and number format must stay in step with the pattern in measureMemory();
    // otherwise the parent reports that no figures came.
    std::printf("peak-mb %.1f baseline-mb %.1f seconds %.2f\n", peakMemoryMegabytes(), baseline,
                timer.nsecsElapsed() / 1e9);
    return 0;
}

// Memory held at this moment, unlike the peak, so it can fall again between steps. VmRSS is in kB:
// 262144 kB gives 256.0 MB. Without /proc or without that line the result is kNone.
double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return kNone;
    // Static, so the pattern is compiled once although the function is called after each browsing
    // step.
    static const QRegularExpression rss(QStringLiteral("^VmRSS:\\s*(\\d+)\\s*kB"),
                                        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = rss.match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toDouble() / 1024.0 : kNone;
}

void measureScenarios(Harness& harness, const ShopPicks& picks, const QString& work, bool withMemory);

// The values the parent picked, for its fresh children: the shop they see has the parent's saves,
// from which other values would be picked.
QString picksPath(const QString& work) {
    return QDir(work).filePath(QStringLiteral("picks.txt"));
}

// Writes the values as 20 lines without names; the position alone says which is which. A new field
// therefore needs a line here, an index in loadPicks() and a new count there. If the file cannot
// be opened nothing is reported here, and the fresh children then stop because loadPicks() fails.
void savePicks(const QString& work, const ShopPicks& p) {
    const QString d = QStringLiteral("yyyy-MM-dd");
    const QStringList lines = {QString::number(p.customerNumber),
                               p.name,
                               p.phone,
                               p.mobile,
                               p.nameTerm,
                               p.phoneTerm,
                               p.commonTerm,
                               p.arrearsName,
                               p.township,
                               p.busyDay.toString(d),
                               p.monthFirst.toString(d),
                               p.monthLast.toString(d),
                               p.quarterFirst.toString(d),
                               p.quarterLast.toString(d),
                               p.yearFirst.toString(d),
                               p.yearLast.toString(d),
                               p.exportFirst.toString(d),
                               p.xlsFirst.toString(d),
                               p.previewFirst.toString(d),
                               p.lastDay.toString(d)};
    QFile f(picksPath(work));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(lines.join(QLatin1Char('\n')).toUtf8());
}

// Reads back what savePicks() wrote, by line position. `p` is left untouched when the result is
// false.
bool loadPicks(const QString& work, ShopPicks* p) {
    QFile f(picksPath(work));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QStringList l = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // The lines are joined without a final line break, so 20 values give exactly 20 pieces, empty
    // ones included. A value containing a line break would shift those after it; the count then
    // differs and the file is refused.
    if (l.size() != 20)
        return false;
    // An invalid date was written as an empty line and comes back as an invalid date.
    const auto day = [&l](int i) { return QDate::fromString(l[i], QStringLiteral("yyyy-MM-dd")); };
    p->customerNumber = l[0].toLongLong();
    p->name = l[1];
    p->phone = l[2];
    p->mobile = l[3];
    p->nameTerm = l[4];
    p->phoneTerm = l[5];
    p->commonTerm = l[6];
    p->arrearsName = l[7];
    p->township = l[8];
    p->busyDay = day(9);
    p->monthFirst = day(10);
    p->monthLast = day(11);
    p->quarterFirst = day(12);
    p->quarterLast = day(13);
    p->yearFirst = day(14);
    p->yearLast = day(15);
    p->exportFirst = day(16);
    p->xlsFirst = day(17);
    p->previewFirst = day(18);
    p->lastDay = day(19);
    return true;
}

// One case in a process of its own, as after the program's start: connected, the page caches of
// both connections empty before the first click (the harness's cold start), then one run more.
// Prints each measured row's first click, the raw side's first run and the wall of the run after,
// and the memory resident once the connection was open.
int freshChild(const QString& work, const QString& pattern) {
    QString error;
    if (!connect(work, &error)) {
        say(QStringLiteral("cannot connect: ") + error);
        return 1;
    }
    // Read before the raw connection is opened, so the figure covers the program with its own
    // connection and not the comparison side.
    const double resident = residentMegabytes();
    RawConnection raw;
    if (!raw.open(databasePath(), databasePassword(), &error)) {
        say(QStringLiteral("raw connection: ") + error);
        return 1;
    }
    ShopPicks picks;
    if (!loadPicks(work, &picks)) {
        say(QStringLiteral("no values picked by the parent in ") + work);
        return 1;
    }
    // With one measured run, wall() is the time of the single run that follows the cold one. `raw`
    // is declared before the harness and so outlives it, as the cold-start function holds a
    // reference to it.
    Harness harness(1, &raw, sd::SqliteBackend::handleOf(DM1->ADOConnection1));
    harness.setColdStart([&raw] {
        // Asks SQLite to give back the cache memory this connection can spare, so that the next
        // statement has to fetch its pages again.
        sqlite3_db_release_memory(sd::SqliteBackend::handleOf(DM1->ADOConnection1));
        raw.releaseCache();
    });
    harness.setFilter(pattern);
    // No memory case here: it would start a further process from within this one.
    measureScenarios(harness, picks, work, false);
    // Output for measureFreshFirstClicks(): first the resident line, then one tab-separated line
    // of six fields per row. Changing the number or order of the fields means changing the parser
    // there as well. Names are sent as UTF-8, which is how the parent decodes them before
    // comparing.
    std::printf("resident-mb %.1f\n", resident);
    for (const Row& row : harness.rows())
        std::printf("fresh-row\t%s\t%.3f\t%.3f\t%.3f\t%.3f\n", row.name.toUtf8().constData(), row.cold,
                    row.coldOurs, row.rawCold, row.wall());
    std::fflush(stdout);
    delete DM1;
    DM1 = nullptr;
    return 0;
}

// Every search, report and all-records case again, each in a fresh process of its own. The
// database's stamp is recorded first, as the program does at close, so the child's open does not
// read the whole file again. The median memory resident after the connection opened comes back.
double measureFreshFirstClicks(Harness& harness, const QString& work) {
    std::vector<double> resident;
    // Taken by reference, so the fresh figures are stored in the harness's own rows and show up in
    // its table. Only rows already measured can be repeated, so this runs after
    // measureScenarios().
    for (Row& row : harness.rows()) {
        // Rows with another target, such as login or memory, are left without fresh figures.
        if (row.target != Target::Interactive && row.target != Target::AllRecords)
            continue;
        recordDatabaseStamp(databasePath());
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The row's name is escaped and anchored at both ends to make an exact pattern. Without
        // that, brackets in a name would act as regular expression syntax, and a name that is the
        // beginning of another would run both cases.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--fresh-child"), QStringLiteral("--work"), work,
                     QStringLiteral("--only"),
                     QLatin1Char('^') + QRegularExpression::escape(row.name) + QLatin1Char('$')});
        // A failure noted by the earlier measurement is kept, as it is the first cause. The row
        // gets no fresh figures, and this child adds nothing to the median of resident memory.
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            if (row.failure.isEmpty())
                row.failure = QStringLiteral("the fresh process failed");
            continue;
        }
        const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            const QStringList f = line.split(QLatin1Char('\t'));
            // A line with the fields 12.300, 10.100, 2.000 and 8.500 after the name gives a first
            // click of 12.3 ms, 10.1 of it as freshOurs, 2.0 for the raw side and 8.5 for the
            // second run. The name is compared too, so a row of another case is passed over.
            if (f.size() == 6 && f[0] == QStringLiteral("fresh-row") && f[1] == row.name) {
                row.fresh = f[2].toDouble();
                row.freshOurs = f[3].toDouble();
                row.freshRaw = f[4].toDouble();
                row.freshSecond = f[5].toDouble();
            } else if (line.startsWith(QStringLiteral("resident-mb "))) {
                // Twelve is the length of "resident-mb " with its space; the rest of the line is
                // the number.
                resident.push_back(line.mid(12).toDouble());
            }
        }
        say(QStringLiteral("fresh: %1 %2 ms").arg(row.name).arg(row.fresh));
    }
    // One value for each child that finished successfully, so the more cases are repeated, the
    // steadier this median.
    return median(resident);
}

const QString kBackupCase = QStringLiteral("Backup of the database file");
const QString kRestoreCase = QStringLiteral("Restore of that backup");
const QString kCompactionCase = QStringLiteral("Compaction of the database file");
const QString kBackupAtCloseCase = QStringLiteral("Backup at close after one change");
// main() asks the filter about these names to decide whether the maintenance part runs at all. A
// new maintenance case belongs in this list too, or a filter that names only that case would skip
// the whole part. The four names stand above it because objects in one file are initialised in the
// order they are written.
const QStringList kMaintenanceCases = {kBackupAtCloseCase, kBackupCase, kRestoreCase, kCompactionCase};

// The size in units of 1048576 bytes, rounded to a whole number; a file that does not exist gives
// "0 MB".
QString megabytes(const QString& file) {
    return QStringLiteral("%1 MB").arg(QFileInfo(file).size() / 1048576.0, 0, 'f', 0);
}

// 数据备份 of whatever the data module is connected to, into `backup`; no warm-up.
Case backupCase(const QString& backup, int runs) {
    Case c;
    c.name = kBackupCase;
    c.target = Target::None;
    c.runs = runs;
    c.warmUp = false;
    // The path is captured by value because the case is returned and run after this function's
    // parameters are gone.
    c.act = [backup] {
        QString error;
        // The act returns nothing, so a failure is passed to the dialog layer, which connect() has
        // put in test mode.
        if (!backupDatabaseFile(DM1->ADOConnection1, backup, &error))
            Dialogs::standardError(nullptr, error);
    };
    c.note = [backup] { return megabytes(backup); };
    return c;
}

// The backup made at close after one change of a customer, and beside it its floor: `cp` of the same
// file followed by `sync`, the two in turn.
Row measureBackupAtClose(int runs) {
    Row row;
    row.name = kBackupAtCloseCase;
    row.target = Target::Backup;
    const QString floorCopy = QDir(backupFolder()).filePath(QStringLiteral("floor.bak"));
    std::vector<double> ours;
    std::vector<double> floor;
    QElapsedTimer timer;
    // One pass more than `runs`: with 3 runs, pass 0 gives the cold time and passes 1 to 3 give
    // the medians of both sides.
    for (int i = 0; i <= runs; ++i) {
        QString error;
        // The text differs in every pass, ending in 0, 1, 2 and so on, so the file really changes
        // before each backup. An unchanged file would not measure the same work, since a backup
        // may then be a link to the one before. The remark overwritten is that of the first
        // customer in the work copy.
        if (!DM1->ADOConnection1.exec(
                QStringLiteral(
                    "update 客户信息 set 备注 = ? where rowid = (select min(rowid) from 客户信息)"),
                {QStringLiteral("备份测试%1").arg(i)}, &error)) {
            row.failure = error;
            return row;
        }
        timer.start();
        // Every pass poses as a different day, so each backup gets a file name of its own: pass 2
        // writes the one for 2030-01-03. The time measured starts after the update, which is not
        // part of the backup.
        if (!makeAutomaticBackup(DM1->ADOConnection1, &error, QDate(2030, 1, 1).addDays(i))) {
            row.failure = error;
            return row;
        }
        const double o = timer.nsecsElapsed() / 1e6;
        timer.start();
        // The floor includes starting the two processes. QProcess::execute returns a negative
        // number when a program cannot be started or crashes, so comparing with 0 catches that as
        // well as an error code.
        if (QProcess::execute(QStringLiteral("cp"), {databasePath(), floorCopy}) != 0 ||
            QProcess::execute(QStringLiteral("sync"), {}) != 0) {
            row.failure = QStringLiteral("cp or sync failed");
            return row;
        }
        const double f = timer.nsecsElapsed() / 1e6;
        QFile::remove(floorCopy);
        // Each run changed the file, so none is a link of the one before: keep the disk's room.
        QFile::remove(automaticBackupPath(QDate(2030, 1, 1).addDays(i)));
        if (i == 0) {
            row.cold = o;
            continue;
        }
        ours.push_back(o);
        floor.push_back(f);
    }
    row.ours = median(ours);
    row.raw = median(floor);
    row.note = megabytes(databasePath());
    // Sweeps up what is left under the invented dates. They stay within 2030 for up to 364 runs;
    // beyond that this pattern would no longer cover them all.
    for (const QString& name : QDir(backupFolder()).entryList({QStringLiteral("2030-*.bak")}))
        QFile::remove(QDir(backupFolder()).filePath(name));
    return row;
}

// The order matters. Both backup cases need the connected, unreplaced database; the restore reads
// the bench.bak that the backup case writes; compaction comes last, on the restored file. The raw
// connection is closed on return, so nothing after this may compare against it.
void measureMaintenance(Harness& h, RawConnection& raw) {
    const QString backup = QDir(backupFolder()).filePath(QStringLiteral("bench.bak"));
    if (h.matches(kBackupAtCloseCase))
        h.add(measureBackupAtClose(3));
    h.measure(backupCase(backup, 3));
    raw.close(); // the file under it is replaced from here on
    {
        Case c;
        c.name = kRestoreCase;
        c.target = Target::None;
        c.runs = 3;
        c.warmUp = false;
        c.act = [backup] {
            QString error;
            if (!restoreDatabaseFile(*DM1, backup, &error))
                Dialogs::standardError(nullptr, error);
        };
        c.note = [backup] { return megabytes(backup); };
        h.measure(c);
    }
    {
        // Read before the case starts, since the note is made when the file has already been
        // rewritten and then shows both sizes, as in "1200 → 1100 MB".
        const qint64 before = QFileInfo(databasePath()).size();
        Case c;
        c.name = kCompactionCase;
        c.target = Target::None;
        c.runs = 1;
        c.warmUp = false;
        // Compaction works on the file itself, so the program's connection is closed before the
        // timed act and opened again in the cleanup. In between there is no SQLite handle, which
        // is why the cold-start function in main() tests for null.
        c.prepare = [] { DM1->disconnectDatabase(); };
        c.act = [] {
            QString error;
            if (!CompactDatabaseFile(databasePath(), databasePassword(), &error))
                Dialogs::standardError(nullptr, error);
        };
        c.cleanup = [] { DM1->connectDatabase(); };
        c.note = [before] {
            return QStringLiteral("%1 → %2 MB")
                .arg(before / 1048576.0, 0, 'f', 0)
                .arg(QFileInfo(databasePath()).size() / 1048576.0, 0, 'f', 0);
        };
        h.measure(c);
    }
}

// The hash is made once, outside the timed act, so the case measures the check alone. The flag is
// shared between the act, which sets it, and the check, which reads it; it lives on the heap so
// that both copies of the lambdas see the same value.
void measureLogin(Harness& h) {
    const QString stored = HashOperatorPassword(QStringLiteral("8888"));
    auto ok = std::make_shared<bool>(false);
    Case c;
    c.name = QStringLiteral("Login password check");
    c.target = Target::Login;
    c.act = [stored, ok] { *ok = CheckOperatorPassword(stored, QStringLiteral("8888"), false); };
    c.check = [ok] { return *ok ? QString() : QStringLiteral("password refused"); };
    // Shows the iteration count beside the time, because the cost of PBKDF2 grows in proportion to
    // it.
    c.note = [] { return QStringLiteral("PBKDF2 ×%1").arg(kPasswordIterations); };
    h.measure(c);
}

// The windows, login, the all-records windows, exports and (`withMemory`, unless the filter leaves
// it out) the memory child, on whatever database DM1 is connected to; `work` is its program folder.
void measureScenarios(Harness& harness, const ShopPicks& picks, const QString& work, bool withMemory) {
    say(QStringLiteral("windows"));
    measureWindows(harness, picks);
    measureLogin(harness);
    say(QStringLiteral("all records"));
    measureAllRecords(harness);
    say(QStringLiteral("exports"));
    measureExports(harness, picks, work);
    // The filter is asked here because measureMemory() starts its child at once; testing only when
    // the row is added would already have cost the whole browsing.
    if (withMemory && harness.matches(kMemoryRow)) {
        say(QStringLiteral("memory"));
        harness.add(measureMemory(work));
    }
}

// Loads the shop into the server's database, measures the same scenarios on it, then the
// throughput of several workstations. The report: load time, the scenarios beside the file's
// figures (`fileRows`), the throughput table.
bool measureServer(const ServerSettings& settings, const QString& shopFile, const QString& work,
                   const ShopPicks& picks, int runs, const QString& filter, bool maintenance, int salesEach,
                   int poolSize, const QList<Row>& fileRows, QString* report, QString* error) {
    // connect() creates a new data module, so the one on the file has to go first. From here on
    // the program's folder is `work`, and the file's connection no longer exists. When this
    // function fails, DM1 may be null or set; the caller deletes it either way.
    delete DM1;
    DM1 = nullptr;
    // The folder is pointed at the server before connect(), which otherwise would look for a
    // database file there. Unlike prepareWorkFolder(), no shop file is copied in.
    if (!QDir().mkpath(QDir(work).filePath(QStringLiteral("backup"))) ||
        !QDir().mkpath(QDir(work).filePath(QStringLiteral("database"))) ||
        !pointFolderAtServer(work, settings, error))
        return false;
    // The empty database gets the schema at the first connection; the shop comes in as 数据恢复
    // restores a backup file into a server.
    if (!connect(work, error))
        return false;
    say(QStringLiteral("loading the shop into the server"));
    QElapsedTimer timer;
    timer.start();
    if (!restoreDatabaseFile(*DM1, shopFile, error))
        return false;
    // Used twice: in the heading of the report and, in milliseconds, as the restore row of the
    // comparison.
    const double loadSeconds = timer.elapsed() / 1000.0;
    Database& db = DM1->ADOConnection1;
    const QString version = db.scalar(QStringLiteral("show server_version")).toString();
    const QString fsync = db.scalar(QStringLiteral("show fsync")).toString();
    const QString buffers = db.scalar(QStringLiteral("show shared_buffers")).toString();
    const QString size =
        db.scalar(QStringLiteral("select pg_size_pretty(pg_database_size(current_database()))")).toString();

    // Neither a raw connection nor an SQLite handle is given, and no cold start is set, so the
    // cold figure is just whatever the first run meets.
    Harness harness(runs, nullptr, nullptr);
    harness.setFilter(filter);
    // Throughput and maintenance are not cases the filter can pick on the server; they run only
    // when everything is measured.
    const bool all = filter.isEmpty();
    measureScenarios(harness, picks, work, true);
    Row whole;
    whole.name = QStringLiteral("Peak memory of this benchmark process");
    whole.megabytes = peakMemoryMegabytes();
    harness.add(whole);

    QList<ThroughputResult> throughput;
    if (all) {
        say(QStringLiteral("throughput"));
        // Twice the pool is fetched so that each of the two passes has its own customers: with 20,
        // the first pass takes entries 0 to 19 and the second 20 to 39. Sharing them would leave
        // the second pass with customers whose arrears the first had already collected. If the
        // shop has fewer, mid() returns a shorter or empty list.
        const QList<qint64> pools = customersInArrears(db, picks.customerNumber, 2 * poolSize, 0);
        ThroughputPlan plan;
        plan.salesEach = salesEach;
        plan.saleCustomer = picks.customerNumber;
        plan.saleCustomerName = picks.name;
        int next = 0;
        for (int workstations : {4, 1}) {
            plan.workstations = workstations;
            plan.pool = pools.mid(next, poolSize);
            next += poolSize;
            // A separate date for each pass keeps their collections apart: 2031-01-04 for four
            // workstations, 2031-01-01 for one.
            plan.collectionDate = QDate(2031, 1, workstations);
            throughput << measureThroughput(db, work, plan);
        }
    }
    QList<std::pair<QString, QString>> fileOnly;
    if (all && maintenance) {
        // A backup of the server writes the same file; one run, as a restore is only the load above.
        say(QStringLiteral("maintenance"));
        const QString backup = QDir(backupFolder()).filePath(QStringLiteral("bench.bak"));
        harness.measure(backupCase(backup, 1));
        QFile::remove(backup);
        Row restore;
        restore.name = kRestoreCase;
        restore.ours = loadSeconds * 1000;
        restore.note = QStringLiteral("the load above, one run");
        harness.add(restore);
        // Compaction has no server row to set against the file's, so the comparison table gets the
        // reason instead of a figure.
        fileOnly.append({kCompactionCase, QStringLiteral("file only: dbcompact refuses a server")});
    }
    *report = QStringLiteral("- Server: PostgreSQL %1 on a local socket, fsync %2, shared_buffers %3; "
                             "the shop loaded in %4 s into %5\n"
                             "- Server cold is the first run; the server's caches were not emptied. "
                             "There is no raw side: Server/file compares the walls\n\n")
                  .arg(version, fsync, buffers)
                  .arg(loadSeconds, 0, 'f', 0)
                  .arg(size) +
              comparisonTable(fileRows, harness.rows(), fileOnly);
    if (!throughput.isEmpty())
        *report += QStringLiteral("\nThroughput of workstations saving and collecting at once:\n\n") +
                   throughputTable(throughput, salesEach, poolSize);
    return true;
}

} // namespace

// Runs in one of four roles: workstation child, memory child, fresh child, or the parent that
// prepares the shop, measures and reports. It returns 2 for an unknown scale name and 1 when the
// shop, a connection or the server part fails. Missed targets are stated in the report and do not
// change the exit code of 0.
int main(int argc, char* argv[]) {
    // Has to be set before QApplication is created, which is when Qt loads its platform plugin.
    // With "offscreen" no display is needed; a platform chosen by the user is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Handled before the option parser exists, so a workstation process needs only
    // QCoreApplication and no windows. Its own arguments begin after the program name and this
    // option, hence mid(2).
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("--") + kWorkstationOption) {
        QCoreApplication app(argc, argv);
        return workstationChild(app.arguments().mid(2));
    }
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Measures servicedesk on a generated shop."));
    parser.addHelpOption();
    const QCommandLineOption scaleOption(QStringLiteral("scale"),
                                         QStringLiteral("reference (default), 2x, small, demo or tiny."),
                                         QStringLiteral("name"), QStringLiteral("reference"));
    const QCommandLineOption customersOption(QStringLiteral("customers"), QStringLiteral("Customers."),
                                             QStringLiteral("n"));
    const QCommandLineOption salesOption(QStringLiteral("sales"), QStringLiteral("Sales."),
                                         QStringLiteral("n"));
    const QCommandLineOption repairsOption(QStringLiteral("repairs"), QStringLiteral("Repairs."),
                                           QStringLiteral("n"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed of the generator."),
                                        QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption dataOption(QStringLiteral("data-dir"),
                                        QStringLiteral("Where generated shops are kept (default: data beside "
                                                       "the program)."),
                                        QStringLiteral("dir"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Measured runs per case."),
                                        QStringLiteral("n"), QStringLiteral("7"));
    const QCommandLineOption outputOption(
        QStringLiteral("output"), QStringLiteral("Also write the report here."), QStringLiteral("file"));
    const QCommandLineOption generateOption(QStringLiteral("generate-only"),
                                            QStringLiteral("Make (or find) the shop, print its path, stop."));
    const QCommandLineOption noMaintenanceOption(QStringLiteral("no-maintenance"),
                                                 QStringLiteral("Skip backup, restore and compaction."));
    const QCommandLineOption onlyOption(
        QStringLiteral("only"), QStringLiteral("Measure only the cases whose name matches this pattern."),
        QStringLiteral("pattern"));
    const QCommandLineOption pgHostOption(
        QStringLiteral("pg-host"),
        QStringLiteral("Also measure on this PostgreSQL server (host or socket folder); the shop is loaded "
                       "into its database first."),
        QStringLiteral("host"));
    const QCommandLineOption pgPortOption(QStringLiteral("pg-port"), QStringLiteral("The server's port."),
                                          QStringLiteral("port"), QStringLiteral("5432"));
    const QCommandLineOption pgDatabaseOption(QStringLiteral("pg-database"),
                                              QStringLiteral("An empty database on the server."),
                                              QStringLiteral("name"), QStringLiteral("servicedesk"));
    const QCommandLineOption pgUserOption(QStringLiteral("pg-user"), QStringLiteral("The server's user."),
                                          QStringLiteral("name"), QStringLiteral("servicedesk"));
    const QCommandLineOption throughputSalesOption(QStringLiteral("throughput-sales"),
                                                   QStringLiteral("Sales each workstation saves."),
                                                   QStringLiteral("n"), QStringLiteral("50"));
    const QCommandLineOption throughputPoolOption(
        QStringLiteral("throughput-customers"),
        QStringLiteral("Customers in arrears the workstations collect from."), QStringLiteral("n"),
        QStringLiteral("20"));
    const QCommandLineOption childOption(QStringLiteral("memory-child"), QStringLiteral("Internal."));
    const QCommandLineOption freshChildOption(QStringLiteral("fresh-child"), QStringLiteral("Internal."));
    const QCommandLineOption noFreshOption(QStringLiteral("no-fresh"),
                                           QStringLiteral("Skip the first clicks in fresh processes."));
    const QCommandLineOption workOption(QStringLiteral("work"), QStringLiteral("Internal."),
                                        QStringLiteral("dir"));
    parser.addOptions({scaleOption,
                       customersOption,
                       salesOption,
                       repairsOption,
                       seedOption,
                       dataOption,
                       runsOption,
                       outputOption,
                       generateOption,
                       noMaintenanceOption,
                       onlyOption,
                       pgHostOption,
                       pgPortOption,
                       pgDatabaseOption,
                       pgUserOption,
                       throughputSalesOption,
                       throughputPoolOption,
                       childOption,
                       freshChildOption,
                       noFreshOption,
                       workOption});
    // process() ends the program by itself for --help and for unknown options.
    parser.process(app);

    // The child roles leave before any scale or data folder is looked at: they use the parent's
    // work folder as it stands and must neither make nor remove one.
    if (parser.isSet(childOption))
        return memoryChild(parser.value(workOption));
    if (parser.isSet(freshChildOption))
        return freshChild(parser.value(workOption), parser.value(onlyOption));

    // The named scale comes first and the single counts replace parts of it: "--scale tiny --sales
    // 500" keeps the tiny numbers of customers and repairs. The counts in the braces of "small"
    // follow the order of the fields: customers, sales, repairs.
    ShopScale scale = referenceScale();
    const QString scaleName = parser.value(scaleOption);
    if (scaleName == QStringLiteral("2x"))
        scale = doubleScale();
    else if (scaleName == QStringLiteral("small"))
        scale = {10000, 50000, 50000};
    else if (scaleName == QStringLiteral("tiny"))
        scale = tinyScale();
    else if (scaleName == QStringLiteral("demo"))
        scale = demoScale();
    else if (scaleName != QStringLiteral("reference")) {
        say(QStringLiteral("unknown scale ") + scaleName);
        return 2;
    }
    if (parser.isSet(customersOption))
        scale.customers = parser.value(customersOption).toInt();
    if (parser.isSet(salesOption))
        scale.sales = parser.value(salesOption).toInt();
    if (parser.isSet(repairsOption))
        scale.repairs = parser.value(repairsOption).toInt();
    const quint64 seed = parser.value(seedOption).toULongLong();
    // Zero, a negative number or text that is not a number all end up as one run, so there is at
    // least one measurement to take a median of.
    const int runs = std::max(1, parser.value(runsOption).toInt());
    const QString dataDir =
        parser.isSet(dataOption)
            ? QDir(parser.value(dataOption)).absolutePath()
            : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));

    const bool server = parser.isSet(pgHostOption);
    QString error;
    QString shopFile;
    QElapsedTimer timer;
    timer.start();
    // Asked before ensureShop(), after which the file exists in either case. It only chooses the
    // wording in the report; a shop upgraded from an earlier schema also counts as generated.
    const bool cached = QFileInfo(cachedShopFile(dataDir, scale, seed)).isFile();
    if (!ensureShop(dataDir, kDefaultDatabasePassword, scale, seed, &shopFile, &error,
                    [&timer](const QString& step) {
                        say(QStringLiteral("generating: %1 (%2 s)")
                                .arg(step)
                                .arg(timer.elapsed() / 1000.0, 0, 'f', 1));
                    })) {
        say(QStringLiteral("cannot generate the shop: ") + error);
        return 1;
    }
    const QString generated =
        cached ? QStringLiteral("cached")
               : QStringLiteral("generated in %1 s").arg(timer.elapsed() / 1000.0, 0, 'f', 0);
    // Stops before a work copy is made. The path is the only thing this function prints to stdout,
    // so a script can capture it while the progress goes to stderr.
    if (parser.isSet(generateOption)) {
        std::printf("%s\n", qPrintable(shopFile));
        return 0;
    }

    // Each run works on its own copy, so runs on one data folder at the same time leave each other alone.
    const QString work =
        QDir(dataDir).filePath(QStringLiteral("run-%1").arg(QCoreApplication::applicationPid()));
    say(QStringLiteral("copying the shop to ") + work);
    if (!prepareWorkFolder(work, shopFile, &error) || !connect(work, &error)) {
        say(error);
        return 1;
    }
    RawConnection raw;
    if (!raw.open(databasePath(), databasePassword(), &error)) {
        say(QStringLiteral("raw connection: ") + error);
        return 1;
    }
    ShopPicks picks;
    // The values are chosen once, from the unchanged copy, and used for the file, the fresh
    // children and the server alike, so all of them search for the same things.
    if (!pickFromShop(DM1->ADOConnection1, &picks, &error)) {
        say(QStringLiteral("cannot pick the values to type: ") + error);
        return 1;
    }
    savePicks(work, picks);
    // Counted before the first case, as the scenarios save records of their own. The size is that
    // of the kept shop file, not of the work copy.
    const QString shop =
        QStringLiteral("%1 customers, %2 sales, %3 repairs, %4 account entries (%5 unpaid), %6 payments; "
                       "%7 MB; seed %8, %9")
            .arg(countOf(QStringLiteral("select count(*) from 客户信息")))
            .arg(countOf(QStringLiteral("select count(*) from dinggou")))
            .arg(countOf(QStringLiteral("select count(*) from 维修记录")))
            .arg(countOf(QStringLiteral("select count(*) from 帐款明细")))
            .arg(countOf(
                QStringLiteral("select count(*) from 帐款明细 where 付款情况='未付款' and 应付金额<>0")))
            .arg(countOf(QStringLiteral("select count(*) from 收款记录")))
            .arg(QFileInfo(shopFile).size() / 1048576.0, 0, 'f', 0)
            .arg(seed)
            .arg(generated);
    say(shop);

    Harness harness(runs, &raw, sd::SqliteBackend::handleOf(DM1->ADOConnection1));
    // As just after the program opened the file (the file itself stays in the system's cache).
    harness.setColdStart([&raw] {
        if (sqlite3* db =
                sd::SqliteBackend::handleOf(DM1->ADOConnection1)) // none while compaction has the file
            sqlite3_db_release_memory(db);
        raw.releaseCache();
    });
    harness.setFilter(parser.value(onlyOption));
    measureScenarios(harness, picks, work, true);
    // Placed between the scenarios and the maintenance: it repeats rows that must already exist,
    // and its children open the work database, which the maintenance part later replaces.
    if (!parser.isSet(noFreshOption)) {
        say(QStringLiteral("first clicks in fresh processes"));
        Row resident;
        resident.name = QStringLiteral("Resident memory once connected, in a fresh process (median)");
        // The row is added after the call, not before, so the list of rows is not changed while
        // the function goes through it.
        resident.megabytes = measureFreshFirstClicks(harness, work);
        resident.target = Target::Resident;
        harness.add(resident);
    }
    const bool maintenance = std::any_of(kMaintenanceCases.begin(), kMaintenanceCases.end(),
                                         [&harness](const QString& name) { return harness.matches(name); });
    if (maintenance && !parser.isSet(noMaintenanceOption)) {
        say(QStringLiteral("maintenance"));
        measureMaintenance(harness, raw);
    }
    Row whole;
    whole.name = QStringLiteral("Peak memory of this benchmark process");
    whole.megabytes = peakMemoryMegabytes();
    harness.add(whole);

    // Put together after every part on the file has run, so the table includes the fresh figures
    // and the maintenance rows. With 7 runs, %5 is 7 and %6 is 7 times kShortCaseFactor.
    QString report =
        QStringLiteral("- Machine: %1\n- Software: Qt %2, SQLCipher on SQLite %3\n- Shop: %4\n"
                       "- Each figure is the median of %5 runs after one warm-up run (%6 when the first of "
                       "them took under 1 ms; exports: 3; backup and restore: 3, compaction: 1, no "
                       "warm-up); \"Cold\" is the wall time of "
                       "each case's first run, begun with empty page caches\n\n")
            .arg(machineText(), QString::fromLatin1(qVersion()), QString::fromLatin1(sqlite3_libversion()),
                 shop)
            .arg(runs)
            .arg(runs * kShortCaseFactor) +
        harness.table() +
        (harness.allMet() ? QStringLiteral("\nEvery target met.\n")
                          : QStringLiteral("\nSome targets not met.\n"));
    // The server comes last because it gives up both connections to the file; from the harness
    // only the finished rows are still used. Its folder lies inside `work`, so removing `work`
    // clears it as well.
    if (server) {
        raw.close();
        ServerSettings settings;
        settings.host = parser.value(pgHostOption);
        settings.port = parser.value(pgPortOption);
        settings.database = parser.value(pgDatabaseOption);
        settings.user = parser.value(pgUserOption);
        const QString serverWork = QDir(work).filePath(QStringLiteral("server"));
        QString serverReport;
        if (!measureServer(settings, shopFile, serverWork, picks, runs, parser.value(onlyOption),
                           !parser.isSet(noMaintenanceOption), parser.value(throughputSalesOption).toInt(),
                           parser.value(throughputPoolOption).toInt(), harness.rows(), &serverReport,
                           &error)) {
            // The report has not been printed yet at this point, so a failure on the server ends
            // the run without the file's figures.
            say(QStringLiteral("server: ") + error);
            delete DM1;
            DM1 = nullptr;
            QDir(work).removeRecursively();
            return 1;
        }
        report += QStringLiteral("\n### On a PostgreSQL server\n\n") + serverReport;
    }
    // Written as UTF-8 bytes whatever the locale, since the text contains characters such as × and
    // →.
    std::printf("%s", report.toUtf8().constData());
    if (parser.isSet(outputOption)) {
        QFile out(parser.value(outputOption));
        // The report is already on stdout by now, so a file that cannot be written is only
        // mentioned on stderr.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(report.toUtf8()) < 0)
            say(QStringLiteral("cannot write ") + parser.value(outputOption));
    }
    // Both connections are closed before the work folder is removed, as its database file is still
    // open through them. The generated shop in the data folder stays for later runs.
    delete DM1;
    DM1 = nullptr;
    raw.close();
    QDir(work).removeRecursively();
    return 0;
}
