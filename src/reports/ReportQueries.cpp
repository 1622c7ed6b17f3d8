/*
 * Builds the SQL text and bound parameters for the report windows; openReport passes the pair to a
 * Query. Search values travel as ? parameters, but table and column names cannot be bound, so they
 * are joined into the text: tables come from recordTableName, columns only after
 * isRecordSearchColumn has accepted them. The builders keep no state and touch no database.
 * Parameters must be listed in the order in which their question marks appear.
 */
#include "reports/ReportQueries.h"

#include "data/Query.h"

#include <QStringList>

namespace sd {

namespace {
// Zero-padded year, month and day, so that such values sort as text in the same order as the dates
// they stand for.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QString selectFrom(RecordTable table) {
    return QStringLiteral("select * from ") + recordTableName(table);
}

// The fragment begins with " and", so it fits only behind an existing where clause. All gives an
// empty string and leaves the statement unchanged.
QString invoiceCondition(InvoiceFilter invoice) {
    switch (invoice) {
    case InvoiceFilter::Issued:
        return QStringLiteral(" and 发票=1");
    case InvoiceFilter::NotIssued:
        return QStringLiteral(" and 发票=0");
    case InvoiceFilter::All:
        break;
    }
    return {};
}

// No value means no restriction: callers then add neither the condition nor its parameter, which
// keeps the two in step.
std::optional<QString> paymentState(PaymentFilter payment) {
    switch (payment) {
    case PaymentFilter::Paid:
        return QStringLiteral("已付款");
    case PaymentFilter::Unpaid:
        return QStringLiteral("未付款");
    case PaymentFilter::All:
        break;
    }
    return std::nullopt;
}
} // namespace

QString recordTableName(RecordTable table) {
    switch (table) {
    case RecordTable::Sales:
        return QStringLiteral("dinggou");
    case RecordTable::Repairs:
        return QStringLiteral("维修记录");
    case RecordTable::Accounts:
        return QStringLiteral("帐款明细");
    }
    return {};
}

// Any index other than 0 or 1 means no filter, including the -1 of a radio group with nothing
// checked.
InvoiceFilter invoiceFilterFromIndex(int index) {
    if (index == 0)
        return InvoiceFilter::Issued;
    if (index == 1)
        return InvoiceFilter::NotIssued;
    return InvoiceFilter::All;
}

// The order differs from the invoice filter: here 0 falls through to All, and the two restrictions
// are 1 and 2.
PaymentFilter paymentFilterFromIndex(int index) {
    if (index == 1)
        return PaymentFilter::Paid;
    if (index == 2)
        return PaymentFilter::Unpaid;
    return PaymentFilter::All;
}

bool isRecordSearchColumn(const QString& column) {
    static const QStringList columns = {QStringLiteral("客户名称"), QStringLiteral("电话"),
                                        QStringLiteral("手机"), QStringLiteral("地址")};
    return columns.contains(column);
}

// Accounts, number 12 and Issued give "select * from 帐款明细 where 客户编号=? and 发票=1 order by 付款情况"
// with 12 bound. The order by has to be added last, after every condition.
ReportStatement historyByNumber(RecordTable table, qint64 number, InvoiceFilter invoice) {
    ReportStatement s{selectFrom(table) + QStringLiteral(" where 客户编号=?") + invoiceCondition(invoice),
                      {static_cast<qlonglong>(number)}};
    if (table == RecordTable::Accounts)
        s.sql += QStringLiteral(" order by 付款情况");
    return s;
}

// The column name becomes part of the SQL, so an unlisted one is refused before any text is built.
// The value must match exactly.
std::optional<ReportStatement> historyByColumn(RecordTable table, const QString& column,
                                               const QString& text) {
    if (!isRecordSearchColumn(column))
        return std::nullopt;
    ReportStatement s{selectFrom(table) + QStringLiteral(" where ") + column + QStringLiteral("=?"), {text}};
    if (table == RecordTable::Accounts)
        s.sql += QStringLiteral(" order by 付款情况");
    return s;
}

ReportStatement paymentsByNumber(qint64 number) {
    return {QStringLiteral("select * from 收款记录 where 客户编号=?"), {static_cast<qlonglong>(number)}};
}

std::optional<ReportStatement> paymentsByColumn(const QString& column, const QString& text) {
    if (!isRecordSearchColumn(column))
        return std::nullopt;
    return ReportStatement{QStringLiteral("select * from 收款记录 where ") + column + QStringLiteral("=?"),
                           {text}};
}

ReportStatement allPayments() {
    return {QStringLiteral("select * from 收款记录 order by 日期"), {}};
}

ReportStatement dayRecords(RecordTable table, const QDate& day) {
    return {selectFrom(table) + QStringLiteral(" where 日期=?"), {day.toString(kDateFormat)}};
}

// Swaps the caller's own variables and returns true only when it did so: the 31st and the 1st of
// one month come back as 1st and 31st, while equal days stay put and give false.
bool orderPeriod(QDate& first, QDate& last) {
    if (first <= last)
        return false;
    std::swap(first, last);
    return true;
}

// The dates are copies, so swapping them here does not reach the caller. Both end days count. An
// empty addressPart turns the pattern into %%, which accepts any address except null.
ReportStatement periodSummary(RecordTable table, QDate first, QDate last, const QString& addressPart,
                              InvoiceFilter invoice, PaymentFilter payment) {
    orderPeriod(first, last);
    ReportStatement s{selectFrom(table) +
                          QStringLiteral(" where 日期 between ? and ? and 地址 like '%' || ? || '%'"),
                      {first.toString(kDateFormat), last.toString(kDateFormat), addressPart}};
    if (table == RecordTable::Accounts) {
        if (auto state = paymentState(payment)) {
            s.sql += QStringLiteral(" and 付款情况=?");
            // Becomes the fourth parameter, matching the fourth question mark. The invoice
            // condition added afterwards binds nothing, so it cannot disturb this order.
            s.params << *state;
        }
    }
    s.sql += invoiceCondition(invoice);
    if (table == RecordTable::Accounts)
        s.sql += QStringLiteral(" order by 付款情况,日期");
    return s;
}

// There is no where clause yet, so the payment condition opens one itself. For sales and repairs
// the payment argument has no effect.
ReportStatement unfilteredSummary(RecordTable table, PaymentFilter payment) {
    ReportStatement s{selectFrom(table), {}};
    if (table == RecordTable::Accounts) {
        if (auto state = paymentState(payment)) {
            s.sql += QStringLiteral(" where 付款情况=?");
            s.params << *state;
        }
        s.sql += QStringLiteral(" order by 付款情况,日期");
    }
    return s;
}

bool openReport(Query* query, const ReportStatement& statement, QString* error) {
    return query->open(statement.sql, statement.params, error);
}

} // namespace sd
