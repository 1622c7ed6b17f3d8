#pragma once

#include "db/Database.h"

#include <QString>
#include <optional>

namespace sd {

// The key of the shop's database file: a deployment setting in myini.ini shared by servicedesk
// and dbcompact. Never shown and never logged.
QString databasePassword();

inline const QString kDatabaseSection = QStringLiteral("数据库");
inline const QString kDatabasePasswordKey = QStringLiteral("密码");
inline const QString kDefaultDatabasePassword = QStringLiteral("qmzorbvexkdu7pw");

// [数据库] 类型: the encrypted file (the default) or a PostgreSQL server, read by both programs.
inline const QString kDatabaseTypeKey = QStringLiteral("类型");
inline const QString kFileDatabaseType = QStringLiteral("SQLCipher");
inline const QString kServerDatabaseType = QStringLiteral("PostgreSQL");
inline const QString kServerHostKey = QStringLiteral("主机");
inline const QString kServerPortKey = QStringLiteral("端口");
inline const QString kServerDatabaseKey = QStringLiteral("库名");
inline const QString kServerUserKey = QStringLiteral("用户");
inline const QString kServerSslModeKey = QStringLiteral("sslmode");
// The server's password; 密码 stays the key of the workstation's files and backups.
inline const QString kServerPasswordKey = QStringLiteral("服务器密码");

enum class DatabaseKind { File, Server };
// The database the settings name: 类型 SQLCipher (also when empty or missing) or PostgreSQL, in
// any case. Nothing, with the cause in Chinese in `error`, when the settings file cannot be read
// or names another type: the program then opens no database rather than possibly the wrong one.
std::optional<DatabaseKind> databaseKind(QString* error = nullptr);
// The server of the settings. Its password is 服务器密码 when the key is present; otherwise libpq
// reads ~/.pgpass or PGPASSFILE. A settings file holding 服务器密码 that others may read is made
// 0600 first, and the log says so.
ServerSettings databaseServerSettings();
// The password file libpq reads: PGPASSFILE, else ~/.pgpass.
QString serverPasswordFilePath();
// The connection failure `rawError` of `settings` in the shop's words when libpq skipped the password
// file for its mode (it only warns on stderr); otherwise `rawError` unchanged.
QString explainServerConnectFailure(const ServerSettings& settings, const QString& rawError,
                                    const QString& passwordFile = serverPasswordFilePath());

} // namespace sd
