#pragma once

#include <QString>

namespace sd {

class TDM1;

// True when `source` is a regular file that opens with the database password, passes the
// integrity check and holds every table of the shop with exactly its columns, as read in a child
// process: a file that crashes SQLite or exceeds the child's limits is refused with the cause.
// Nothing is written.
bool isRestorableDatabase(const QString& source, QString* error = nullptr);

// Replaces the database file of the program folder with `chosen`: the file is checked first
// (a Jet 4.0 backup of the old program is converted and then checked), the current database is
// kept as a safety copy in the backup folder (its path in `safetyCopy`), then the connection is
// closed, the file copied over the database through a checked temporary file and the connection
// opened again. Queries that were open are opened again on the new data. A refused or failed
// restore leaves the database file as it was and the connection open. On a database server the
// safety copy is a backup of the server, and the file's rows replace the server's in one transaction.
bool restoreDatabaseFile(TDM1& dm, const QString& chosen, QString* error = nullptr,
                         QString* safetyCopy = nullptr);

inline const QString kBeforeRestore = QStringLiteral("恢复前");

} // namespace sd
