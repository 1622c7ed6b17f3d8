/*
 * Saves customer rows, proposes the number for a new one and reads the township and village lists.
 * The saving functions take the Database, do their checks and writes inside one Transaction and
 * commit as the last database step, so an early return keeps nothing. The number proposal and the
 * lists run on a scratch query the caller lends, whose former result is lost. The proposal takes
 * no lock, so addCustomer checks the number again when it saves. Failures come back as false or an
 * empty optional, with the text in `error` when the caller passed one.
 */
#include "core/masterdata/CustomerStore.h"

#include "core/data/AuditLog.h"
#include "core/data/Columns.h"
#include "core/data/CustomerSearch.h"
#include "core/data/Query.h"
#include "db/Database.h"

#include <QVariantList>

namespace sd {

namespace {

// Edit1 holds decimal text; bind it as the whole number the column holds.
QVariant numberValue(const QString& text) {
    // "0012" is bound as 12; text that does not parse as a whole number is bound unchanged.
    bool ok = false;
    qint64 n = text.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(text);
}

// An invalid date is bound as null, not as empty text.
QVariant dateValue(const QDate& date) {
    return date.isValid() ? QVariant(customerDateText(date)) : QVariant();
}

// Returns false so that a caller can set the message and leave in one statement.
bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

const QString kGreatestNumberSql = QStringLiteral("select max(客户编号) as 最大编号 from 客户信息");

// The number after the greatest stored one, given as text.
std::optional<qint64> numberAfter(QString text, QString* error) {
    // Empty text or a single space counts as 0, so the first customer gets number 1.
    if (text.isEmpty() || text == QStringLiteral(" "))
        text = QStringLiteral("0");
    // Must come before the conversion: toLongLong() gives 0 for text it cannot read, and the next
    // number would then wrongly be 1.
    QString problem = customerNumberError(text);
    if (!problem.isEmpty()) {
        fail(error, problem);
        return std::nullopt;
    }
    return text.toLongLong() + 1;
}

} // namespace

std::optional<qint64> nextCustomerNumber(Query* scratch, QString* error) {
    scratch->close();
    if (!scratch->open(kGreatestNumberSql, {}, error))
        return std::nullopt;
    return numberAfter(scratch->fieldText(QStringLiteral("最大编号")), error);
}

bool addCustomer(Database& db, const CustomerRecord& customer, QString* error, QString* savedNumber) {
    Transaction transaction(db);
    if (!transaction.isActive())
        return fail(error, transaction.error());
    // Checked under the write lock: no other workstation can take the number between here and commit.
    CustomerRecord c = customer;
    const QVariant taken = db.scalar(QStringLiteral("select count(*) from 客户信息 where 客户编号=?"),
                                     {numberValue(c.number)}, error);
    // count(*) yields a row even when nothing matches, so an invalid value means the query failed.
    if (!taken.isValid())
        return false;
    // Example: the dialog proposed 12, but 12 is taken by now and the greatest number is 15, so
    // the customer is saved as 16. The match also proves that the table holds a number, so max()
    // is not null here.
    if (taken.toLongLong() > 0) {
        QString greatestError;
        const QVariant greatest = db.scalar(kGreatestNumberSql, {}, &greatestError);
        if (!greatest.isValid())
            return fail(error, greatestError);
        const std::optional<qint64> next = numberAfter(greatest.toString(), error);
        if (!next)
            return false;
        c.number = QString::number(*next);
    }
    // Columns and values are matched by position; a change to one list needs the same change in
    // the other.
    if (!db.exec(insertSql(table::customers, {column::contact, column::taxNumber, column::mobile,
                                              column::customerNumber, column::customerName, column::address,
                                              column::phone, column::startDate, column::remark}),
                 {c.contact, c.taxNumber, c.mobile, numberValue(c.number), c.name, c.address, c.phone,
                  dateValue(c.startDate), c.remark},
                 error))
        return false;
    if (!transaction.commit(error))
        return false;
    // Set after the commit, so a failed save leaves the caller's text untouched.
    if (savedNumber)
        *savedNumber = c.number;
    return true;
}

// Runs in a fixed order: compare with the shown row, read the old values, update, log the
// difference, commit. The number is the key of the update and is not itself rewritten.
bool updateCustomer(Database& db, const CustomerRecord& c, const ShownRow* shown, QString* error) {
    Transaction transaction(db);
    if (!transaction.isActive())
        return fail(error, transaction.error());
    // Done inside the transaction, so that the row compared is the row updated below. A null
    // `shown` skips the comparison.
    if (shown && !checkShownRow(db, *shown, error))
        return false;
    const QStringList columns = {column::contact, column::taxNumber, column::mobile,    column::customerName,
                                 column::address, column::phone,     column::startDate, column::remark};
    // Same order as `columns`: the update binds by position, and auditChanges pairs the old and
    // new values with the names.
    const QVariantList values = {
        c.contact, c.taxNumber, c.mobile, c.name, c.address, c.phone, dateValue(c.startDate), c.remark};
    const QString where = column::customerNumber + QStringLiteral("=?");
    // Has to be read before the update, which overwrites the values the audit log needs.
    const std::optional<QVariantList> before =
        readAuditRow(db, table::customers, columns, where, {numberValue(c.number)}, error);
    if (!before)
        return false;
    // The number goes last because the placeholder of the where clause follows those of the
    // assignments. It is added to a copy, so `values` still lines up with `columns` for the audit.
    if (!db.exec(QStringLiteral("update ") + table::customers + QStringLiteral(" set ") +
                     assignments(columns) + QStringLiteral(" where ") + where,
                 QVariantList(values) << numberValue(c.number), error))
        return false;
    // The list the row came from may be stale (deleted or re-initialised meanwhile).
    if (db.changes() == 0)
        return fail(error, QStringLiteral("客户编号为") + c.number +
                               QStringLiteral("的客户档案已不存在，修改未保存！"));
    // The log entry belongs to the same transaction: when it cannot be written, the change to the
    // customer is not committed either.
    QString was;
    QString now;
    auditChanges(table::customers, columns, *before, values, &was, &now);
    if (!writeAuditLog(db, audit::kCorrect, table::customers, c.number, was, now, error))
        return false;
    return transaction.commit(error);
}

QString customerDateText(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<QDate> parseCustomerDate(const QString& text, QString* error) {
    // A day that does not exist, such as 2024-02-30, is refused as well as text of another form.
    QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) {
        fail(error, QStringLiteral("'") + text + QStringLiteral("'不是有效的日期"));
        return std::nullopt;
    }
    return date;
}

bool loadTownships(Query* scratch, QStringList* townships, QString* error) {
    // Cleared first, so after a failed query the list is empty and does not show old entries.
    townships->clear();
    scratch->close();
    // A township's name repeats for its villages; distinct reduces it to one entry.
    if (!scratch->open(QStringLiteral("Select distinct 乡镇 from 乡镇 order by 乡镇"), {}, error))
        return false;
    for (int row = 0; row < scratch->recordCount(); ++row)
        *townships << scratch->value(row, 0).toString();
    return true;
}

// Works like loadTownships, with the township as a bound parameter; an unknown township gives an
// empty list and true.
bool loadVillages(Query* scratch, const QString& township, QStringList* villages, QString* error) {
    villages->clear();
    scratch->close();
    if (!scratch->open(QStringLiteral("select distinct 村庄 from 乡镇 where 乡镇=? order by 村庄"),
                       {township}, error))
        return false;
    for (int row = 0; row < scratch->recordCount(); ++row)
        *villages << scratch->value(row, 0).toString();
    return true;
}

} // namespace sd
