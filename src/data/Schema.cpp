/*
 * Builds and checks the shop database: it classifies columns by name, scans the stored amounts for
 * values the program cannot total, and creates the tables, indexes and first rows. Two routes lead
 * to a new database: createShopDatabase replaces a file, while prepareServerDatabase fills a
 * database that is already open. Both run createSchema, then insertInitialRows, then
 * setDatabaseIdentity inside one transaction and commit only if all three succeed. Callers get
 * false on failure, with the text in the error argument.
 */
#include "data/Schema.h"

#include "common/CustomerSearchIndex.h"
#include "common/Database.h"
#include "common/DatabaseBackend.h"
#include "common/DatabaseIdentity.h"
#include "common/Dialect.h"
#include "common/ShopSchema.h"
#include "data/AuditLog.h"
#include "data/Money.h"

#include <QFile>

namespace sd {

QString schemaSql() {
    return shopSchemaSql();
}

QStringList tableNames() {
    return shopTableNames();
}

// Matches the name alone, whatever the table. checkAmountsInRange skips columns that are not
// listed here, so a new amount column must be added to this list to be checked.
bool isMoneyColumn(const QString& column) {
    static const QStringList money = {QStringLiteral("价格"), QStringLiteral("利润"),
                                      QStringLiteral("维修费"), QStringLiteral("应付金额"),
                                      QStringLiteral("金额")};
    return money.contains(column);
}

// Runs a cheap aggregate per amount column and reads single rows only where that does not settle
// the matter. It stops at the first bad record, so the message names one table, row and column
// even if more are at fault.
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
            if (!isMoneyColumn(column))
                continue;
            const QString quotedTable = QLatin1Char('"') + table + QLatin1Char('"');
            const QString quotedColumn = QLatin1Char('"') + column + QLatin1Char('"');
            // One aggregate answers for a sound column: SQLite's sum() fails on an integer overflow.
            {
                // Positive and negative amounts are summed apart so that they cannot cancel:
                // INT64_MAX, -1, 1 would pass a plain sum in that order, yet the positives alone
                // overflow.
                Statement sums(db,
                               QStringLiteral("SELECT count(CASE WHEN typeof(%2) NOT IN ('integer', 'null') "
                                              "THEN 1 END), min(%2), sum(CASE WHEN %2 > 0 THEN %2 END), "
                                              "sum(CASE WHEN %2 < 0 THEN %2 END) FROM %1")
                                   .arg(quotedTable, quotedColumn));
                // A column without any amounts has a null minimum and passes. INT64_MIN is tested
                // separately because a single such value still gives a sum that fits.
                if (sums.next() && sums.integer(0) == 0 &&
                    (sums.cell(1).kind == Cell::Kind::Null || sums.integer(1) != INT64_MIN))
                    continue;
            }
            // Otherwise the record at fault is found in rowid order.
            MoneyColumnTotals totals;
            Statement rows(db, QStringLiteral("SELECT rowid, %2 FROM %1 WHERE %2 IS NOT NULL ORDER BY rowid")
                                   .arg(quotedTable, quotedColumn));
            while (rows.next()) {
                // The type test must come first, so that text or a fraction is reported and never
                // added. The row named is the one where the running totals first fail, which need
                // not hold the largest amount.
                if (!rows.isInteger(1) || !totals.add(rows.integer(1)))
                    return outOfRange(table, rows.integer(0), column);
            }
            // The loop also ends when reading fails, so without this test a broken read would pass
            // as a sound column.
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
    return column == QStringLiteral("日期") || column == QStringLiteral("起用日期");
}

// Besides the one named column, this accepts names that are numbers from 1 to 17, the same columns
// insertInitialRows fills: "17" gives true, "18" and "价格" give false.
bool isBooleanColumn(const QString& column) {
    if (column == QStringLiteral("发票"))
        return true;
    bool ok = false;
    int n = column.toInt(&ok);
    return ok && n >= 1 && n <= 17;
}

bool createSchema(Database& db, QString* error) {
    const QString beside = auditLogSchemaSql() + databaseIdentitySchemaSql();
    const QString searchIndex =
        db.backend().keepsCustomerSearchIndex() ? customerSearchIndexSql() : QString();
    return db.execScript(db.backend().schemaSql(schemaSql() + searchIndex + beside), error);
}

// Returns the CREATE statements themselves, ready to execute, not the index names. Splitting at
// every semicolon means the schema text must not contain one inside a literal, and only statements
// starting exactly with CREATE INDEX are considered.
QStringList missingIndexes(Database& db) {
    QStringList missing;
    for (const QString& statement : schemaSql().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString sql = statement.trimmed();
        if (!sql.startsWith(QStringLiteral("CREATE INDEX ")))
            continue;
        // Takes the text between the first pair of double quotes, so CREATE INDEX "a" ON "b"
        // yields a. The index name must therefore be quoted in the schema.
        const QString name = sql.section(QLatin1Char('"'), 1, 1);
        if (!db.indexExists(name))
            missing << sql;
    }
    return missing;
}

// With nothing missing, it returns before opening a transaction. Otherwise the indexes are
// committed together, after the last one succeeds.
bool ensureIndexes(Database& db, QString* error) {
    const QStringList missing = missingIndexes(db);
    if (missing.isEmpty())
        return true;
    Transaction tx(db);
    if (!tx.isActive()) {
        if (error)
            *error = tx.error();
        return false;
    }
    for (const QString& sql : missing) {
        if (!db.exec(sql, {}, error))
            return false;
    }
    return tx.commit(error);
}

// Needs the tables from createSchema and opens no transaction itself; both callers hold one, so a
// failure midway leaves nothing committed.
bool insertInitialRows(Database& db, QString* error) {
    QString columns = QStringLiteral("\"操作员\",\"姓名\",\"密码\"");
    QString values = QStringLiteral("?,?,?");
    // Each pass adds one column and one literal 1, keeping both lists the same length: 3 bound
    // values plus 17 ones make 20 columns.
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

// False means at least one table is absent, not that the database is empty; prepareServerDatabase
// tells these cases apart.
bool hasShopTables(Database& db) {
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
    if (!hasShopTables(db)) {
        Transaction tx(db);
        if (!tx.isActive())
            return fail(tx.error());
        QString raw;
        if (!db.backend().takeSetupLock(db, &raw))
            return fail(raw);
        // Checked again under the lock, since another client may have created the tables after the
        // first check. In that case nothing is written and the commit below just ends the
        // transaction.
        if (!hasShopTables(db)) {
            // Some tables present and others absent is refused rather than completed, so existing
            // data is not mixed with fresh initial rows.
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

// Deletes whatever is at the path before opening, so the old file is lost even if a later step
// fails.
bool createShopDatabase(const QString& path, const QString& key, QString* error) {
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
