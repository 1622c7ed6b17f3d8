/*
 * Turns the choices made in the report windows into TableQuery values: table, condition, bound
 * parameters and order. The builders touch no database; openReport hands the finished query to a
 * Query, which runs it. Conditions are put together from text pieces with one placeholder per
 * value, so parameters must be added in the order in which their placeholders appear. Dates are
 * bound as yyyy-MM-dd text, whose alphabetical order is also the order of the days.
 */
#include "core/reports/ReportQueries.h"
#include "db/DatabaseBackend.h"

#include "core/data/Query.h"

#include <QStringList>

namespace sd {

namespace {
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

const QString kPayments = QStringLiteral("收款记录");

// The text begins with " and", so it can only be appended to a condition that is not empty. All
// adds nothing.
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

// Nothing means no restriction, and the caller then adds neither a condition nor a parameter.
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

// An index other than 0 or 1, such as -1 for no choice, shows all records.
InvoiceFilter invoiceFilterFromIndex(int index) {
    if (index == 0)
        return InvoiceFilter::Issued;
    if (index == 1)
        return InvoiceFilter::NotIssued;
    return InvoiceFilter::All;
}

// The numbering differs from the invoice filter: here 0 is All, and unknown indices fall back to
// it too.
PaymentFilter paymentFilterFromIndex(int index) {
    if (index == 1)
        return PaymentFilter::Paid;
    if (index == 2)
        return PaymentFilter::Unpaid;
    return PaymentFilter::All;
}

// A column name cannot be a bound parameter, so the searches join it into the SQL text. This
// exact, case-sensitive match against a fixed list has to come first; without it, arbitrary text
// could enter the statement.
bool isRecordSearchColumn(const QString& column) {
    static const QStringList columns = {QStringLiteral("客户名称"), QStringLiteral("电话"),
                                        QStringLiteral("手机"), QStringLiteral("地址")};
    return columns.contains(column);
}

TableQuery historyByNumber(RecordTable table, qint64 number, InvoiceFilter invoice) {
    TableQuery q{recordTableName(table),
                 QStringLiteral("客户编号=?") + invoiceCondition(invoice),
                 {static_cast<qlonglong>(number)},
                 {}};
    // Sorting by 付款情况 puts entries of the same payment state next to each other.
    if (table == RecordTable::Accounts)
        q.orderBy = QStringLiteral("付款情况");
    return q;
}

std::optional<TableQuery> historyByColumn(RecordTable table, const QString& column, const QString& text) {
    // Refused before any SQL text is built; the caller must check for the empty result.
    if (!isRecordSearchColumn(column))
        return std::nullopt;
    TableQuery q{recordTableName(table), column + QStringLiteral("=?"), {text}, {}};
    if (table == RecordTable::Accounts)
        q.orderBy = QStringLiteral("付款情况");
    return q;
}

TableQuery historyBySerial(RecordTable table, const QString& serial) {
    TableQuery q{recordTableName(table), QStringLiteral("主机序列号=?"), {serial}, {}};
    if (table == RecordTable::Accounts)
        q.orderBy = QStringLiteral("付款情况");
    return q;
}

TableQuery paymentsByNumber(qint64 number) {
    return {kPayments, QStringLiteral("客户编号=?"), {static_cast<qlonglong>(number)}, {}};
}

std::optional<TableQuery> paymentsByColumn(const QString& column, const QString& text) {
    if (!isRecordSearchColumn(column))
        return std::nullopt;
    return TableQuery{kPayments, column + QStringLiteral("=?"), {text}, {}};
}

TableQuery allPayments() {
    return {kPayments, {}, {}, QStringLiteral("日期")};
}

// Does not swap the days: with `first` after `last`, between matches nothing. Call orderPeriod
// beforehand when the order is uncertain.
TableQuery paymentsInPeriod(const QDate& first, const QDate& last) {
    return {kPayments,
            QStringLiteral("日期 between ? and ?"),
            {first.toString(kDateFormat), last.toString(kDateFormat)},
            QStringLiteral("日期")};
}

TableQuery dayRecords(RecordTable table, const QDate& day) {
    return {recordTableName(table), QStringLiteral("日期=?"), {day.toString(kDateFormat)}, {}};
}

// Changes the caller's dates in place. Two equal days count as ordered and give false, a period of
// one day.
bool orderPeriod(QDate& first, QDate& last) {
    if (first <= last)
        return false;
    std::swap(first, last);
    return true;
}

// Takes the dates by value, so swapping them here leaves the caller's unchanged.
TableQuery periodSummary(const DatabaseBackend& dialect, RecordTable table, QDate first, QDate last,
                         const QString& addressPart, InvoiceFilter invoice, PaymentFilter payment) {
    orderPeriod(first, last);
    // The condition from containsMatch() takes the third parameter, the address part.
    TableQuery q{recordTableName(table),
                 QStringLiteral("日期 between ? and ? and ") + dialect.containsMatch(QStringLiteral("地址")),
                 {first.toString(kDateFormat), last.toString(kDateFormat), addressPart},
                 {}};
    // `payment` has no effect on sales and repairs. For accounts its placeholder comes after the
    // address, so its value is appended last. With Paid and NotIssued the condition ends in " and
    // 付款情况=? and 发票=0", with 已付款 as the fourth parameter; the invoice part binds nothing.
    if (table == RecordTable::Accounts) {
        if (auto state = paymentState(payment)) {
            q.where += QStringLiteral(" and 付款情况=?");
            q.params << *state;
        }
    }
    q.where += invoiceCondition(invoice);
    if (table == RecordTable::Accounts)
        q.orderBy = QStringLiteral("付款情况,日期");
    return q;
}

TableQuery unfilteredSummary(RecordTable table, PaymentFilter payment) {
    TableQuery q{recordTableName(table)};
    if (table == RecordTable::Accounts) {
        if (auto state = paymentState(payment)) {
            // Stands alone here, so it has no leading " and " as in periodSummary.
            q.where = QStringLiteral("付款情况=?");
            q.params << *state;
        }
        q.orderBy = QStringLiteral("付款情况,日期");
    }
    return q;
}

bool openReport(Query* query, const TableQuery& table, QString* error) {
    return query->openTable(table, error);
}

} // namespace sd
