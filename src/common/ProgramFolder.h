#pragma once

#include <QString>
#include <optional>

namespace sd {

// The folder that holds the program file. Tests point it elsewhere with setProgramFolderOverride().
QString programFolder();
void setProgramFolderOverride(const QString& folder);

// The shop's data folder: the program folder when it is writable (a portable copy, scripts/run.sh's
// dist/), else <user data>/servicedesk with the same layout; always the latter for programs installed
// in <prefix>/bin (the package). Both programs resolve it the same way. Every path of the shop below
// is built from it.
QString dataFolder();
// Tests run as root, where no folder is read-only: this replaces the writability probe.
void setProgramFolderWritableOverride(std::optional<bool> writable);

QString databasePath();          // database/database.mdb
QString settingsFilePath();      // myini.ini
QString backupFolder();          // backup
QString defaultBackgroundPath(); // image/001.jpg

// The program's own files: in the program folder's share/servicedesk, or <prefix>/share/servicedesk
// for programs in <prefix>/bin. The shop's help.chm lies beside the programs of a program folder.
QString helpFilePath();          // help.chm
QString userGuidePath();         // guide/index.html
QString deliveredDatabasePath(); // database/database.mdb
QString deliveredPicturePath();  // image/001.jpg

// Makes the data folder; a user's data folder (not the program folder) is made, or made again,
// readable by its owner alone. False with `error` when it cannot be made.
bool makeDataFolder(QString* error = nullptr);

// A true first start: the database folder is missing or holds nothing but the lock file, and the
// backup folder holds no .bak. A folder that cannot be read is not new.
bool isNewDataFolder();

// At a first start (isNewDataFolder) makes the data folder's layout and copies the delivered database
// into it, then the picture where it is missing (also in a package's folder run by root). A shop
// whose database is missing or unreadable gets nothing: no empty database takes its place, and the
// connection says why. Never replaces a file that exists. False with `error` when a folder cannot
// be made or a copy fails.
bool prepareDataFolder(QString* error = nullptr);

} // namespace sd
