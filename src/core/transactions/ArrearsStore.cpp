/*
 * Lists the account entries still unpaid, adds up what one customer owes and settles listed
 * entries. The reading functions share one condition for "in arrears", and both list searches go
 * through one reader that turns rows into ArrearsEntry values. Those values are a snapshot:
 * collectArrears takes them back later and compares them with the table before it writes. Results
 * reach the caller's output only on success; a failure returns false, with the text in `error` if
 * one was passed.
 */
#include "core/transactions/ArrearsStore.h"

#include "core/data/AuditLog.h"
#include "core/data/Columns.h"
#include "core/data/CustomerSearch.h"
#include "db/Database.h"
#include "db/DatabaseBackend.h"

#include <QStringList>
#include <algorithm>

namespace sd {

namespace {

// readEntries() reads them by position.
const QString kColumns =
    QStringLiteral("select ") +
    QStringList{column::id,    column::customerNumber, column::customerName, column::address,
                column::phone, column::mobile,         column::serial,       column::amountDue,
                column::date,  column::remark,         column::handler}
        .join(QLatin1Char(',')) +
    QStringLiteral(" from ") + table::accountEntries + QLatin1Char(' ');
// Begins with "where", so it has to follow the table name or its index hint, and further
// conditions are added with "and". Negative amounts count as arrears too; a null amount does not,
// because null<>0 is not true in SQL.
const QString kUnpaid = QStringLiteral("where 付款情况='未付款' and 应付金额<>0");
// The form without an index hint. The two parts stay separate because findAllArrears puts its hint
// between the table name and the condition.
const QString kSelectEntries = kColumns + kUnpaid;

// Rows collect in a local list that is moved to `out` at the very end, so a read that breaks off
// halfway leaves the caller's list as it was.
bool readEntries(Database& db, const QString& sql, const QVariantList& params, std::vector<ArrearsEntry>* out,
                 QString* error, qint64 expected = 0) {
    Statement st(db, sql);
    st.bindAll(params);
    std::vector<ArrearsEntry> entries;
    // `expected` only reserves room: a negative count becomes 0, one above 1048576 is cut to that,
    // and the list still grows if more rows come.
    entries.reserve(static_cast<size_t>(std::clamp<qint64>(expected, 0, qint64(1) << 20)));
    while (st.isValid() && st.next()) {
        ArrearsEntry e;
        e.id = st.text(0);
        e.customerNumber = st.value(1);
        e.customerName = st.text(2);
        e.address = st.text(3);
        e.phone = st.text(4);
        e.mobile = st.text(5);
        e.serial = st.text(6);
        // A value that does not convert is listed with a default Money, so one odd row does not
        // stop the whole list.
        e.amount = Money::fromVariant(st.value(7)).value_or(Money());
        e.date = st.text(8);
        e.remark = st.text(9);
        e.handler = st.text(10);
        entries.push_back(std::move(e));
    }
    // The loop ends the same way after the last row and after an error, so the two are told apart
    // here.
    if (!st.isValid() || st.hasError()) {
        if (error)
            *error = st.error();
        return false;
    }
    *out = std::move(entries);
    return true;
}

} // namespace

// The name becomes part of the SQL text in findArrears and cannot be bound like a value, so only
// these exact names may pass.
bool isArrearsSearchColumn(const QString& name) {
    static const QStringList columns = {column::customerNumber, column::customerName, column::phone,
                                        column::mobile, column::address};
    return columns.contains(name);
}

bool findArrears(Database& db, const QString& name, const QString& value, std::vector<ArrearsEntry>* out,
                 QString* error) {
    if (!isArrearsSearchColumn(name)) {
        if (error)
            *error = QStringLiteral("无效的查找列：") + name;
        return false;
    }
    QVariant bound = value;
    // toLongLong gives 0 for text that is no number, so "abc" would search for customer 0 if the
    // check did not come first. The other columns compare the text as typed.
    if (name == column::customerNumber) {
        const QString problem = customerNumberError(value);
        if (!problem.isEmpty()) {
            if (error)
                *error = problem;
            return false;
        }
        bound = value.toLongLong();
    }
    return readEntries(db, kSelectEntries + QStringLiteral(" and ") + name + QStringLiteral("=?"), {bound},
                       out, error);
}

bool findAllArrears(Database& db, std::vector<ArrearsEntry>* out, QString* error) {
    // The index of unpaid entries holds every column listed, in name order: the million paid
    // entries are never read. Left to itself the planner would look up each unpaid row. An old
    // database opened read-only may lack it, and must still list its arrears.
    const QString index = QStringLiteral("ix_帐款明细_欠款");
    const QString from = db.indexExists(index) ? db.backend().indexHint(index) : QString();
    // Counted first, the entries take their room at once: grown by doubling, a list of thousands
    // moved every entry again at each step into memory a fresh program had yet to fault in, most
    // of a first click. The count reads the index pages the list reads next.
    const qint64 expected =
        db.scalar(QStringLiteral("select count(*) from 帐款明细 ") + from + kUnpaid).toLongLong();
    return readEntries(db, kColumns + from + kUnpaid + QStringLiteral(" order by 客户名称"), {}, out, error,
                       expected);
}

// Adds up in code rather than with SQL sum(), so that checkedAdd can notice a total out of range.
// From then on `total` stays empty while `count` goes on: three entries whose second addition
// overflows give count 3 and no total.
bool customerOwed(Database& db, qint64 customerNumber, CustomerOwed* out, QString* error) {
    Statement st(db, QStringLiteral("select 应付金额 from 帐款明细 ") + kUnpaid +
                         QStringLiteral(" and 客户编号=?"));
    st.bindAll({static_cast<qlonglong>(customerNumber)});
    CustomerOwed owed;
    while (st.isValid() && st.next()) {
        ++owed.count;
        if (owed.total)
            owed.total = owed.total->checkedAdd(Money::fromVariant(st.value(0)).value_or(Money()));
    }
    if (!st.isValid() || st.hasError()) {
        if (error)
            *error = st.error();
        return false;
    }
    *out = owed;
    return true;
}

QString owedText(const CustomerOwed& owed) {
    if (owed.count == 0)
        return {};
    return QStringLiteral("欠款 %1 笔，共 %2 元")
        .arg(owed.count)
        .arg(owed.total ? owed.total->toString(2) : kSumOutOfRange);
}

QString arrearsAmountText(Money amount) {
    QString text = amount.toString(4);
    // Stops once two decimals are left: "12.5000" is cut to "12.500" and "12.50", where the point
    // at 2 is no longer below 5 - 3. "12.3450" stops at "12.345", because its last digit is not 0.
    while (text.endsWith(QLatin1Char('0')) && text.indexOf(QLatin1Char('.')) < text.size() - 3)
        text.chop(1);
    return text;
}

// Any early return leaves before the commit, so entries already settled in this call are undone
// with the rest. An entry listed twice fails the collection as well: the second update finds it
// already paid.
bool collectArrears(Database& db, const std::vector<ArrearsEntry>& entries, const QString& operatorNumber,
                    const QDate& today, QString* error) {
    Transaction transaction(db);
    if (!transaction.isActive()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    const QString date = today.toString(QStringLiteral("yyyy-MM-dd"));
    // The customer number may be null, and a plain "=" is never true for null, hence the null-safe
    // comparison. A null date was read as empty text, which coalesce matches.
    for (const ArrearsEntry& e : entries) {
        // The list may be older than the table, and a number freed by a deletion is given again:
        // only the entry that was listed, still unpaid, is settled.
        if (!db.exec(QStringLiteral("update 帐款明细 set 付款情况='已付款' "
                                    "where id=? and 付款情况='未付款' and 应付金额=? and ") +
                         db.backend().nullSafeEquals(QStringLiteral("客户编号")) +
                         QStringLiteral(" and coalesce(日期,'')=?"),
                     {e.id, e.amount.toVariant(), e.customerNumber, e.date}, error))
            return false;
        // An update that matches no row is not an SQL error, so the count has to be asked, and
        // before the next statement replaces it.
        if (db.changes() == 0) {
            if (error)
                *error = QStringLiteral("欠款“") + e.id +
                         QStringLiteral("”已付款、已删除或金额已修改，请重新检索后再补收！");
            return false;
        }
        // The payment carries today's date and the operator who collects, not the date and handler
        // of the entry.
        const QStringList paymentColumns = {column::customerNumber, column::customerName, column::address,
                                            column::phone,          column::mobile,       column::serial,
                                            column::amount,         column::date,         column::handler};
        const QVariantList payment = {
            e.customerNumber, e.customerName,       e.address, e.phone,       e.mobile,
            e.serial,         e.amount.toVariant(), date,      operatorNumber};
        if (!db.exec(insertSql(table::payments, paymentColumns), payment, error))
            return false;
        // The amount does not change, so the same text stands in both the old and the new side of
        // the log line.
        const QString amount = auditPairs(table::accountEntries, {column::amountDue}, {e.amount.toVariant()});
        if (!writeAuditLog(db, audit::kCollect, table::accountEntries, e.id,
                           QStringLiteral("付款情况=未付款，") + amount,
                           QStringLiteral("付款情况=已付款，") + amount, error) ||
            !writeAuditLog(db, audit::kCollect, table::payments, e.customerNumber.toString(), QString(),
                           auditPairs(table::payments, paymentColumns, payment), error))
            return false;
    }
    return transaction.commit(error);
}

} // namespace sd
