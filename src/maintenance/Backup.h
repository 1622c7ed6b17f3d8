#pragma once

#include <QDate>
#include <QString>

namespace sd {

class Database;

// A consistent copy of the open database file: taken under a read lock with no write
// transaction open, written to a temporary file beside the target and renamed onto it.
bool backupDatabaseFile(Database& db, const QString& target, QString* error = nullptr);

// program folder/backup/yyyy-mm-dd.bak
QString automaticBackupPath(const QDate& day = QDate::currentDate());
// The backup made at every close; creates the backup folder when it is missing.
bool makeAutomaticBackup(Database& db, QString* error = nullptr);

} // namespace sd
