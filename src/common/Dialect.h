#pragma once

#include <QString>
#include <QStringList>

namespace sd {

// The shop's schema as a server creates it, and the rewrite of statements for a server that the
// backends' named fragments (common/DatabaseBackend.h) are replacing.
namespace dialect {

// One statement in SQLite's dialect as PostgreSQL runs it: `?` become `$1…`, `ifnull` becomes
// `coalesce`, `like` matches ASCII letters of either case as SQLite's does, `x is ?` compares
// nulls as SQLite's `is` does, `indexed by` is dropped, `BEGIN IMMEDIATE` becomes `BEGIN`,
// `last_insert_rowid()` becomes `lastval()`, and `select *` / `select rowid, *` from a shop table
// list the table's own columns (every server table has a hidden `rowid` column).
QString serverSql(const QString& sql);

// A schema script of the shop's (its eight tables, the audit trail) for a server: BIGINT integers
// and money, text compared byte by byte as in the file, and each table with a `rowid` the server
// numbers.
QString serverSchemaSql(const QString& schema);

// The columns of a shop table or the audit trail, in order, as the schema creates them; empty for
// another name.
QStringList tableColumns(const QString& table);

} // namespace dialect
} // namespace sd
