#pragma once

#include <QString>

namespace sd {

struct ServerSettings;

// Writes a fresh, defragmented copy of the database file with the same key to a unique "~SM" file in
// the system temp folder and puts it in the database's place through a checked copy (integrity and
// the shop's tables and columns), readable by its owner alone. Fails (false) while servicedesk runs or
// another program holds a lock on the file, on a wrong key, a missing, damaged or unconverted legacy
// file, or a temp folder path that is too long; the database file is then as it was. Raises nothing.
bool CompactDatabaseFile(const QString& path, const QString& password, QString* error = nullptr);

// Compacts the tables of the shop's database on a server with VACUUM FULL. Fails (false) while
// another connection of servicedesk or dbcompact is open on the same database, or when the server
// refuses; the data is then as it was. Raises nothing.
bool CompactServerDatabase(const ServerSettings& settings, QString* error = nullptr);

// Deletes the compactions' files of this user in the temp folder ("~SM", six letters, ".tmp", as
// QTemporaryFile makes them) that no running compaction holds: full copies of the data left by a
// run that crashed. Other files of that pattern stay.
void removeDeadCompactionFiles();

// Limits of the temp folder path and of the whole temp file name, in characters.
inline constexpr int kMaxTempFolderLength = 254;
inline constexpr int kMaxTempNameLength = 255;

} // namespace sd
