#pragma once

#include <QString>

namespace sd {

class TDM1;

// True when `source` opens with the database password and holds every table of the shop.
// Nothing is written.
bool isRestorableDatabase(const QString& source, QString* error = nullptr);

// Replaces the database file of the program folder with `chosen`: the file is checked first
// (a Jet 4.0 backup of the old program is converted and then checked), then the connection is
// closed, the file copied over the database through a temporary file and the connection opened
// again. Queries that were open are opened again on the new data. A refused or failed restore
// leaves the database file as it was and the connection open.
bool restoreDatabaseFile(TDM1& dm, const QString& chosen, QString* error = nullptr);

} // namespace sd
