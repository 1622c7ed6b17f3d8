#pragma once

#include "common/SchemaDescription.h"
#include "db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace sd {

// A table or column name as both engines read it.
inline QString quotedIdentifier(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// One try of a backend at the write lock, waiting a slice at most.
enum class LockTry { Taken, Busy, Failed };
// Tries `attempt` until it takes the lock, fails, or WriteLockWait::boundMs has passed (the error
// is then kOtherWorkstationSaving).
bool waitForWriteLock(const std::function<LockTry(QString* error)>& attempt, QString* error);

// One prepared statement of a backend; Statement is its caller's face.
class BackendStatement {
public:
    virtual ~BackendStatement() = default;
    virtual bool isValid() const = 0;
    const QString& error() const { return m_error; }
    void clearError() { m_error.clear(); }
    void setError(const QString& text) { m_error = text; }

    virtual void bind(int index, const QVariant& value) = 0;
    virtual bool next() = 0;
    virtual void reset() = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual ColumnOrigin columnOrigin(int column) const = 0;
    virtual QVariant value(int column) const = 0;
    virtual QString text(int column) const { return value(column).toString(); }
    virtual bool isInteger(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
    virtual Cell cell(int column) const = 0;

protected:
    QString m_error;
};

// One connection to one engine. Everything in which the engines differ is a method here.
class DatabaseBackend {
public:
    virtual ~DatabaseBackend() = default;

    virtual bool isServer() const = 0;
    // The file the database is, where it is one; empty otherwise.
    virtual QString databaseFile() const = 0;
    virtual std::unique_ptr<BackendStatement> prepare(const QString& sql) = 0;
    virtual bool execScript(const QString& sql, QString* error) = 0;
    virtual bool inTransaction() const = 0;
    virtual QString lastErrorText() const = 0;
    virtual qint64 changes() const = 0;
    virtual bool tableExists(Database& db, const QString& name) = 0;
    virtual bool indexExists(Database& db, const QString& name) = 0;
    virtual bool isReadOnly() const = 0;

    // A write transaction that keeps every other writer out until it ends.
    virtual bool beginWrite(Database& db, QString* error) = 0;
    // A read transaction for a run of statements, where it saves work; false where it does not.
    virtual bool beginReadSnapshot(Database& db) = 0;

    virtual bool gatherRowids(Database& db, const QString& sql, const QVariantList& params, int sumColumns,
                              RowidScan* out, QString* error) = 0;
    // True when the planner answers `sql` from indexes alone, without reading the table's rows; a
    // backend that cannot tell says no.
    virtual bool servedByIndexAlone(Database& db, const QString& sql) = 0;
    // Whether gathering the rowids of `idsOnly` should read the footer's sums on the way
    // (`withSums`, the same rows with the summed columns) rather than leave them to `sumsAlone`.
    virtual bool sumsInGatheringPass(Database& db, const QString& idsOnly, const QString& withSums,
                                     const QString& sumsAlone, const QVariantList& params) = 0;
    // Whether a sum the database gave is exact (not a double past the 64-bit range).
    virtual bool sumIsExact(const QVariant& sum) const = 0;
    // Appended to a statement that reads the first `rows` rows of a result: a backend that sends a
    // whole result at once is asked for no more.
    virtual QString firstRowsLimit(int rows) const = 0;

    // Which engine's DDL the schema description gives this database.
    virtual schema::Engine schemaEngine() const = 0;
    // Whether the database keeps the customers' n-gram search index in tables and triggers of its own
    // (the file), which a mass delete rebuilds; a server keeps its form of it in expression indexes.
    virtual bool keepsCustomerSearchIndex() const = 0;
    // After an initialisation: whether what is about to be committed still opens as a shop database.
    virtual bool checkShopStructure(Database& db, QString* error) = 0;
    // Held to the end of the transaction while an empty database is being set up.
    virtual bool takeSetupLock(Database& db, QString* error) = 0;

    // A read transaction in which every table stays as it was at the first read (a backup), and its end.
    virtual bool beginConsistentRead(Database& db, QString* error) = 0;
    virtual void endConsistentRead(Database& db) = 0;
    // Writes a database file at `target` holding what `db` holds, inside a consistent read: the
    // file copies itself, showing `copied` every block it reads; a server has `fillFromRows` write a
    // new file from its rows.
    using FillFile = std::function<bool(const QString& file, QString* error)>;
    using CheckFile = std::function<bool(const QString& file, QString* error)>;
    using CopiedBlock = std::function<void(qint64 offset, const char* data, qint64 size)>;
    virtual bool writeDatabaseFile(Database& db, const QString& target, const FillFile& fillFromRows,
                                   const CopiedBlock& copied, const CheckFile& check, QString* error) = 0;
    // A text that changes whenever the data of `tables` changes, inside a consistent read; empty
    // when it cannot be told.
    virtual QString changeStamp(Database& db, const QStringList& tables) = 0;

    // INSERT of `rows` rows of (rowid, `columns`) into `table`, keeping the given rowids.
    virtual QString insertKeepingRowidSql(const QString& table, const QStringList& columns,
                                          int rows) const = 0;
    // The most parameters one statement may have.
    virtual int maxParameters() const = 0;
    // After rows with their own rowids arrived: the next rowid given is past the largest.
    virtual bool restartRowids(Database& db, const QString& table, QString* error) = 0;
    // After a load of many rows: fresh statistics for the planner. Failures are only logged.
    virtual bool analyseAfterLoad(Database& db, const QString& table, QString* error) = 0;

    // The fragments in which the engines' SQL differs, by name; the rest of every statement is
    // written once in SQL both understand.
    //
    // `expression` holds the text bound to the next `?` anywhere, as SQLite's like finds it: ASCII
    // letters of either case match, a typed % or _ is a wildcard and a backslash is itself.
    virtual QString containsMatch(const QString& expression) const = 0;
    // `expression` equals the value bound to the next `?`, two nulls being equal.
    virtual QString nullSafeEquals(const QString& expression) const = 0;
    // One row, one column: the rowid the connection's last insert gave.
    virtual QString lastInsertedIdSql() const = 0;
    // After a table's name: the planner is to read it through `index`; empty where it chooses alone.
    virtual QString indexHint(const QString& index) const = 0;
    // An order by `expression` that is not to be taken from an index (SQLite's unary plus): the
    // few rows found are sorted instead of walking the whole index.
    virtual QString unindexedOrder(const QString& expression) const = 0;
    // The whole days from the yyyy-mm-dd date in `expression` to the date bound to the next `?`.
    virtual QString daysUntil(const QString& expression) const = 0;
};

} // namespace sd
