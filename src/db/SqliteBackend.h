#pragma once

#include "db/DatabaseBackend.h"

#include <memory>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sd {

// An SQLCipher database file.
class SqliteBackend : public DatabaseBackend, public std::enable_shared_from_this<SqliteBackend> {
public:
    ~SqliteBackend() override;

    // Opens an existing file with `key` and proves the key by reading the schema.
    // Never creates the file unless `create` is set.
    static std::shared_ptr<SqliteBackend> open(const QString& path, const QString& key, bool create,
                                               QString* error);

    bool isServer() const override { return false; }
    QString databaseFile() const override { return m_path; }
    std::unique_ptr<BackendStatement> prepare(const QString& sql) override;
    bool execScript(const QString& sql, QString* error) override;
    bool inTransaction() const override;
    QString lastErrorText() const override;
    qint64 changes() const override;
    bool tableExists(Database& db, const QString& name) override;
    bool indexExists(Database& db, const QString& name) override;
    bool isReadOnly() const override;
    bool beginWrite(Database& db, QString* error) override;
    bool beginReadSnapshot(Database& db) override;
    bool gatherRowids(Database& db, const QString& sql, const QVariantList& params, int sumColumns,
                      RowidScan* out, QString* error) override;
    bool servedByIndexAlone(Database& db, const QString& sql) override;
    bool sumsInGatheringPass(Database& db, const QString&, const QString& withSums, const QString&,
                             const QVariantList&) override {
        return servedByIndexAlone(db, withSums);
    }
    bool sumIsExact(const QVariant&) const override { return true; }
    QString firstRowsLimit(int) const override { return {}; }
    schema::Engine schemaEngine() const override { return schema::Engine::File; }
    bool keepsCustomerSearchIndex() const override { return true; }
    bool checkShopStructure(Database& db, QString* error) override;
    bool takeSetupLock(Database&, QString*) override { return true; }
    bool beginConsistentRead(Database& db, QString* error) override;
    void endConsistentRead(Database& db) override;
    bool writeDatabaseFile(Database& db, const QString& target, const FillFile& fillFromRows,
                           const CopiedBlock& copied, const CheckFile& check, QString* error) override;
    QString changeStamp(Database& db, const QStringList& tables) override;
    QString insertKeepingRowidSql(const QString& table, const QStringList& columns, int rows) const override;
    int maxParameters() const override;
    bool restartRowids(Database&, const QString&, QString*) override { return true; }
    bool analyseAfterLoad(Database& db, const QString& table, QString* error) override;
    QString containsMatch(const QString& expression) const override;
    QString daysUntil(const QString& expression) const override;
    QString nullSafeEquals(const QString& expression) const override;
    QString lastInsertedIdSql() const override;
    QString indexHint(const QString& index) const override;
    QString unindexedOrder(const QString& expression) const override;

    sqlite3* handle() const { return m_db; }
    // The SQLite handle of a database open on a file, for tools that drive SQLite itself (the
    // benchmark's generator); null otherwise.
    static sqlite3* handleOf(const Database& db);

    // Prepared statements kept for their next use, keyed by their text: a statement taken out
    // belongs to its Statement alone until it is handed back, reset.
    sqlite3_stmt* takePrepared(const QString& sql);
    void keepPrepared(const QString& sql, sqlite3_stmt* stmt);
    void clearPrepared();

private:
    SqliteBackend() = default;

    sqlite3* m_db = nullptr;
    QString m_path;
    std::vector<std::pair<QString, sqlite3_stmt*>> m_prepared; // the latest handed back last
    RowidScan* m_scan = nullptr; // where the scan function gathers, while gatherRowids runs
};

} // namespace sd
