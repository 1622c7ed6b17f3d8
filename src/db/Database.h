#pragma once

#include "common/StatementLog.h"
#include "db/IntegerArray.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sd {

class DatabaseBackend;
class BackendStatement;

// Where a PostgreSQL database is; an empty field is left to libpq (its defaults, PG* variables).
// Without a password libpq takes it from ~/.pgpass or PGPASSFILE.
struct ServerSettings {
    QString host; // a host name or a socket folder
    QString port;
    QString database;
    QString user;
    QString password;
    QString sslmode;
};

// What a scan of many rows leaves behind: the rowids in the statement's order and exact sums of
// whole-number columns (a sum past the 64-bit range is marked, never wrapped).
struct RowidScan {
    RowIds ids;
    std::vector<qint64> sums;
    std::vector<char> overflow;
    bool wholeNumbers = true; // false when a summed value was neither null nor a whole number
};

// One value of a statement's current row as the database holds it, without a QVariant. The bytes
// of a text (UTF-8) or a blob are the statement's until it steps or reads another cell.
struct Cell {
    enum class Kind : quint8 { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    const char* data = nullptr;
    qsizetype size = 0;

    // The value as Statement::value gives it (null: an invalid QVariant).
    QVariant toVariant() const;
};

// The table column a result column reads; both empty for a computed one (a sum, an expression).
struct ColumnOrigin {
    QString table;
    QString column;
};

// The application name of the program's server connections (pg_stat_activity).
inline const QString kServerApplicationName = QStringLiteral("servicedesk");

// One connection to an SQLCipher database file or to a PostgreSQL database: the backend
// (common/SqliteBackend, common/PostgresBackend) does what differs between the engines.
class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing file with `key` and proves the key by reading the schema.
    // Never creates the file unless `create` is set.
    bool open(const QString& path, const QString& key, QString* error = nullptr, bool create = false);
    // Connects to a server; the schema is not checked.
    bool openServer(const ServerSettings& settings, QString* error = nullptr);
    void close();
    bool isOpen() const { return m_backend != nullptr; }
    // Which engine, for tests: the program asks the backend for what differs instead.
    bool isServer() const;
    // The file, or for a server "postgresql://user@host:port/database".
    const QString& path() const { return m_path; }
    // The file the database is; empty on a server.
    QString databaseFile() const;
    // The open connection's engine; only valid while open.
    DatabaseBackend& backend() const { return *m_backend; }
    // Different for every open of any Database: what was learnt of an earlier open is not this one's.
    quint64 openSerial() const { return m_openSerial; }

    // Runs one or more statements without parameters (schema, fixed maintenance statements).
    bool execScript(const QString& sql, QString* error = nullptr);
    // One statement with positional parameters; rows, if any, are dropped.
    bool exec(const QString& sql, const QVariantList& params = {}, QString* error = nullptr);
    // First column of the first row; an invalid QVariant when there is no row or on error.
    QVariant scalar(const QString& sql, const QVariantList& params = {}, QString* error = nullptr);

    bool inTransaction() const;
    bool tableExists(const QString& name);
    bool indexExists(const QString& name);
    QString lastErrorText() const;
    qint64 changes() const;
    // Whether the connection may not write (a file opened read-only); a server says no.
    bool isReadOnly() const;

    // The rowids of `sql` (rowid, then `sumColumns` summed columns) in its order, and exact sums of
    // the summed columns, gathered the engine's cheapest way: a million rows cost one step instead
    // of a million. False where the engine has no cheaper way than stepping the statement (the
    // caller steps it), when a summed value is not a whole number, or on error. The order is the
    // engine's plan's, which keeps but does not promise the statement's: callers check it.
    bool gatherRowids(const QString& sql, const QVariantList& params, int sumColumns, RowidScan* out,
                      QString* error = nullptr);

    // The shop data's generation this connection read (db/DataGeneration); empty: none is checked.
    const std::optional<qint64>& dataGeneration() const { return m_generation; }
    void setDataGeneration(std::optional<qint64> generation) { m_generation = generation; }
    // Taken by the current write transaction's commit.
    void setDataGenerationAtCommit(std::optional<qint64> generation) { m_generationAtCommit = generation; }

private:
    friend class Transaction;
    std::shared_ptr<DatabaseBackend> m_backend;
    QString m_path;
    quint64 m_openSerial = 0;
    std::optional<qint64> m_generation;
    std::optional<qint64> m_generationAtCommit;
};

// A prepared statement that finalizes itself and refuses more than one statement.
class Statement {
public:
    Statement(Database& db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const;
    const QString& error() const;

    // 1-based positional parameters; QString, integers, bool, QByteArray and null.
    void bind(int index, const QVariant& value);
    void bindAll(const QVariantList& values);

    // Steps once: true while a row is there; on error false with error() set.
    bool next();
    // Runs to completion, dropping rows.
    bool exec();
    bool hasError() const { return !error().isEmpty(); }
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    ColumnOrigin columnOrigin(int column) const;
    QVariant value(int column) const;
    // value(column).toString(), without a QVariant for a text.
    QString text(int column) const;
    // For reading many rows without a QVariant each: whether the column holds a whole number,
    // and that number.
    bool isInteger(int column) const;
    qint64 integer(int column) const;
    // The value as the database holds it, for keeping rows without a QVariant each; value() is
    // this made into a QVariant.
    Cell cell(int column) const;

private:
    StatementLog m_log; // first: its time ends after the statement's finalizing
    std::unique_ptr<BackendStatement> m_impl;
};

// One read transaction on a file for the statements made while it lives: they see one state of
// the file and take its lock once (each statement on its own locks, checks and unlocks the file:
// a dozen system calls). Does nothing on a server or inside another transaction. Keep it short:
// no write transaction can begin while it lives.
class ReadSnapshot {
public:
    explicit ReadSnapshot(Database& db);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    Database* m_db = nullptr; // while this snapshot's transaction is open
};

// The refusal of a save that could not get the write lock within the bound.
inline const QString kOtherWorkstationSaving = QStringLiteral("其他工作站正在保存，请稍后再试！");

// A write transaction: rolls back on destruction unless committed. Transactions are never nested.
// Writers follow one another: the backend's write transaction waits for the one write lock.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isActive() const { return m_active; }
    const QString& error() const { return m_error; }
    bool commit(QString* error = nullptr);
    void rollback();

private:
    Database& m_db;
    bool m_active = false;
    QString m_error;
};

} // namespace sd
