#include "maintenance/Backup.h"

#include "common/Database.h"
#include "common/FileUtil.h"
#include "common/ProgramFolder.h"

#include <QDir>

namespace sd {

bool backupDatabaseFile(Database& db, const QString& target, QString* error) {
    if (!db.isOpen()) {
        if (error)
            *error = QStringLiteral("database is not open");
        return false;
    }
    if (db.inTransaction()) {
        if (error)
            *error = QStringLiteral("a transaction is still open");
        return false;
    }
    // A read transaction holds the shared lock, so no writer can change the file under the copy.
    if (!db.exec(QStringLiteral("BEGIN"), {}, error))
        return false;
    bool ok = db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"), {}, error).isValid() &&
              copyFileAtomically(db.path(), target, error);
    db.exec(QStringLiteral("COMMIT"));
    return ok;
}

QString automaticBackupPath(const QDate& day) {
    return QDir(backupFolder()).filePath(day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".bak"));
}

bool makeAutomaticBackup(Database& db, QString* error) {
    if (!QDir().mkpath(backupFolder())) {
        if (error)
            *error = QStringLiteral("cannot create ") + backupFolder();
        return false;
    }
    return backupDatabaseFile(db, automaticBackupPath(), error);
}

} // namespace sd
