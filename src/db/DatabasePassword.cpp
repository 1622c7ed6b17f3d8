/*
 * Reads the database section of the settings file into the file key, the kind of database and the
 * server's connection values, and explains one sort of failed connection. The functions keep no
 * state between them: server settings go from one to the caller, who hands them back with libpq's
 * error text when connecting fails.
 */
#include "db/DatabasePassword.h"

#include "common/FailureText.h"
#include "common/IniFile.h"
#include "common/Logging.h"
#include "platform/File.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace sd {

QString databasePassword() {
    // Not trimmed here, unlike the type and the server's other values: a space could belong to the
    // key.
    return settingsFile().readString(kDatabaseSection, kDatabasePasswordKey, kDefaultDatabasePassword);
}

std::optional<DatabaseKind> databaseKind(QString* error) {
    const IniFile ini = settingsFile();
    // Checked before the type, since an unreadable file could yield an empty type and pass for the
    // file database.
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

namespace {

// A settings file edited by hand keeps the editor's mode; one holding the server's password is
// the owner's alone.
void tightenSettingsFile(const IniFile& ini) {
    // Returning here keeps the log quiet once the mode is right; a failed change is only logged,
    // and the settings are still used.
    if (!platform::othersMayAccess(ini.path()))
        return;
    if (platform::restrictToOwner(ini.path()))
        qCWarning(lcServer).noquote()
            << QStringLiteral("设置文件%1含有服务器密码，已改为只有本用户可读写（0600）")
                   .arg(QDir::toNativeSeparators(ini.path()));
    else
        logFailure(QStringLiteral("设置文件含有服务器密码，但无法改为只有本用户可读写"), ini.path());
}

} // namespace

ServerSettings databaseServerSettings() {
    const IniFile ini = settingsFile();
    auto read = [&](const QString& key) { return ini.readString(kDatabaseSection, key).trimmed(); };
    ServerSettings s;
    s.host = read(kServerHostKey);
    s.port = read(kServerPortKey);
    s.database = read(kServerDatabaseKey);
    s.user = read(kServerUserKey);
    s.password = ini.readString(kDatabaseSection, kServerPasswordKey);
    s.sslmode = read(kServerSslModeKey);
    if (!s.password.isEmpty())
        tightenSettingsFile(ini);
    return s;
}

QString serverPasswordFilePath() {
    const QString path = qEnvironmentVariable("PGPASSFILE");
    // A PGPASSFILE that is set but empty counts as unset.
    return path.isEmpty() ? QDir::home().filePath(QStringLiteral(".pgpass")) : path;
}

QString explainServerConnectFailure(const ServerSettings& settings, const QString& rawError,
                                    const QString& path) {
    // libpq reads the file only when no password was given, and skips it unless it is a plain
    // file that neither group nor others may access.
    const QString lower = rawError.toLower();
    // Both texts are lower case because `lower` is: "FATAL: Password authentication failed"
    // matches the second. Other errors, or a password from the settings, leave the file out of it.
    if (!settings.password.isEmpty() || !(lower.contains(QLatin1String("no password supplied")) ||
                                          lower.contains(QLatin1String("password authentication failed"))))
        return rawError;
    const QFileInfo info(path);
    if (!info.exists())
        return rawError;
    // A link to a plain file passes, as QFileInfo follows it; a directory stops here.
    if (!info.isFile())
        return QStringLiteral("密码文件%1不是普通文件，数据库客户端没有使用它\n").arg(path) + rawError;
    if (platform::othersMayAccess(path))
        return QStringLiteral(
                   "密码文件%1其他用户也可以读取，数据库客户端因此没有使用它：请执行 chmod 600 %1\n")
                   .arg(path) +
               rawError;
    return rawError;
}

} // namespace sd
