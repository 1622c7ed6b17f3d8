/*
 * Creates the shop's tables, indexes and first rows in a file or on a server, and tells what a
 * column holds and whether the stored amounts can be computed with. Both ways of making a database
 * run the same sequence in one transaction: schema, initial rows, identity, commit. The helpers
 * that create the schema and rows rely on that transaction of their caller. A file is always made
 * anew, while a server database is filled only when it has none of the shop's tables.
 */
#include "core/data/Schema.h"

#include "db/DataGeneration.h"

#include "core/data/AuditLog.h"
#include "core/data/Money.h"
#include "core/data/SchemaVersion.h"
#include "db/CustomerSearchIndex.h"
#include "db/Database.h"
#include "db/DatabaseBackend.h"
#include "db/DatabaseIdentity.h"
#include "db/Dialect.h"
#include "db/ServerCustomerSearchIndex.h"
#include "db/ShopSchema.h"

#include <QFile>

namespace sd {

QString schemaSql() {
    return shopSchemaSql();
}

QStringList tableNames() {
    return shopTableNames();
}

schema::Kind resultColumnKind(const Statement& st, int column) {
    // A column read straight from a described table is settled by its origin, whatever alias the
    // query gave it. An expression has no origin table and goes on to the name.
    const ColumnOrigin origin = st.columnOrigin(column);
    if (!origin.table.isEmpty()) {
        if (const std::optional<schema::Kind> kind = schema::columnKind(origin.table, origin.column))
            return *kind;
    }
    const QString name = st.columnName(column);
    // The order decides when a name is described with different kinds in different tables: money
    // wins over yes/no, and yes/no over date. A name that matches none of them counts as text.
    for (const schema::Kind kind : {schema::Kind::Money, schema::Kind::Bool, schema::Kind::Date}) {
        if (schema::anyColumnIs(name, kind))
            return kind;
    }
    return schema::Kind::Text;
}

bool isMoneyColumn(const QString& column) {
    return schema::anyColumnIs(column, schema::Kind::Money);
}

// Takes each money column in two passes: an aggregate query that settles a sound column at once,
// then a walk through the records that can name one. The walk has the last word, so a column that
// misses the first test still passes if every record does.
bool checkAmountsInRange(Database& db, QString* error) {
    const auto outOfRange = [error](const QString& table, qint64 rowid, const QString& column) {
        if (error)
            *error = QStringLiteral("数据库中表“%1”的第%2条记录（列“%3”）的金额超出本系统能够计算的范围。")
                         .arg(table)
                         .arg(rowid)
                         .arg(column);
        return false;
    };
    for (const QString& table : tableNames()) {
        for (const QString& column : dialect::tableColumns(table)) {
            if (schema::columnKind(table, column) != schema::Kind::Money)
                continue;
            const QString quotedTable = QLatin1Char('"') + table + QLatin1Char('"');
            const QString quotedColumn = QLatin1Char('"') + column + QLatin1Char('"');
            // One aggregate answers for a sound column: SQLite's sum() fails on an integer overflow.
            {
                // Gives the number of values that are neither integer nor null, the minimum, the
                // sum of the positive amounts and the sum of the negative ones. Summing the signs
                // apart keeps them from cancelling out: the total of any selection of rows lies
                // between the two sums. For 5, -3 and null the result is 0, -3, 5 and -3.
                Statement sums(db,
                               QStringLiteral("SELECT count(CASE WHEN typeof(%2) NOT IN ('integer', 'null') "
                                              "THEN 1 END), min(%2), sum(CASE WHEN %2 > 0 THEN %2 END), "
                                              "sum(CASE WHEN %2 < 0 THEN %2 END) FROM %1")
                                   .arg(quotedTable, quotedColumn));
                // A column without amounts has a null minimum and passes. INT64_MIN is turned away
                // because it has no positive counterpart in 64 bits.
                if (sums.next() && sums.integer(0) == 0 &&
                    (sums.cell(1).kind == Cell::Kind::Null || sums.integer(1) != INT64_MIN))
                    continue;
            }
            // Otherwise the record at fault is found in rowid order.
            MoneyColumnTotals totals;
            Statement rows(db, QStringLiteral("SELECT rowid, %2 FROM %1 WHERE %2 IS NOT NULL ORDER BY rowid")
                                   .arg(quotedTable, quotedColumn));
            while (rows.next()) {
                // The running totals carry over from row to row, so the record named is the one at
                // which they first go out of range, not necessarily a large amount itself.
                if (!rows.isInteger(1) || !totals.add(rows.integer(1)))
                    return outOfRange(table, rows.integer(0), column);
            }
            // A read error also ends the loop, and the rows after it were not looked at, so the
            // column cannot count as checked.
            if (rows.hasError()) {
                if (error)
                    *error = rows.error();
                return false;
            }
        }
    }
    return true;
}

bool isDateColumn(const QString& column) {
    return schema::anyColumnIs(column, schema::Kind::Date);
}

bool isBooleanColumn(const QString& column) {
    return schema::anyColumnIs(column, schema::Kind::Bool);
}

bool createSchema(Database& db, QString* error) {
    const schema::Engine engine = engineOf(db);
    const QString search = db.backend().isServer()                   ? serverCustomerSearchIndexSql()
                           : db.backend().keepsCustomerSearchIndex() ? customerSearchIndexSql()
                                                                     : QString();
    // The chain stops at the first part that fails, with that part's error. The version comes
    // last, after everything it vouches for has been made.
    return db.execScript(shopSchemaSql(engine) + search + auditLogSchemaSql(engine) +
                             databaseIdentitySchemaSql(engine) + counterSchemaSql(engine),
                         error) &&
           addDataGenerationTable(db, error) && setSchemaVersion(db, kSchemaVersion, error);
}

QStringList missingIndexes(Database& db) {
    QStringList missing;
    for (const schema::Index& index : schema::shopIndexes()) {
        // Only the name is compared: an index of this name with another definition counts as
        // present.
        if (!db.indexExists(index.name))
            missing << schema::createIndexSql(index, engineOf(db));
    }
    return missing;
}

bool insertInitialRows(Database& db, QString* error) {
    QString columns = QStringLiteral("\"操作员\",\"姓名\",\"密码\"");
    QString values = QStringLiteral("?,?,?");
    // The permission columns are named 1 to 17 and all get the literal 1, so the statement has 20
    // columns but only three bound values.
    for (int i = 1; i <= 17; ++i) {
        columns += QStringLiteral(",\"%1\"").arg(i);
        values += QStringLiteral(",1");
    }
    if (!db.exec(QStringLiteral("INSERT INTO \"操作员\" (") + columns + QStringLiteral(") VALUES (") +
                     values + QStringLiteral(")"),
                 {QStringLiteral("0001"), QStringLiteral("系统管理员"), QString()}, error))
        return false;
    for (const QString& item : kDefaultRepairItems) {
        if (!db.exec(QStringLiteral("INSERT INTO \"维修项目\" (\"维修项目\") VALUES (?)"), {item}, error))
            return false;
    }
    return true;
}

bool hasShopTables(Database& db) {
    // False means empty as well as incomplete; prepareServerDatabase tells the two apart.
    for (const QString& table : tableNames()) {
        if (!db.tableExists(table))
            return false;
    }
    return true;
}

bool prepareServerDatabase(Database& db, QString* error) {
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // This first look is taken without the setup lock, so opening a finished database needs no
    // transaction here.
    if (!hasShopTables(db)) {
        Transaction tx(db);
        if (!tx.isActive())
            return fail(tx.error());
        QString raw;
        if (!db.backend().takeSetupLock(db, &raw))
            return fail(raw);
        // Checked again under the lock, because another workstation may have created the tables
        // since the first look. If so, only the commit is left to do.
        if (!hasShopTables(db)) {
            // At least one table is missing here, so a single one present means a partial
            // database. Filling it up could mix new initial rows with existing data.
            for (const QString& table : tableNames()) {
                if (db.tableExists(table))
                    return fail(QStringLiteral("the database lacks some of the shop's tables"));
            }
            if (!createSchema(db, error) || !insertInitialRows(db, error) ||
                !setDatabaseIdentity(db, newDatabaseIdentity(), error))
                return false;
        }
        return tx.commit(error);
    }
    return true;
}

bool createShopDatabase(const QString& path, const QString& key, QString* error) {
    // createSchema expects an empty database, so a file already at the path is deleted. Its
    // contents are gone even if a later step fails.
    QFile::remove(path);
    Database db;
    if (!db.open(path, key, error, true))
        return false;
    Transaction tx(db);
    if (!createSchema(db, error) || !insertInitialRows(db, error) ||
        !setDatabaseIdentity(db, newDatabaseIdentity(), error))
        return false;
    return tx.commit(error);
}

} // namespace sd
