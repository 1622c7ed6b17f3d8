#include "core/maintenance/Restore.h"

#include "common/DatabaseStamp.h"
#include "common/FailureText.h"
#include "common/FileUtil.h"
#include "common/ProgramFolder.h"
#include "core/data/AuditLog.h"
#include "core/data/DM1.h"
#include "core/data/LegacyImport.h"
#include "core/data/Schema.h"
#include "core/data/SchemaVersion.h"
#include "core/maintenance/Backup.h"
#include "db/CustomerSearchIndex.h"
#include "db/DataGeneration.h"
#include "db/Database.h"
#include "db/DatabaseBackend.h"
#include "db/DatabaseIdentity.h"
#include "db/DatabasePassword.h"
#include "db/Dialect.h"
#include "db/ShopSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <vector>

namespace sd {

namespace {

// The copy's log becomes the current database's rows, read from its safety copy `current`.
bool carryAuditLog(Database& db, const QString& current, const QString& key, QString* error) {
    Database old;
    if (!old.open(current, key, error))
        return false;
    if (!old.tableExists(kAuditLogTable))
        return true;
    return copyTableRows(old, db, kAuditLogTable, error);
}

// A backup made before the log existed gets it here. The copy takes the identity of the database it
// replaces: a restored file, whatever it was a copy of, is the shop's database from now on.
// The current log replaces the backup's: what was done since the backup stays on record.
bool logRestoreInto(const QString& copy, const QString& key, const QString& chosen, const QString& kept,
                    const QString& identity, const QString& current, QString* error) {
    Database db;
    if (!db.open(copy, key, error))
        return false;
    Transaction tx(db);
    if (!tx.isActive()) {
        if (error)
            *error = tx.error();
        return false;
    }
    // The backup's own log rows stay in the backup.
    return dropForeignTriggersAndViews(db, error) &&
           db.execScript(QStringLiteral("DROP TABLE IF EXISTS \"操作日志\";") + auditLogSchemaSql(), error) &&
           carryAuditLog(db, current, key, error) && setDatabaseIdentity(db, identity, error) &&
           writeAuditLog(db, audit::kRestore, QString(), QString(), QDir::toNativeSeparators(kept),
                         QDir::toNativeSeparators(chosen), error) &&
           tx.commit(error);
}

// In one server transaction, every table takes the file's rows (rowids kept) and the restore is logged;
// any failure leaves the server as it was.
bool loadIntoServer(Database& server, const QString& source, const QString& chosen, const QString& kept,
                    QString* error) {
    Database file;
    if (!file.open(source, databasePassword(), error))
        return false;
    Transaction tx(server);
    if (!tx.isActive()) {
        if (error)
            *error = tx.error();
        return false;
    }
    // The log is never rewound: the server's own rows stay, the backup's stay in the backup.
    QStringList tables = shopTableNames();
    // The counter's tables come with the shop's; a backup made before they existed empties them.
    for (const QString& table : counterTableNames()) {
        if (server.tableExists(table))
            tables << table;
    }
    for (const QString& table : tables) {
        if (!server.exec(QStringLiteral("DELETE FROM \"%1\"").arg(table), {}, error) ||
            (file.tableExists(table) && !copyTableRows(file, server, table, error)) ||
            !server.backend().restartRowids(server, table, error))
            return false;
    }
    if (!writeAuditLog(server, audit::kRestore, QString(), QString(), QDir::toNativeSeparators(kept),
                       QDir::toNativeSeparators(chosen), error) ||
        !advanceDataGeneration(server, error) || !tx.commit(error))
        return false;
    // Fresh statistics at once: until the server's own analysis comes round, its plans for the new
    // rows are guesses (sorting a million rows where an index gives their order). The vacuum also
    // marks the new rows' pages as seen by everyone, so an index holding every column a list reads
    // answers it alone instead of visiting each row's page, and it frees the rows deleted above.
    for (const QString& table : tables) {
        QString why;
        if (!server.backend().analyseAfterLoad(server, table, &why))
            logFailure(QStringLiteral("更新统计信息"), why);
    }
    return true;
}

// A failure after the safety copy was made says where the data of before lies.
QString namingSafetyCopy(const QString& why, const QString& kept) {
    const QString cause = failureCause(why);
    return (cause == why ? why : cause + QLatin1Char('\n') + why) + QLatin1Char('\n') +
           safetyCopyNotice(kBeforeRestore, kept);
}

} // namespace

bool isRestorableDatabase(const QString& source, QString* error) {
    if (!isRegularFile(source)) {
        if (error)
            *error = QDir::toNativeSeparators(source) + QStringLiteral(": not a regular file");
        return false;
    }
    // A chosen file may be crafted to crash SQLite: a child reads it before this process does (the
    // copy that is to replace the database is then checked here).
    if (!checkShopDatabaseFileIsolated(source, databasePassword(), error))
        return false;
    // A file another program wrote may hold amounts no sum can take; the Jet conversion refuses those.
    Database db;
    QString why;
    if (!db.open(source, databasePassword(), &why) || !checkAmountsInRange(db, &why)) {
        if (error)
            *error = why;
        return false;
    }
    // A newer program's copy would be refused at the next open, or loaded into a server blind.
    const std::optional<int> version = schemaVersion(db, &why);
    if (!version || *version > kSchemaVersion) {
        if (error)
            *error = version ? newerSchemaMessage(*version) : why;
        return false;
    }
    return true;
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
    QString converted;
    const auto removeConverted = qScopeGuard([&converted] {
        if (!converted.isEmpty())
            QFile::remove(converted);
    });
    if (isJet4File(chosen)) {
        // A server's workstation may have no database folder: its conversion goes to the temporary folder.
        const QString beside = dm.ADOConnection1.databaseFile().isEmpty()
                                   ? QDir::temp().filePath(QStringLiteral("restore"))
                                   : databasePath();
        {
            // Only the name is reserved: QTemporaryFile keeps its handle after close() until it is
            // destroyed, and Windows cannot replace a file that is open.
            QTemporaryFile reserve(beside + QStringLiteral(".XXXXXX.new"));
            reserve.setAutoRemove(false);
            if (!reserve.open()) {
                if (error)
                    *error = reserve.errorString();
                return false;
            }
            converted = reserve.fileName();
        }
        if (!convertLegacyDatabase(chosen, converted, databasePassword(), error))
            return false;
        source = converted;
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
    // A database that is a file is restored by putting the checked copy in its place; one that is
    // not takes the file's rows.
    if (dm.ADOConnection1.databaseFile().isEmpty()) {
        QString why;
        const bool loaded = loadIntoServer(dm.ADOConnection1, source, chosen, kept, &why);
        for (Query* q : wereOpen)
            q->open();
        if (!loaded && error)
            *error = namingSafetyCopy(why, kept);
        if (loaded && safetyCopy)
            *safetyCopy = kept;
        return loaded;
    }
    QString identity = databaseIdentity(dm.ADOConnection1);
    if (identity.isEmpty())
        identity = newDatabaseIdentity();
    dm.disconnectDatabase();
    const QString key = databasePassword();
    // The checked copy records its own restore before it takes the database's place, so the log
    // row and the restored data arrive together or not at all.
    const FileCheck check = [&key, &chosen, &kept, &identity](const QString& copy, QString* why) {
        return checkShopDatabaseFile(copy, key, why) &&
               logRestoreInto(copy, key, chosen, kept, identity, kept, why);
    };
    QString copyError;
    const bool copied = copyFileAtomically(source, databasePath(), &copyError, check, kPrivateFileMode);
    // The file was written and checked here: the next open needs no child to read it first.
    if (copied)
        recordDatabaseStamp(databasePath());
    // Reconnect in every case: after a failed copy the old file is still in place.
    QString connectError;
    bool connected = dm.connectDatabase(&connectError);
    QString putBackError;
    bool putBack = false;
    if (copied && !connected) {
        // The checks passed and still the connection refuses the new file: the database of before
        // (the safety copy is a byte copy of it) goes back at once and the shop goes on with it.
        putBack = copyFileAtomically(kept, databasePath(), &putBackError, {}, kPrivateFileMode);
        if (putBack) {
            recordDatabaseStamp(databasePath());
            connected = dm.connectDatabase(&putBackError);
        }
    }
    if (connected) {
        for (Query* q : wereOpen)
            q->open();
    }
    if (!copied) {
        if (error)
            *error = namingSafetyCopy(copyError, kept);
        return false;
    }
    if (putBack || !connected) {
        if (error) {
            QString why = connectError;
            if (putBack && connected)
                why += QStringLiteral("\n原来的数据库已放回原处。");
            else
                why += QStringLiteral("\n无法放回原来的数据库：") + failureCause(putBackError);
            *error = namingSafetyCopy(why, kept);
        }
        return false;
    }
    if (safetyCopy)
        *safetyCopy = kept;
    return true;
}

} // namespace sd
