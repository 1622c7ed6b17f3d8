/*
 * Finds out which upgrade steps a database needs, takes them and records the new version. The
 * steps form one ordered list, each with a function that makes the change and, except for one, a
 * check that looks at the database itself. The version is read first, the pending steps are chosen
 * by it and the checks, and runUpgradeSteps then takes them. That function repeats both tests
 * inside its own transaction, so work done meanwhile by another workstation is not done twice.
 */
#include "core/data/SchemaVersion.h"

#include "common/SchemaDescription.h"
#include "core/data/AuditLog.h"
#include "core/data/Schema.h"
#include "core/data/TableQuery.h"
#include "db/CustomerSearchIndex.h"
#include "db/DataGeneration.h"
#include "db/Database.h"
#include "db/DatabaseIdentity.h"
#include "db/ServerCustomerSearchIndex.h"
#include "db/ShopSchema.h"

#include <QSet>

namespace sd {

namespace {

bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

bool lacksIndexes(Database& db) {
    return !missingIndexes(db).isEmpty();
}

bool addIndexes(Database& db, QString* error) {
    // The list is worked out afresh on each call, so with nothing missing this succeeds without
    // running a statement. The version 2 step relies on that.
    for (const QString& sql : missingIndexes(db)) {
        if (!db.exec(sql, {}, error))
            return false;
    }
    return true;
}

// A server's shop indexes made before they held the rowid (one query: it runs at every open); those
// missing are added by 添加索引.
QList<schema::Index> indexesWithoutRowid(Database& db) {
    QList<schema::Index> out;
    if (engineOf(db) != schema::Engine::Server)
        return out;
    QSet<QString> without;
    // Only an INCLUDE clause with rowid alone counts as holding it. The result may also name
    // indexes that are not the shop's; the loop below keeps just the described ones that should
    // hold the rowid.
    Statement st(db,
                 QStringLiteral("SELECT indexname FROM pg_catalog.pg_indexes WHERE "
                                "schemaname=current_schema() AND indexdef NOT LIKE '% INCLUDE (rowid)%'"));
    while (st.next())
        without.insert(st.value(0).toString());
    for (const schema::Index& index : schema::shopIndexes()) {
        if (index.holdsRowid && without.contains(index.name))
            out << index;
    }
    return out;
}

bool lacksRowidInIndexes(Database& db) {
    return !indexesWithoutRowid(db).isEmpty();
}

bool addRowidToIndexes(Database& db, QString* error) {
    // PostgreSQL cannot add an included column to an existing index, so each is dropped and built
    // again under its name. Its DDL is transactional: inside the upgrade's transaction the old
    // index is not gone for good until the commit, and other sessions wait for the table until
    // then.
    for (const schema::Index& index : indexesWithoutRowid(db)) {
        if (!db.exec(QStringLiteral("DROP INDEX ") + quotedName(index.name), {}, error) ||
            !db.exec(schema::createIndexSql(index, schema::Engine::Server), {}, error))
            return false;
    }
    return true;
}

bool lacksAuditLog(Database& db) {
    return !db.tableExists(kAuditLogTable);
}

bool addAuditLog(Database& db, QString* error) {
    return db.execScript(auditLogSchemaSql(engineOf(db)), error);
}

bool lacksIdentityTable(Database& db) {
    return !db.tableExists(kDatabaseIdentityTable);
}

bool addIdentityTable(Database& db, QString* error) {
    return db.execScript(databaseIdentitySchemaSql(engineOf(db)), error);
}

bool lacksDataGeneration(Database& db) {
    return !db.tableExists(kDataGenerationTable);
}

bool lacksCounterTables(Database& db) {
    // One missing table is enough to ask for the step, which then runs the script for the whole
    // set.
    for (const QString& table : counterTableNames()) {
        if (!db.tableExists(table))
            return true;
    }
    return false;
}

bool addCounterTables(Database& db, QString* error) {
    return db.execScript(counterSchemaSql(engineOf(db)), error);
}

// A clerk's login cannot make the server's index and searches by scan until the owner's does.
bool lacksCustomerSearchIndex(Database& db) {
    // Where the login may not create a server's index, the answer is no although the index is
    // missing. Otherwise the step would be pending at every open and fail each time.
    return !customerSearchIndexReady(db) &&
           (engineOf(db) == schema::Engine::File || mayCreateServerCustomerSearchIndex(db));
}

} // namespace

// Steps run in the order of this list. Where a step has a check, its version number is not
// consulted; only 添加交款金额索引 has none and goes by the version. The list is built at the first call
// and shared by all later ones.
const QList<UpgradeStep>& upgradeSteps() {
    // A new step is one more entry here, with kSchemaVersion raised to its version.
    static const QList<UpgradeStep> steps = {
        {1, QStringLiteral("添加索引"), QStringLiteral("正在添加索引，请稍候……"), lacksIndexes, addIndexes},
        {1, QStringLiteral("索引加入行号"), QStringLiteral("正在更新索引，请稍候……"), lacksRowidInIndexes,
         addRowidToIndexes},
        {1, QStringLiteral("添加操作日志"), QString(), lacksAuditLog, addAuditLog},
        {1, QStringLiteral("添加数据库标识"), QString(), lacksIdentityTable, addIdentityTable},
        {1, QStringLiteral("添加数据代数"), QString(), lacksDataGeneration, addDataGenerationTable},
        {1, QStringLiteral("建立客户查找索引"), QStringLiteral("正在建立客户查找索引，请稍候……"),
         lacksCustomerSearchIndex, createCustomerSearchIndex},
        // The index is in the description, so 添加索引 above builds it (under its notice); this
        // step only records the version, which an older program then refuses.
        {2, QStringLiteral("添加交款金额索引"), QString(), nullptr, addIndexes},
        {3, QStringLiteral("添加接修单"), QString(), lacksCounterTables, addCounterTables},
    };
    return steps;
}

std::optional<int> schemaVersion(Database& db, QString* error) {
    QString raw;
    if (engineOf(db) == schema::Engine::File) {
        const QVariant v = db.scalar(QStringLiteral("PRAGMA user_version"), {}, &raw);
        if (!v.isValid()) {
            fail(error, raw);
            return std::nullopt;
        }
        return v.toInt();
    }
    if (!db.tableExists(kSchemaVersionTable))
        return 0;
    const QVariant v = db.scalar(QStringLiteral("SELECT max(\"版本\") FROM \"数据结构版本\""), {}, &raw);
    // max() over an empty table gives a null without an error, so a missing value is a failure
    // only when an error text came with it. An empty version table thus reads as version 0.
    if (!v.isValid() && !raw.isEmpty()) {
        fail(error, raw);
        return std::nullopt;
    }
    return v.toInt();
}

bool setSchemaVersion(Database& db, int version, QString* error) {
    if (engineOf(db) == schema::Engine::File)
        return db.execScript(QStringLiteral("PRAGMA user_version = %1").arg(version), error);
    // Deleting before inserting keeps the table at one row. Outside a transaction, a reader
    // between the two would find the table empty and take the database for version 0.
    return db.execScript(schema::createTableSql(schema::versionTable(), schema::Engine::Server), error) &&
           db.exec(QStringLiteral("DELETE FROM \"数据结构版本\""), {}, error) &&
           db.exec(QStringLiteral("INSERT INTO \"数据结构版本\" (\"版本\") VALUES (?)"), {version}, error);
}

QList<UpgradeStep> pendingUpgradeSteps(Database& db, int version) {
    QList<UpgradeStep> pending;
    for (const UpgradeStep& step : upgradeSteps()) {
        // At version 1 a step of version 2 without a check is pending, since 1 < 2; at version 2
        // it is not. A step with a check may be pending at any version.
        if (step.needed ? step.needed(db) : version < step.version)
            pending << step;
    }
    return pending;
}

QString newerSchemaMessage(int found) {
    return QStringLiteral("数据库由较新版本的程序（数据结构版本%1）建立，本程序只认识到版本%2，无法打开。")
        .arg(found)
        .arg(kSchemaVersion);
}

bool runUpgradeSteps(Database& db, const QList<UpgradeStep>& steps,
                     const std::function<std::shared_ptr<void>(const QString&)>& notice, QStringList* ran,
                     QString* error) {
    Transaction tx(db);
    if (!tx.isActive())
        return fail(error, tx.error());
    // Read again under the write lock: another workstation may have upgraded the database meanwhile.
    QString why;
    const std::optional<int> now = schemaVersion(db, &why);
    if (!now)
        return fail(error, why);
    // The version may have been raised past this program's since the caller read it, so the
    // refusal is made here too, before anything is changed.
    if (*now > kSchemaVersion)
        return fail(error, newerSchemaMessage(*now));
    QStringList names;
    for (const UpgradeStep& step : steps) {
        // The reverse of the test in pendingUpgradeSteps, made on the version just read: a step
        // listed earlier but no longer needed is passed over and not named in the log.
        if (step.needed ? !step.needed(db) : *now >= step.version)
            continue;
        // Holds what the notice returned until the end of this turn of the loop, so it is let go
        // after the step, also when the step fails.
        std::shared_ptr<void> busy;
        if (notice && !step.notice.isEmpty())
            busy = notice(step.notice);
        if (!step.apply(db, error))
            return false;
        names << step.name;
    }
    // Comes after the steps because the audit log's table may have been created by one of them. A
    // repair at the current version, such as adding back a dropped index, changes neither the
    // version nor the log. The recorded version jumps straight to the newest, from 1 to 3 for
    // instance, not step by step.
    if (*now < kSchemaVersion) {
        if (!setSchemaVersion(db, kSchemaVersion, error) ||
            !writeAuditLog(
                db, audit::kUpgrade, QString(), QString(), QStringLiteral("版本%1").arg(*now),
                QStringLiteral("版本%1（%2）")
                    .arg(kSchemaVersion)
                    .arg(names.isEmpty() ? QStringLiteral("无需改动") : names.join(QStringLiteral("、"))),
                error))
            return false;
    }
    if (!tx.commit(error))
        return false;
    // Filled only after the commit, so the caller does not get names of steps that did not take
    // effect.
    if (ran)
        *ran = names;
    return true;
}

} // namespace sd
