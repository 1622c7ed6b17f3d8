#pragma once

#include <QString>
#include <QStringList>

namespace sd {

// Where PostgreSQL's SQL differs from SQLite's. The stores write SQLite's dialect with positional
// `?`; a statement sent to a server passes through serverSql() first. Nothing else in the program
// knows which backend it uses.
namespace dialect {

// One statement in SQLite's dialect as PostgreSQL runs it: `?` become `$1…`, `ifnull` becomes
// `coalesce`, `like` matches ASCII letters of either case as SQLite's does, `x is ?` compares
// nulls as SQLite's `is` does, `indexed by` is dropped, `BEGIN IMMEDIATE` becomes `BEGIN`,
// `last_insert_rowid()` becomes `lastval()`, and `select *` / `select rowid, *` from a shop table
// list the table's own columns (every server table has a hidden `rowid` column).
QString serverSql(const QString& sql);

// The columns of a shop table, the audit trail or the identity table, in order, as the schema's
// description lists them; empty for another name.
QStringList tableColumns(const QString& table);

// Whether a table or index exists: one `?` for the name.
QString tableExistsSql(bool server);
QString indexExistsSql(bool server);

// A server-wide lock held to the end of the transaction, for setting up an empty database.
QString setupLockSql();

// The lock every write transaction on a server takes first and holds to its end: writers of all
// workstations follow one another as BEGIN IMMEDIATE makes them on a file.
QString writeLockSql();

// On a server: one row, one text holding the rowids of `select rowid from <source> [order by
// <orderBy>]`, comma-separated (a million rows cost one value instead of a million). The server
// joins them in the order the ordered subquery gives them, which its plans keep but do not promise:
// callers check the order.
QString rowidListSql(const QString& source, const QString& orderBy);

// A read-only transaction that sees one snapshot of every table to its end (a backup).
QString snapshotBeginSql(bool server);

// INSERT of `rows` rows of (rowid, `columns`) into `table`, keeping the given rowids.
QString insertKeepingRowidSql(const QString& table, const QStringList& columns, int rows, bool server);
// The most parameters one statement may have.
int maxParameters(bool server);

// After rows with their own rowids arrived on a server: the next rowid it gives is past the largest.
QString restartRowidSql(const QString& table);

// One text that changes whenever any row of `table` changes (a hash of every row, rowid included).
QString tableFingerprintSql(const QString& table);

} // namespace dialect
} // namespace sd
