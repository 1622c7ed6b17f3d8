#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace sd {

class Database;
class Query;

// The customer as the entry window holds it at the moment of the save; every row of the save
// repeats it.
struct EntryCustomer {
    QString number; // the customer-number edit; stored as a whole number
    QString name;
    QString contact; // 身份证号
    QString phone;
    QString mobile;
    QString address;
    QString taxNumber; // 出生年
};

struct SaleEntry {
    EntryCustomer customer;
    QString model;
    QString serial;
    QString price;  // typed text, parsed strictly
    QString profit; // typed text, parsed strictly
    QString invoiceNumber;
    QString serviceStaff;
    QString remark;
    QDate date;
    bool paid = true;
    QString operatorNumber;
};

struct RepairEntry {
    EntryCustomer customer;
    QString items;  // see repairItemsText()
    QString serial; // the replacement serial number field: what the records keep
    QString fee;    // typed text, parsed strictly
    QString profit; // typed text, parsed strictly
    QString invoiceNumber;
    QString remark;
    QDate date;
    bool paid = true;
    QString operatorNumber;
    // The machine the repair replaced, kept in the serial chain (core/counter/SerialChain.h).
    QString replacedSerial;
    // The intake ticket the repair finishes: closed with the repair's number in its save.
    qint64 ticket = 0;
};

struct EntryResult {
    bool ok = false;
    qint64 number = 0; // the new sale or repair number
    QString error;
    QString refusal; // a refusal the window shows as its own message, not a failure
};

inline const QString kPaid = QStringLiteral("已付款");
inline const QString kUnpaid = QStringLiteral("未付款");

// One sale: the dinggou row, its account entry 订购<n> and, when paid, the payment of the full
// price. The number is the largest in use plus 1, read inside the transaction. All rows or none.
EntryResult saveSale(Database& db, const SaleEntry& sale);

// One repair: the 维修记录 row, its account entry 维修<n> and, when paid and the fee text is not
// exactly "0", the payment of the fee; the replaced machine's serial and the ticket it closes.
// All rows or none.
EntryResult saveRepair(Database& db, const RepairEntry& repair);

// The 主机序列号 of a sale of customer `number` (empty when there is none), read on the scratch query.
bool loadSaleSerial(Query* scratch, qint64 number, QString* serial, QString* error = nullptr);

// The stored form of the ticked repair items: each name preceded by two blanks, nothing else.
QString repairItemsText(const QStringList& ticked);

// Whether 客户信息 holds the customer; read inside the caller's write transaction, so a deletion
// by another window or workstation cannot come between the check and the save.
std::optional<bool> customerOnFile(Database& db, qint64 customerNumber, QString* error = nullptr);
// The refusal of a save whose customer is no longer in 客户信息.
QString missingCustomerText(qint64 customerNumber);

// "'1..2'不是有效的金额" for text that is no amount; the limit's own text for one too large.
QString amountError(const QString& text);

} // namespace sd
