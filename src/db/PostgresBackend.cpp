#include "db/PostgresBackend.h"

#include "common/FailureText.h"
#include "common/FileUtil.h"
#include "common/Progress.h"
#include "db/Dialect.h"

#include <libpq-fe.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QtEndian>

namespace sd {

namespace {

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

void ignoreNotice(void*, const char*) {}

// The program's statements mark their parameters `?`; the server numbers them `$1…`. A `?` inside
// a quoted text or name is left alone.
QByteArray numberedPlaceholders(const QString& sql) {
    QString out;
    out.reserve(sql.size() + 16);
    int parameter = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar(); // a doubled quote closes and opens again
            out += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++parameter);
        } else {
            out += c;
        }
    }
    return out.toUtf8();
}

// A server-wide lock held to the end of the transaction, for setting up an empty database.
const char* const kSetupLockSql = "SELECT pg_advisory_xact_lock(5464000001)::text";
// The lock every write transaction takes first and holds to its end: writers of all
// workstations follow one another as BEGIN IMMEDIATE makes them on a file.
const char* const kWriteLockSql = "SELECT pg_advisory_xact_lock(5464000002)::text";
// The write lock is waited for in slices of this, the window pumped between them.
constexpr int kLockSliceMs = 200;
// The server's code of a lock wait that passed lock_timeout.
const char* const kLockTimeoutState = "55P03";

const QString kConnectionLostNothingSaved =
    QStringLiteral("与数据库服务器的连接已断开，本次操作未完成，没有写入任何内容，请再试一次！");
const QString kCommitOutcomeUnknown =
    QStringLiteral("与数据库服务器的连接在保存时断开，无法确定是否已保存，请重新检索后再确认！");

// A lock another session held past the write transaction's bound is the same refusal as the
// write lock's.
QString statementErrorText(const PGconn* pg, const PGresult* result) {
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    return state && qstrcmp(state, kLockTimeoutState) == 0 ? kOtherWorkstationSaving
                                                           : serverErrorText(pg, result);
}

bool startsWithWord(const QString& sql, const char* word) {
    return sql.trimmed().startsWith(QLatin1String(word), Qt::CaseInsensitive);
}

// A statement's parameters as the texts the server is sent.
struct ParameterTexts {
    explicit ParameterTexts(const QVariantList& params)
        : texts(static_cast<size_t>(params.size())), values(texts.size(), nullptr), lengths(texts.size(), 0),
          formats(texts.size(), 0) {
        for (qsizetype i = 0; i < params.size(); ++i) {
            const QVariant& v = params[i];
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
    }
    int count() const { return static_cast<int>(texts.size()); }

    std::vector<QByteArray> texts;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
};

class PostgresStatement : public BackendStatement {
public:
    PostgresStatement(const std::shared_ptr<PostgresBackend>& owner, const QString& sql)
        : m_owner(owner), m_pg(owner->handle()), m_sql(numberedPlaceholders(sql)),
          m_commit(startsWithWord(sql, "commit")),
          m_retryable(startsWithWord(sql, "select") || startsWithWord(sql, "begin")) {
        if (owner->refusedInLostTransaction(sql, &m_error))
            return;
        if (!owner->ensureConnected(&m_error))
            return;
        const bool idle = !owner->inTransaction();
        if (prepareOn(*owner) || PQstatus(m_pg) != CONNECTION_BAD)
            return;
        if (!idle) {
            owner->loseTransaction();
            m_error = kConnectionLostNothingSaved;
            return;
        }
        // Lost before this statement: nothing of it reached the server.
        if (owner->reconnect(&m_error))
            prepareOn(*owner);
    }

    ~PostgresStatement() override {
        PQclear(m_result);
        PQclear(m_description);
        if (m_name.isEmpty())
            return;
        if (const std::shared_ptr<PostgresBackend> owner = m_owner.lock())
            owner->releaseStatement(m_name, m_connection);
    }

    bool isValid() const override { return !m_name.isEmpty(); }

    void bind(int index, const QVariant& value) override {
        if (index < 1)
            return;
        while (m_params.size() < index)
            m_params << QVariant();
        m_params[index - 1] = value;
    }

    bool next() override {
        if (m_name.isEmpty() || !m_error.isEmpty())
            return false;
        if (!m_result && !run())
            return false;
        if (m_row + 1 >= PQntuples(m_result))
            return false;
        ++m_row;
        return true;
    }

    void reset() override {
        PQclear(m_result);
        m_result = nullptr;
        m_row = -1;
        m_params.clear();
        if (!m_name.isEmpty())
            m_error.clear();
    }

    int columnCount() const override { return shape() ? PQnfields(shape()) : 0; }

    QString columnName(int column) const override {
        return shape() ? QString::fromUtf8(PQfname(shape(), column)) : QString();
    }

    ColumnOrigin columnOrigin(int column) const override {
        const pg_result* result = shape();
        if (!result || column < 0 || column >= PQnfields(result))
            return {};
        const Oid table = PQftable(result, column);
        const int number = PQftablecol(result, column);
        const std::shared_ptr<PostgresBackend> owner = m_owner.lock();
        if (table == InvalidOid || number <= 0 || !owner)
            return {};
        return owner->columnOrigin(table, number);
    }

    QVariant value(int column) const override { return cell(column).toVariant(); }

    bool isInteger(int column) const override { return value(column).typeId() == QMetaType::LongLong; }

    qint64 integer(int column) const override { return value(column).toLongLong(); }

    Cell cell(int column) const override {
        Cell cell;
        if (!valueAt(column))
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

private:
    bool prepareOn(PostgresBackend& owner) {
        m_error.clear();
        m_name.clear();
        PQclear(m_description);
        m_description = nullptr;
        m_connection = owner.connectionSerial();
        const QByteArray name = owner.nextStatementName();
        PGresult* result = PQprepare(m_pg, name.constData(), m_sql.constData(), 0, nullptr);
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            m_error = statementErrorText(m_pg, result); // parsing locks the tables it names
        else
            m_name = name;
        PQclear(result);
        return !m_name.isEmpty();
    }

    bool run() {
        const std::shared_ptr<PostgresBackend> owner = m_owner.lock();
        if (!owner)
            return false;
        if (owner->transactionLost()) {
            m_error = kConnectionLostNothingSaved;
            return false;
        }
        if (!owner->ensureConnected(&m_error))
            return false;
        // Prepared on a connection that was lost since: prepared again on the new one.
        if (m_connection != owner->connectionSerial() && !prepareOn(*owner))
            return false;
        const bool idle = !owner->inTransaction();
        if (execute(*owner))
            return true;
        if (PQstatus(m_pg) != CONNECTION_BAD)
            return false;
        if (!idle) {
            // The transaction is gone with the connection: nothing of it was committed, unless
            // this was its commit, whose answer never came.
            m_error = m_commit ? kCommitOutcomeUnknown : kConnectionLostNothingSaved;
            owner->loseTransaction();
            return false;
        }
        if (!m_retryable) {
            m_error = kCommitOutcomeUnknown; // a change outside a transaction may have been made
            return false;
        }
        // A read or a BEGIN changed nothing: once more on a new connection.
        if (!owner->reconnect(&m_error) || !prepareOn(*owner))
            return false;
        return execute(*owner);
    }

    bool execute(PostgresBackend& owner) {
        const ParameterTexts p(m_params);
        m_result = PQexecPrepared(m_pg, m_name.constData(), p.count(), p.values.data(), p.lengths.data(),
                                  p.formats.data(), 0);
        const ExecStatusType status = PQresultStatus(m_result);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            m_error = statementErrorText(m_pg, m_result);
            PQclear(m_result);
            m_result = nullptr;
            return false;
        }
        const char* changed = PQcmdTuples(m_result);
        owner.setChanges(changed && *changed ? QByteArray(changed).toLongLong() : 0);
        return true;
    }

    // The current row holds a value (not null) in the column.
    bool valueAt(int column) const {
        return m_result && m_row >= 0 && m_row < PQntuples(m_result) && column >= 0 &&
               column < PQnfields(m_result) && !PQgetisnull(m_result, m_row, column);
    }

    const PGresult* shape() const {
        if (m_result)
            return m_result;
        if (!m_description && !m_name.isEmpty())
            m_description = PQdescribePrepared(m_pg, m_name.constData());
        return m_description;
    }

    std::weak_ptr<PostgresBackend> m_owner;
    PGconn* m_pg = nullptr; // the backend's: a reconnect keeps the handle
    QByteArray m_sql;
    bool m_commit = false;
    bool m_retryable = false; // changes nothing: may run again on a new connection
    quint64 m_connection = 0; // the backend's connection the statement was prepared on
    QByteArray m_name;
    QVariantList m_params;
    mutable PGresult* m_description = nullptr;
    PGresult* m_result = nullptr;
    int m_row = -1;
    mutable QByteArray m_cellBytes; // a blob, unescaped for cell()
};

} // namespace

std::shared_ptr<PostgresBackend> PostgresBackend::open(const ServerSettings& settings, QString* error) {
    QList<QByteArray> keys;
    QList<QByteArray> values;
    auto add = [&](const char* key, const QString& value) {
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
    // A workstation that stops (suspended, hung, cut off) holding the write lock loses it within a
    // minute: the server ends a transaction idle that long, and notices a peer gone in 50 s.
    add("options", QStringLiteral("-c idle_in_transaction_session_timeout=60000"));
    add("keepalives", QStringLiteral("1"));
    add("keepalives_idle", QStringLiteral("20"));
    add("keepalives_interval", QStringLiteral("10"));
    add("keepalives_count", QStringLiteral("3"));
    std::vector<const char*> k;
    std::vector<const char*> v;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(values[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    std::shared_ptr<PostgresBackend> backend(new PostgresBackend);
    backend->m_pg = PQconnectdbParams(k.data(), v.data(), 0);
    if (!backend->m_pg || PQstatus(backend->m_pg) != CONNECTION_OK) {
        if (error)
            *error = backend->m_pg ? serverErrorText(backend->m_pg) : QStringLiteral("out of memory");
        return nullptr;
    }
    PQsetNoticeProcessor(backend->m_pg, ignoreNotice, nullptr);
    return backend;
}

PostgresBackend::~PostgresBackend() {
    if (m_pg)
        PQfinish(m_pg);
}

QString PostgresBackend::address() const {
    return QStringLiteral("postgresql://%1@%2:%3/%4")
        .arg(QString::fromUtf8(PQuser(m_pg)), QString::fromUtf8(PQhost(m_pg)),
             QString::fromUtf8(PQport(m_pg)), QString::fromUtf8(PQdb(m_pg)));
}

std::unique_ptr<BackendStatement> PostgresBackend::prepare(const QString& sql) {
    return std::make_unique<PostgresStatement>(shared_from_this(), sql);
}

ColumnOrigin PostgresBackend::columnOrigin(unsigned table, int column) {
    auto known = m_origins.constFind(table);
    if (known == m_origins.constEnd()) {
        // Read once per table and connection; a failed transaction cannot read it, and the column
        // then counts as computed.
        if (PQtransactionStatus(m_pg) == PQTRANS_INERROR)
            return {};
        const QByteArray number = QByteArray::number(table);
        const char* values[] = {number.constData()};
        PGresult* result = PQexecParams(m_pg,
                                        "SELECT c.relname, a.attnum, a.attname FROM pg_catalog.pg_class c "
                                        "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid "
                                        "WHERE c.oid = $1::oid AND a.attnum > 0 AND NOT a.attisdropped",
                                        1, nullptr, values, nullptr, nullptr, 0);
        QHash<int, ColumnOrigin> columns;
        const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK;
        for (int row = 0; ok && row < PQntuples(result); ++row)
            columns.insert(QByteArray(PQgetvalue(result, row, 1)).toInt(),
                           {QString::fromUtf8(PQgetvalue(result, row, 0)),
                            QString::fromUtf8(PQgetvalue(result, row, 2))});
        PQclear(result);
        if (!ok)
            return {};
        known = m_origins.insert(table, columns);
    }
    return known->value(column);
}

QByteArray PostgresBackend::nextStatementName() {
    // Statements a failed transaction could not release go once the connection is usable again.
    if (!m_unreleased.empty() && PQtransactionStatus(m_pg) != PQTRANS_INERROR) {
        const std::vector<QByteArray> names = std::move(m_unreleased);
        m_unreleased.clear();
        for (const QByteArray& name : names)
            releaseStatement(name);
    }
    return "sd" + QByteArray::number(++m_statementCounter);
}

bool PostgresBackend::refusedInLostTransaction(const QString& sql, QString* error) {
    if (!m_transactionLost)
        return false;
    // The rest of a transaction the lost connection took along runs nowhere: on a new connection
    // it would be written without the part before. Its end ends it.
    if (error)
        *error = kConnectionLostNothingSaved;
    if (startsWithWord(sql, "rollback") || startsWithWord(sql, "commit"))
        m_transactionLost = false;
    return true;
}

bool PostgresBackend::ensureConnected(QString* error) {
    return PQstatus(m_pg) != CONNECTION_BAD || reconnect(error);
}

bool PostgresBackend::reconnect(QString* error) {
    // The same parameters on the same handle; what was prepared on the old connection is gone.
    PQreset(m_pg);
    ++m_connectionSerial;
    m_unreleased.clear();
    if (PQstatus(m_pg) == CONNECTION_OK) {
        PQsetNoticeProcessor(m_pg, ignoreNotice, nullptr);
        return true;
    }
    if (error)
        *error =
            QStringLiteral("与数据库服务器的连接已断开，现在仍无法连接服务器（%1）。服务器恢复后即可再保存，"
                           "已输入的内容仍在窗口中。")
                .arg(failureCause(serverErrorText(m_pg)));
    return false;
}

void PostgresBackend::releaseStatement(const QByteArray& name, quint64 connection) {
    if (connection != m_connectionSerial || PQstatus(m_pg) == CONNECTION_BAD)
        return; // went with its connection
    releaseStatement(name);
}

void PostgresBackend::releaseStatement(const QByteArray& name) {
    if (PQtransactionStatus(m_pg) == PQTRANS_INERROR) {
        m_unreleased.push_back(name);
        return;
    }
    PQclear(PQexec(m_pg, QByteArray("DEALLOCATE " + name).constData()));
}

bool PostgresBackend::execScript(const QString& sql, QString* error) {
    if (refusedInLostTransaction(sql, error) || !ensureConnected(error))
        return false;
    PGresult* result = PQexec(m_pg, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY;
    if (!ok && error)
        *error = statementErrorText(m_pg, result);
    PQclear(result);
    return ok;
}

bool PostgresBackend::inTransaction() const {
    // A lost connection's transaction is gone (PQTRANS_UNKNOWN), and open to its caller until it
    // rolls back.
    const PGTransactionStatusType status = PQtransactionStatus(m_pg);
    return m_transactionLost || status == PQTRANS_ACTIVE || status == PQTRANS_INTRANS ||
           status == PQTRANS_INERROR;
}

QString PostgresBackend::lastErrorText() const {
    return serverErrorText(m_pg);
}

bool PostgresBackend::tableExists(Database& db, const QString& name) {
    return db.scalar(
                 QStringLiteral("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname=current_schema() "
                                "AND tablename=?"),
                 {name})
               .toLongLong() > 0;
}

bool PostgresBackend::indexExists(Database& db, const QString& name) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_indexes WHERE "
                                    "schemaname=current_schema() AND indexname=?"),
                     {name})
               .toLongLong() > 0;
}

bool PostgresBackend::beginWrite(Database& db, QString* error) {
    // A server's BEGIN keeps no other writer out: without the lock two workstations could both
    // read the same max + 1, or check a row another one is about to change. Each try waits a
    // slice on the server, so the wait stays in pg_locks while it lasts.
    const QString slice = QStringLiteral("SET LOCAL lock_timeout = %1").arg(kLockSliceMs);
    const bool taken = waitForWriteLock(
        [&](QString* why) {
            if (!db.exec(QStringLiteral("BEGIN"), {}, why))
                return LockTry::Failed;
            if (execScript(slice, why) && db.scalar(QString::fromLatin1(kWriteLockSql), {}, why).isValid())
                return LockTry::Taken;
            const bool busy = why && *why == kOtherWorkstationSaving; // the slice's lock timeout
            if (inTransaction())
                db.exec(QStringLiteral("ROLLBACK"));
            return busy ? LockTry::Busy : LockTry::Failed;
        },
        error);
    if (!taken)
        return false;
    // A table another session holds is waited for as long at most, by every statement of the
    // transaction.
    if (execScript(QStringLiteral("SET LOCAL lock_timeout = %1").arg(WriteLockWait::boundMs), error))
        return true;
    db.exec(QStringLiteral("ROLLBACK"));
    return false;
}

bool PostgresBackend::gatherRowids(Database&, const QString& sql, const QVariantList& params, int sumColumns,
                                   RowidScan* out, QString* error) {
    // One row: the rowids as one binary value, 8 bytes each in the order the ordered subquery gives
    // them, and the sums as text. An ORDER BY inside the aggregate would make the server sort the
    // rows itself even where an index already gives them in order. Read in binary, no rowid is
    // written out as digits on the server nor parsed back here (half the time of a list of 500 000).
    QStringList names{QStringLiteral("sd_r")};
    QString sums;
    for (int i = 0; i < sumColumns; ++i) {
        names << QStringLiteral("sd_s%1").arg(i);
        sums += QStringLiteral(", cast(sum(sd_s%1) as text)").arg(i);
    }
    const QByteArray wrapped = numberedPlaceholders(
        QStringLiteral("select string_agg(int8send(sd_r), ''::bytea)%1 from (%2) as sd_t(%3)")
            .arg(sums, sql, names.join(QLatin1Char(','))));
    auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (m_transactionLost)
        return failed(kConnectionLostNothingSaved);
    QString why;
    if (!ensureConnected(&why))
        return failed(why);
    const bool idle = !inTransaction();
    const ParameterTexts p(params);
    PGresult* result = PQexecParams(m_pg, wrapped.constData(), p.count(), nullptr, p.values.data(),
                                    p.lengths.data(), p.formats.data(), 1);
    const auto clear = qScopeGuard([result] { PQclear(result); });
    if (PQresultStatus(result) != PGRES_TUPLES_OK || PQntuples(result) != 1 ||
        PQnfields(result) != 1 + sumColumns) {
        // As a statement's: a transaction gone with the connection is not silently replaced (idle,
        // the caller's reading row by row connects again).
        if (!idle && PQstatus(m_pg) == CONNECTION_BAD) {
            loseTransaction();
            return failed(kConnectionLostNothingSaved);
        }
        return failed(statementErrorText(m_pg, result));
    }
    out->ids.clear();
    out->sums.assign(static_cast<size_t>(sumColumns), 0);
    out->overflow.assign(static_cast<size_t>(sumColumns), 0);
    out->wholeNumbers = true;
    const auto* bytes = reinterpret_cast<const uchar*>(PQgetvalue(result, 0, 0));
    const size_t count = static_cast<size_t>(PQgetlength(result, 0, 0)) / sizeof(qint64);
    out->ids.reserve(count);
    for (size_t i = 0; i < count; ++i)
        out->ids.push_back(qFromBigEndian<qint64>(bytes + i * sizeof(qint64)));
    for (int i = 0; i < sumColumns; ++i) {
        const auto at = static_cast<size_t>(i);
        if (PQgetisnull(result, 0, i + 1))
            continue; // no row: nothing summed
        // A sum of BIGINT columns is a numeric, exact at any size: past 64 bits it overflows.
        bool fits = false;
        out->sums[at] =
            QByteArray(PQgetvalue(result, 0, i + 1), PQgetlength(result, 0, i + 1)).toLongLong(&fits);
        out->overflow[at] = fits ? 0 : 1;
    }
    return true;
}

bool PostgresBackend::sumsInGatheringPass(Database& db, const QString& idsOnly, const QString& withSums,
                                          const QString& sumsAlone, const QVariantList& params) {
    // The sums come with the rowids when that adds less than half of what reading them apart
    // would: not when the rowids alone come from an index that holds them and the sums would visit
    // every row, as a window without a footer would then pay for sums it never shows.
    const double alone = plannedCost(db, idsOnly, params);
    const double both = plannedCost(db, withSums, params);
    const double apart = plannedCost(db, sumsAlone, params);
    return alone > 0 && both > 0 && apart > 0 && both - alone < apart / 2;
}

double PostgresBackend::plannedCost(Database& db, const QString& sql, const QVariantList& params) {
    Statement plan(db, QStringLiteral("explain (format json) ") + sql);
    plan.bindAll(params);
    if (!plan.next())
        return 0;
    const QJsonArray plans = QJsonDocument::fromJson(plan.value(0).toString().toUtf8()).array();
    return plans.isEmpty() ? 0
                           : plans.first()[QStringLiteral("Plan")][QStringLiteral("Total Cost")].toDouble();
}

bool PostgresBackend::sumIsExact(const QVariant& sum) const {
    // A sum of whole numbers is exact at any size and comes back as a fraction-free decimal, read
    // as a double once it leaves the 64-bit range.
    return sum.typeId() != QMetaType::Double;
}

QString PostgresBackend::firstRowsLimit(int rows) const {
    return QStringLiteral(" limit %1").arg(rows);
}

bool PostgresBackend::takeSetupLock(Database& db, QString* error) {
    return db.scalar(QString::fromLatin1(kSetupLockSql), {}, error).isValid();
}

bool PostgresBackend::beginConsistentRead(Database& db, QString* error) {
    // The snapshot keeps every table as it was at the first read, whoever writes meanwhile.
    return db.execScript(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"), error);
}

void PostgresBackend::endConsistentRead(Database& db) {
    db.execScript(QStringLiteral("ROLLBACK"));
}

bool PostgresBackend::writeDatabaseFile(Database&, const QString& target, const FillFile& fillFromRows,
                                        const CopiedBlock&, const CheckFile& check, QString* error) {
    return writeFileAtomicallyAt(target, fillFromRows, error, check, kPrivateFileMode);
}

QString PostgresBackend::changeStamp(Database& db, const QStringList& tables) {
    // Every row of every table, hashed on the server: any insert, edit or delete changes it.
    QByteArray all;
    for (const QString& table : tables) {
        // A hash of every row, rowid included.
        const QVariant hash =
            db.scalar(QStringLiteral("SELECT count(*)::text || ' ' || md5(coalesce(string_agg(md5(CAST(t AS "
                                     "text)), '' ORDER BY rowid), '')) FROM %1 t")
                          .arg(quotedIdentifier(table)));
        if (!hash.isValid())
            return {};
        all += table.toUtf8() + ' ' + hash.toString().toUtf8() + '\n';
    }
    return QStringLiteral("server ") +
           QString::fromLatin1(QCryptographicHash::hash(all, QCryptographicHash::Sha256).toHex());
}

QString PostgresBackend::insertKeepingRowidSql(const QString& table, const QStringList& columns,
                                               int rows) const {
    QStringList names = {QStringLiteral("\"rowid\"")};
    for (const QString& c : columns)
        names << quotedIdentifier(c);
    const QString row = QLatin1Char('(') +
                        QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                        QLatin1Char(')');
    // The rowid is an identity column that only takes a value when told to.
    return QStringLiteral("INSERT INTO ") + quotedIdentifier(table) + QStringLiteral(" (") +
           names.join(QLatin1Char(',')) + QStringLiteral(") OVERRIDING SYSTEM VALUE VALUES ") +
           QStringList(rows, row).join(QLatin1Char(','));
}

int PostgresBackend::maxParameters() const {
    // The protocol counts parameters in 16 bits.
    return 65535;
}

bool PostgresBackend::restartRowids(Database& db, const QString& table, QString* error) {
    QString literal = quotedIdentifier(table);
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    return db
        .scalar(QStringLiteral(
                    "SELECT setval(pg_get_serial_sequence('%1', 'rowid'), coalesce(max(rowid), 0) + 1, "
                    "false)::text FROM %2")
                    .arg(literal, quotedIdentifier(table)),
                {}, error)
        .isValid();
}

bool PostgresBackend::analyseAfterLoad(Database& db, const QString& table, QString* error) {
    // Until the server's own analysis comes round, its plans for new rows are guesses (sorting a
    // million rows where an index gives their order). The vacuum also marks the new rows' pages as
    // seen by everyone, so an index holding every column a list reads answers it alone, and it
    // frees deleted rows.
    return db.execScript(QStringLiteral("VACUUM (ANALYZE) %1").arg(quotedIdentifier(table)), error);
}

QString PostgresBackend::containsMatch(const QString& expression) const {
    // Numbers are matched by their text, as in SQLite; without an escape character a typed
    // backslash matches itself.
    return QStringLiteral("CAST(") + expression + QStringLiteral(" AS text) ilike '%' || ? || '%' escape ''");
}

QString PostgresBackend::nullSafeEquals(const QString& expression) const {
    return expression + QStringLiteral(" is not distinct from ?");
}

QString PostgresBackend::lastInsertedIdSql() const {
    return QStringLiteral("SELECT lastval()");
}

QString PostgresBackend::daysUntil(const QString& expression) const {
    return QStringLiteral("(CAST(CAST(? AS text) AS date) - CAST(") + expression +
           QStringLiteral(" AS date))");
}

} // namespace sd
