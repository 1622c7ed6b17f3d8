#pragma once

#include "common/StatementLog.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
struct pg_result;

namespace sd {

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
    std::vector<qint64> ids;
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

// The application name of the program's server connections (pg_stat_activity).
inline const QString kServerApplicationName = QStringLiteral("servicedesk");

// The table column a result column reads; both empty for a computed one (a sum, an expression).
struct ColumnOrigin {
    QString table;
    QString column;
};

// One connection to an SQLCipher database file or to a PostgreSQL database. Statements are
// written in SQLite's dialect; on a server they pass through common/Dialect first.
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
    bool isOpen() const { return m_db != nullptr || m_pg != nullptr; }
    bool isServer() const { return m_pg != nullptr; }
    // The file, or for a server "postgresql://user@host:port/database".
    const QString& path() const { return m_path; }
    // The SQLite handle of a file; null on a server.
    sqlite3* handle() const { return m_db; }
    pg_conn* serverHandle() const { return m_pg; }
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

    // Runs `sql` on a file, a statement whose only result is the aggregate kRowidScanFunction(rowid,
    // summed columns…), and gathers what it is given inside SQLite: a million rows cost one step
    // instead of a million. False on a server or on error.
    bool scanRowids(const QString& sql, const QVariantList& params, int sumColumns, RowidScan* out,
                    QString* error = nullptr);

private:
    friend class Statement;
    QString nextStatementName();
    void releaseStatement(const QByteArray& name);
    // Prepared SQLite statements kept for their next use, keyed by their text: a statement taken
    // out belongs to its Statement alone until it is handed back, reset.
    sqlite3_stmt* takePrepared(const QString& sql);
    void keepPrepared(const QString& sql, sqlite3_stmt* stmt);
    void clearPrepared();
    // The server names a result column's table and column by their numbers in its catalogue.
    ColumnOrigin serverColumnOrigin(unsigned table, int column);

    sqlite3* m_db = nullptr;
    pg_conn* m_pg = nullptr;
    QString m_path;
    qint64 m_serverChanges = 0;
    quint64 m_statementCounter = 0;
    quint64 m_openSerial = 0;
    std::vector<QByteArray> m_unreleased; // prepared statements a failed transaction kept
    std::vector<std::pair<QString, sqlite3_stmt*>> m_prepared; // the latest handed back last
    RowidScan* m_scan = nullptr; // where the scan function gathers, while scanRowids runs
    QHash<unsigned, QHash<int, ColumnOrigin>> m_origins; // by table number, by column number
};

inline const QString kRowidScanFunction = QStringLiteral("sd_scan_rowids");

// A prepared statement that finalizes itself and refuses more than one statement.
class Statement {
public:
    Statement(Database& db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return m_stmt != nullptr || !m_name.isEmpty(); }
    const QString& error() const { return m_error; }

    // 1-based positional parameters; QString, integers, bool, QByteArray and null.
    void bind(int index, const QVariant& value);
    void bindAll(const QVariantList& values);

    // Steps once: true while a row is there; on error false with error() set.
    bool next();
    // Runs to completion, dropping rows.
    bool exec();
    bool hasError() const { return !m_error.isEmpty(); }
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    ColumnOrigin columnOrigin(int column) const;
    QVariant value(int column) const;
    // For reading many rows without a QVariant each: whether the column holds a whole number,
    // and that number.
    bool isInteger(int column) const;
    qint64 integer(int column) const;
    // The value as the database holds it, for keeping rows without a QVariant each; value() is
    // this made into a QVariant.
    Cell cell(int column) const;

private:
    bool runOnServer();
    // The current server row holds a value (not null) in the column.
    bool serverValueAt(int column) const;
    const pg_result* shape() const;

    StatementLog m_log; // first: its time ends after the statement's finalizing
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    // The file's connection and the statement's text, for handing the statement back to it.
    Database* m_owner = nullptr;
    QString m_sql;
    QString m_error;
    // On a server: the prepared statement, its parameters and, once run, its whole result.
    Database* m_server = nullptr;
    QByteArray m_name;
    QVariantList m_params;
    pg_result* m_description = nullptr;
    pg_result* m_result = nullptr;
    int m_row = -1;
    // By column, the last text read and its bytes: a value repeated down a column (a date, a
    // township, a clerk, a payment state) is decoded once and then shared.
    struct LastText {
        bool read = false;
        std::string bytes;
        QString text;
    };
    mutable std::vector<LastText> m_lastText;
    mutable QByteArray m_cellBytes; // a server's blob, unescaped for cell()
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

// A write transaction: rolls back on destruction unless committed. Transactions are never nested.
// Writers follow one another: on a file BEGIN IMMEDIATE waits for the write lock, on a server the
// transaction waits for the one write lock of dialect::writeLockSql() (no time limit).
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
