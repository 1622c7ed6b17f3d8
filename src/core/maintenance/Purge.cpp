#include "core/maintenance/Purge.h"

#include "core/data/AuditLog.h"
#include "db/DataGeneration.h"
#include "db/Database.h"

#include <QStringList>

namespace sd {

namespace {

// Dates are stored as yyyy-MM-dd, so text order is day order.
QString dayBound(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

bool refuseInvalid(const QDate& day, QString* error) {
    if (day.isValid())
        return false;
    if (error)
        *error = QStringLiteral("invalid date");
    return true;
}

} // namespace

bool purgeHistoryBefore(Database& db, const QDate& day, QString* error) {
    if (refuseInvalid(day, error))
        return false;
    Transaction tx(db);
    if (!tx.isActive()) {
        if (error)
            *error = tx.error();
        return false;
    }
    const QString bound = dayBound(day);
    const QStringList tables = {QStringLiteral("dinggou"), QStringLiteral("收款记录"),
                                QStringLiteral("维修记录"), QStringLiteral("帐款明细")};
    QStringList removed;
    for (const QString& table : tables) {
        if (!db.exec(QStringLiteral("delete from \"%1\" where \"日期\" < ?").arg(table), {bound}, error))
            return false;
        removed << auditTableName(table) + QLatin1Char('=') + QString::number(db.changes());
    }
    // The log itself is history the shop keeps: it is never purged, and records the purge.
    if (!writeAuditLog(db, audit::kPurge, QString(), bound, removed.join(QStringLiteral("，")), QString(),
                       error))
        return false;
    return advanceDataGeneration(db, error) && tx.commit(error);
}

bool unpaidBefore(Database& db, const QDate& day, UnpaidBefore* out, QString* error) {
    if (refuseInvalid(day, error))
        return false;
    // Summed here, not by the engine: an integer sum beyond 64 bits is an error in SQLite and a
    // numeric in PostgreSQL, and either way the count still has to be told.
    Statement st(db, QStringLiteral("select 应付金额 from 帐款明细 where 付款情况='未付款' and 应付金额<>0 "
                                    "and 日期<?"));
    st.bindAll({dayBound(day)});
    UnpaidBefore unpaid;
    while (st.isValid() && st.next()) {
        ++unpaid.count;
        if (unpaid.total)
            unpaid.total = unpaid.total->checkedAdd(Money::fromVariant(st.value(0)).value_or(Money()));
    }
    if (!st.isValid() || st.hasError()) {
        if (error)
            *error = st.error();
        return false;
    }
    *out = unpaid;
    return true;
}

QString purgeQuestion(const UnpaidBefore& unpaid) {
    QString text = QStringLiteral("确实删除历史记录？该操作不可恢复！");
    if (unpaid.count > 0)
        text += QStringLiteral("\n其中%1笔欠款尚未收回，共%2元，也将被删除。")
                    .arg(unpaid.count)
                    .arg(unpaid.total ? unpaid.total->toString(2) : kSumOutOfRange);
    return text;
}

} // namespace sd
