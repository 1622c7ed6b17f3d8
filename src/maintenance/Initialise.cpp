#include "maintenance/Initialise.h"

#include "common/CustomerSearchIndex.h"
#include "common/Database.h"
#include "data/Schema.h"

namespace sd {

bool initialiseDatabase(Database& db, QString* error) {
    Transaction tx(db);
    if (!tx.isActive()) {
        if (error)
            *error = tx.error();
        return false;
    }
    const QStringList emptied = {QStringLiteral("dinggou"),  QStringLiteral("客户信息"),
                                 QStringLiteral("收款记录"), QStringLiteral("维修记录"),
                                 QStringLiteral("帐款明细"), QStringLiteral("维修项目"),
                                 QStringLiteral("操作员"),   QStringLiteral("乡镇")};
    // Emptying the customers row by row through the index's triggers would be slow on a big shop; the index
    // is made again, empty, instead.
    if (!dropCustomerSearchIndex(db, QStringLiteral("main"), error))
        return false;
    for (const QString& table : emptied) {
        if (!db.exec(QStringLiteral("delete from \"%1\"").arg(table), {}, error))
            return false;
    }
    if (!createCustomerSearchIndex(db, error))
        return false;
    if (!insertInitialRows(db, error))
        return false;
    return tx.commit(error);
}

} // namespace sd
