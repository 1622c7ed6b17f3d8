/*
 * Builds the queries that list sale or repair records, checks the typed fields of a correction,
 * and corrects or deletes a record together with its account entry. The kind of record selects the
 * table, the columns and the prefix of the entry id. parseRecordFields needs no database and comes
 * first; its RecordFields then go to saveRecordCorrection. Correction and deletion each run in one
 * transaction and read the entry's old values before changing it, so that the log can keep them.
 */
#include "core/transactions/RecordCorrection.h"

#include "core/data/AuditLog.h"
#include "core/data/Columns.h"
#include "core/data/CustomerSearch.h"
#include "core/data/Query.h"
#include "core/transactions/EntryStore.h"
#include "db/Database.h"

#include <QStringList>

namespace sd {

namespace {
// Any kind other than Sale is treated as a repair, so a third kind would need its own case here.
const RecordColumns& columnsOf(RecordKind kind) {
    return kind == RecordKind::Sale ? kSaleColumns : kRepairColumns;
}
} // namespace

// No condition and no values: the whole table, ordered by customer name.
TableQuery allRecords(RecordKind kind) {
    return {columnsOf(kind).table, {}, {}, column::customerName};
}

// The column name is written into the condition text, so a name outside the list yields no query
// at all. The searched text itself is bound as a value.
std::optional<TableQuery> customerRecords(RecordKind kind, const QString& searched, const QString& text) {
    static const QStringList columns = {column::customerNumber, column::customerName, column::address,
                                        column::phone, column::mobile};
    if (!columns.contains(searched))
        return std::nullopt;
    // The customer number is recognised as the first name in the list and bound as a whole number,
    // so it must stay first; the other columns are compared as text.
    const QVariant value = searched == columns.first() ? QVariant(text.toLongLong()) : QVariant(text);
    return TableQuery{columnsOf(kind).table, searched + QStringLiteral("=?"), {value}, {}};
}

// Sale 42 gives 订购42 and repair 7 gives 维修7, the same form that saving a new record writes.
QString accountEntryId(RecordKind kind, qint64 id) {
    return columnsOf(kind).entryPrefix + QString::number(id);
}

// Reports the first problem only, in the order customer number, amount, profit, date.
bool parseRecordFields(const RecordTexts& texts, RecordFields* out, QString* error) {
    // Returns false itself, so that each check below can report and leave in one statement.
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
    // The label of the amount comes with the texts, while the profit has a fixed one.
    if (!amount)
        return fail(moneyProblem(texts.amountLabel, texts.amount, tooLarge));
    auto profit = Money::parse(texts.profit, &tooLarge);
    if (!profit)
        return fail(moneyProblem(QStringLiteral("利润"), texts.profit, tooLarge));
    if (!texts.date.isValid())
        return fail(QStringLiteral("日期无效"));
    // Filled only after all checks have passed and copied out as a whole, so a refusal leaves
    // `out` unchanged.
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

// The order matters: check the shown row, read the old values, check a new customer, update, log,
// then do the same for the account entry. Any early return skips the commit, so record and entry
// change together or not at all.
bool saveRecordCorrection(Database& db, RecordKind kind, qint64 id, const ShownRow* shown,
                          const RecordFields& f, QString* error) {
    Transaction transaction(db);
    if (!transaction.isActive()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    // Done inside the transaction, so that no other change can slip in between this check and the
    // update. A null `shown` skips it.
    if (shown && !checkShownRow(db, *shown, error))
        return false;
    const QString date = f.date.toString(QStringLiteral("yyyy-MM-dd"));
    // Follows the invoice number, so clearing the number also clears the flag.
    const bool invoice = !f.invoiceNumber.isEmpty();
    const RecordColumns& record = columnsOf(kind);
    // The customer number has to stay first, because the check for a changed customer reads the
    // front of the old values. record.detail is the column that differs by kind, and it takes
    // f.model for both.
    const QStringList columns = {column::customerNumber, column::customerName, column::contact,
                                 column::phone,          column::mobile,       column::address,
                                 column::taxNumber,      record.detail,        column::serial,
                                 record.amount,          column::date,         column::remark,
                                 column::invoiceNumber,  column::invoiced,     column::profit};
    const QVariantList values = {f.customerNumber,
                                 f.customerName,
                                 f.contact,
                                 f.phone,
                                 f.mobile,
                                 f.address,
                                 f.taxNumber,
                                 f.model,
                                 f.serial,
                                 f.amount.toVariant(),
                                 date,
                                 f.remark,
                                 f.invoiceNumber,
                                 invoice,
                                 f.profit.toVariant()};
    // Has to run before the update, which overwrites these values. No result means the read
    // failed; an empty list means there is no such row, which the count of changed rows reports
    // further down.
    const std::optional<QVariantList> before =
        readAuditRow(db, record.table, columns, QStringLiteral("id=?"), {id}, error);
    if (!before)
        return false;
    // A record moved to another customer needs that customer to exist, checked under the write lock.
    if (!before->isEmpty() && before->front().toLongLong() != f.customerNumber) {
        // Only a changed number gets here: moving a record from customer 12 to 15 looks for 15. A
        // record that keeps its customer can still be corrected after that customer was deleted.
        const std::optional<bool> known = customerOnFile(db, f.customerNumber, error);
        if (!known)
            return false;
        if (!*known) {
            if (error)
                *error = missingCustomerText(f.customerNumber);
            return false;
        }
    }
    if (!db.exec(QStringLiteral("update ") + record.table + QStringLiteral(" set ") + assignments(columns) +
                     QStringLiteral(" where id=?"),
                 QVariantList(values) << id, error))
        return false;
    // Asked before the log is written, because that statement would replace the count.
    if (db.changes() == 0) {
        if (error)
            *error = QStringLiteral("该记录已不存在！");
        return false;
    }
    QString was;
    QString now;
    auditChanges(record.table, columns, *before, values, &was, &now);
    if (!writeAuditLog(db, audit::kCorrect, record.table, QString::number(id), was, now, error))
        return false;
    // The payment state and the handler are not among these columns, so a correction leaves them
    // as they were, even when the amount changes.
    const QStringList entryColumns = {column::customerNumber, column::customerName, column::phone,
                                      column::mobile,         column::address,      column::serial,
                                      column::amountDue,      column::date,         column::remark,
                                      column::invoiceNumber,  column::invoiced};
    const QVariantList entryValues = {
        f.customerNumber,     f.customerName, f.phone,  f.mobile,        f.address, f.serial,
        f.amount.toVariant(), date,           f.remark, f.invoiceNumber, invoice};
    const QString entryId = accountEntryId(kind, id);
    const std::optional<QVariantList> entryBefore =
        readAuditRow(db, table::accountEntries, entryColumns, QStringLiteral("id=?"), {entryId}, error);
    if (!entryBefore)
        return false;
    // Matching no row is accepted here, unlike for the record itself: a record without an account
    // entry can still be corrected.
    if (!db.exec(QStringLiteral("update ") + table::accountEntries + QStringLiteral(" set ") +
                     assignments(entryColumns) + QStringLiteral(" where id=?"),
                 QVariantList(entryValues) << entryId, error))
        return false;
    if (!entryBefore->isEmpty()) {
        auditChanges(table::accountEntries, entryColumns, *entryBefore, entryValues, &was, &now);
        // The entry is logged only if there are old values to show, whereas the correction of the
        // record is logged in any case.
        if (!was.isEmpty() &&
            !writeAuditLog(db, audit::kCorrect, table::accountEntries, entryId, was, now, error))
            return false;
    }
    return transaction.commit(error);
}

// Deletes the row the query currently stands on, and its account entry before it. Without a query
// or a current row it refuses before any transaction starts.
bool deleteCurrentRecord(Query* records, RecordKind kind, QString* error) {
    if (!records || records->currentRow() < 0) {
        if (error)
            *error = QStringLiteral("没有选中的记录");
        return false;
    }
    // Taken from the query, so that its own deletion below runs on the connection that holds the
    // transaction.
    Database& db = records->database();
    Transaction transaction(db);
    if (!transaction.isActive()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    // Read while the row is still there. A record with a null id has no entry id to build, so only
    // the record itself is deleted.
    const QVariant id = records->fieldValue(column::id);
    if (id.isValid() && !id.isNull()) {
        // The entry goes with the record: what it owed and whether it was paid stay in the log.
        const QString entryId = accountEntryId(kind, id.toLongLong());
        const QStringList entryColumns = {column::id,        column::customerNumber, column::customerName,
                                          column::amountDue, column::paymentState,   column::date};
        const std::optional<QVariantList> entry =
            readAuditRow(db, table::accountEntries, entryColumns, QStringLiteral("id=?"), {entryId}, error);
        // The values are read before the entry goes. A missing entry is no error: the delete
        // matches nothing and no log line is written.
        if (!entry || !db.exec(QStringLiteral("delete from 帐款明细 where id=?"), {entryId}, error))
            return false;
        if (!entry->isEmpty() &&
            !writeAuditLog(db, audit::kDelete, table::accountEntries, entryId,
                           auditPairs(table::accountEntries, entryColumns, *entry), QString(), error))
            return false;
    }
    // A failure here also takes back the deletion of the entry, since nothing is committed yet.
    if (!records->deleteCurrent(error))
        return false;
    if (!transaction.commit(error)) {
        // Reads the rows again, because the record is still in the table after the failed commit.
        // No `error` is passed, so the commit's message is the one the caller gets.
        records->open();
        return false;
    }
    return true;
}

} // namespace sd
