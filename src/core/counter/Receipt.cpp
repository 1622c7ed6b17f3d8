/*
 * Gathers what a receipt shows for one sale or repair, and translates between stored text and the
 * parts it stands for. loadReceipt reads the record first, because the account entry's id is
 * derived from its kind and number and the operator's name is looked up by the number stored in
 * it. recordOfEntryId goes the other way, from an entry id back to kind and number.
 */
#include "core/counter/Receipt.h"

#include "core/data/Columns.h"
#include "db/Database.h"

#include <QDate>

namespace sd {

namespace {

QString text(const QVariant& value) {
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return value.isNull() ? QString() : value.toString();
}

bool fail(const Statement& st, QString* error) {
    if (error)
        *error = st.error();
    return false;
}

// The account entry's state and amount; no entry leaves both alone.
bool loadAccountEntry(Database& db, Receipt* r, QString* error) {
    Statement st(db, QStringLiteral("select 付款情况, 应付金额 from 帐款明细 where id=?"));
    st.bindAll({r->entryId});
    if (!st.isValid())
        return fail(st, error);
    // No row is not an error: the entry is optional, and only hasError() decides between the two.
    if (st.next()) {
        r->paymentState = text(st.value(0));
        r->amountDue = Money::fromVariant(st.value(1)).value_or(Money());
    }
    return !st.hasError() || fail(st, error);
}

bool loadOperatorName(Database& db, Receipt* r, QString* error) {
    // A record without an operator number keeps an empty name, and so does a number that matches
    // no operator.
    if (r->operatorNumber.isEmpty())
        return true;
    Statement st(db, QStringLiteral("select 姓名 from 操作员 where 操作员=?"));
    st.bindAll({r->operatorNumber});
    if (!st.isValid())
        return fail(st, error);
    if (st.next())
        r->operatorName = text(st.value(0));
    return !st.hasError() || fail(st, error);
}

} // namespace

ReceiptLoad loadReceipt(Database& db, RecordKind kind, qint64 number, Receipt* out, QString* error) {
    // Sales and repairs share one query shape; only the table and the detail and amount columns
    // differ. The value positions read below depend on this select order, 6 being the detail and 8
    // the amount.
    const RecordColumns& c = kind == RecordKind::Sale ? kSaleColumns : kRepairColumns;
    Statement st(db, QStringLiteral("select 日期, 客户编号, 客户名称, 电话, 手机, 地址, ") + c.detail +
                         QStringLiteral(", 主机序列号, ") + c.amount +
                         QStringLiteral(", 发票号码, 经手人 from ") + c.table +
                         QStringLiteral(" where id=?"));
    st.bindAll({static_cast<qlonglong>(number)});
    const bool found = st.isValid() && st.next();
    if (!st.isValid() || st.hasError()) {
        fail(st, error);
        return ReceiptLoad::Failed;
    }
    if (!found)
        return ReceiptLoad::Missing;

    // Filled locally and copied to out at the very end, so a failure in a later lookup leaves the
    // caller's receipt untouched.
    Receipt r;
    r.kind = kind;
    r.number = number;
    r.entryId = accountEntryId(kind, number);
    r.date = text(st.value(0));
    r.customerNumber = text(st.value(1));
    r.customerName = text(st.value(2));
    r.phone = text(st.value(3));
    r.mobile = text(st.value(4));
    r.address = text(st.value(5));
    if (kind == RecordKind::Sale)
        r.model = text(st.value(6));
    else
        r.repairItems = splitRepairItems(text(st.value(6)));
    r.serial = text(st.value(7));
    r.amount = Money::fromVariant(st.value(8)).value_or(Money());
    r.invoiceNumber = text(st.value(9));
    r.operatorNumber = text(st.value(10));
    if (!loadAccountEntry(db, &r, error) || !loadOperatorName(db, &r, error))
        return ReceiptLoad::Failed;
    *out = r;
    return ReceiptLoad::Loaded;
}

std::optional<std::pair<RecordKind, qint64>> recordOfEntryId(const QString& entryId) {
    for (RecordKind kind : {RecordKind::Sale, RecordKind::Repair}) {
        const QString& prefix = (kind == RecordKind::Sale ? kSaleColumns : kRepairColumns).entryPrefix;
        if (!entryId.startsWith(prefix))
            continue;
        const QStringView digits = QStringView(entryId).mid(prefix.size());
        bool ok = false;
        // Printing the number again must give the same digits: "007" after the prefix parses as 7
        // but prints as "7", so it is refused.
        const qint64 number = digits.toLongLong(&ok);
        // Only the form the entry windows write: decimal digits, no sign or blanks.
        if (ok && !digits.isEmpty() && digits.front().isDigit() && QString::number(number) == digits)
            return std::pair{kind, number};
    }
    return std::nullopt;
}

QStringList splitRepairItems(const QString& stored) {
    QStringList items;
    // Two blanks separate items and a single one belongs to the name: "A B  C   D" gives "A B",
    // "C" and " D", the last trimmed to "D".
    for (const QString& item : stored.split(QStringLiteral("  "), Qt::SkipEmptyParts)) {
        if (const QString name = item.trimmed(); !name.isEmpty())
            items << name;
    }
    return items;
}

} // namespace sd
