#pragma once

#include "common/SchemaDescription.h"

#include <QString>
#include <QStringList>

namespace sd {

class Database;
class Statement;

// The eight tables of the shop, their indexes (common/ShopSchema), and the rows data
// initialisation leaves.
QString schemaSql();
QStringList tableNames();
// What a result column holds: the kind of the table column it reads, by the schema's description; a
// computed column (a sum, an expression) and a column of a table outside the description take the
// kind of a described column of the same name.
schema::Kind resultColumnKind(const Statement& st, int column);
// By name alone, for a column known by nothing else: columns that hold money (INTEGER,
// ten-thousandths of a yuan).
bool isMoneyColumn(const QString& column);
// Columns that hold a date as yyyy-mm-dd text.
bool isDateColumn(const QString& column);
// Columns that hold a yes/no value as 0/1.
bool isBooleanColumn(const QString& column);

// Every amount of a database that is to become the shop's can be shown and summed exactly (see
// MoneyColumnTotals): false with a Chinese `error` naming the table, the record (its rowid) and the
// column of the first that cannot.
bool checkAmountsInRange(Database& db, QString* error = nullptr);

// Creates the tables and indexes, the customer search index, the audit log and the (empty) identity
// table in an empty database, at the current schema version.
bool createSchema(Database& db, QString* error = nullptr);
// The CREATE INDEX statements of the indexes a database made by an earlier version lacks (the
// upgrade's step adds them: data/SchemaVersion.h).
QStringList missingIndexes(Database& db);
// Fills the administrator "0001" with every permission and an empty password, and the six
// repair items. Expects empty tables.
bool insertInitialRows(Database& db, QString* error = nullptr);
inline const QStringList kDefaultRepairItems = {QStringLiteral("主机"),   QStringLiteral("键盘"),
                                                QStringLiteral("显示器"), QStringLiteral("鼠标"),
                                                QStringLiteral("系统"),   QStringLiteral("其他")};
// True when every table of the shop is present.
bool hasShopTables(Database& db);
// An empty server database gets the schema, the initial rows and a new identity, in one transaction that a
// second workstation starting at once waits for. A database with only some of the tables is refused.
bool prepareServerDatabase(Database& db, QString* error = nullptr);
// Creates a new encrypted database file with the schema, initial rows and a new identity.
bool createShopDatabase(const QString& path, const QString& key, QString* error = nullptr);

} // namespace sd
