/*
 * Runs user actions repeatedly and times three things: the program's own path, the painting of its
 * window, and a replay of the same SQL on a plain SQLite connection. measure() takes one Case
 * through its callbacks in a fixed order and appends a Row of medians; table() and allMet() read
 * those rows afterwards. NaN (kNone) means "not measured" throughout, so each comparison is
 * written for the side a NaN should fall on. measure() leaves the fresh figures and the megabytes
 * at NaN; a caller supplies them through add() or the mutable rows().
 */
#include "Harness.h"

#include "gui/ui/Dialogs.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTableView>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace sd::bench {

namespace {

double elapsedMs(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Precision falls as the value grows: 3.456 gives 3.46, 34.56 gives 34.6 and 345.6 gives 346. NaN
// becomes a dash.
QString ms(double value) {
    if (std::isnan(value))
        return QStringLiteral("—");
    return QString::number(value, 'f', value < 10 ? 2 : (value < 100 ? 1 : 0));
}

// The most rows a view shows at once; a view not laid out yet must not read a whole result.
constexpr int kMaxVisibleRows = 100;

} // namespace

// Wording only: verdict() compares against its own literals, so a changed limit has to be edited
// in both places.
QString Row::targetText() const {
    switch (target) {
    case Target::Interactive:
        return QStringLiteral("first < 100 ms, then < 50 ms, ≤ 2× raw or < 20 ms");
    case Target::AllRecords:
        return QStringLiteral("first and then < 1 s");
    case Target::Export:
        return QStringLiteral("< 2 s");
    case Target::Login:
        return QStringLiteral("< 150 ms");
    case Target::Memory:
        return QStringLiteral("< 250 MB");
    case Target::Backup:
        return QStringLiteral("≤ 1.5× cp + sync");
    case Target::Resident:
        return QStringLiteral("< 80 MB");
    case Target::None:
        break;
    }
    return QStringLiteral("—");
}

// A failure outranks the limits and is reported even for Target::None. Without one, None gives an
// empty string, which table() shows as a dash and allMet() accepts.
QString Row::verdict() const {
    if (!failure.isEmpty())
        return QStringLiteral("**no**: ") + failure;
    QStringList missed;
    switch (target) {
    // The floor is the raw side in a fresh process where one was run; the ratio in this process
    // only without it (see docs/performance.md: here the raw connection keeps a large list's pages
    // between runs and the program's does not).
    case Target::Interactive:
        if (!std::isnan(fresh) && !(fresh < 100))
            missed << QStringLiteral("first click");
        // The ratio counts only from 20 ms up: 12 ms against 4 ms raw passes in spite of its ratio
        // of 3, while 30 ms against 10 ms is missed.
        if (!std::isnan(fresh) && !(fresh < 20) && freshRatio() > 2)
            missed << QStringLiteral("first click's ratio");
        // Negated so that a NaN wall counts as missed; `wall() >= 50` would let it pass.
        if (!(wall() < 50))
            missed << QStringLiteral("wall");
        if (std::isnan(fresh) && !(wall() < 20) && !std::isnan(ratio()) && ratio() > 2)
            missed << QStringLiteral("ratio");
        break;
    case Target::AllRecords:
        // No short time excuses the ratio for this target: 300 ms against 100 ms raw is missed
        // although both are far below a second.
        if (!std::isnan(fresh) && !(fresh < 1000))
            missed << QStringLiteral("first click");
        if (!std::isnan(fresh) && freshRatio() > 2)
            missed << QStringLiteral("first click's ratio");
        if (!(wall() < 1000))
            missed << QStringLiteral("wall");
        if (std::isnan(fresh) && !std::isnan(ratio()) && ratio() > 2)
            missed << QStringLiteral("ratio");
        break;
    case Target::Export:
        if (!(wall() < 2000))
            missed << QStringLiteral("wall");
        break;
    case Target::Login:
        if (!(wall() < 150))
            missed << QStringLiteral("wall");
        break;
    case Target::Memory:
        if (!(megabytes < 250))
            missed << QStringLiteral("memory");
        break;
    case Target::Backup:
        // A NaN ratio, left when there is no raw figure, is a miss here, whereas the Interactive
        // and AllRecords ratios pass on NaN.
        if (!(ratio() <= 1.5))
            missed << QStringLiteral("ratio");
        break;
    case Target::Resident:
        if (!(megabytes < 80))
            missed << QStringLiteral("memory");
        break;
    case Target::None:
        return {};
    }
    return missed.isEmpty() ? QStringLiteral("yes")
                            : QStringLiteral("**no**: ") + missed.join(QStringLiteral(", "));
}

// Works on its own copy, since it sorts: {9, 1, 2} gives 2 and {1, 2, 4, 9} gives 3. The values
// must hold no NaN, which would break the ordering std::sort relies on; an empty list gives NaN.
double median(std::vector<double> values) {
    if (values.empty())
        return kNone;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double peakMemoryMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return kNone;
    // The multiline option lets ^ match at the start of any line, as the entry sits in the middle
    // of the file. The value is in kB: 204800 gives 200 MB.
    static const QRegularExpression hwm(QStringLiteral("^VmHWM:\\s*(\\d+)\\s*kB"),
                                        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = hwm.match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toDouble() / 1024.0 : kNone;
}

void readVisibleCells(QTableView* view) {
    if (!view || !view->isVisible())
        return;
    QAbstractItemModel* model = view->model();
    if (!model || model->rowCount() == 0)
        return;
    const int rows = model->rowCount();
    int first = std::max(0, view->rowAt(0));
    // rowAt() gives -1 when the rows end above the bottom edge. The last row of the model then
    // stands in, cut to kMaxVisibleRows from the first: with 250,000 rows and first 0, rows 0 to
    // 99 are read.
    int last = view->rowAt(view->viewport()->height() - 1);
    if (last < 0)
        last = rows - 1;
    last = std::min(last, first + kMaxVisibleRows - 1);
    const int columns = model->columnCount();
    for (int r = first; r <= last; ++r) {
        for (int c = 0; c < columns; ++c)
            model->data(model->index(r, c), Qt::DisplayRole);
    }
}

Harness::Harness(int runs, RawConnection* raw, sqlite3* tracedConnection)
    : m_runs(runs), m_raw(raw), m_traced(tracedConnection) {}

// One run goes: prepare, act with the cell reads, painting, check, beforeRaw, replay, cleanup. The
// first run to fail sets the row's failure text; the later runs still take place and are timed. A
// case the filter rejects leaves no row.
void Harness::measure(const Case& c) {
    if (!matches(c.name))
        return;
    std::fprintf(stderr, "  %s\n", qPrintable(c.name));
    const int runs = c.runs > 0 ? c.runs : m_runs;
    const int first = c.warmUp ? 1 : 0; // the first run counted
    // With a warm-up and 10 runs the loop goes round 11 times. Not const, because a very short
    // case raises it further down.
    int total = first + runs;
    std::vector<double> ours, paint, raw;
    Row row;
    row.name = c.name;
    row.target = c.target;
    for (int i = 0; i < total; ++i) {
        if (c.prepare)
            c.prepare();
        QCoreApplication::processEvents();
        // Cleared after prepare(), which may raise boxes itself, so that the checks below see only
        // what the timed action showed.
        Dialogs::clearShown();
        // Emptied as late as possible: prepare() may read the database and would fill the caches
        // again.
        if (i == 0 && m_coldStart)
            m_coldStart();

        // The raw side replays the program's own statements: those of a write as they were, those
        // of a read in one read transaction, rolled back so that nothing it ran can change the file.
        const bool replay = c.replayTrace || c.statements;
        std::unique_ptr<StatementTrace> trace;
        if (replay && m_raw)
            trace = std::make_unique<StatementTrace>(m_traced);
        QElapsedTimer timer;
        timer.start();
        c.act();
        if (c.views) {
            for (QTableView* view : c.views())
                readVisibleCells(view);
        }
        // Read before the trace is copied, so the copying is not charged to our side.
        const double o = elapsedMs(timer);
        const QStringList traced = trace ? trace->statements() : QStringList();
        const QList<qint64> tracedRows = trace ? trace->rows() : QList<qint64>();
        // Unhooks the callback so that painting is timed without it; the copies above hold what
        // the replay needs.
        trace.reset();

        double p = kNone;
        if (QWidget* window = c.window ? c.window() : nullptr) {
            timer.restart();
            QCoreApplication::sendPostedEvents();
            // Renders the window into a pixmap, which forces a full paint. The posted events go
            // first so that pending layout work is included.
            window->grab();
            p = elapsedMs(timer);
        }
        if (!c.errorExpected && row.failure.isEmpty()) {
            for (const Dialogs::Shown& shown : Dialogs::shown()) {
                if (shown.icon == Dialogs::Icon::Error || shown.icon == Dialogs::Icon::None)
                    row.failure = QStringLiteral("error shown: ") + shown.text;
            }
        }
        if (c.check && row.failure.isEmpty())
            row.failure = c.check();

        double r = kNone;
        QString rawError;
        if (c.beforeRaw && m_raw)
            c.beforeRaw();
        if (m_raw && replay) {
            // Only a replayTrace case that is neither AllRecords nor marked replayRolledBack runs
            // unwrapped, with its own transaction statements, and so really writes again.
            const bool rollBack = c.replayRolledBack || c.target == Target::AllRecords || !c.replayTrace;
            QStringList statements = traced;
            QList<qint64> rows = tracedRows;
            if (rollBack) {
                // The program's own read transaction (a snapshot over a search's statements) is
                // the one around the whole replay.
                static const QRegularExpression transaction(
                    QStringLiteral("^\\s*(begin|commit|end|rollback)\\b"),
                    QRegularExpression::CaseInsensitiveOption);
                // Goes backwards so that a removal does not shift the entries still to be visited.
                // Both lists lose the same index because runAll() pairs them by position.
                for (qsizetype k = statements.size() - 1; k >= 0; --k) {
                    if (transaction.match(statements[k]).hasMatch()) {
                        statements.removeAt(k);
                        rows.removeAt(k);
                    }
                }
            }
            timer.restart();
            if (rollBack)
                m_raw->runAll({QStringLiteral("BEGIN")}, {0});
            if (!m_raw->runAll(statements, rows, &rawError) && row.failure.isEmpty())
                row.failure = QStringLiteral("raw: ") + rawError;
            // Runs even after a failed replay, so that the connection does not enter the next run
            // with a transaction open.
            if (rollBack)
                m_raw->runAll({QStringLiteral("ROLLBACK")}, {0});
            r = elapsedMs(timer);
        }
        if (c.cleanup)
            c.cleanup();
        if (i == 0)
            row.cold = std::isnan(p) ? o : o + p;
        // Under a millisecond a busy machine's scheduling moves a run's time by a good part of
        // itself: such a case's medians are taken over kShortCaseFactor times the runs.
        if (i == first && total == first + runs && !std::isnan(o) && o < 1.0)
            total = first + runs * kShortCaseFactor;
        if (i == 0) {
            row.coldOurs = o;
            row.rawCold = r;
        }
        if (i >= first) {
            ours.push_back(o);
            if (!std::isnan(p))
                paint.push_back(p);
            if (!std::isnan(r))
                raw.push_back(r);
        }
    }
    row.ours = median(ours);
    row.paint = median(paint);
    row.raw = median(raw);
    if (c.note)
        row.note = c.note();
    m_rows << row;
}

// Matches anywhere in the name, ignoring case. A pattern that does not compile matches nothing.
bool Harness::matches(const QString& name) const {
    return m_filter.isEmpty() ||
           name.contains(QRegularExpression(m_filter, QRegularExpression::CaseInsensitiveOption));
}

QString Harness::table() const {
    QStringList lines;
    lines << QStringLiteral(
                 "| Scenario | Rows | Fresh first ms | Fresh raw ms | Fresh ratio | Cold ms | Ours ms "
                 "| Paint ms | Wall ms | Raw ms | Ours/raw | Target | Met |")
          << QStringLiteral("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|---|");
    for (const Row& r : m_rows) {
        // A row with megabytes shows them in the wall column, as memory rows have no column of
        // their own.
        const QString wall = std::isnan(r.megabytes)
                                 ? ms(r.wall())
                                 : QString::number(r.megabytes, 'f', 0) + QStringLiteral(" MB");
        const QString ratio =
            std::isnan(r.ratio()) ? QStringLiteral("—") : QString::number(r.ratio(), 'f', 2);
        const QString verdict = r.verdict().isEmpty() ? QStringLiteral("—") : r.verdict();
        const QString freshRatio =
            std::isnan(r.freshRatio()) ? QStringLiteral("—") : QString::number(r.freshRatio(), 'f', 2);
        // The first arg() call fills %1 to %9 and the second %10 to %13, so the values must stay
        // in the order of the thirteen header columns.
        lines << QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 | %9 | %10 | %11 | %12 | %13 |")
                     .arg(r.name, r.note.isEmpty() ? QStringLiteral("—") : r.note, ms(r.fresh),
                          ms(r.freshRaw), freshRatio, ms(r.cold), ms(r.ours), ms(r.paint), wall)
                     .arg(ms(r.raw), ratio, r.targetText(), verdict);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Also true when there are no rows, as after a filter that matched no case.
bool Harness::allMet() const {
    return std::all_of(m_rows.begin(), m_rows.end(), [](const Row& r) {
        const QString v = r.verdict();
        return v.isEmpty() || v == QStringLiteral("yes");
    });
}

} // namespace sd::bench
