#pragma once

#include "core/data/Money.h"
#include "core/data/TableQuery.h"

#include <QDate>
#include <QString>
#include <optional>

namespace sd {

class Database;
class Query;
struct ShownRow;

enum class RecordKind { Sale, Repair };

// Every record of the kind (dinggou or 维修记录), by 客户名称.
TableQuery allRecords(RecordKind kind);
// The records whose copy of the customer's `column` equals `text` untrimmed: 客户编号 (bound as
// a whole number), 客户名称, 地址, 电话 or 手机. Nothing for another column.
std::optional<TableQuery> customerRecords(RecordKind kind, const QString& column, const QString& text);

// The account entry of sale or repair `id`: "订购17", "维修5".
QString accountEntryId(RecordKind kind, qint64 id);

// What a correction writes into the record and, where the columns exist, its account entry.
struct RecordFields {
    qint64 customerNumber = 0;
    QString customerName;
    QString contact; // 身份证号
    QString phone;
    QString mobile;
    QString address;
    QString taxNumber; // 出生年
    QString model;     // 订购型号 of a sale, 维修项目 of a repair
    QString serial;
    Money amount; // 价格 or 维修费; the entry's 应付金额
    QDate date;
    QString remark;
    QString invoiceNumber; // 发票 is set when it is not empty
    Money profit;
};

// The dialog's texts as typed; validated by parseRecordFields.
struct RecordTexts {
    QString customerNumber;
    QString customerName;
    QString contact;
    QString phone;
    QString mobile;
    QString address;
    QString taxNumber;
    QString model;
    QString serial;
    QString amount;
    QString amountLabel; // "价格" or "维修费", for the message
    QDate date;
    QString remark;
    QString invoiceNumber;
    QString profit;
};

// Converts the texts; a customer number that is not a whole number or an amount that is not a
// number fails with a message naming it.
bool parseRecordFields(const RecordTexts& texts, RecordFields* out, QString* error);

// Rewrites record `id` and its account entry in one transaction. Payment state, 经手人, 客服人员
// and payments stay as they are. A record without an account entry is saved alone; a record
// that no longer exists fails, and so does one that no longer holds `shown` (when given).
bool saveRecordCorrection(Database& db, RecordKind kind, qint64 id, const ShownRow* shown,
                          const RecordFields& fields, QString* error = nullptr);

// Deletes the current row of `records` (an editable query opened on allRecords or
// customerRecords) and its account entry in one transaction; payments stay. On a failed commit
// the list is read again so that it shows what the table holds.
bool deleteCurrentRecord(Query* records, RecordKind kind, QString* error = nullptr);

} // namespace sd
