#pragma once

#include <QString>
#include <QStringList>

namespace sd {

class Database;

// The eight tables of the shop with their columns, and their indexes, as SQL: the one list that
// servicedesk creates databases from and that every database copy is checked against.
QString shopSchemaSql();
QStringList shopTableNames();

// CREATE TABLE / INDEX IF NOT EXISTS of the audit trail 操作日志, kept beside the eight tables
// (data/AuditLog.h writes and reads it).
QString auditLogSchemaSql();

// CREATE TABLE IF NOT EXISTS of 数据库标识, the one row naming this database (common/DatabaseIdentity.h).
QString databaseIdentitySchemaSql();

// A database copy that may replace the shop's database: PRAGMA quick_check finds nothing, and
// each of the eight tables is there with exactly its columns (names and types, in order).
// False with a Chinese `error` naming what is wrong.
bool checkShopDatabase(Database& db, QString* error = nullptr);
// The same for a file, opened with `key`; the file is only read.
bool checkShopDatabaseFile(const QString& path, const QString& key, QString* error = nullptr);

} // namespace sd
