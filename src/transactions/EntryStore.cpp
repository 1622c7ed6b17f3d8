/*
 * Stores sales and repairs together with their account entries. A save first converts the typed
 * number and amounts, then opens a transaction, takes the next id, inserts the record itself, and
 * lets insertReceivable add the account entry and, if money was taken, the payment. One commit at
 * the end covers all these inserts, so they take effect together. Errors come back as text in the
 * result; nothing here shows a message.
 */
#include "transactions/EntryStore.h"

#include "common/Database.h"
#include "data/CustomerSearch.h"
#include "data/Money.h"
#include "data/Query.h"

#include <optional>

namespace sd {

namespace {

// Dates are bound as text in this form; 5 March 2024 becomes 2024-03-05.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// The values a save converts before it writes anything; a failed conversion names the text.
struct Converted {
    qint64 customerNumber = 0;
    Money amount;
    Money profit;
};

std::optional<Converted> convert(const QString& customerNumber, const QString& amount, const QString& profit,
                                 QString* error) {
    Converted c;
    // customerNumberError returns an empty text for a usable number. It has to run first, because
    // toLongLong below is called without a check and would give 0 for bad text.
    if (QString problem = customerNumberError(customerNumber); !problem.isEmpty()) {
        *error = problem;
        return std::nullopt;
    }
    c.customerNumber = customerNumber.toLongLong();
    // The price or fee is checked before the profit, so if both are wrong the user is told about
    // the former.
    std::optional<Money> a = Money::parse(amount);
    if (!a) {
        *error = amountError(amount);
        return std::nullopt;
    }
    c.amount = *a;
    std::optional<Money> p = Money::parse(profit);
    if (!p) {
        *error = amountError(profit);
        return std::nullopt;
    }
    c.profit = *p;
    return c;
}

// The largest id plus 1, or 1 for an empty table. `table` is one of the two record tables;
// max(id) alone lets the index on id answer at once.
std::optional<qint64> nextNumber(Database& db, const QString& table, QString* error) {
    QString err;
    // The table name is joined into the SQL because a placeholder can stand only for a value, not
    // for a name. The callers pass fixed names.
    QVariant max = db.scalar(QStringLiteral("select max(id) from ") + table, {}, &err);
    if (!err.isEmpty()) {
        *error = err;
        return std::nullopt;
    }
    // max() over no rows is null, so numbering starts at 1. Otherwise a largest id of 41 gives 42.
    if (max.isNull() || max.toString().trimmed().isEmpty())
        return 1;
    bool ok = false;
    // The result may arrive as text, so a value that is not an integer is reported rather than
    // counted as 0.
    qint64 n = max.toLongLong(&ok);
    if (!ok) {
        *error = QStringLiteral("'") + max.toString() + QStringLiteral("'不是有效的整数值");
        return std::nullopt;
    }
    return n + 1;
}

// Leaves every other field of the result at its default; only the success paths set ok and number.
EntryResult failed(const QString& error) {
    EntryResult r;
    r.error = error;
    return r;
}

// The account entry of a sale or repair and, when money was taken, its payment.
struct Receivable {
    // Joins the account entry to its record: sale 42 is stored as 订购42 and repair 42 as 维修42, so
    // equal numbers from the two tables do not collide.
    QString id; // 订购n or 维修n
    QString invoiceNumber;
    QString serial;
    QString remark;
    QString date;
    QString operatorNumber;
    // paid sets the payment state in 帐款明细, while payment decides whether a row goes into 收款记录.
    // They differ for a paid repair with the fee "0".
    bool paid = false;
    bool payment = false;
};

bool insertReceivable(Database& db, const EntryCustomer& c, const Converted& v, const Receivable& r,
                      QString* error) {
    // The values are bound by position and must follow the column list. 发票 is 1 when there is an
    // invoice number, otherwise 0.
    if (!db.exec(
            QStringLiteral("insert into 帐款明细 (发票, id, 发票号码, 手机, 客户编号, 客户名称, 地址, 电话, "
                           "主机序列号, 应付金额, 付款情况, 备注, 日期, 经手人) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {r.invoiceNumber.isEmpty() ? 0 : 1, r.id, r.invoiceNumber, c.mobile, v.customerNumber, c.name,
             c.address, c.phone, r.serial, v.amount.toVariant(), r.paid ? kPaid : kUnpaid, r.remark, r.date,
             r.operatorNumber},
            error))
        return false;
    // Without a payment this is already true and no second insert runs. With one, the full amount
    // is recorded, under the same date and operator as the account entry.
    return !r.payment ||
           db.exec(QStringLiteral("insert into 收款记录 (手机, 客户编号, 客户名称, 地址, 电话, "
                                  "主机序列号, 金额, 日期, 经手人) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {c.mobile, v.customerNumber, c.name, c.address, c.phone, r.serial, v.amount.toVariant(),
                    r.date, r.operatorNumber},
                   error);
}

} // namespace

// For text that Money::parse has already refused: it parses again only to learn whether the amount
// was too large or not a number at all. Valid text would also get the second message.
QString amountError(const QString& text) {
    const QString quoted = QStringLiteral("'") + text + QStringLiteral("'");
    bool tooLarge = false;
    Money::parse(text, &tooLarge);
    return tooLarge ? Money::tooLargeText(quoted) : quoted + QStringLiteral("不是有效的金额");
}

bool loadSaleSerial(Query* scratch, qint64 number, QString* serial, QString* error) {
    // Cleared first, so a failed query does not leave the serial of another customer behind.
    serial->clear();
    if (!scratch->open(QStringLiteral("select 主机序列号 from dinggou where 客户编号=? limit 1"), {number},
                       error))
        return false;
    *serial = scratch->fieldText(QStringLiteral("主机序列号"));
    return true;
}

// Two spaces go before each item, the first included: A and B give "  A  B", and an empty list
// gives an empty text.
QString repairItemsText(const QStringList& ticked) {
    QString text;
    for (const QString& item : ticked)
        text += QStringLiteral("  ") + item;
    return text;
}

EntryResult saveSale(Database& db, const SaleEntry& sale) {
    QString error;
    const EntryCustomer& c = sale.customer;
    // Conversion comes before the transaction, so a typing error is reported without touching the
    // database.
    std::optional<Converted> v = convert(c.number, sale.price, sale.profit, &error);
    if (!v)
        return failed(error);
    const bool invoiced = !sale.invoiceNumber.isEmpty();
    const QString date = sale.date.toString(kDateFormat);

    Transaction tx(db);
    if (!tx.isActive())
        return failed(tx.error());
    // Read in the same transaction as the insert that uses the number.
    std::optional<qint64> n = nextNumber(db, QStringLiteral("dinggou"), &error);
    if (!n)
        return failed(error);
    if (!db.exec(
            QStringLiteral("insert into dinggou (利润, 发票, id, 发票号码, 客服人员, 身份证号, 出生年, 手机, "
                           "客户编号, 客户名称, 地址, 电话, 订购型号, 主机序列号, 价格, 备注, 日期, 经手人) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {v->profit.toVariant(), invoiced ? 1 : 0, *n, sale.invoiceNumber, sale.serviceStaff, c.contact,
             c.taxNumber, c.mobile, v->customerNumber, c.name, c.address, c.phone, sale.model, sale.serial,
             v->amount.toVariant(), sale.remark, date, sale.operatorNumber},
            &error))
        return failed(error);
    // The initialisers follow the field order of Receivable. The last two are paid and payment,
    // which for a sale are the same: a paid sale records a payment whatever its price.
    const Receivable receivable{QStringLiteral("订购") + QString::number(*n),
                                sale.invoiceNumber,
                                sale.serial,
                                sale.remark,
                                date,
                                sale.operatorNumber,
                                sale.paid,
                                sale.paid};
    if (!insertReceivable(db, c, *v, receivable, &error))
        return failed(error);
    // Until this succeeds the caller gets no number, even though all inserts have run.
    if (!tx.commit(&error))
        return failed(error);
    EntryResult r;
    r.ok = true;
    r.number = *n;
    return r;
}

EntryResult saveRepair(Database& db, const RepairEntry& repair) {
    QString error;
    const EntryCustomer& c = repair.customer;
    std::optional<Converted> v = convert(c.number, repair.fee, repair.profit, &error);
    if (!v)
        return failed(error);
    const bool invoiced = !repair.invoiceNumber.isEmpty();
    const QString date = repair.date.toString(kDateFormat);

    Transaction tx(db);
    if (!tx.isActive())
        return failed(tx.error());
    // Repairs are numbered from their own table, independently of the sales.
    std::optional<qint64> n = nextNumber(db, QStringLiteral("维修记录"), &error);
    if (!n)
        return failed(error);
    // The column order differs from the one in saveSale: here id comes before 发票, so the value
    // lists cannot be swapped.
    if (!db.exec(QStringLiteral(
                     "insert into 维修记录 (利润, id, 发票, 发票号码, 身份证号, 出生年, 手机, 客户编号, "
                     "客户名称, 地址, 电话, 维修项目, 维修费, 主机序列号, 备注, 日期, 经手人) "
                     "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {v->profit.toVariant(), *n, invoiced ? 1 : 0, repair.invoiceNumber, c.contact, c.taxNumber,
                  c.mobile, v->customerNumber, c.name, c.address, c.phone, repair.items,
                  v->amount.toVariant(), repair.serial, repair.remark, date, repair.operatorNumber},
                 &error))
        return failed(error);
    // A paid repair whose fee was typed as just "0" took no money; "0.0" still records a payment.
    const Receivable receivable{QStringLiteral("维修") + QString::number(*n),
                                repair.invoiceNumber,
                                repair.serial,
                                repair.remark,
                                date,
                                repair.operatorNumber,
                                repair.paid,
                                repair.paid && repair.fee != QStringLiteral("0")};
    if (!insertReceivable(db, c, *v, receivable, &error))
        return failed(error);
    if (!tx.commit(&error))
        return failed(error);
    EntryResult r;
    r.ok = true;
    r.number = *n;
    return r;
}

} // namespace sd
