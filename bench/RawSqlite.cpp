/*
 * Runs SQL straight through the SQLite C API and records what another connection runs, so that the
 * two can be compared. A StatementTrace collects the expanded text and row count of each statement
 * while it lives; RawConnection::runAll() then steps those texts for as many rows on its own
 * connection. Column values are folded into g_sink so that reading them cannot be dropped. The
 * aggregate registered by open() keeps its state in the single g_scan, so two statements using it
 * must not run interleaved.
 */
#include "RawSqlite.h"

#include "core/data/DM1.h"

#include <sqlite3.h>

#include <vector>

#include <QFileInfo>

namespace sd::bench {

namespace {

QString errorOf(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Integers and booleans are bound as 64-bit integers and doubles as they are; any other type goes
// in as its text. SQLITE_TRANSIENT makes SQLite copy that text, which is needed because the buffer
// is gone on return.
bool bindValue(sqlite3_stmt* st, int index, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return sqlite3_bind_null(st, index) == SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return sqlite3_bind_int64(st, index, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(st, index, value.toDouble()) == SQLITE_OK;
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(st, index, text.constData(), static_cast<int>(text.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
}

// Keeps the reads of every column from being optimised away.
volatile qint64 g_sink = 0;

// The program's aggregate that gathers a large list's rowids and footer sums inside the statement
// (sd_scan_rowids, src/db/SqliteBackend.cpp), done the plain way, so the program's own statements
// can be replayed here.
struct RawScan {
    std::vector<qint64> ids;
    std::vector<qint64> sums;
};

void rawScanStep(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto* scan = static_cast<RawScan*>(sqlite3_user_data(context));
    if (argc < 1)
        return;
    scan->ids.push_back(sqlite3_value_int64(argv[0]));
    // Grows the sums from zero on the first row and changes nothing afterwards. Rows (7, 100, 5)
    // and (9, 50, 1) leave ids {7, 9} and sums {150, 6}.
    scan->sums.resize(static_cast<size_t>(argc - 1));
    for (int i = 1; i < argc; ++i)
        scan->sums[static_cast<size_t>(i - 1)] += sqlite3_value_int64(argv[i]);
}

void rawScanFinal(sqlite3_context* context) {
    auto* scan = static_cast<RawScan*>(sqlite3_user_data(context));
    g_sink = g_sink + static_cast<qint64>(scan->ids.size());
    // The state outlives the statement, so it has to be emptied here or the next scan would add to
    // these sums.
    scan->ids = {};
    scan->sums.clear();
    sqlite3_result_null(context);
}

RawScan g_scan;

} // namespace

RawConnection::~RawConnection() {
    close();
}

// Closes any earlier connection first. On failure the message is fetched before close(), because
// it is read from the handle.
bool RawConnection::open(const QString& path, const QString& key, QString* error) {
    close();
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("no file ") + path;
        return false;
    }
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        if (error)
            *error = errorOf(m_db);
        close();
        return false;
    }
    const QByteArray k = key.toUtf8();
    // Has to come before anything reads the file. A wrong key shows only at the first read, which
    // is the select on sqlite_master below.
    sqlite3_key(m_db, k.constData(), static_cast<int>(k.size()));
    // Waits up to two seconds for a lock held by another connection before reporting busy.
    sqlite3_busy_timeout(m_db, 2000);
    sqlite3_create_function_v2(m_db, "sd_scan_rowids", -1, SQLITE_UTF8, &g_scan, nullptr, rawScanStep,
                               rawScanFinal, nullptr);
    // The program's connection keeps as many decrypted pages.
    const QByteArray setup =
        "PRAGMA cache_size = -" + QByteArray::number(kPageCacheKiB) + "; select count(*) from sqlite_master";
    if (sqlite3_exec(m_db, setup.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (error)
            *error = errorOf(m_db);
        close();
        return false;
    }
    return true;
}

void RawConnection::close() {
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void RawConnection::releaseCache() {
    if (m_db)
        sqlite3_db_release_memory(m_db);
}

qint64 RawConnection::run(const BoundStatement& statement, QString* error, qint64 limit) {
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = statement.sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, sql.constData(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) {
        if (error)
            *error = errorOf(m_db);
        return -1;
    }
    for (int i = 0; i < statement.params.size(); ++i)
        bindValue(st, i + 1, statement.params[i]);
    const int columns = sqlite3_column_count(st);
    qint64 rows = 0;
    qint64 sink = 0;
    // Starting at DONE lets a limit of 0 through the loop condition for exactly one step. With a
    // limit of 3 the loop stops after the third row, leaving rc at SQLITE_ROW, which is therefore
    // accepted below as success.
    int rc = SQLITE_DONE;
    // A statement that gave no row in the run was still run to its end once.
    while ((limit < 0 || rows < limit || (limit == 0 && rows == 0 && rc == SQLITE_DONE)) &&
           (rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                sink += sqlite3_column_int64(st, c);
                break;
            case SQLITE_FLOAT:
                sink += static_cast<qint64>(sqlite3_column_double(st, c));
                break;
            case SQLITE_TEXT:
                // The text is fetched before its byte count, so that the length is that of the
                // UTF-8 form.
                sink += sqlite3_column_text(st, c)[0] + sqlite3_column_bytes(st, c);
                break;
            case SQLITE_BLOB:
                sink += sqlite3_column_bytes(st, c);
                break;
            default:
                break;
            }
        }
    }
    g_sink = g_sink + sink;
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        if (error)
            *error = errorOf(m_db);
        sqlite3_finalize(st);
        return -1;
    }
    sqlite3_finalize(st);
    return rows;
}

bool RawConnection::runAll(const QStringList& statements, const QList<qint64>& rows, QString* error) {
    for (qsizetype i = 0; i < statements.size(); ++i) {
        // No parameters are bound, as traced texts carry their values. A statement without a
        // recorded count gets -1 and is stepped to its end.
        if (run({statements[i], {}}, error, rows.value(i, -1)) < 0)
            return false;
    }
    return true;
}

// SQLite keeps one trace callback per connection and a new one replaces it, so two traces on the
// same connection must not overlap.
StatementTrace::StatementTrace(sqlite3* db) : m_db(db) {
    sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW, &StatementTrace::callback, this);
}

StatementTrace::~StatementTrace() {
    sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
}

// A row event carries only the statement handle. If a prepared statement ran twice and stands at
// entries 4 and 9, its rows are counted on entry 9.
int StatementTrace::callback(unsigned kind, void* context, void* statement, void*) {
    auto* self = static_cast<StatementTrace*>(context);
    if (kind == SQLITE_TRACE_ROW) {
        // The latest run of this statement.
        const qsizetype at = self->m_handles.lastIndexOf(statement);
        if (at >= 0)
            ++self->m_rows[at];
        return 0;
    }
    if (kind != SQLITE_TRACE_STMT)
        return 0;
    // The expanded text is allocated by SQLite and must be freed here. When it is null the run is
    // not recorded, and the three lists stay equally long.
    char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    if (expanded) {
        self->m_statements << QString::fromUtf8(expanded);
        self->m_rows << 0;
        self->m_handles << statement;
        sqlite3_free(expanded);
    }
    return 0;
}

} // namespace sd::bench
