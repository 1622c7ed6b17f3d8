#pragma once

#include "common/SchemaDescription.h"

#include <QString>
#include <QStringList>

namespace sd {

class CipherPages;
class Database;

// The eight tables of the shop with their columns, and their indexes, as SQL made from the schema's
// description (common/SchemaDescription.h): what servicedesk creates databases from and what every
// database copy is checked against.
QString shopSchemaSql(schema::Engine engine = schema::Engine::File);
QStringList shopTableNames();
// The engine whose DDL `db` takes.
schema::Engine engineOf(Database& db);

// CREATE TABLE / INDEX IF NOT EXISTS of the audit trail 操作日志, kept beside the eight tables
// (data/AuditLog.h writes and reads it).
QString auditLogSchemaSql(schema::Engine engine = schema::Engine::File);

// CREATE TABLE / INDEX IF NOT EXISTS of the counter's tables (core/counter), kept beside the eight.
QString counterSchemaSql(schema::Engine engine = schema::Engine::File);
QStringList counterTableNames();

// CREATE TABLE IF NOT EXISTS of 数据库标识, the one row naming this database (common/DatabaseIdentity.h).
QString databaseIdentitySchemaSql(schema::Engine engine = schema::Engine::File);

// What the connection requires of a database file: each of the eight tables is a table by its
// schema row (not a view or an index of that name) with exactly its columns (names and types, in
// order). False with a Chinese `error` naming what is wrong.
bool checkShopStructure(Database& db, QString* error = nullptr);
// The gate of every file that is to become the shop's database: PRAGMA quick_check finds nothing,
// and the file passes checkShopStructure.
bool checkShopDatabase(Database& db, QString* error = nullptr);
// The same for a file, opened with `key`; the file is only read.
bool checkShopDatabaseFile(const QString& path, const QString& key, QString* error = nullptr);
// A byte-for-byte copy of a database file whose every page `pages` authenticated on its way there
// (so no page is cut, damaged or written with another key): opened with `key`, it has exactly the
// pages seen and passes checkShopStructure. A copy not wholly authenticated (another format, a page
// that does not match) gets checkShopDatabaseFile instead.
bool checkCopiedShopDatabaseFile(const QString& path, const QString& key, const CipherPages& pages,
                                 QString* error = nullptr);

// A file the program did not write is read first in a child process with a time and memory limit:
// SQLite may crash on a crafted page. Gate: the child runs checkShopDatabaseFile. Open: it does what
// the connection does (open, checkShopStructure) and reads every page, so that a database the
// connection took before is not refused now for what quick_check says of it. A crash or a limit
// reached there is a refusal with its cause in `error`; true only when the child found the file sound.
enum class IsolatedCheck { Gate, Open };
bool checkShopDatabaseFileIsolated(const QString& path, const QString& key, QString* error = nullptr,
                                   IsolatedCheck check = IsolatedCheck::Gate);
inline const QString kShopDatabaseCheckJob = QStringLiteral("shop-database-check");

} // namespace sd
