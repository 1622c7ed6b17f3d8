#pragma once

#include <QString>

namespace sd {

class Database;

// Every database names itself with a random 128-bit id (32 hex digits) in the one row of its table
// 数据库标识: a backup, a restore and a compaction keep it, so the automatic backup can tell a copy
// of this database from one of another. A database made by an older version has none until its
// first open.
inline const QString kDatabaseIdentityTable = QStringLiteral("数据库标识");
// The id of the delivered empty database, which every new shop copies: the copy takes an id of its
// own at its first open.
inline const QString kDeliveredDatabaseIdentity = QStringLiteral("00000000000000000000000000000000");

QString newDatabaseIdentity();
// Empty when the database has none (no table, no row) or cannot be read.
QString databaseIdentity(Database& db);
// The same for a database file, opened with `key` and only read; empty for a file that cannot be
// opened as one (a legacy Jet file, another key, not a database).
QString databaseFileIdentity(const QString& path, const QString& key);
// Makes `identity` the database's, creating the table where it is missing. Inside the caller's
// transaction when one is open, else in one of its own.
bool setDatabaseIdentity(Database& db, const QString& identity, QString* error = nullptr);
// At an open: a database without an id, or with the delivered one, gets a new id.
bool ensureDatabaseIdentity(Database& db, QString* error = nullptr);

} // namespace sd
