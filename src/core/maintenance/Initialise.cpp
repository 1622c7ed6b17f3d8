#include "core/maintenance/Initialise.h"

#include "core/data/AuditLog.h"
#include "core/data/Schema.h"
#include "db/CustomerSearchIndex.h"
#include "db/DataGeneration.h"
#include "db/Database.h"
#include "db/DatabaseBackend.h"
#include "db/ShopSchema.h"

namespace sd {

bool initialiseDatabase(Database& db, QString* error) {
    Transaction tx(db);
    if (!tx.isActive()) {
        if (error)
            *error = tx.error();
        return false;
    }
    QStringList emptied = {QStringLiteral("dinggou"),  QStringLiteral("客户信息"), QStringLiteral("收款记录"),
                           QStringLiteral("维修记录"), QStringLiteral("帐款明细"), QStringLiteral("维修项目"),
                           QStringLiteral("操作员"),   QStringLiteral("乡镇")};
    // Tickets of customers that are gone would only mislead the counter.
    for (const QString& table : counterTableNames()) {
        if (db.tableExists(table))
            emptied << table;
    }
    // The audit log is not among them: it keeps the history, and records this reset with the rows removed.
    QStringList removed;
    // Emptying the customers row by row through the index's triggers would be slow on a big shop; the index
    // is made again, empty, instead.
    const bool indexed = db.backend().keepsCustomerSearchIndex();
    if (indexed && !dropCustomerSearchIndex(db, QStringLiteral("main"), error))
        return false;
    for (const QString& table : emptied) {
        if (!db.exec(QStringLiteral("delete from \"%1\"").arg(table), {}, error))
            return false;
        removed << auditTableName(table) + QLatin1Char('=') + QString::number(db.changes());
    }
    if (indexed && !createCustomerSearchIndex(db, error))
        return false;
    if (!insertInitialRows(db, error) || !writeAuditLog(db, audit::kInitialise, QString(), QString(),
                                                        removed.join(QStringLiteral("，")), QString(), error))
        return false;
    // What is committed must still open: the same gate as a file that replaces the database.
    if (!db.backend().checkShopStructure(db, error))
        return false;
    return advanceDataGeneration(db, error) && tx.commit(error);
}

} // namespace sd
