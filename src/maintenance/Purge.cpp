#include "maintenance/Purge.h"

#include "common/Database.h"
#include "data/AuditLog.h"

#include <QStringList>

namespace sd {

bool purgeHistoryBefore(Database& db, const QDate& day, QString* error) {
    if (!day.isValid()) {
        if (error)
            *error = QStringLiteral("invalid date");
        return false;
    }
    Transaction tx(db);
    if (!tx.isActive()) {
        if (error)
            *error = tx.error();
        return false;
    }
    // Dates are stored as yyyy-MM-dd, so text order is day order.
    const QString bound = day.toString(QStringLiteral("yyyy-MM-dd"));
    const QStringList tables = {QStringLiteral("dinggou"), QStringLiteral("收款记录"),
                                QStringLiteral("维修记录"), QStringLiteral("帐款明细")};
    QStringList removed;
    for (const QString& table : tables) {
        if (!db.exec(QStringLiteral("delete from \"%1\" where \"日期\" < ?").arg(table), {bound}, error))
            return false;
        removed << table + QLatin1Char('=') + QString::number(db.changes());
    }
    // The log itself is history the shop keeps: it is never purged, and records the purge.
    if (!writeAuditLog(db, audit::kPurge, QString(), bound, removed.join(QStringLiteral("，")), QString(),
                       error))
        return false;
    return tx.commit(error);
}

} // namespace sd
