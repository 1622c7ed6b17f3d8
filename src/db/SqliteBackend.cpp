/*
 * Runs the program's SQL on one encrypted SQLite file and gives the SQL fragments that depend on
 * this engine. open() makes the connection and proves the key by a first read; prepare() then
 * hands out SqliteStatement objects, which borrow their compiled statement from the connection's
 * small cache and give read-only ones back when destroyed. Whatever changes the schema empties
 * that cache. The row scan passes its target through m_scan, a pointer that the SQL function
 * registered in open() reads while gatherRowids runs. Copies and change stamps work on the file
 * itself, by its path, instead of through SQL.
 */
#include "db/SqliteBackend.h"

#include "common/DatabaseStamp.h"
#include "common/FileUtil.h"
#include "db/PageMemory.h"
#include "db/ShopSchema.h"

#include <mutex>
#include <sqlite3.h>
#include <string>
#include <string_view>

#include <QFileInfo>

namespace sd {

namespace {

// How long a statement waits for a lock another connection of the program holds (a reader at a
// commit); a write transaction's first lock is waited for in slices of kLockSliceMs instead.
constexpr int kBusyTimeoutMs = 2000;
constexpr int kLockSliceMs = 100;

// SQLite keeps one message per connection, that of its latest call, so this has to be asked right
// after the failure and before anything else runs on the handle.
QString errorText(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("database is not open");
}

const QString kRowidScanFunction = QStringLiteral("sd_scan_rowids");

// The aggregate behind gatherRowids; its user data is the connection's m_scan.
void scanStep(sqlite3_context* context, int argc, sqlite3_value** argv) {
    // The user data is the address of the pointer, so each run sees the scan that gatherRowids has
    // set at that moment, and null outside of it. The argument count must be one rowid plus one
    // value per sum: with two sums, argc is 3.
    RowidScan* scan = *static_cast<RowidScan**>(sqlite3_user_data(context));
    if (!scan || argc < 1 || static_cast<size_t>(argc - 1) != scan->sums.size()) {
        sqlite3_result_error(context, "row scan outside gatherRowids", -1);
        return;
    }
    // Rowids are appended as the rows arrive, which makes their order that of the inner statement.
    scan->ids.push_back(sqlite3_value_int64(argv[0]));
    for (int i = 1; i < argc; ++i) {
        const size_t k = static_cast<size_t>(i - 1);
        switch (sqlite3_value_type(argv[i])) {
        // A null adds nothing to the sum and does not count as a value that is not whole.
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
            // Once a sum has left the 64-bit range its flag stays set and later rows are not
            // added; the number left in sums is then meaningless. The other columns go on being
            // summed.
            if (!scan->overflow[k] &&
                __builtin_add_overflow(scan->sums[k], sqlite3_value_int64(argv[i]), &scan->sums[k]))
                scan->overflow[k] = 1;
            break;
        // A real, text or blob value cannot be summed exactly here. The scan still runs to its
        // end, but gatherRowids then returns false.
        default:
            scan->wholeNumbers = false;
        }
    }
}

// SQLite demands a result from an aggregate; the real one already lies in the RowidScan, so the
// single row returned is just null.
void scanFinal(sqlite3_context* context) {
    sqlite3_result_null(context);
}

// How many prepared statements a connection keeps for reuse; the oldest goes first.
constexpr size_t kPreparedStatements = 48;

// Looks at the first word alone, whatever its case: "  Drop table x" counts, a statement that
// starts with a comment does not. A needless match costs no more than preparing the kept
// statements again.
bool isSchemaChange(const QString& sql) {
    const QStringView text = QStringView(sql).trimmed();
    for (const QLatin1StringView verb :
         {QLatin1StringView("create"), QLatin1StringView("drop"), QLatin1StringView("alter")}) {
        if (text.startsWith(verb, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The page size of the shop's files (SQLCipher 3's), and the decrypted pages all connections of
// the program keep in the reserved region at most: the main connection's 40 MiB (kPageCacheKiB) and
// room for a few short ones. Only slots ever used take memory.
constexpr size_t kFilePageSize = 1024;
// 65536 slots of 1024 bytes are 64 MiB, which leaves 24 MiB beside the main connection's 40.
constexpr size_t kCachedPages = 65536;

// One compiled statement, borrowed from the connection's cache or prepared anew. The first error
// is kept in m_error and stops next() until reset(), so a failed bind shows when the statement is
// run. Without a compiled statement the readers return empty values instead of calling SQLite.
class SqliteStatement : public BackendStatement {
public:
    SqliteStatement(const std::shared_ptr<SqliteBackend>& owner, const QString& sql)
        : m_owner(owner), m_db(owner->handle()), m_sql(sql) {
        // A statement from the cache was reset and its bindings cleared when it was put there, so
        // it can be bound at once. It also passed the single-statement test below when it was
        // first prepared.
        m_stmt = owner->takePrepared(sql);
        if (m_stmt)
            return;
        // The tail pointer set by the prepare call points into these bytes, so they must live
        // until the check for a second statement is done.
        QByteArray text = sql.toUtf8();
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()), &m_stmt, &tail) !=
            SQLITE_OK) {
            m_error = errorText(m_db);
            m_stmt = nullptr;
            return;
        }
        // SQLite reports success but compiles nothing for text that holds just blanks or comments.
        if (!m_stmt) {
            m_error = QStringLiteral("empty statement");
            return;
        }
        // SQLite compiles up to the end of the first statement and leaves the rest in tail.
        // "select 1; " is accepted, while "select 1; select 2" is refused, since its second part
        // would otherwise be dropped silently.
        while (tail && *tail &&
               (*tail == ' ' || *tail == '\n' || *tail == '\r' || *tail == '\t' || *tail == ';'))
            ++tail;
        if (tail && *tail) {
            m_error = QStringLiteral("only one statement is allowed");
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
        }
    }

    ~SqliteStatement() override {
        // Also covers a statement that was refused in the constructor: there is nothing to
        // release, and the cache is left as it was.
        if (!m_stmt)
            return;
        // Reads are kept for their next use, writes are not; a statement of a connection since
        // closed is not handed back to it.
        const std::shared_ptr<SqliteBackend> owner = m_owner.lock();
        // SQLite counts a plain BEGIN, COMMIT or ROLLBACK as read-only too, so these are kept as
        // well; BEGIN IMMEDIATE is not.
        if (owner && sqlite3_stmt_readonly(m_stmt)) {
            owner->keepPrepared(m_sql, m_stmt);
            return;
        }
        // After a change of the schema a kept statement would report a missing table only when
        // run instead of when prepared.
        if (owner && isSchemaChange(m_sql))
            owner->clearPrepared();
        // Still valid after the backend is gone: sqlite3_close_v2 keeps the connection alive until
        // its last statement is finalized.
        sqlite3_finalize(m_stmt);
    }

    bool isValid() const override { return m_stmt != nullptr; }

    // Parameters are numbered from 1, as in SQLite. The type held by the variant decides how the
    // value is stored; a type without a case of its own is bound as its text.
    void bind(int index, const QVariant& value) override {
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
            // SQLITE_TRANSIENT makes SQLite take its own copy, which it needs because the local
            // buffer is gone before the statement runs.
            case QMetaType::QByteArray: {
                QByteArray bytes = value.toByteArray();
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
        // Keeps the first failure: a later bind that succeeds does not hide it, and one that fails
        // does not replace it.
        if (rc != SQLITE_OK && m_error.isEmpty())
            m_error = errorText(m_db);
    }

    // False means either the end of the rows or an error, and m_error tells which. SQLite starts a
    // finished statement over when it is stepped again, so the first false ends the reading.
    bool next() override {
        if (!m_stmt || !m_error.isEmpty())
            return false;
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            m_error = errorText(m_db);
        return false;
    }

    // SQLite refuses new bindings on a statement that has been stepped and not reset. Clearing the
    // old ones turns a parameter that is not bound again into null instead of the last run's
    // value.
    void reset() override {
        if (m_stmt) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
        m_error.clear();
    }

    int columnCount() const override { return m_stmt ? sqlite3_column_count(m_stmt) : 0; }

    QString columnName(int column) const override {
        return m_stmt ? QString::fromUtf8(sqlite3_column_name(m_stmt, column)) : QString();
    }

    // Gives the real table and column behind a result column, even where the query renames them.
    // An expression such as count(*) has no origin and gives an empty one.
    ColumnOrigin columnOrigin(int column) const override {
        if (!m_stmt)
            return {};
        const char* table = sqlite3_column_table_name(m_stmt, column);
        const char* name = sqlite3_column_origin_name(m_stmt, column);
        if (!table || !name)
            return {};
        return {QString::fromUtf8(table), QString::fromUtf8(name)};
    }

    // The text of a text column, shared with the row before when it holds the same bytes (a long
    // list repeats its names and dates): one allocation less for each repeat.
    const QString& lastText(int column) const {
        // The text is fetched before its length, the order SQLite asks for, so that the length is
        // that of the UTF-8 form. Callers have already found the column to be text, so the pointer
        // can be used without a test.
        const char* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        const std::string_view read(bytes, static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)));
        if (static_cast<size_t>(column) >= m_lastText.size())
            m_lastText.resize(static_cast<size_t>(column) + 1);
        LastText& last = m_lastText[static_cast<size_t>(column)];
        // The read flag is needed for an empty first text: its bytes equal those of a fresh slot,
        // which would otherwise pass as already decoded. For the rows "a", "a", "b" the text is
        // decoded twice.
        if (!last.read || last.bytes != read) {
            last.read = true;
            last.bytes.assign(read);
            last.text = QString::fromUtf8(read.data(), static_cast<qsizetype>(read.size()));
        }
        // The reference points into m_lastText, which may grow at the next call for another
        // column; the callers here copy the string at once.
        return last.text;
    }

    QVariant value(int column) const override {
        if (!m_stmt)
            return {};
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(m_stmt, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_stmt, column));
        // A negative column would become a huge index in lastText once cast to size_t.
        case SQLITE_TEXT:
            return column < 0 ? QVariant() : QVariant(lastText(column));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, column)),
                                       sqlite3_column_bytes(m_stmt, column)));
        default:
            return {};
        }
    }

    QString text(int column) const override {
        if (!m_stmt || column < 0)
            return {};
        // The type is asked before any text is fetched, since a conversion by SQLite can change
        // what it reports. An integer 12 goes through value() and gives "12"; a null gives a null
        // string.
        const int type = sqlite3_column_type(m_stmt, column);
        if (type == SQLITE_TEXT)
            return lastText(column);
        return type == SQLITE_NULL ? QString() : value(column).toString();
    }

    bool isInteger(int column) const override {
        return m_stmt && sqlite3_column_type(m_stmt, column) == SQLITE_INTEGER;
    }

    // SQLite converts what is not an integer: null gives 0 and the text "12abc" gives 12. Where
    // that matters, isInteger() has to be asked first.
    qint64 integer(int column) const override { return m_stmt ? sqlite3_column_int64(m_stmt, column) : 0; }

    // Hands out text and blobs without a copy: data points into SQLite's own memory and holds
    // until the statement is stepped, reset or finalized. A null column leaves the cell as
    // constructed.
    Cell cell(int column) const override {
        Cell cell;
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

private:
    // Weak, so that a statement left over somewhere does not hold the connection open; the
    // destructor uses it to see whether the cache still exists.
    std::weak_ptr<SqliteBackend> m_owner;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    // The exact text is the key under which the statement goes back to the cache.
    QString m_sql;
    // By column, the last text read and its bytes: a value repeated down a column (a date, a
    // township, a clerk, a payment state) is decoded once and then shared.
    struct LastText {
        bool read = false;
        std::string bytes;
        QString text;
    };
    // Grows to the highest text column read so far. It belongs to this object and not to the
    // cached statement, so a reused statement starts with no remembered texts.
    mutable std::vector<LastText> m_lastText;
};

} // namespace

// Returns null with the reason in error if any step fails. The steps have an order: the key must
// be set before the first read, and the busy timeout too, so that this read can wait for a lock.
std::shared_ptr<SqliteBackend> SqliteBackend::open(const QString& path, const QString& key, bool create,
                                                   QString* error) {
    std::shared_ptr<SqliteBackend> backend(new SqliteBackend);
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return nullptr;
    };
    // A missing file is told by its path instead of by SQLite's general message. A name that is no
    // file, such as ":memory:", gets past this with create set.
    if (!create && !QFileInfo(path).isFile())
        return fail(QStringLiteral("file not found: ") + path);
    reservePageMemory(kFilePageSize, kCachedPages);
    // A connection is only ever used by the thread that opened it: without the connection's own
    // mutex, reading a column costs no lock (taking it was a quarter of filling a long list).
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    const QByteArray nativePath = path.toUtf8();
    backend->m_path = path;
    // A reference to the member, because SQLite usually gives a handle even when opening fails.
    // With the handle in the backend, each early return closes it through the destructor, after
    // fail() has copied the message.
    sqlite3*& db = backend->m_db;
    if (sqlite3_open_v2(nativePath.constData(), &db, flags, nullptr) != SQLITE_OK)
        return fail(errorText(db));
    const QByteArray k = key.toUtf8();
    if (sqlite3_key(db, k.constData(), static_cast<int>(k.size())) != SQLITE_OK)
        return fail(errorText(db));
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    const QByteArray scanName = kRowidScanFunction.toUtf8();
    // Registered with any number of arguments (-1), as the count of sums differs by query;
    // scanStep checks it. The address of m_scan stays good because the backend lives on the heap
    // for as long as the connection.
    if (sqlite3_create_function_v2(db, scanName.constData(), -1, SQLITE_UTF8, &backend->m_scan, nullptr,
                                   scanStep, scanFinal, nullptr) != SQLITE_OK)
        return fail(errorText(db));
    // The key is only checked when a page is read.
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(errorText(db));
    return backend;
}

// The kept statements are finalized first. Those still held by SqliteStatement objects do not
// block the close: sqlite3_close_v2 puts off the real end until they are finalized.
SqliteBackend::~SqliteBackend() {
    clearPrepared();
    if (m_db)
        sqlite3_close_v2(m_db);
}

// Null for a database that is closed or runs on another backend, so callers must test the result.
// The handle stays owned by the backend.
sqlite3* SqliteBackend::handleOf(const Database& db) {
    const auto* file = db.isOpen() ? dynamic_cast<const SqliteBackend*>(&db.backend()) : nullptr;
    return file ? file->m_db : nullptr;
}

// shared_from_this() needs the backend to be held by a shared_ptr, as open() returns it. The
// result is not null even for bad SQL; isValid() tells.
std::unique_ptr<BackendStatement> SqliteBackend::prepare(const QString& sql) {
    return std::make_unique<SqliteStatement>(shared_from_this(), sql);
}

// Takes the statement out of the list, so two users of the same SQL do not step one compiled
// statement: the second finds none and prepares its own. Both may come back later, so a text can
// be in the list twice.
sqlite3_stmt* SqliteBackend::takePrepared(const QString& sql) {
    for (auto it = m_prepared.rbegin(); it != m_prepared.rend(); ++it) {
        if (it->first == sql) {
            sqlite3_stmt* stmt = it->second;
            // The base of a reverse iterator lies one element further on; moving one step first
            // makes it point at the entry that was found.
            m_prepared.erase(std::next(it).base());
            return stmt;
        }
    }
    return nullptr;
}

void SqliteBackend::keepPrepared(const QString& sql, sqlite3_stmt* stmt) {
    // The reset also ends a read that was left half way, and with it the hold on the file. It
    // returns the error of the last run, so a statement that failed is dropped here instead of
    // kept.
    if (sqlite3_reset(stmt) != SQLITE_OK || sqlite3_clear_bindings(stmt) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return;
    }
    // The front is the entry returned longest ago, since each use takes a statement out and puts
    // it back at the end. With 48 kept, the next one pushes out the first.
    if (m_prepared.size() >= kPreparedStatements) {
        sqlite3_finalize(m_prepared.front().second);
        m_prepared.erase(m_prepared.begin());
    }
    m_prepared.emplace_back(sql, stmt);
}

// Reaches the idle statements alone; those in use have left the list and are finalized by their
// own objects.
void SqliteBackend::clearPrepared() {
    for (const auto& entry : m_prepared)
        sqlite3_finalize(entry.second);
    m_prepared.clear();
}

// Runs the statements one after another and stops at the first that fails. Those before it stay
// done unless the caller has a transaction open to roll back.
bool SqliteBackend::execScript(const QString& sql, QString* error) {
    clearPrepared(); // scripts change the schema
    char* message = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_exec(m_db, text.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        if (error)
            *error = message ? QString::fromUtf8(message) : errorText(m_db);
        // SQLite allocated the message, so SQLite must free it; a null pointer is allowed.
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool SqliteBackend::inTransaction() const {
    // Asked of SQLite instead of kept in a flag, because some errors make SQLite roll back a
    // transaction by itself.
    return sqlite3_get_autocommit(m_db) == 0;
}

QString SqliteBackend::lastErrorText() const {
    return errorText(m_db);
}

qint64 SqliteBackend::changes() const {
    return sqlite3_changes(m_db);
}

// Views and indexes of that name do not count. The name is compared exactly, case included,
// although SQL statements find tables whatever the case.
bool SqliteBackend::tableExists(Database& db, const QString& name) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?"),
                     {name})
               .toLongLong() > 0;
}

bool SqliteBackend::indexExists(Database& db, const QString& name) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name=?"),
                     {name})
               .toLongLong() > 0;
}

// Can be true although open() asks for read and write: SQLite falls back to reading when the file
// is write-protected.
bool SqliteBackend::isReadOnly() const {
    return sqlite3_db_readonly(m_db, "main") == 1;
}

// Takes the write lock at the start by BEGIN IMMEDIATE; after a plain BEGIN the first write could
// still find the file locked, in the middle of the work.
bool SqliteBackend::beginWrite(Database& db, QString* error) {
    // Each try waits a slice in SQLite's busy handler; the window is pumped between the tries.
    sqlite3_busy_timeout(m_db, kLockSliceMs);
    const bool taken = waitForWriteLock(
        [&](QString* why) {
            if (db.exec(QStringLiteral("BEGIN IMMEDIATE"), {}, why))
                return LockTry::Taken;
            // The low byte is the basic code, which also catches the extended ones:
            // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY. The message serves as
            // a second sign. Any other error is reported as Failed instead of Busy.
            const bool busy = (sqlite3_errcode(m_db) & 0xff) == SQLITE_BUSY ||
                              (why && why->contains(QLatin1String("database is locked")));
            return busy ? LockTry::Busy : LockTry::Failed;
        },
        error);
    // Set back whether or not the lock was taken, or later statements would give up after 100 ms
    // instead of 2000.
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    return taken;
}

// Refuses inside a transaction, since SQLite cannot nest BEGIN. After a false the caller has
// started nothing and must not end the transaction that may be running.
bool SqliteBackend::beginReadSnapshot(Database& db) {
    return !inTransaction() && db.exec(QStringLiteral("BEGIN"));
}

// The inner statement must give the rowid first and then sumColumns values. Without rows, ids is
// empty, the sums are 0 and the result is true. A false with no error text means that a value was
// not a whole number, so the sums are not to be used.
bool SqliteBackend::gatherRowids(Database& db, const QString& sql, const QVariantList& params, int sumColumns,
                                 RowidScan* out, QString* error) {
    // Inside SQLite, by an aggregate fed in the statement's order: an ordered inner statement is
    // not flattened into the aggregate.
    QStringList names{QStringLiteral("sd_r")};
    for (int i = 0; i < sumColumns; ++i)
        names << QStringLiteral("sd_s%1").arg(i);
    // With two sums the list is sd_r,sd_s0,sd_s1 and the statement becomes: with
    // sd_t(sd_r,sd_s0,sd_s1) as (...) select sd_scan_rowids(sd_r,sd_s0,sd_s1) from sd_t.
    const QString list = names.join(QLatin1Char(','));
    const QString wrapped =
        QStringLiteral("with sd_t(%1) as (%2) select %3(%1) from sd_t").arg(list, sql, kRowidScanFunction);
    out->ids.clear();
    // Sized before the run, because scanStep compares its argument count with the size of sums.
    out->sums.assign(static_cast<size_t>(sumColumns), 0);
    out->overflow.assign(static_cast<size_t>(sumColumns), 0);
    out->wholeNumbers = true;
    // Set for this one run and cleared straight after it: the pointer is to the caller's object,
    // and a call of the function from other SQL then ends in an error instead of writing there.
    m_scan = out;
    Statement st(db, wrapped);
    st.bindAll(params);
    const bool ok = st.exec();
    m_scan = nullptr;
    if (!ok && error)
        *error = st.error();
    return ok && out->wholeNumbers;
}

// Asks for the plan without running the query. "SCAN t USING COVERING INDEX i" passes; "SEARCH t
// USING INDEX i (a=?)" does not, as it also reads the table's rows. Steps that are neither a scan
// nor a search, such as a sort, are ignored. SQL that cannot be prepared gives false.
bool SqliteBackend::servedByIndexAlone(Database& db, const QString& sql) {
    Statement plan(db, QStringLiteral("explain query plan ") + sql);
    bool covered = plan.isValid();
    while (covered && plan.next()) {
        // Column 3 of the plan's rows is the description of the step.
        const QString step = plan.value(3).toString();
        if ((step.startsWith(QLatin1String("SCAN ")) || step.startsWith(QLatin1String("SEARCH "))) &&
            !step.contains(QLatin1String("COVERING INDEX")))
            covered = false;
    }
    return covered && !plan.hasError();
}

// Does more than the free function of the same name: checkShopDatabase first runs quick_check over
// the whole file, so the time taken grows with its size.
bool SqliteBackend::checkShopStructure(Database& db, QString* error) {
    return checkShopDatabase(db, error);
}

bool SqliteBackend::beginConsistentRead(Database& db, QString* error) {
    // The shared lock is taken at the first read: from then on no writer can change the file.
    if (!db.exec(QStringLiteral("BEGIN"), {}, error))
        return false;
    // The first read may fail, for instance on a lock; the transaction just begun is then rolled
    // back, so that a false leaves none open.
    if (db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"), {}, error).isValid())
        return true;
    db.exec(QStringLiteral("ROLLBACK"));
    return false;
}

// Ends what a successful beginConsistentRead began and lets writers in again; until then they
// cannot commit.
void SqliteBackend::endConsistentRead(Database& db) {
    db.exec(QStringLiteral("COMMIT"));
}

// The file is copied as it stands, still encrypted with its key, so the callback that would fill a
// new database is not needed.
bool SqliteBackend::writeDatabaseFile(Database&, const QString& target, const FillFile&,
                                      const CopiedBlock& copied, const CheckFile& check, QString* error) {
    return copyFileAtomically(m_path, target, error, check, kPrivateFileMode, copied);
}

// The list of tables is not used: the stamp is that of the whole file, so it does not tell which
// table changed.
QString SqliteBackend::changeStamp(Database&, const QStringList&) {
    // Told by the file alone: counting changes on the connection would miss schema work at open,
    // other programs and a file replaced under it.
    return fileChangeStamp(m_path);
}

// For table t, columns a and b and two rows this gives three names and VALUES (?,?,?),(?,?,?), the
// rowid being bound first in each row. Rows times (columns + 1) must stay within maxParameters():
// 333 rows here, as 333 * 3 = 999. At least one row is needed for valid SQL.
QString SqliteBackend::insertKeepingRowidSql(const QString& table, const QStringList& columns,
                                             int rows) const {
    QStringList names = {QStringLiteral("\"rowid\"")};
    for (const QString& c : columns)
        names << quotedIdentifier(c);
    const QString row = QLatin1Char('(') +
                        QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                        QLatin1Char(')');
    return QStringLiteral("INSERT INTO ") + quotedIdentifier(table) + QStringLiteral(" (") +
           names.join(QLatin1Char(',')) + QStringLiteral(") VALUES ") +
           QStringList(rows, row).join(QLatin1Char(','));
}

int SqliteBackend::maxParameters() const {
    // SQLite 3.15 is built with at most 999.
    return 999;
}

bool SqliteBackend::analyseAfterLoad(Database&, const QString&, QString*) {
    // The file's planner keeps no statistics: its indexes alone choose the plans.
    return true;
}

// Takes one parameter, the text to find. SQLite's like ignores case for ASCII letters, and a % or
// _ inside the bound text still works as a wildcard.
QString SqliteBackend::containsMatch(const QString& expression) const {
    return expression + QStringLiteral(" like '%' || ? || '%'");
}

// With "=" a null parameter would match no row; "is" matches null with null and otherwise compares
// like "=".
QString SqliteBackend::nullSafeEquals(const QString& expression) const {
    return expression + QStringLiteral(" is ?");
}

// SQLite keeps this id per connection, so it has to be asked on the connection that did the
// insert, before the next one.
QString SqliteBackend::lastInsertedIdSql() const {
    return QStringLiteral("SELECT last_insert_rowid()");
}

// Goes right after the table's name; the blank at the end lets the next clause follow directly.
// SQLite fails the statement if it cannot use the index, instead of choosing another plan.
QString SqliteBackend::indexHint(const QString& index) const {
    return QStringLiteral("indexed by ") + quotedIdentifier(index) + QLatin1Char(' ');
}

// The unary plus leaves the value as it is but keeps SQLite from using an index for this term.
QString SqliteBackend::unindexedOrder(const QString& expression) const {
    return QLatin1Char('+') + expression;
}

// Days from the expression's date to the bound one: a bound date three days later gives 3, an
// earlier one a negative number. The cast cuts towards zero, so 1.5 days count as 1 and -0.5 as 0.
// A date that is null or unreadable gives null.
QString SqliteBackend::daysUntil(const QString& expression) const {
    return QStringLiteral("CAST(julianday(?) - julianday(") + expression + QStringLiteral(") AS INTEGER)");
}

} // namespace sd
