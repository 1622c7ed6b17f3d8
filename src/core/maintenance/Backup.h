#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace sd {

// The busy box over every copy of the database: the backup at close, 数据备份, the safety copies.
inline const QString kBackupBusyText = QStringLiteral("正在备份数据，请稍候……");

class Database;

// A consistent copy of the open database file: taken under a read lock with no write
// transaction open, written beside the target with the database file's mode, opened with the
// database password and checked (integrity and the shop's tables and columns), and only then
// renamed onto the target. A failure leaves the target as it was.
bool backupDatabaseFile(Database& db, const QString& target, QString* error = nullptr);
// On a database server the same file is written from the server's tables, read in one snapshot:
// a new SQLCipher file with the file schema, every row with its rowid, the audit log and the identity.

// Copies every row of `table` (a shop table or the audit log: rowid and the schema's columns) from
// `from` into the same, empty table of `to`, keeping rowids; either may be a file or a server. The
// caller holds the transactions.
bool copyTableRows(Database& from, Database& to, const QString& table, QString* error = nullptr);

// program folder/backup/yyyy-mm-dd.bak
QString automaticBackupPath(const QDate& day = QDate::currentDate());
// The backup made at every close; creates the backup folder when it is missing. When the database
// file (on a server: a hash of every row of every table) is exactly as it was at the last automatic backup,
// the day's file is made a second name (hard link) of that backup instead of a copy. A day's file that
// is not a copy of this database (another identity or none) is first renamed yyyy-MM-dd-HHmmss.bak,
// never replaced. Then the automatic backups are thinned.
bool makeAutomaticBackup(Database& db, QString* error = nullptr, const QDate& today = QDate::currentDate());

// The marker beside the backups telling what the last automatic backup was made from.
QString automaticBackupStampPath();

// How many days of automatic backups are all kept: [备份] 自动备份保留天数 of myini.ini, 30 when
// missing or not a whole number; 0 keeps every automatic backup.
int automaticBackupKeepDays();
// Of the file names in the backup folder, the automatic backups (exactly "yyyy-MM-dd.bak") to
// delete: everything but those of the last `keepDays` days up to `today`, the earliest of each
// month and the newest. Other names (manual backups, safety copies) never appear in the result.
QStringList automaticBackupsToRemove(const QStringList& names, const QDate& today, int keepDays);
// Deletes those files from the backup folder.
void thinAutomaticBackups(const QDate& today, int keepDays);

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
