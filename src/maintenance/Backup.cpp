/*
 * Copies the open database into the backup folder, either under the day's name or under a
 * time-stamped, labelled one. Both routes make sure the folder exists, choose a target and then go
 * through backupDatabaseFile, which copies inside a read transaction and checks the result. Two
 * helpers word the outcome for the user.
 */
#include "maintenance/Backup.h"

#include "common/Database.h"
#include "common/DatabasePassword.h"
#include "common/FileUtil.h"
#include "common/ProgramFolder.h"
#include "common/ShopSchema.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace sd {

namespace {
bool ensureBackupFolder(QString* error) {
    if (QDir().mkpath(backupFolder()))
        return true;
    if (error)
        *error = QStringLiteral("cannot create ") + backupFolder();
    return false;
}
} // namespace

bool backupDatabaseFile(Database& db, const QString& target, QString* error) {
    if (!db.isOpen()) {
        if (error)
            *error = QStringLiteral("database is not open");
        return false;
    }
    // SQLite has no nested BEGIN, and the COMMIT below would otherwise end the caller's own
    // transaction.
    if (db.inTransaction()) {
        if (error)
            *error = QStringLiteral("a transaction is still open");
        return false;
    }
    // A read transaction holds the shared lock, so no writer can change the file under the copy.
    if (!db.exec(QStringLiteral("BEGIN"), {}, error))
        return false;
    const QString key = databasePassword();
    const FileCheck check = [&key](const QString& copy, QString* why) {
        return checkShopDatabaseFile(copy, key, why);
    };
    // A plain BEGIN takes no lock until the first read, so this count, whose value is unused, must
    // run before the copy.
    bool ok = db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"), {}, error).isValid() &&
              copyFileAtomically(db.path(), target, error, check, fileMode(db.path()));
    // Runs after a failed copy too, since the connection would otherwise stay in the transaction.
    db.exec(QStringLiteral("COMMIT"));
    return ok;
}

QString automaticBackupPath(const QDate& day) {
    // One name per day: a second backup on 2024-05-03 also goes to 2024-05-03.bak and replaces the
    // first.
    return QDir(backupFolder()).filePath(day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".bak"));
}

bool makeAutomaticBackup(Database& db, QString* error) {
    return ensureBackupFolder(error) && backupDatabaseFile(db, automaticBackupPath(), error);
}

bool keepSafetyCopy(Database& db, const QString& label, QString* path, QString* error) {
    if (!ensureBackupFolder(error))
        return false;
    const QString stem = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss-")) + label;
    QString target = QDir(backupFolder()).filePath(stem + QStringLiteral(".bak"));
    // Two copies with one label in the same second: the second gets "-2" before ".bak", the next
    // "-3".
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = QDir(backupFolder()).filePath(stem + QStringLiteral("-%1.bak").arg(n));
    if (!backupDatabaseFile(db, target, error))
        return false;
    if (path)
        *path = target;
    return true;
}

QString safetyCopyNotice(const QString& label, const QString& path) {
    return label + QStringLiteral("的数据库已保存为：") + QDir::toNativeSeparators(path);
}

QString safetyCopyFailure(const QString& label, const QString& operation) {
    return QStringLiteral("无法在backup文件夹中保存%1的数据库，%2没有进行。").arg(label, operation);
}

} // namespace sd
