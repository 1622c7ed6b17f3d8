/*
 * Reads the database section of the settings file: which kind of database to use, the key of a
 * file and the connection fields of a server. Each function asks settingsFile() for itself and
 * keeps nothing between calls.
 */
#include "common/DatabasePassword.h"

#include "common/IniFile.h"

#include <QFileInfo>

namespace sd {

QString databasePassword() {
    return settingsFile().readString(kDatabaseSection, kDatabasePasswordKey, kDefaultDatabasePassword);
}

std::optional<DatabaseKind> databaseKind(QString* error) {
    const IniFile ini = settingsFile();
    // Checked before the type, since an empty type means a file database and a failed read must
    // not pass for that choice.
    QString problem = ini.readError();
    if (problem.isEmpty()) {
        const QString type = ini.readString(kDatabaseSection, kDatabaseTypeKey).trimmed();
        if (type.isEmpty() || type.compare(kFileDatabaseType, Qt::CaseInsensitive) == 0)
            return DatabaseKind::File;
        if (type.compare(kServerDatabaseType, Qt::CaseInsensitive) == 0)
            return DatabaseKind::Server;
        problem =
            QStringLiteral(
                "设置文件%1的[%2]中“%3=%4”无法识别，只能是%5（数据库文件，不填即是）或%6（数据库服务器）")
                .arg(QFileInfo(ini.path()).fileName(), kDatabaseSection, kDatabaseTypeKey, type,
                     kFileDatabaseType, kServerDatabaseType);
    }
    if (error)
        *error = problem;
    return std::nullopt;
}

ServerSettings databaseServerSettings() {
    const IniFile ini = settingsFile();
    auto read = [&](const QString& key) { return ini.readString(kDatabaseSection, key).trimmed(); };
    ServerSettings s;
    s.host = read(kServerHostKey);
    s.port = read(kServerPortKey);
    s.database = read(kServerDatabaseKey);
    s.user = read(kServerUserKey);
    // Not trimmed like the other fields, because spaces at its ends may belong to the password. No
    // default is given either, so an unset one stays empty and libpq looks for its own.
    s.password = ini.readString(kDatabaseSection, kDatabasePasswordKey);
    s.sslmode = read(kServerSslModeKey);
    return s;
}

} // namespace sd
