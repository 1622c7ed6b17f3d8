/*
 * Saves a new sale or repair as one unit: the record row, its account entry, a payment when money
 * was taken, and a log line for each of these. saveSale and saveRepair only describe their case in
 * a Record; saveRecord does the work for both. It converts the typed texts first, then opens the
 * transaction, checks the customer, takes the next number and writes. The result is either ok with
 * the number, an error, or a refusal, and only a successful commit gives ok. The customer check
 * and its message also serve the correction of records.
 */
#include "core/transactions/EntryStore.h"

#include "core/counter/SerialChain.h"
#include "core/counter/Tickets.h"
#include "core/data/AuditLog.h"
#include "core/data/Columns.h"
#include "core/data/CustomerSearch.h"
#include "core/data/Money.h"
#include "core/data/Query.h"
#include "db/Database.h"

#include <QPair>
#include <QVariantList>
#include <functional>
#include <optional>

namespace sd {

namespace {

// Year first and fixed widths, so dates kept as text sort in calendar order. Arrears collection
// and record correction write the same format.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// The values a save converts before it writes anything; a failed conversion names the text.
struct Converted {
    qint64 customerNumber = 0;
    Money amount;
    Money profit;
};

// Stops at the first problem, in the order customer number, amount, profit. `error` is written
// without a test, so it must not be null.
std::optional<Converted> convert(const QString& customerNumber, const QString& amount, const QString& profit,
                                 QString* error) {
    Converted c;
    if (QString problem = customerNumberError(customerNumber); !problem.isEmpty()) {
        *error = problem;
        return std::nullopt;
    }
    // toLongLong turns unreadable text into 0, so this line relies on the check above having
    // passed.
    c.customerNumber = customerNumber.toLongLong();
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
    // A string of its own, because failure is recognised by its being non-empty and the caller's
    // string may already hold text.
    QString err;
    QVariant max = db.scalar(QStringLiteral("select max(id) from ") + table, {}, &err);
    if (!err.isEmpty()) {
        *error = err;
        return std::nullopt;
    }
    // max(id) over an empty table is null; a blank text id is treated the same, and numbering
    // starts at 1.
    if (max.isNull() || max.toString().trimmed().isEmpty())
        return 1;
    // An id that is no whole number fails the save and is named in the message, since no next
    // number can be derived from it.
    bool ok = false;
    qint64 n = max.toLongLong(&ok);
    if (!ok) {
        *error = QStringLiteral("'") + max.toString() + QStringLiteral("'不是有效的整数值");
        return std::nullopt;
    }
    // With 41 as the largest id this gives 42. If 42 is later deleted, the next save gets 42
    // again, so a number does not identify one record for ever. The caller must hold the write
    // transaction, or two saves could read the same maximum.
    return n + 1;
}

// Leaves `ok` false and `refusal` empty, which is how the window tells a failure from a refusal.
EntryResult failed(const QString& error) {
    EntryResult r;
    r.error = error;
    return r;
}

// A sale or repair as the save writes it: the columns its table adds to the shared ones, the typed
// amounts, and what its account entry repeats.
struct Record {
    // These two are references, so what they refer to must outlive the save. The callers fill the
    // struct by position: a new member needs its value at the same place in both, and two
    // neighbouring texts such as amount and profit can be swapped without a compile error.
    const RecordColumns& kind;
    const EntryCustomer& customer;
    QString amount; // typed text
    QString profit; // typed text
    QList<QPair<QString, QVariant>> ownColumns;
    QString invoiceNumber;
    QString serial;
    QString remark;
    QDate date;
    QString operatorNumber;
    bool paid = false;
    // Kept apart from `paid`, because a repair can count as paid without any money having been
    // taken.
    bool payment = false; // a payment row goes with a paid entry
    // More rows of the same save, given the record's number; a refusal undoes the save.
    std::function<bool(qint64 number, qint64 customerNumber, QString* error, QString* refusal)> alsoWrite =
        {};
};

// The record row numbered next, its account entry <prefix><n> and, when money was taken, its
// payment, all in one transaction.
EntryResult saveRecord(Database& db, const Record& record) {
    // The typed texts are converted before the transaction begins, so a typing mistake is reported
    // without taking the write lock.
    QString error;
    const EntryCustomer& c = record.customer;
    std::optional<Converted> v = convert(c.number, record.amount, record.profit, &error);
    if (!v)
        return failed(error);
    const QString date = record.date.toString(kDateFormat);
    // Derived from the invoice number alone: empty gives 0, any text gives 1.
    const int invoiced = record.invoiceNumber.isEmpty() ? 0 : 1;

    Transaction tx(db);
    if (!tx.isActive())
        return failed(tx.error());
    // Checked under the write lock: a customer another window or workstation deleted (or an
    // initialisation wiped) meanwhile would leave a debt nobody can find.
    const std::optional<bool> known = customerOnFile(db, v->customerNumber, &error);
    // No value means the query itself failed, which is an error. A value of false means the
    // customer is gone, which is a refusal with its own message.
    if (!known)
        return failed(error);
    if (!*known) {
        EntryResult r;
        r.refusal = missingCustomerText(v->customerNumber);
        return r;
    }
    std::optional<qint64> n = nextNumber(db, record.kind.table, &error);
    if (!n)
        return failed(error);
    // Names and values are matched by position, here and in the two pairs of lists below. The same
    // lists feed the insert and the log line, so a column added to one needs its value at the same
    // place in the other.
    QStringList columns = {column::profit,       column::invoiced,  column::id,     column::invoiceNumber,
                           column::contact,      column::taxNumber, column::mobile, column::customerNumber,
                           column::customerName, column::address,   column::phone,  column::serial,
                           record.kind.amount,   column::remark,    column::date,   column::handler};
    QVariantList values = {v->profit.toVariant(),
                           invoiced,
                           *n,
                           record.invoiceNumber,
                           c.contact,
                           c.taxNumber,
                           c.mobile,
                           v->customerNumber,
                           c.name,
                           c.address,
                           c.phone,
                           record.serial,
                           v->amount.toVariant(),
                           record.remark,
                           date,
                           record.operatorNumber};
    // A sale adds its service staff and model, a repair its items. Name and value are appended in
    // the same step, which keeps the positions matched.
    for (const auto& [name, value] : record.ownColumns) {
        columns << name;
        values << value;
    }
    if (!db.exec(insertSql(record.kind.table, columns), values, &error))
        return failed(error);

    // Sale 42 gets the entry 订购42. Corrections and deletions rebuild this id from kind and number
    // to find the entry, so its form must stay the same there.
    const QString entryId = record.kind.entryPrefix + QString::number(*n);
    const QStringList entryColumns = {
        column::invoiced,     column::id,      column::invoiceNumber, column::mobile, column::customerNumber,
        column::customerName, column::address, column::phone,         column::serial, column::amountDue,
        column::paymentState, column::remark,  column::date,          column::handler};
    // The amount due is the full amount even when the record is paid; the payment state alone
    // tells a settled entry from one in arrears.
    const QVariantList entryValues = {invoiced,
                                      entryId,
                                      record.invoiceNumber,
                                      c.mobile,
                                      v->customerNumber,
                                      c.name,
                                      c.address,
                                      c.phone,
                                      record.serial,
                                      v->amount.toVariant(),
                                      record.paid ? kPaid : kUnpaid,
                                      record.remark,
                                      date,
                                      record.operatorNumber};
    if (!db.exec(insertSql(table::accountEntries, entryColumns), entryValues, &error))
        return failed(error);
    // Each row the save wrote, with what it holds, so the money taken is on record.
    if (!writeAuditLog(db, audit::kEntry, record.kind.table, QString::number(*n), QString(),
                       auditPairs(record.kind.table, columns, values), &error) ||
        !writeAuditLog(db, audit::kEntry, table::accountEntries, entryId, QString(),
                       auditPairs(table::accountEntries, entryColumns, entryValues), &error))
        return failed(error);
    // Takes the whole amount and the record's own date. The payment is logged under the customer
    // number, whereas the other two rows are logged under their ids.
    if (record.payment) {
        const QStringList paymentColumns = {column::mobile,  column::customerNumber, column::customerName,
                                            column::address, column::phone,          column::serial,
                                            column::amount,  column::date,           column::handler};
        const QVariantList paymentValues = {
            c.mobile, v->customerNumber,    c.name, c.address, c.phone, record.serial, v->amount.toVariant(),
            date,     record.operatorNumber};
        if (!db.exec(insertSql(table::payments, paymentColumns), paymentValues, &error) ||
            !writeAuditLog(db, audit::kEntry, table::payments, QString::number(v->customerNumber), QString(),
                           auditPairs(table::payments, paymentColumns, paymentValues), &error))
            return failed(error);
    }
    // Runs after the main rows because it needs the new number, and before the commit so that it
    // can still undo them. A sale passes an empty function, which tests false here.
    if (record.alsoWrite) {
        QString refusal;
        if (!record.alsoWrite(*n, v->customerNumber, &error, &refusal)) {
            // A refusal text takes precedence; without one, the false result counts as a failure
            // described by `error`.
            if (refusal.isEmpty())
                return failed(error);
            EntryResult r;
            r.refusal = refusal;
            return r;
        }
    }
    if (!tx.commit(&error))
        return failed(error);
    // The number is handed out only after the commit, so the caller never sees one that was rolled
    // back.
    EntryResult r;
    r.ok = true;
    r.number = *n;
    return r;
}

} // namespace

// Three answers: true or false when the count could be read, no value when the query failed.
// Callers have to test for the missing value before they use the answer.
std::optional<bool> customerOnFile(Database& db, qint64 customerNumber, QString* error) {
    QString why;
    const QVariant count =
        db.scalar(QStringLiteral("select count(*) from ") + table::customers + QStringLiteral(" where ") +
                      column::customerNumber + QStringLiteral("=?"),
                  {customerNumber}, &why);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    return count.toLongLong() > 0;
}

// Shared by new saves and corrections, so both describe a vanished customer in the same words.
QString missingCustomerText(qint64 customerNumber) {
    return QStringLiteral("客户编号为") + QString::number(customerNumber) +
           QStringLiteral("的客户已不存在（可能已被删除或数据已初始化），请重新检索客户！");
}

QString amountError(const QString& text) {
    const QString quoted = QStringLiteral("'") + text + QStringLiteral("'");
    // Parses again only to learn why the text was refused; the amount itself is dropped. Call it
    // for refused text only, since a valid amount would also be described as invalid.
    bool tooLarge = false;
    Money::parse(text, &tooLarge);
    return tooLarge ? Money::tooLargeText(quoted) : quoted + QStringLiteral("不是有效的金额");
}

bool loadSaleSerial(Query* scratch, qint64 number, QString* serial, QString* error) {
    // Cleared first, so a failed query does not leave the serial of an earlier customer behind.
    // Opening replaces whatever the scratch query held.
    serial->clear();
    if (!scratch->open(QStringLiteral("select 主机序列号 from dinggou where 客户编号=? limit 1"), {number},
                       error))
        return false;
    *serial = scratch->fieldText(QStringLiteral("主机序列号"));
    return true;
}

// "A" and "B" give "  A  B", with the blanks in front of the first name too; nothing ticked gives
// an empty text.
QString repairItemsText(const QStringList& ticked) {
    QString text;
    for (const QString& item : ticked)
        text += QStringLiteral("  ") + item;
    return text;
}

// `paid` is passed twice: the first sets the state of the account entry, the second asks for the
// payment row. For a sale the two always agree.
EntryResult saveSale(Database& db, const SaleEntry& sale) {
    return saveRecord(db, {kSaleColumns,
                           sale.customer,
                           sale.price,
                           sale.profit,
                           {{column::serviceStaff, sale.serviceStaff}, {column::model, sale.model}},
                           sale.invoiceNumber,
                           sale.serial,
                           sale.remark,
                           sale.date,
                           sale.operatorNumber,
                           sale.paid,
                           sale.paid,
                           {}});
}

EntryResult saveRepair(Database& db, const RepairEntry& repair) {
    // A paid repair whose fee was typed as just "0" took no money; "0.0" still records a payment.
    return saveRecord(
        db, {kRepairColumns,
             repair.customer,
             repair.fee,
             repair.profit,
             {{column::repairItems, repair.items}},
             repair.invoiceNumber,
             repair.serial,
             repair.remark,
             repair.date,
             repair.operatorNumber,
             repair.paid,
             repair.paid && repair.fee != QStringLiteral("0"),
             [&db, &repair](qint64 number, qint64 customer, QString* error, QString* refusal) {
                 // The replacement is recorded first, and if that fails the ticket is not touched.
                 // Ticket 0 means that the repair finishes none, so the step counts as done. The
                 // captured references hold because saveRecord calls this before it returns.
                 return recordReplacement(db, number, repair.replacedSerial, repair.serial, error) &&
                        (repair.ticket == 0 || closeTicketWithRepair(db, repair.ticket, customer, number,
                                                                     repair.operatorNumber, error, refusal));
             }});
}

} // namespace sd
