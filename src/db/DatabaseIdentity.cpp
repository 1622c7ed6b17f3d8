/*
 * Gives a database a random identity of its own and reads it back, from an open connection or from
 * a file opened just for that. An empty text stands for no identity, whether the file, the table
 * or the row is absent. Writing replaces what was stored, in the caller's transaction or in one of
 * its own.
 */
#include "db/DatabaseIdentity.h"

#include "common/FileUtil.h"
#include "db/Database.h"
#include "db/DatabaseBackend.h"
#include "db/ShopSchema.h"

#include <QRandomGenerator>

#include <memory>

namespace sd {

namespace {
// An identity equal to the delivered constant counts as missing, so ensureDatabaseIdentity
// replaces it.
bool usable(const QString& identity) {
    return !identity.isEmpty() && identity != kDeliveredDatabaseIdentity;
}
} // namespace

QString newDatabaseIdentity() {
    // Sixteen bytes are filled as four 32-bit words and give 32 hex digits.
    QByteArray bytes(16, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                         reinterpret_cast<quint32*>(bytes.data() + bytes.size()));
    return QString::fromLatin1(bytes.toHex());
}

QString databaseIdentity(Database& db) {
    if (!db.isOpen() || !db.tableExists(kDatabaseIdentityTable))
        return {};
    return db.scalar(QStringLiteral("SELECT \"标识\" FROM \"数据库标识\" ORDER BY rowid LIMIT 1")).toString();
}

QString databaseFileIdentity(const QString& path, const QString& key) {
    if (!isRegularFile(path))
        return {};
    Database db;
    if (!db.open(path, key))
        return {};
    return databaseIdentity(db);
}

bool setDatabaseIdentity(Database& db, const QString& identity, QString* error) {
    // Stays null inside a caller's transaction, whose commit then decides; otherwise an early
    // return destroys it and rolls the change back.
    std::unique_ptr<Transaction> own;
    if (!db.inTransaction()) {
        own = std::make_unique<Transaction>(db);
        if (!own->isActive()) {
            if (error)
                *error = own->error();
            return false;
        }
    }
    if (!db.execScript(databaseIdentitySchemaSql(engineOf(db)), error) ||
        !db.exec(QStringLiteral("DELETE FROM \"数据库标识\""), {}, error) ||
        !db.exec(QStringLiteral("INSERT INTO \"数据库标识\" (\"标识\") VALUES (?)"), {identity}, error))
        return false;
    return !own || own->commit(error);
}

bool ensureDatabaseIdentity(Database& db, QString* error) {
    if (usable(databaseIdentity(db)))
        return true;
    Transaction tx(db);
    if (!tx.isActive()) {
        if (error)
            *error = tx.error();
        return false;
    }
    // Read again under the write lock: another workstation may have given it one meanwhile.
    if (usable(databaseIdentity(db)))
        return true;
    // setDatabaseIdentity finds tx open and joins it, so the commit has to come from here.
    return setDatabaseIdentity(db, newDatabaseIdentity(), error) && tx.commit(error);
}

} // namespace sd
