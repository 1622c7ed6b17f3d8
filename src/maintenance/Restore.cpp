#include "maintenance/Restore.h"

#include "common/Database.h"
#include "common/DatabasePassword.h"
#include "common/FileUtil.h"
#include "common/ProgramFolder.h"
#include "data/DM1.h"
#include "data/LegacyImport.h"
#include "data/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <memory>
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

bool restoreDatabaseFile(TDM1& dm, const QString& chosen, QString* error) {
    // A backup made by the shop's old program is a Jet 4.0 file: it is converted first, into a
    // file beside the database that goes away with this call. The chosen file is only read.
    QString source = chosen;
    std::unique_ptr<QTemporaryFile> converted;
    if (isJet4File(chosen)) {
        converted = std::make_unique<QTemporaryFile>(
            QFileInfo(databasePath()).dir().filePath(QStringLiteral("restore-XXXXXX.tmp")));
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
