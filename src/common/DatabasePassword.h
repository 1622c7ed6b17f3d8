#pragma once

#include <QString>

namespace sd {

// The key of the shop's database file: a deployment setting in myini.ini shared by servicedesk
// and dbcompact. Never shown and never logged.
QString databasePassword();

inline const QString kDatabaseSection = QStringLiteral("数据库");
inline const QString kDatabasePasswordKey = QStringLiteral("密码");
inline const QString kDefaultDatabasePassword = QStringLiteral("qmzorbvexkdu7pw");

} // namespace sd
