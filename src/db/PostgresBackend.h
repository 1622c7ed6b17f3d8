#pragma once

#include <QHash>

#include "db/DatabaseBackend.h"

#include <memory>
#include <vector>

struct pg_conn;

namespace sd {

// A PostgreSQL database on a server.
class PostgresBackend : public DatabaseBackend, public std::enable_shared_from_this<PostgresBackend> {
public:
    ~PostgresBackend() override;

    // Connects to a server; the schema is not checked.
    static std::shared_ptr<PostgresBackend> open(const ServerSettings& settings, QString* error);
    // "postgresql://user@host:port/database"
    QString address() const;

    bool isServer() const override { return true; }
    QString databaseFile() const override { return {}; }
    std::unique_ptr<BackendStatement> prepare(const QString& sql) override;
    bool execScript(const QString& sql, QString* error) override;
    bool inTransaction() const override;
    QString lastErrorText() const override;
    qint64 changes() const override { return m_changes; }
    bool tableExists(Database& db, const QString& name) override;
    bool indexExists(Database& db, const QString& name) override;
    bool isReadOnly() const override { return false; }
    bool beginWrite(Database& db, QString* error) override;
    bool beginReadSnapshot(Database&) override { return false; }
    bool gatherRowids(Database& db, const QString& sql, const QVariantList& params, int sumColumns,
                      RowidScan* out, QString* error) override;
    bool servedByIndexAlone(Database&, const QString&) override { return false; }
    bool sumsInGatheringPass(Database& db, const QString& idsOnly, const QString& withSums,
                             const QString& sumsAlone, const QVariantList& params) override;
    bool sumIsExact(const QVariant& sum) const override;
    QString firstRowsLimit(int rows) const override;
    schema::Engine schemaEngine() const override { return schema::Engine::Server; }
    bool keepsCustomerSearchIndex() const override { return false; }
    bool checkShopStructure(Database&, QString*) override { return true; }
    bool takeSetupLock(Database& db, QString* error) override;
    bool beginConsistentRead(Database& db, QString* error) override;
    void endConsistentRead(Database& db) override;
    bool writeDatabaseFile(Database& db, const QString& target, const FillFile& fillFromRows,
                           const CopiedBlock& copied, const CheckFile& check, QString* error) override;
    QString changeStamp(Database& db, const QStringList& tables) override;
    QString insertKeepingRowidSql(const QString& table, const QStringList& columns, int rows) const override;
    int maxParameters() const override;
    bool restartRowids(Database& db, const QString& table, QString* error) override;
    bool analyseAfterLoad(Database& db, const QString& table, QString* error) override;
    QString containsMatch(const QString& expression) const override;
    QString daysUntil(const QString& expression) const override;
    QString nullSafeEquals(const QString& expression) const override;
    QString lastInsertedIdSql() const override;
    QString indexHint(const QString&) const override { return {}; }
    QString unindexedOrder(const QString& expression) const override { return expression; }

    pg_conn* handle() const { return m_pg; }
    // The planner's total cost of `sql`; 0 when it cannot be planned.
    double plannedCost(Database& db, const QString& sql, const QVariantList& params);
    QByteArray nextStatementName();
    void releaseStatement(const QByteArray& name);
    // A statement prepared on connection `connection` (connectionSerial()) is done.
    void releaseStatement(const QByteArray& name, quint64 connection);
    // Changes when a lost connection was replaced: statements prepared before are gone.
    quint64 connectionSerial() const { return m_connectionSerial; }
    // A new connection (same parameters) when the last one was lost; false with the cause when the
    // server still cannot be reached.
    bool ensureConnected(QString* error);
    bool reconnect(QString* error);
    // A transaction was open when the connection was lost: its caller's further statements are
    // refused (true, with the cause) until its ROLLBACK or COMMIT, which are refused too.
    void loseTransaction() { m_transactionLost = true; }
    bool refusedInLostTransaction(const QString& sql, QString* error);
    bool transactionLost() const { return m_transactionLost; }
    void setChanges(qint64 changes) { m_changes = changes; }
    // The server names a result column's table and column by their numbers in its catalogue.
    ColumnOrigin columnOrigin(unsigned table, int column);

private:
    PostgresBackend() = default;

    pg_conn* m_pg = nullptr;
    qint64 m_changes = 0;
    quint64 m_statementCounter = 0;
    quint64 m_connectionSerial = 0;
    bool m_transactionLost = false;
    std::vector<QByteArray> m_unreleased;                // prepared statements a failed transaction kept
    QHash<unsigned, QHash<int, ColumnOrigin>> m_origins; // by table number, by column number
};

} // namespace sd
