/*
 * Reads, corrects and deletes stored sales and repairs, keeping each one in step with its ledger
 * row in 帐款明细. A correction starts as texts, passes parseRecordFields(), and reaches
 * saveRecordCorrection() as typed values. Saving and deleting both run in a transaction, so the
 * record and its ledger row change together or not at all. The two rows are tied only by the key
 * accountEntryId() builds from the kind and the record's id.
 */
#include "transactions/RecordCorrection.h"

#include "common/Database.h"
#include "data/CustomerSearch.h"
#include "data/Query.h"

#include <QStringList>

namespace sd {

namespace {
QString recordTable(RecordKind kind) {
    return kind == RecordKind::Sale ? QStringLiteral("dinggou") : QStringLiteral("维修记录");
}
} // namespace

TableQuery allRecords(RecordKind kind) {
    return {recordTable(kind), {}, {}, QStringLiteral("客户名称")};
}

// The column name becomes part of the condition itself, where it cannot be bound, so only these
// five names are let through; the searched text is bound.
std::optional<TableQuery> customerRecords(RecordKind kind, const QString& column, const QString& text) {
    static const QStringList columns = {QStringLiteral("客户编号"), QStringLiteral("客户名称"),
                                        QStringLiteral("地址"), QStringLiteral("电话"),
                                        QStringLiteral("手机")};
    if (!columns.contains(column))
        return std::nullopt;
    // The customer number is compared as an integer: "0012" looks for 12, and text that is no
    // number looks for 0.
    const QVariant value = column == columns.first() ? QVariant(text.toLongLong()) : QVariant(text);
    return TableQuery{recordTable(kind), column + QStringLiteral("=?"), {value}, {}};
}

// Sales and repairs number their rows separately, so the prefix keeps them apart in the ledger:
// sale 15 is 订购15, repair 15 is 维修15.
QString accountEntryId(RecordKind kind, qint64 id) {
    return (kind == RecordKind::Sale ? QStringLiteral("订购") : QStringLiteral("维修")) + QString::number(id);
}

// Stops at the first problem and writes *out only when every check has passed, so the caller's
// fields stay untouched on failure.
bool parseRecordFields(const RecordTexts& texts, RecordFields* out, QString* error) {
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    const QString numberProblem = customerNumberError(texts.customerNumber);
    if (!numberProblem.isEmpty())
        return fail(QStringLiteral("客户编号") + numberProblem);
    // A refused amount names its field; one beyond the limit says so.
    auto moneyProblem = [](const QString& label, const QString& text, bool tooLarge) {
        const QString what = label + QStringLiteral("“") + text + QStringLiteral("”");
        return tooLarge ? Money::tooLargeText(what) : what + QStringLiteral("不是有效的数值");
    };
    bool tooLarge = false;
    auto amount = Money::parse(texts.amount, &tooLarge);
    if (!amount)
        return fail(moneyProblem(texts.amountLabel, texts.amount, tooLarge));
    auto profit = Money::parse(texts.profit, &tooLarge);
    if (!profit)
        return fail(moneyProblem(QStringLiteral("利润"), texts.profit, tooLarge));
    if (!texts.date.isValid())
        return fail(QStringLiteral("日期无效"));
    RecordFields f;
    f.customerNumber = texts.customerNumber.toLongLong();
    f.customerName = texts.customerName;
    f.contact = texts.contact;
    f.phone = texts.phone;
    f.mobile = texts.mobile;
    f.address = texts.address;
    f.taxNumber = texts.taxNumber;
    f.model = texts.model;
    f.serial = texts.serial;
    f.amount = *amount;
    f.date = texts.date;
    f.remark = texts.remark;
    f.invoiceNumber = texts.invoiceNumber;
    f.profit = *profit;
    *out = f;
    return true;
}

bool saveRecordCorrection(Database& db, RecordKind kind, qint64 id, const ShownRow* shown,
                          const RecordFields& f, QString* error) {
    Transaction transaction(db);
    if (!transaction.isActive()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    // With shown given, the row is checked inside the transaction and before the first update;
    // null skips the check.
    if (shown && !checkShownRow(db, *shown, error))
        return false;
    const QString date = f.date.toString(QStringLiteral("yyyy-MM-dd"));
    const bool invoice = !f.invoiceNumber.isEmpty();
    // Both statements take the same fifteen values in the same order, then the id, so one value
    // list serves both. The contact is kept in 身份证号 and the tax number in 出生年.
    const QString recordSql =
        kind == RecordKind::Sale
            ? QStringLiteral(
                  "update dinggou set 客户编号=?,客户名称=?,身份证号=?,电话=?,手机=?,地址=?,出生年=?,"
                  "订购型号=?,主机序列号=?,价格=?,日期=?,备注=?,发票号码=?,发票=?,利润=? where id=?")
            : QStringLiteral(
                  "update 维修记录 set 客户编号=?,客户名称=?,身份证号=?,电话=?,手机=?,地址=?,出生年=?,"
                  "维修项目=?,主机序列号=?,维修费=?,日期=?,备注=?,发票号码=?,发票=?,利润=? where id=?");
    if (!db.exec(recordSql,
                 {f.customerNumber, f.customerName, f.contact, f.phone, f.mobile, f.address, f.taxNumber,
                  f.model, f.serial, f.amount.toVariant(), date, f.remark, f.invoiceNumber, invoice,
                  f.profit.toVariant(), id},
                 error))
        return false;
    // An update that matches no row is no SQL error, so the count of changed rows is what reveals
    // a record deleted meanwhile.
    if (db.changes() == 0) {
        if (error)
            *error = QStringLiteral("该记录已不存在！");
        return false;
    }
    // The count is not checked here: a record without a ledger row can still be corrected.
    if (!db.exec(QStringLiteral("update 帐款明细 set 客户编号=?,客户名称=?,电话=?,手机=?,地址=?,主机序列号=?,"
                                "应付金额=?,日期=?,备注=?,发票号码=?,发票=? where id=?"),
                 {f.customerNumber, f.customerName, f.phone, f.mobile, f.address, f.serial,
                  f.amount.toVariant(), date, f.remark, f.invoiceNumber, invoice, accountEntryId(kind, id)},
                 error))
        return false;
    return transaction.commit(error);
}

bool deleteCurrentRecord(Query* records, RecordKind kind, QString* error) {
    if (!records || records->currentRow() < 0) {
        if (error)
            *error = QStringLiteral("没有选中的记录");
        return false;
    }
    Database& db = records->database();
    Transaction transaction(db);
    if (!transaction.isActive()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    // The id has to be read while the row is still current. A row without one has no ledger key,
    // so only the record is deleted.
    const QVariant id = records->fieldValue(QStringLiteral("id"));
    if (id.isValid() && !id.isNull() &&
        !db.exec(QStringLiteral("delete from 帐款明细 where id=?"), {accountEntryId(kind, id.toLongLong())},
                 error))
        return false;
    if (!records->deleteCurrent(error))
        return false;
    // The query has already carried out its deletion, so it is opened again to show what the
    // database still holds.
    if (!transaction.commit(error)) {
        records->open();
        return false;
    }
    return true;
}

} // namespace sd
