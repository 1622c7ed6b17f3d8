#pragma once

#include "RawSqlite.h"

#include <QList>
#include <QString>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

class QTableView;
class QWidget;

namespace sd::bench {

// What a measurement is held to.
enum class Target {
    Interactive, // a search, lookup, report or save: < 50 ms wall and ≤ 2 × raw (or < 20 ms); its
                 // first click in a fresh process < 100 ms
    AllRecords,  // a window over every record of a table: < 1 s wall, also on the first click in a
                 // fresh process
    Export,      // < 2 s
    Login,       // < 150 ms
    Memory,      // < 250 MB peak for the whole process
    Backup,      // ≤ 1.5 × raw (`cp` of the same file and `sync`)
    Resident,    // < 80 MB resident
    None,        // measured and shown, no target
};

inline constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
// How many times the runs a case gets whose first counted run took under a millisecond.
inline constexpr int kShortCaseFactor = 5;

struct Row {
    QString name;
    QString note;            // rows shown, file size …
    double cold = kNone;     // wall of the first run, begun with empty page caches
    double ours = kNone;     // our code path: handler, statements, grid model, footers, visible cells
    double paint = kNone;    // painting the window afterwards
    double raw = kNone;      // the same statements on the raw SQLite API
    double coldOurs = kNone; // our side of the first run, painting not included
    double rawCold = kNone;  // the raw side's first run, begun with empty page caches
    // In a process of its own started for this case alone: the first click (wall, and our side
    // without the painting), the raw side's first run there, and the click after.
    double fresh = kNone;
    double freshOurs = kNone;
    double freshRaw = kNone;
    double freshSecond = kNone;
    double megabytes = kNone;
    Target target = Target::None;
    QString failure; // the run did not do what it should (a message missing …)

    double wall() const { return std::isnan(paint) ? ours : ours + paint; }
    double ratio() const { return std::isnan(raw) || raw <= 0 ? kNone : ours / raw; }
    // As ratio(): our side against the raw side, the painting left out.
    double freshRatio() const { return std::isnan(freshRaw) || freshRaw <= 0 ? kNone : freshOurs / freshRaw; }
    QString targetText() const;
    // Empty when there is no target.
    QString verdict() const;
};

double median(std::vector<double> values);
double peakMemoryMegabytes(); // VmHWM of this process

// One measured user action.
struct Case {
    QString name;
    Target target = Target::Interactive;
    int runs = 0; // 0: the harness's default
    bool warmUp = true;
    // Untimed, before every run.
    std::function<void()> prepare;
    // Timed: what the user's click or key starts.
    std::function<void()> act;
    // Views whose visible cells are read inside the timed part, as the view asks for them.
    std::function<QList<QTableView*>()> views;
    // The window painted after the timed part, timed on its own.
    std::function<QWidget*()> window;
    // The statements the window ran, read after a run (a read: the raw side replays what was traced
    // during the run in a transaction it rolls back).
    std::function<QList<BoundStatement>()> statements;
    // A write: the raw side replays every statement traced during the run as it was.
    bool replayTrace = false;
    // A read traced as a write would be: its replay is rolled back all the same.
    bool replayRolledBack = false;
    // Untimed, before the raw side runs: put back what the run wrote, so the replay does the same work.
    std::function<void()> beforeRaw;
    // After every run: a failure text, or empty.
    std::function<QString()> check;
    // An error box shown during the run is the expected outcome rather than a failure.
    bool errorExpected = false;
    // After the last run: rows shown and the like.
    std::function<QString()> note;
    // Untimed, after every run (undo what the run changed outside the database).
    std::function<void()> cleanup;
};

class Harness {
public:
    // Without `raw` (a server database) only our side is measured.
    Harness(int runs, RawConnection* raw, sqlite3* tracedConnection);

    // Run before the first run of each case: empties the page caches, so that run is cold.
    void setColdStart(std::function<void()> coldStart) { m_coldStart = std::move(coldStart); }

    // Only cases whose name matches this pattern are measured (all when empty).
    void setFilter(const QString& pattern) { m_filter = pattern; }
    bool matches(const QString& name) const;
    void measure(const Case& c);
    void add(const Row& row) { m_rows << row; }
    const QList<Row>& rows() const { return m_rows; }
    QList<Row>& rows() { return m_rows; }

    // A Markdown table of every row.
    QString table() const;
    bool allMet() const;

private:
    int m_runs;
    RawConnection* m_raw;
    sqlite3* m_traced; // the data module's connection
    QList<Row> m_rows;
    QString m_filter;
    std::function<void()> m_coldStart;
};

// Reads every cell a view shows right now.
void readVisibleCells(QTableView* view);

} // namespace sd::bench
