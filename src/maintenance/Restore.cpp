#include "maintenance/Restore.h"

#include "common/Database.h"
#include "common/DatabasePassword.h"
#include "common/FileUtil.h"
#include "common/ProgramFolder.h"
#include "common/ShopSchema.h"
#include "data/AuditLog.h"
#include "data/DM1.h"
#include "data/LegacyImport.h"
#include "maintenance/Backup.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <memory>
#include <vector>

namespace sd {

namespace {

// A backup made before the log existed gets it here.
bool logRestoreInto(const QString& copy, const QString& key, const QString& chosen, const QString& kept,
                    QString* error) {
    Database db;
    if (!db.open(copy, key, error))
        return false;
    Transaction tx(db);
    if (!tx.isActive()) {
        if (error)
            *error = tx.error();
        return false;
    }
    return db.execScript(auditLogSchemaSql(), error) &&
           writeAuditLog(db, audit::kRestore, QString(), QString(), QDir::toNativeSeparators(kept),
                         QDir::toNativeSeparators(chosen), error) &&
           tx.commit(error);
}

} // namespace

bool isRestorableDatabase(const QString& source, QString* error) {
    if (!isRegularFile(source)) {
        if (error)
            *error = QDir::toNativeSeparators(source) + QStringLiteral(": not a regular file");
        return false;
    }
    return checkShopDatabaseFile(source, databasePassword(), error);
}

bool restoreDatabaseFile(TDM1& dm, const QString& chosen, QString* error, QString* safetyCopy) {
    if (!isRegularFile(chosen)) {
        if (error)
            *error = QDir::toNativeSeparators(chosen) + QStringLiteral(": not a regular file");
        return false;
    }
    // A backup made by the shop's old program is a Jet 4.0 file: it is converted first, into a
    // file beside the database that goes away with this call. The chosen file is only read.
    QString source = chosen;
    std::unique_ptr<QTemporaryFile> converted;
    if (isJet4File(chosen)) {
        converted = std::make_unique<QTemporaryFile>(databasePath() + QStringLiteral(".XXXXXX.new"));
        if (!converted->open()) {
            if (error)
                *error = converted->errorString();
            return false;
        }
        converted->close();
        if (!convertLegacyDatabase(chosen, converted->fileName(), databasePassword(), error))
            return false;
        source = converted->fileName();
    }
    if (!isRestorableDatabase(source, error))
        return false;
    if (dm.ADOConnection1.inTransaction()) {
        if (error)
            *error = QStringLiteral("a transaction is still open");
        return false;
    }
    QString kept;
    if (!keepSafetyCopy(dm.ADOConnection1, kBeforeRestore, &kept, error))
        return false;
    std::vector<Query*> wereOpen;
    for (int i = 1; i <= 18; ++i) {
        if (dm.query(i)->isOpen())
            wereOpen.push_back(dm.query(i));
    }
    dm.disconnectDatabase();
    const QString key = databasePassword();
    // The checked copy records its own restore before it takes the database's place, so the log
    // row and the restored data arrive together or not at all.
    const FileCheck check = [&key, &chosen, &kept](const QString& copy, QString* why) {
        return checkShopDatabaseFile(copy, key, why) && logRestoreInto(copy, key, chosen, kept, why);
    };
    QString copyError;
    const bool copied = copyFileAtomically(source, databasePath(), &copyError, check);
    // Reconnect in every case: after a failed copy the old file is still in place.
    QString connectError;
    const bool connected = dm.connectDatabase(&connectError);
    if (connected) {
        for (Query* q : wereOpen)
            q->open();
    }
    if (!copied) {
        if (error)
            *error = copyError;
        return false;
    }
    if (!connected) {
        if (error)
            *error = connectError;
        return false;
    }
    if (safetyCopy)
        *safetyCopy = kept;
    return true;
}

} // namespace sd
