/*
 * Puts one connection interface over two engines: Database and Statement forward to the backend
 * that open or openServer installed. Calls made while none is installed get false, empty or zero
 * results and the "database is not open" text. Writes go through Transaction, which takes the
 * write lock, compares the data generation and ends in a commit or a rollback, while ReadSnapshot
 * brackets a run of reads.
 */
#include "db/Database.h"

#include "common/Progress.h"
#include "db/DataGeneration.h"
#include "db/DatabaseBackend.h"
#include "db/PostgresBackend.h"
#include "db/SqliteBackend.h"

#include <QElapsedTimer>

#include <atomic>

namespace sd {

namespace {
std::atomic<quint64> g_opens{0};

const QString& notOpen() {
    static const QString text = QStringLiteral("database is not open");
    return text;
}
} // namespace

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

Database::~Database() {
    close();
}

bool Database::open(const QString& path, const QString& key, QString* error, bool create) {
    close();
    // Counted before the attempt, so a failed open uses up a serial too; the atomic counter keeps
    // serials distinct across threads.
    m_openSerial = ++g_opens;
    m_backend = SqliteBackend::open(path, key, create, error);
    if (m_backend)
        m_path = path;
    return isOpen();
}

bool Database::openServer(const ServerSettings& settings, QString* error) {
    close();
    m_openSerial = ++g_opens;
    std::shared_ptr<PostgresBackend> server = PostgresBackend::open(settings, error);
    if (server)
        m_path = server->address();
    m_backend = std::move(server);
    return isOpen();
}

void Database::close() {
    m_backend.reset();
    m_path.clear();
}

QString Database::databaseFile() const {
    return m_backend ? m_backend->databaseFile() : QString();
}

bool Database::isServer() const {
    return m_backend && m_backend->isServer();
}

bool Database::gatherRowids(const QString& sql, const QVariantList& params, int sumColumns, RowidScan* out,
                            QString* error) {
    if (!m_backend) {
        if (error)
            *error = notOpen();
        return false;
    }
    return m_backend->gatherRowids(*this, sql, params, sumColumns, out, error);
}

bool Database::execScript(const QString& sql, QString* error) {
    if (!m_backend) {
        if (error)
            *error = notOpen();
        return false;
    }
    return m_backend->execScript(sql, error);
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
    if (st.next())
        return st.value(0);
    // next() gives false both for no row and for a failure, so the statement's text is copied in
    // either case; callers tell the two apart by whether it is empty.
    if (error)
        *error = st.error();
    return {};
}

bool Database::inTransaction() const {
    return m_backend && m_backend->inTransaction();
}

bool Database::tableExists(const QString& name) {
    return m_backend && m_backend->tableExists(*this, name);
}

bool Database::indexExists(const QString& name) {
    return m_backend && m_backend->indexExists(*this, name);
}

QString Database::lastErrorText() const {
    return m_backend ? m_backend->lastErrorText() : notOpen();
}

qint64 Database::changes() const {
    return m_backend ? m_backend->changes() : 0;
}

bool Database::isReadOnly() const {
    return m_backend && m_backend->isReadOnly();
}

Statement::Statement(Database& db, const QString& sql) : m_log(sql) {
    // On a closed database m_impl stays null, which is what the null checks in the methods below
    // answer for.
    if (db.isOpen())
        m_impl = db.backend().prepare(sql);
}

Statement::~Statement() = default;

bool Statement::isValid() const {
    return m_impl && m_impl->isValid();
}

const QString& Statement::error() const {
    return m_impl ? m_impl->error() : notOpen();
}

void Statement::bind(int index, const QVariant& value) {
    if (m_impl)
        m_impl->bind(index, value);
}

void Statement::bindAll(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

bool Statement::next() {
    return m_impl && m_impl->next();
}

bool Statement::exec() {
    // The loop ends at the last row and on a failure alike; only the error text tells whether the
    // run succeeded.
    while (next()) {
    }
    return !hasError();
}

void Statement::reset() {
    if (m_impl)
        m_impl->reset();
}

int Statement::columnCount() const {
    return m_impl ? m_impl->columnCount() : 0;
}

QString Statement::columnName(int column) const {
    return m_impl ? m_impl->columnName(column) : QString();
}

ColumnOrigin Statement::columnOrigin(int column) const {
    return m_impl ? m_impl->columnOrigin(column) : ColumnOrigin();
}

QVariant Statement::value(int column) const {
    return m_impl ? m_impl->value(column) : QVariant();
}

QString Statement::text(int column) const {
    return m_impl ? m_impl->text(column) : QString();
}

Cell Statement::cell(int column) const {
    return m_impl ? m_impl->cell(column) : Cell();
}

bool Statement::isInteger(int column) const {
    return m_impl && m_impl->isInteger(column);
}

qint64 Statement::integer(int column) const {
    return m_impl ? m_impl->integer(column) : 0;
}

// There is no sleep here: each attempt does its own waiting, a slice at most. The bound is looked
// at only after a busy attempt, so the lock is tried at least once and the total wait can run
// somewhat past the bound.
bool waitForWriteLock(const std::function<LockTry(QString* error)>& attempt, QString* error) {
    QElapsedTimer waited;
    waited.start();
    std::shared_ptr<void> notice;
    bool noticed = false;
    for (;;) {
        switch (attempt(error)) {
        case LockTry::Taken:
            return true;
        case LockTry::Failed:
            return false;
        case LockTry::Busy:
            // Leaves the switch only; the loop goes on to the time checks.
            break;
        }
        if (waited.elapsed() >= WriteLockWait::boundMs) {
            if (error)
                *error = kOtherWorkstationSaving;
            return false;
        }
        // Asked for once at most. The returned object is held in `notice`, so this function lets
        // go of it on whichever path it returns.
        if (!noticed && waited.elapsed() >= WriteLockWait::kNoticeMs && WriteLockWait::onLongWait) {
            noticed = true;
            notice = WriteLockWait::onLongWait();
        }
        ProgressPump::tick();
    }
}

ReadSnapshot::ReadSnapshot(Database& db) {
    // m_db is set only when this object began the transaction, so the destructor never ends one
    // that belongs to a caller.
    if (db.isOpen() && !db.inTransaction() && db.backend().beginReadSnapshot(db))
        m_db = &db;
}

ReadSnapshot::~ReadSnapshot() {
    // Ending a transaction that wrote nothing only lets the file go; should it fail, the rollback
    // does the same.
    if (m_db && m_db->inTransaction() && !m_db->exec(QStringLiteral("COMMIT")))
        m_db->exec(QStringLiteral("ROLLBACK"));
}

Transaction::Transaction(Database& db) : m_db(db) {
    if (!db.isOpen())
        m_error = notOpen();
    else
        m_active = db.backend().beginWrite(db, &m_error);
    // rollback() leaves this number in place, so one set in an abandoned transaction is cleared
    // here, before this transaction's commit could take it over.
    db.m_generationAtCommit.reset();
    if (!m_active || !db.m_generation)
        return;
    // Under the write lock: a restore or an initialisation elsewhere since this connection read.
    if (readDataGeneration(db) != db.m_generation) {
        // Gives the lock back at once and clears m_active; the message set next is what error()
        // and a later commit() report.
        rollback();
        m_error = kDataReplaced;
    }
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
        // A failed COMMIT can leave the transaction open and the write lock held, so it is ended
        // here instead of waiting for the destructor.
        rollback();
        return false;
    }
    m_active = false;
    // Without this the connection would keep its old number, and its next transaction would take
    // its own change for another workstation's and refuse.
    if (m_db.m_generationAtCommit)
        m_db.m_generation = m_db.m_generationAtCommit;
    m_db.m_generationAtCommit.reset();
    return true;
}

void Transaction::rollback() {
    if (m_active) {
        // The engine may have ended the transaction itself, for instance after a failed COMMIT; a
        // ROLLBACK would then have nothing to end.
        if (m_db.inTransaction())
            m_db.exec(QStringLiteral("ROLLBACK"));
        m_active = false;
    }
}

} // namespace sd
