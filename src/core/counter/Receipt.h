#pragma once

#include "core/data/Money.h"
#include "core/transactions/RecordCorrection.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace sd {

class Database;

// A sale or repair as a receipt shows it: every value read back from the database, so the slip
// tells what was stored, not what was typed.
struct Receipt {
    RecordKind kind = RecordKind::Sale;
    qint64 number = 0;
    QString entryId; // 订购17, 维修5: what the shop's books call it
    QString date;
    QString customerNumber;
    QString customerName;
    QString phone;
    QString mobile;
    QString address;
    QString model;           // of a sale
    QStringList repairItems; // of a repair, in stored order
    QString serial;
    Money amount; // 价格 or 维修费
    QString invoiceNumber;
    // 已付款 or 未付款 of the account entry; nothing when the entry is missing.
    std::optional<QString> paymentState;
    Money amountDue; // of the account entry, when there is one
    QString operatorNumber;
    QString operatorName; // empty when no operator has that number any more
};

enum class ReceiptLoad { Loaded, Missing, Failed };

// Reads sale or repair `number` with its account entry and operator. Missing when no record has
// that number (deleted since it was listed); Failed with `error` set when a statement failed.
ReceiptLoad loadReceipt(Database& db, RecordKind kind, qint64 number, Receipt* out, QString* error = nullptr);

// The record an account entry id names: "订购17" is sale 17, "维修5" repair 5; nothing otherwise.
std::optional<std::pair<RecordKind, qint64>> recordOfEntryId(const QString& entryId);

// The stored repair items text ("  主机  显示器") as its items.
QStringList splitRepairItems(const QString& stored);

} // namespace sd
