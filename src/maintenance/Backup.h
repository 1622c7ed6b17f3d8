#pragma once

#include <QDate>
#include <QString>

namespace sd {

class Database;

// A consistent copy of the open database file: taken under a read lock with no write
// transaction open, written beside the target with the database file's mode, opened with the
// database password and checked (integrity and the shop's tables and columns), and only then
// renamed onto the target. A failure leaves the target as it was.
bool backupDatabaseFile(Database& db, const QString& target, QString* error = nullptr);

// program folder/backup/yyyy-mm-dd.bak
QString automaticBackupPath(const QDate& day = QDate::currentDate());
// The backup made at every close; creates the backup folder when it is missing.
bool makeAutomaticBackup(Database& db, QString* error = nullptr);

// Before a restore, initialisation or purge: the database as it is now goes to
// backup/yyyy-mm-dd-hhmmss-<label>.bak (a name never used before, so it never replaces the day's
// automatic backup nor an earlier safety copy). `label` is e.g. "恢复前". The path comes back in
// `path`. The operation must not go ahead when this fails.
bool keepSafetyCopy(Database& db, const QString& label, QString* path, QString* error = nullptr);
// The second line of the success message naming that copy.
QString safetyCopyNotice(const QString& label, const QString& path);
// The message when the copy cannot be made and `operation` is therefore not done.
QString safetyCopyFailure(const QString& label, const QString& operation);

} // namespace sd
