/*
 * Keeps a connection's copy of the one-row data counter in step with the table. Reads store the
 * number in the Database object, where Transaction compares it with the table under the write
 * lock. An advance made inside a transaction becomes the connection's own number only when that
 * transaction commits.
 */
#include "db/DataGeneration.h"

#include "common/SchemaDescription.h"
#include "db/Database.h"
#include "db/DatabaseBackend.h"

namespace sd {

std::optional<qint64> readDataGeneration(Database& db) {
    const QVariant v = db.scalar(QStringLiteral("select \"代数\" from \"数据代数\""));
    if (!v.isValid())
        return std::nullopt;
    return v.toLongLong();
}

void rememberDataGeneration(Database& db) {
    db.setDataGeneration(db.tableExists(kDataGenerationTable) ? readDataGeneration(db) : std::nullopt);
}

void refreshDataGeneration(Database& db) {
    if (db.isOpen() && db.dataGeneration() && !db.inTransaction())
        db.setDataGeneration(readDataGeneration(db));
}

bool advanceDataGeneration(Database& db, QString* error) {
    if (!db.tableExists(kDataGenerationTable))
        return true; // nobody can have read one

    if (!db.exec(QStringLiteral("update \"数据代数\" set \"代数\" = \"代数\" + 1"), {}, error))
        return false;
    // Read back inside the transaction, so it is the raised number: from 7 the table holds 8,
    // while the connection keeps 7 until the commit.
    db.setDataGenerationAtCommit(readDataGeneration(db));
    return true;
}

bool addDataGenerationTable(Database& db, QString* error) {
    return db.execScript(schema::createTableSql(schema::generationTable(), db.backend().schemaEngine()),
                         error) &&
           db.exec(QStringLiteral("insert into \"数据代数\" (\"代数\") select 1 where not exists "
                                  "(select 1 from \"数据代数\")"),
                   {}, error);
}

} // namespace sd
