/*
 * Runs SQL for the program against either an encrypted SQLite file or a PostgreSQL server, behind
 * one interface. Database owns whichever connection is open, and Statement prepares, binds and
 * steps one command on it, choosing its path by whether m_server is set. SQLite reads go back to a
 * small cache in Database when their Statement ends, while server statements are named and
 * released by name. ReadSnapshot and Transaction wrap BEGIN and its ending in object lifetimes.
 * Errors are kept as text in the Statement and copied out through the optional error pointers.
 */
#include "common/Database.h"

#include "common/Dialect.h"
#include "platform/PageRegion.h"

#include <atomic>
#include <libpq-fe.h>
#include <mutex>
#include <sqlite3.h>
#include <string_view>

#include <QFileInfo>

namespace sd {

namespace {
QString errorText(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("database is not open");
}

// Tries the primary message of the result, then its full message, then the connection's own. The
// later steps matter when there is no result at all, or when the failure carries no separate
// fields, as with a lost connection.
QString serverErrorText(const PGconn* pg, const PGresult* result = nullptr) {
    // A statement's error is its message alone, as SQLite's is, without "ERROR:" and position.
    const char* message = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (!message || !*message)
        message = result ? PQresultErrorMessage(result) : nullptr;
    if (!message || !*message)
        message = pg ? PQerrorMessage(pg) : "database is not open";
    return QString::fromUtf8(message).trimmed();
}

// Type OIDs of the server's results (pg_type.h).
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kNumeric = 1700
};

// Installed by openServer in place of libpq's default, which prints the server's notices to
// stderr.
void ignoreNotice(void*, const char*) {}

// The aggregate behind Database::scanRowids; its user data is the connection's m_scan.
void scanStep(sqlite3_context* context, int argc, sqlite3_value** argv) {
    RowidScan* scan = *static_cast<RowidScan**>(sqlite3_user_data(context));
    // The first argument is the rowid and each further one feeds the sum at its position, so a
    // call with three arguments needs exactly two sums. scan is null except while scanRowids is
    // running, which makes any other use of the function an SQL error.
    if (!scan || argc < 1 || static_cast<size_t>(argc - 1) != scan->sums.size()) {
        sqlite3_result_error(context, "row scan outside scanRowids", -1);
        return;
    }
    scan->ids.push_back(sqlite3_value_int64(argv[0]));
    for (int i = 1; i < argc; ++i) {
        const size_t k = static_cast<size_t>(i - 1);
        switch (sqlite3_value_type(argv[i])) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
            // The builtin stores the wrapped result even when it overflows, so a sum whose
            // overflow flag is set has no meaning. The flag also stops further additions to that
            // column, while the ids and the other sums go on.
            if (!scan->overflow[k] &&
                __builtin_add_overflow(scan->sums[k], sqlite3_value_int64(argv[i]), &scan->sums[k]))
                scan->overflow[k] = 1;
            break;
        default:
            // Reals, text and blobs are left out of the sum, and the flag tells the caller that
            // the sums do not cover every value.
            scan->wholeNumbers = false;
        }
    }
}

// The results have already been left in the RowidScan, so the SQL value is just NULL. SQLite also
// calls this when no row matched, and the scan then stays empty.
void scanFinal(sqlite3_context* context) {
    sqlite3_result_null(context);
}

// How many prepared statements a connection keeps for reuse; the oldest goes first.
constexpr size_t kPreparedStatements = 48;

// Looks only at how the text begins, after white space. The destructor of Statement uses it to
// decide whether the kept statements must go.
bool isSchemaChange(const QString& sql) {
    const QStringView text = QStringView(sql).trimmed();
    for (const QLatin1StringView verb :
         {QLatin1StringView("create"), QLatin1StringView("drop"), QLatin1StringView("alter")}) {
        if (text.startsWith(verb, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
} // namespace

Database::~Database() {
    close();
}

namespace {
std::atomic<quint64> g_opens{0};

// The page size of the shop's files (SQLCipher 3's), and the decrypted pages all connections of
// the program keep at most: the main connection's 64 MiB and room for a few short ones.
constexpr size_t kFilePageSize = 1024;
constexpr size_t kCachedPages = 65536;

// Gives SQLite one reserved region for every connection's decrypted pages, before the first open.
// Otherwise each page a connection keeps is a heap allocation of its own, and a fresh process
// faults its memory in a page at a time: the first list of 2 000 000 account entries at 2× read
// some 80 000 pages and took 1.1–1.4 s on its first click against 0.6–0.8 s on the second. The
// region is asked for in huge pages where the system offers them; it takes memory only as it is
// used. Should SQLite already be running, or for a file with larger pages, pages come from the
// heap as before.
void reservePageCache() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The configuration calls are accepted only before SQLite is initialised, so this must
        // come before the first sqlite3_open_v2 in the process. call_once makes later opens, from
        // any thread, skip it or wait for it to finish.
        int header = 0;
        if (sqlite3_config(SQLITE_CONFIG_PCACHE_HDRSZ, &header) != SQLITE_OK)
            return;
        // Each slot holds a page and SQLite's header for it, rounded up to a multiple of 8. With a
        // header of 100 bytes, 1124 would become 1128.
        const size_t line = (kFilePageSize + static_cast<size_t>(header) + 7) & ~size_t(7);
        const size_t size = line * kCachedPages;
        void* region = platform::reservePageRegion(size);
        if (!region)
            return;
        if (sqlite3_config(SQLITE_CONFIG_PAGECACHE, region, static_cast<int>(line),
                           static_cast<int>(kCachedPages)) != SQLITE_OK)
            platform::releasePageRegion(region, size);
    });
}
} // namespace

bool Database::open(const QString& path, const QString& key, QString* error, bool create) {
    close();
    // Each attempt to open takes a new number from a counter shared by the whole program, so two
    // connections, or two openings of the same object, never carry the same serial.
    m_openSerial = ++g_opens;
    // The text is built by the caller before this runs, which matters because close() drops the
    // handle the message is read from. sqlite3_open_v2 usually leaves a handle even on failure, so
    // that has to be closed too.
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        close();
        return false;
    };
    if (!create && !QFileInfo(path).isFile())
        return fail(QStringLiteral("file not found: ") + path);
    reservePageCache();
    int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    QByteArray nativePath = path.toUtf8();
    int rc = sqlite3_open_v2(nativePath.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK)
        return fail(errorText(m_db));
    m_path = path;
    QByteArray k = key.toUtf8();
    // The key has to be set before anything reads the file. The query on sqlite_master further
    // down is the first read, and so the point where a wrong key shows up.
    if (sqlite3_key(m_db, k.constData(), static_cast<int>(k.size())) != SQLITE_OK)
        return fail(errorText(m_db));
    sqlite3_busy_timeout(m_db, 2000);
    const QByteArray scanName = kRowidScanFunction.toUtf8();
    // SQLite is given the address of m_scan, not its value, so scanRowids can switch the target
    // without registering the function again. The Database must therefore stay at the same address
    // while it is open. The -1 allows any number of arguments, which scanStep checks itself.
    if (sqlite3_create_function_v2(m_db, scanName.constData(), -1, SQLITE_UTF8, &m_scan, nullptr, scanStep,
                                   scanFinal, nullptr) != SQLITE_OK)
        return fail(errorText(m_db));
    // The key is only checked when a page is read.
    if (sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(errorText(m_db));
    return true;
}

bool Database::openServer(const ServerSettings& settings, QString* error) {
    close();
    m_openSerial = ++g_opens;
    QList<QByteArray> keys;
    QList<QByteArray> values;
    auto add = [&](const char* key, const QString& value) {
        // An empty setting is left out altogether, so libpq falls back to its own default or
        // environment variable for it.
        if (!value.isEmpty()) {
            keys << QByteArray(key);
            values << value.toUtf8();
        }
    };
    add("host", settings.host);
    add("port", settings.port);
    add("dbname", settings.database);
    add("user", settings.user);
    add("password", settings.password);
    add("sslmode", settings.sslmode);
    add("application_name", kServerApplicationName);
    add("client_encoding", QStringLiteral("UTF8"));
    add("connect_timeout", QStringLiteral("10"));
    std::vector<const char*> k;
    std::vector<const char*> v;
    // The pointers are taken only once both lists are complete, and they borrow from the lists,
    // which therefore have to live until PQconnectdbParams returns. The null at the end of each
    // array marks its end for libpq.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(values[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    m_pg = PQconnectdbParams(k.data(), v.data(), 0);
    if (!m_pg || PQstatus(m_pg) != CONNECTION_OK) {
        if (error)
            *error = m_pg ? serverErrorText(m_pg) : QStringLiteral("out of memory");
        close();
        return false;
    }
    PQsetNoticeProcessor(m_pg, ignoreNotice, nullptr);
    m_path = QStringLiteral("postgresql://%1@%2:%3/%4")
                 .arg(QString::fromUtf8(PQuser(m_pg)), QString::fromUtf8(PQhost(m_pg)),
                      QString::fromUtf8(PQport(m_pg)), QString::fromUtf8(PQdb(m_pg)));
    return true;
}

void Database::close() {
    // Kept statements are finalized while their connection still exists. A Statement still alive
    // elsewhere does not block the close: sqlite3_close_v2 lets the connection linger until its
    // last statement is finalized.
    clearPrepared();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    if (m_pg) {
        PQfinish(m_pg);
        m_pg = nullptr;
    }
    m_unreleased.clear();
    m_serverChanges = 0;
    m_path.clear();
}

QString Database::nextStatementName() {
    // Statements a failed transaction could not release go once the connection is usable again.
    if (!m_unreleased.empty() && PQtransactionStatus(m_pg) != PQTRANS_INERROR) {
        // The names are moved to a local list first, because releaseStatement may append to
        // m_unreleased while the loop runs.
        const std::vector<QByteArray> names = std::move(m_unreleased);
        m_unreleased.clear();
        for (const QByteArray& name : names)
            releaseStatement(name);
    }
    return QStringLiteral("sd%1").arg(++m_statementCounter);
}

void Database::releaseStatement(const QByteArray& name) {
    if (!m_pg)
        return;
    // Inside a failed transaction the server refuses everything but its ending, so a DEALLOCATE
    // would be lost. The name is put aside and nextStatementName releases it later.
    if (PQtransactionStatus(m_pg) == PQTRANS_INERROR) {
        m_unreleased.push_back(name);
        return;
    }
    PQclear(PQexec(m_pg, QByteArray("DEALLOCATE " + name).constData()));
}

// Takes the statement out of the cache, so two live Statements with the same SQL never step the
// same sqlite3_stmt. The second one finds nothing and prepares its own.
sqlite3_stmt* Database::takePrepared(const QString& sql) {
    for (auto it = m_prepared.rbegin(); it != m_prepared.rend(); ++it) {
        if (it->first == sql) {
            sqlite3_stmt* stmt = it->second;
            // The base() of a reverse iterator points one element past the one it refers to, so it
            // is advanced once before the conversion to erase the entry just found.
            m_prepared.erase(std::next(it).base());
            return stmt;
        }
    }
    return nullptr;
}

void Database::keepPrepared(const QString& sql, sqlite3_stmt* stmt) {
    // The reset ends a read that was left half way, as scalar() does after its first row, and so
    // lets go of the file. It also reports the error of a failed last step, and such a statement
    // is dropped instead of kept.
    if (sqlite3_reset(stmt) != SQLITE_OK || sqlite3_clear_bindings(stmt) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return;
    }
    if (m_prepared.size() >= kPreparedStatements) {
        sqlite3_finalize(m_prepared.front().second);
        m_prepared.erase(m_prepared.begin());
    }
    m_prepared.emplace_back(sql, stmt);
}

void Database::clearPrepared() {
    for (const auto& entry : m_prepared)
        sqlite3_finalize(entry.second);
    m_prepared.clear();
}

bool Database::scanRowids(const QString& sql, const QVariantList& params, int sumColumns, RowidScan* out,
                          QString* error) {
    if (!m_db) {
        if (error)
            *error = QStringLiteral("a row scan needs a database file");
        return false;
    }
    out->ids.clear();
    // Sized before the run because scanStep compares the number of sums with its arguments. The
    // sql has to call the scan function with the rowid and exactly sumColumns further values.
    out->sums.assign(static_cast<size_t>(sumColumns), 0);
    out->overflow.assign(static_cast<size_t>(sumColumns), 0);
    out->wholeNumbers = true;
    m_scan = out;
    Statement st(*this, sql);
    st.bindAll(params);
    const bool ok = st.exec();
    // out belongs to the caller, so the pointer is cleared as soon as the run is over, whether it
    // succeeded or not.
    m_scan = nullptr;
    if (!ok && error)
        *error = st.error();
    return ok;
}

bool Database::execScript(const QString& sql, QString* error) {
    if (m_pg) {
        // Unlike a prepared statement, PQexec takes several commands in one string. It returns the
        // last result, or that of the command that failed, after which the rest are not run.
        PGresult* result = PQexec(m_pg, sql.toUtf8().constData());
        const ExecStatusType status = PQresultStatus(result);
        const bool ok =
            status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY;
        if (!ok && error)
            *error = serverErrorText(m_pg, result);
        PQclear(result);
        return ok;
    }
    if (!m_db) {
        if (error)
            *error = errorText(nullptr);
        return false;
    }
    clearPrepared(); // scripts change the schema
    char* message = nullptr;
    QByteArray text = sql.toUtf8();
    if (sqlite3_exec(m_db, text.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        if (error)
            *error = message ? QString::fromUtf8(message) : errorText(m_db);
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool Database::exec(const QString& sql, const QVariantList& params, QString* error) {
    Statement st(*this, sql);
    st.bindAll(params);
    if (!st.exec()) {
        if (error)
            *error = st.error();
        return false;
    }
    return true;
}

QVariant Database::scalar(const QString& sql, const QVariantList& params, QString* error) {
    Statement st(*this, sql);
    st.bindAll(params);
    // An invalid result can mean a NULL, no row or a failure. Without a row, error receives the
    // statement's text, which is empty if the query simply found nothing.
    if (st.next())
        return st.value(0);
    if (error)
        *error = st.error();
    return {};
}

bool Database::inTransaction() const {
    // Anything but idle counts, including a transaction that has failed and still needs its
    // ROLLBACK.
    if (m_pg)
        return PQtransactionStatus(m_pg) != PQTRANS_IDLE;
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

bool Database::tableExists(const QString& name) {
    return scalar(dialect::tableExistsSql(isServer()), {name}).toLongLong() > 0;
}

bool Database::indexExists(const QString& name) {
    return scalar(dialect::indexExistsSql(isServer()), {name}).toLongLong() > 0;
}

QString Database::lastErrorText() const {
    if (m_pg)
        return serverErrorText(m_pg);
    return errorText(m_db);
}

qint64 Database::changes() const {
    if (m_pg)
        return m_serverChanges;
    return m_db ? sqlite3_changes(m_db) : 0;
}

Statement::Statement(Database& db, const QString& sql) : m_db(db.handle()) {
    if (PGconn* pg = db.serverHandle()) {
        m_server = &db;
        const QByteArray name = db.nextStatementName().toUtf8();
        PGresult* result =
            PQprepare(pg, name.constData(), dialect::serverSql(sql).toUtf8().constData(), 0, nullptr);
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            m_error = serverErrorText(pg, result);
        else
            m_name = name;
        PQclear(result);
        return;
    }
    if (!m_db) {
        m_error = errorText(nullptr);
        return;
    }
    m_owner = &db;
    m_sql = sql;
    m_stmt = db.takePrepared(sql);
    if (m_stmt)
        return;
    QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()), &m_stmt, &tail) !=
        SQLITE_OK) {
        m_error = errorText(m_db);
        m_stmt = nullptr;
        return;
    }
    if (!m_stmt) {
        m_error = QStringLiteral("empty statement");
        return;
    }
    // Trailing blanks and semicolons are tolerated, so "SELECT 1; " passes. Anything else after
    // the first statement is refused, because SQLite would prepare the first and silently ignore
    // the rest.
    while (tail && *tail && (*tail == ' ' || *tail == '\n' || *tail == '\r' || *tail == '\t' || *tail == ';'))
        ++tail;
    if (tail && *tail) {
        m_error = QStringLiteral("only one statement is allowed");
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

Statement::~Statement() {
    // Reads are kept for their next use, writes are not; a statement of a connection since closed
    // or reopened is not handed back to it.
    const bool own = m_stmt && m_owner && m_owner->handle() == m_db;
    if (own && sqlite3_stmt_readonly(m_stmt)) {
        m_owner->keepPrepared(m_sql, m_stmt);
    } else if (m_stmt) {
        // After a change of the schema a kept statement would report a missing table only when
        // run instead of when prepared.
        if (own && isSchemaChange(m_sql))
            m_owner->clearPrepared();
        sqlite3_finalize(m_stmt);
    }
    PQclear(m_result);
    PQclear(m_description);
    if (!m_name.isEmpty())
        m_server->releaseStatement(m_name);
}

void Statement::bind(int index, const QVariant& value) {
    if (m_server) {
        if (index < 1)
            return;
        // Positions count from 1 and may be bound in any order. Binding 3 first makes a list of
        // three, and 1 and 2 are sent as NULL unless they are bound later.
        while (m_params.size() < index)
            m_params << QVariant();
        m_params[index - 1] = value;
        return;
    }
    if (!m_stmt)
        return;
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_stmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite take its own copy. bytes goes out of scope before the
            // statement is stepped, so a borrowed pointer would dangle.
            rc = sqlite3_bind_blob(m_stmt, index, bytes.constData(), static_cast<int>(bytes.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        default: {
            QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, text.constData(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT);
        }
        }
    }
    // Only the first failure is kept. next() refuses to run while m_error is set, so a bad binding
    // stops the statement before it has any effect.
    if (rc != SQLITE_OK && m_error.isEmpty())
        m_error = errorText(m_db);
}

void Statement::bindAll(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

bool Statement::runOnServer() {
    PGconn* pg = m_server->serverHandle();
    const int count = static_cast<int>(m_params.size());
    // Sized once and never grown, since values points into these buffers until the call returns. A
    // NULL parameter is left as a null pointer in values.
    std::vector<QByteArray> texts(static_cast<size_t>(count));
    std::vector<const char*> values(static_cast<size_t>(count), nullptr);
    std::vector<int> lengths(static_cast<size_t>(count), 0);
    std::vector<int> formats(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        const QVariant& v = m_params[i];
        const auto at = static_cast<size_t>(i);
        if (!v.isValid() || v.isNull())
            continue;
        // Text with no declared type: the server gives each parameter the type its place asks
        // for, as SQLite compares by the column's affinity.
        switch (v.typeId()) {
        case QMetaType::Bool:
            texts[at] = v.toBool() ? "1" : "0";
            break;
        case QMetaType::Double:
            // Seventeen significant digits bring any double back unchanged: 0.1 is sent as
            // 0.10000000000000001.
            texts[at] = QByteArray::number(v.toDouble(), 'g', 17);
            break;
        case QMetaType::QByteArray:
            texts[at] = "\\x" + v.toByteArray().toHex(); // bytea's text form
            break;
        default:
            texts[at] = v.toString().toUtf8();
        }
        values[at] = texts[at].constData();
        lengths[at] = static_cast<int>(texts[at].size());
    }
    m_result =
        PQexecPrepared(pg, m_name.constData(), count, values.data(), lengths.data(), formats.data(), 0);
    const ExecStatusType status = PQresultStatus(m_result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        m_error = serverErrorText(pg, m_result);
        PQclear(m_result);
        m_result = nullptr;
        return false;
    }
    const char* changed = PQcmdTuples(m_result);
    // The count is taken after every successful run. For a SELECT the server reports the rows
    // returned, so changes() has to be read directly after the write it is meant for.
    m_server->m_serverChanges = changed && *changed ? QByteArray(changed).toLongLong() : 0;
    return true;
}

bool Statement::next() {
    if (m_server) {
        if (m_name.isEmpty() || !m_error.isEmpty())
            return false;
        // The first call runs the statement and fetches its whole result, and later calls only
        // move m_row. With three rows it goes from -1 to 2, and the fourth call returns false and
        // leaves it there.
        if (!m_result && !runOnServer())
            return false;
        if (m_row + 1 >= PQntuples(m_result))
            return false;
        ++m_row;
        return true;
    }
    if (!m_stmt || !m_error.isEmpty())
        return false;
    // Once SQLite has reported the end, another step starts the statement over. Callers should
    // therefore stop at the first false.
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        m_error = errorText(m_db);
    return false;
}

bool Statement::exec() {
    while (next()) {
    }
    return m_error.isEmpty();
}

void Statement::reset() {
    if (m_server) {
        PQclear(m_result);
        m_result = nullptr;
        m_row = -1;
        m_params.clear();
        // Without a name the prepare itself failed, and that error must outlive the reset because
        // the statement can never run.
        if (!m_name.isEmpty())
            m_error.clear();
        return;
    }
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    m_error.clear();
}

// Gives the columns of a server statement before it has run, by asking the server to describe it
// once and keeping the answer. When a result exists, it is used instead and no extra round trip is
// made.
const pg_result* Statement::shape() const {
    if (m_result)
        return m_result;
    if (!m_description && !m_name.isEmpty()) {
        auto* self = const_cast<Statement*>(this);
        self->m_description = PQdescribePrepared(m_server->serverHandle(), m_name.constData());
    }
    return m_description;
}

int Statement::columnCount() const {
    if (m_server)
        return shape() ? PQnfields(shape()) : 0;
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QString Statement::columnName(int column) const {
    if (m_server)
        return shape() ? QString::fromUtf8(PQfname(shape(), column)) : QString();
    return m_stmt ? QString::fromUtf8(sqlite3_column_name(m_stmt, column)) : QString();
}

bool Statement::serverValueAt(int column) const {
    return m_result && m_row >= 0 && m_row < PQntuples(m_result) && column >= 0 &&
           column < PQnfields(m_result) && !PQgetisnull(m_result, m_row, column);
}

// Copies text and bytes out of the memory the Cell borrows, so the QVariant remains usable after
// the statement has moved on.
QVariant Cell::toVariant() const {
    switch (kind) {
    case Kind::Integer:
        return QVariant(static_cast<qlonglong>(integer));
    case Kind::Real:
        return QVariant(real);
    case Kind::Text:
        return QVariant(QString::fromUtf8(data, size));
    case Kind::Blob:
        return QVariant(QByteArray(data, size));
    case Kind::Null:
        break;
    }
    return {};
}

QVariant Statement::value(int column) const {
    if (m_server)
        return cell(column).toVariant();
    if (!m_stmt)
        return {};
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT: {
        if (column < 0)
            return {};
        const char* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        const std::string_view read(bytes, static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)));
        if (static_cast<size_t>(column) >= m_lastText.size())
            m_lastText.resize(static_cast<size_t>(column) + 1);
        LastText& last = m_lastText[static_cast<size_t>(column)];
        // Decoding is skipped when a column repeats its last text, and the same QString is shared
        // instead. If three rows in a row hold "cash", it is decoded once. The read flag tells a
        // slot not yet used from one that holds an empty text.
        if (!last.read || last.bytes != read) {
            last.read = true;
            last.bytes.assign(read);
            last.text = QString::fromUtf8(read.data(), static_cast<qsizetype>(read.size()));
        }
        return QVariant(last.text);
    }
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, column)),
                                   sqlite3_column_bytes(m_stmt, column)));
    default:
        return {};
    }
}

// Avoids the copies value() makes, at the price of borrowed data. Text from the server lasts as
// long as the result. SQLite's pointers last only until the next step or reset, or a conversion of
// the same column.
Cell Statement::cell(int column) const {
    Cell cell;
    if (m_server) {
        if (!serverValueAt(column))
            return cell;
        const char* text = PQgetvalue(m_result, m_row, column);
        const int length = PQgetlength(m_result, m_row, column);
        switch (PQftype(m_result, column)) {
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid:
            cell.kind = Cell::Kind::Integer;
            cell.integer = QByteArray(text, length).toLongLong();
            return cell;
        case kBool:
            cell.kind = Cell::Kind::Integer;
            cell.integer = text[0] == 't' ? 1 : 0;
            return cell;
        case kNumeric: {
            // Sums of BIGINT columns come back as numeric: whole numbers stay integers.
            const QByteArray digits(text, length);
            bool whole = false;
            // "1200" becomes the integer 1200. "12.50" does not parse as a whole number and
            // becomes the real 12.5, as does a sum too large for 64 bits.
            cell.integer = digits.toLongLong(&whole);
            cell.kind = whole ? Cell::Kind::Integer : Cell::Kind::Real;
            if (!whole)
                cell.real = digits.toDouble();
            return cell;
        }
        case kFloat4:
        case kFloat8:
            cell.kind = Cell::Kind::Real;
            cell.real = QByteArray(text, length).toDouble();
            return cell;
        case kBytea: {
            size_t size = 0;
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
            // The unescaped bytes are held in a member so that the Cell can point at them. The
            // next bytea read from this statement replaces them, so only one such Cell is valid at
            // a time.
            m_cellBytes = QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
            PQfreemem(bytes);
            cell.kind = Cell::Kind::Blob;
            cell.data = m_cellBytes.constData();
            cell.size = m_cellBytes.size();
            return cell;
        }
        default:
            cell.kind = Cell::Kind::Text;
            cell.data = text;
            cell.size = length;
            return cell;
        }
    }
    if (!m_stmt)
        return cell;
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        cell.kind = Cell::Kind::Integer;
        cell.integer = sqlite3_column_int64(m_stmt, column);
        break;
    case SQLITE_FLOAT:
        cell.kind = Cell::Kind::Real;
        cell.real = sqlite3_column_double(m_stmt, column);
        break;
    case SQLITE_TEXT:
        cell.kind = Cell::Kind::Text;
        cell.data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        cell.size = sqlite3_column_bytes(m_stmt, column);
        break;
    case SQLITE_BLOB:
        cell.kind = Cell::Kind::Blob;
        cell.data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        cell.size = sqlite3_column_bytes(m_stmt, column);
        break;
    default:
        break;
    }
    return cell;
}

bool Statement::isInteger(int column) const {
    // Goes by the converted value, so server booleans and whole numerics count as integers too.
    if (m_server)
        return value(column).typeId() == QMetaType::LongLong;
    return m_stmt && sqlite3_column_type(m_stmt, column) == SQLITE_INTEGER;
}

qint64 Statement::integer(int column) const {
    if (m_server)
        return value(column).toLongLong();
    return m_stmt ? sqlite3_column_int64(m_stmt, column) : 0;
}

ReadSnapshot::ReadSnapshot(Database& db) {
    // Stays inactive on a server or inside a transaction already begun, whose ending belongs to
    // someone else. A plain BEGIN takes no lock, so the snapshot is fixed by the first read after
    // it and not here.
    if (db.isOpen() && !db.isServer() && !db.inTransaction() && db.exec(QStringLiteral("BEGIN")))
        m_db = &db;
}

ReadSnapshot::~ReadSnapshot() {
    // Ending a transaction that wrote nothing only lets the file go; should it fail, the rollback
    // does the same.
    if (m_db && m_db->inTransaction() && !m_db->exec(QStringLiteral("COMMIT")))
        m_db->exec(QStringLiteral("ROLLBACK"));
}

Transaction::Transaction(Database& db) : m_db(db) {
    // IMMEDIATE takes SQLite's write lock at once, waiting up to the busy timeout. A reason for
    // failure stays in m_error, and commit() reports it, so callers may go without checking
    // earlier.
    m_active = db.exec(QStringLiteral("BEGIN IMMEDIATE"), {}, &m_error);
    // A server's BEGIN keeps no other writer out: without the lock two workstations could both
    // read the same max + 1, or check a row another one is about to change.
    if (m_active && db.isServer() && !db.scalar(dialect::writeLockSql(), {}, &m_error).isValid())
        rollback();
}

Transaction::~Transaction() {
    rollback();
}

bool Transaction::commit(QString* error) {
    if (!m_active) {
        if (error)
            *error = m_error.isEmpty() ? QStringLiteral("no transaction is active") : m_error;
        return false;
    }
    if (!m_db.exec(QStringLiteral("COMMIT"), {}, &m_error)) {
        if (error)
            *error = m_error;
        rollback();
        return false;
    }
    m_active = false;
    return true;
}

void Transaction::rollback() {
    if (m_active) {
        // SQLite ends the transaction by itself after some errors, such as a full disk, and a
        // ROLLBACK would then fail. Clearing m_active makes a second call, including the one from
        // the destructor, do nothing.
        if (m_db.inTransaction())
            m_db.exec(QStringLiteral("ROLLBACK"));
        m_active = false;
    }
}

} // namespace sd
