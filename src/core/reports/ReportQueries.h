#pragma once

#include "core/data/TableQuery.h"

namespace sd {
class DatabaseBackend;
}

#include <QDate>
#include <QString>
#include <QVariantList>
#include <optional>

namespace sd {

class Query;

// The table queries behind the report windows. Every value a user typed or picked is a bound
// parameter; columns come only from the fixed lists below.

// The three record tables the history, day and period reports read.
enum class RecordTable { Sales, Repairs, Accounts };
QString recordTableName(RecordTable table); // dinggou, 维修记录, 帐款明细

// Radio item indices of the invoice and payment filters.
enum class InvoiceFilter { Issued = 0, NotIssued = 1, All = 2 };
enum class PaymentFilter { All = 0, Paid = 1, Unpaid = 2 };
InvoiceFilter invoiceFilterFromIndex(int index);
PaymentFilter paymentFilterFromIndex(int index);

// The customer columns an exact search may match in the record tables (their own copies of
// the customer's data): 客户名称, 电话, 手机, 地址.
bool isRecordSearchColumn(const QString& column);

// One customer's records by number; account entries come grouped by 付款情况.
TableQuery historyByNumber(RecordTable table, qint64 number, InvoiceFilter invoice);
// Records whose copy of `column` equals `text`; nothing for a column outside the fixed list.
std::optional<TableQuery> historyByColumn(RecordTable table, const QString& column, const QString& text);
// Every record of one machine, whoever the customer: its 主机序列号 equals `serial` (a repair keeps
// the replacement machine's serial there). Account entries grouped as above.
TableQuery historyBySerial(RecordTable table, const QString& serial);

// Payments (收款记录).
TableQuery paymentsByNumber(qint64 number);
std::optional<TableQuery> paymentsByColumn(const QString& column, const QString& text);
TableQuery allPayments();
// Every payment of a period, both days included, by date.
TableQuery paymentsInPeriod(const QDate& first, const QDate& last);

// The records of one day.
TableQuery dayRecords(RecordTable table, const QDate& day);

// A period with its days in order; true when the two were given the wrong way round.
bool orderPeriod(QDate& first, QDate& last);
// The records of a period (both days included) whose 地址 contains `addressPart` (wildcards
// typed keep their meaning; a null address never matches), by invoice and, for account
// entries, payment state. Account entries come ordered by 付款情况, then 日期.
// `dialect`: the backend the summary is read from.
TableQuery periodSummary(const DatabaseBackend& dialect, RecordTable table, QDate first, QDate last,
                         const QString& addressPart, InvoiceFilter invoice,
                         PaymentFilter payment = PaymentFilter::All);
// The whole table; account entries only by payment state, ordered as above.
TableQuery unfilteredSummary(RecordTable table, PaymentFilter payment = PaymentFilter::All);

// Closes the query, gives it the table query and opens it.
bool openReport(Query* query, const TableQuery& statement, QString* error = nullptr);

} // namespace sd
