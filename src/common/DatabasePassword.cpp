/*
 * Reads which backend holds the data, and how to reach it, from one section of the settings. Each
 * function asks settingsFile() anew, so nothing is kept here between calls.
 */
#include "common/DatabasePassword.h"

#include "common/IniFile.h"

namespace sd {

QString databasePassword() {
    return settingsFile().readString(kDatabaseSection, kDatabasePasswordKey, kDefaultDatabasePassword);
}

bool usesDatabaseServer() {
    return settingsFile()
               .readString(kDatabaseSection, kDatabaseTypeKey, kFileDatabaseType)
               .trimmed()
               .compare(kServerDatabaseType, Qt::CaseInsensitive) == 0;
}

ServerSettings databaseServerSettings() {
    const IniFile ini = settingsFile();
    auto read = [&](const QString& key) { return ini.readString(kDatabaseSection, key).trimmed(); };
    ServerSettings s;
    s.host = read(kServerHostKey);
    s.port = read(kServerPortKey);
    s.database = read(kServerDatabaseKey);
    s.user = read(kServerUserKey);
    // Not trimmed like the other values, since blanks can belong to a password, and read without
    // the default that databasePassword() uses.
    s.password = ini.readString(kDatabaseSection, kDatabasePasswordKey);
    s.sslmode = read(kServerSslModeKey);
    return s;
}

} // namespace sd
