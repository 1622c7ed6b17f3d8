#pragma once

#include <QString>
#include <QStringList>

namespace sd {

// The shop's schema as a server creates it. Statements are not rewritten: where the engines'
// SQL differs, the backend supplies the fragment by name (common/DatabaseBackend.h).
namespace dialect {

// A schema script of the shop's (its eight tables, the audit trail) for a server: BIGINT integers
// and money, text compared byte by byte as in the file, and each table with a `rowid` the server
// numbers.
QString serverSchemaSql(const QString& schema);

// The columns of a shop table or the audit trail, in order, as the schema creates them; empty for
// another name.
QStringList tableColumns(const QString& table);

} // namespace dialect
} // namespace sd
