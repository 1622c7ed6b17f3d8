#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace sd {

// One connection to an SQLCipher database file.
class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing file with `key` and proves the key by reading the schema.
    // Never creates the file unless `create` is set.
    bool open(const QString& path, const QString& key, QString* error = nullptr, bool create = false);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    const QString& path() const { return m_path; }
    sqlite3* handle() const { return m_db; }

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

private:
    sqlite3* m_db = nullptr;
    QString m_path;
};

// A prepared statement that finalizes itself and refuses more than one statement.
class Statement {
public:
    Statement(Database& db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return m_stmt != nullptr; }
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
    QVariant value(int column) const;
    // For reading many rows without a QVariant each: whether the column holds a whole number,
    // and that number.
    bool isInteger(int column) const;
    qint64 integer(int column) const;

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_error;
};

// Rolls back on destruction unless committed. Transactions are never nested.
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
