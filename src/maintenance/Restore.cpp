#include "maintenance/Restore.h"

#include "common/Database.h"
#include "common/DatabasePassword.h"
#include "common/FileUtil.h"
#include "common/ProgramFolder.h"
#include "data/DM1.h"
#include "data/Schema.h"

#include <vector>

namespace sd {

bool isRestorableDatabase(const QString& source, QString* error) {
    Database probe;
    if (!probe.open(source, databasePassword(), error))
        return false;
    if (!hasShopTables(probe)) {
        if (error)
            *error = QStringLiteral("the file lacks the shop's tables");
        return false;
    }
    return true;
}

bool restoreDatabaseFile(TDM1& dm, const QString& source, QString* error) {
    if (!isRestorableDatabase(source, error))
        return false;
    if (dm.ADOConnection1.inTransaction()) {
        if (error)
            *error = QStringLiteral("a transaction is still open");
        return false;
    }
    std::vector<Query*> wereOpen;
    for (int i = 1; i <= 18; ++i) {
        if (dm.query(i)->isOpen())
            wereOpen.push_back(dm.query(i));
    }
    dm.disconnectDatabase();
    QString copyError;
    const bool copied = copyFileAtomically(source, databasePath(), &copyError);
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
    return true;
}

} // namespace sd
