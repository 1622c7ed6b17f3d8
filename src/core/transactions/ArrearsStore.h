#pragma once

#include "core/data/Money.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace sd {

class Database;

// One unpaid account entry as the arrears list holds it: the values read when the list was filled.
struct ArrearsEntry {
    QString id;
    QVariant customerNumber; // whole number, or null
    QString customerName;
    QString address;
    QString phone;
    QString mobile;
    QString serial;
    Money amount;
    QString date;
    QString remark;
    QString handler;
};

// The 帐款明细 columns an arrears search may compare: 客户编号, 客户名称, 电话, 手机, 地址.
bool isArrearsSearchColumn(const QString& column);

// Entries in arrears (未付款, amount not 0) whose `column` equals `value` untrimmed; 客户编号 is
// bound as a whole number and other text for it is refused before any statement runs.
bool findArrears(Database& db, const QString& column, const QString& value, std::vector<ArrearsEntry>* out,
                 QString* error = nullptr);
// Every entry in arrears, ordered by customer name.
bool findAllArrears(Database& db, std::vector<ArrearsEntry>* out, QString* error = nullptr);

// What one customer owes: the count and sum of the customer's entries in arrears (as above).
struct CustomerOwed {
    int count = 0;
    std::optional<Money> total = Money(); // nothing when the sum leaves the range of Money
};
bool customerOwed(Database& db, qint64 customerNumber, CustomerOwed* out, QString* error = nullptr);
// "欠款 N 笔，共 X 元" with X to two decimals; empty when nothing is owed.
QString owedText(const CustomerOwed& owed);

// How the list shows an amount: two decimals, more when the stored value has them, so that the
// text always reads back as the same amount.
QString arrearsAmountText(Money amount);

// Settles each entry in full: marks it paid and writes one 收款记录 row with its whole amount,
// `today` and the operator. All or nothing. An entry that is no longer the one listed — unpaid,
// with the listed amount, customer number and date — fails the whole collection (paid, deleted,
// corrected, or its number given to a new sale since the list was filled).
bool collectArrears(Database& db, const std::vector<ArrearsEntry>& entries, const QString& operatorNumber,
                    const QDate& today, QString* error = nullptr);

} // namespace sd
