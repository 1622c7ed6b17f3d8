/*
 * Reads and writes the operator table, including one flag column per permission. One column list,
 * kColumns, fixes the order for reading, inserting and the audit of a deletion, and the code that
 * fills or reads a row follows it by position. Single-statement writes go through write(), which
 * wraps them in a transaction; remove() opens its own because it also writes the audit log. A
 * result has `ok` set only by a successful commit.
 */
#include "core/security/OperatorStore.h"

#include "core/data/AuditLog.h"
#include "core/data/Columns.h"
#include "core/security/PasswordHash.h"
#include "db/Database.h"

#include <QStringList>

namespace sd::OperatorStore {

namespace {

// The permission columns are named by the number of the permission, so they need quotes: "5" is a
// column, a bare 5 would be the number. Their order is that of kAllPermissions, which readRow and
// flagValues walk too.
const QString kColumns = [] {
    QString columns =
        QStringList{column::operatorNumber, column::operatorName, column::password}.join(QLatin1Char(','));
    for (Permission p : kAllPermissions)
        columns += QStringLiteral(",\"%1\"").arg(static_cast<int>(p));
    return columns;
}();

Operator readRow(const Statement& st) {
    Operator op;
    op.number = st.value(0).toString();
    op.name = st.value(1).toString();
    op.storedPassword = st.value(2).toString();
    // The flags start after number, name and password. A null flag converts to 0, so the
    // permission is not granted.
    int column = 3;
    for (Permission p : kAllPermissions)
        op.permissions.set(p, st.value(column++).toLongLong() != 0);
    return op;
}

// `where` is appended directly to the table name, so it must be empty or begin with a space.
std::optional<QList<Operator>> select(Database& db, const QString& where, const QVariantList& params,
                                      QString* error) {
    Statement st(db, QStringLiteral("select ") + kColumns + QStringLiteral(" from 操作员") + where);
    st.bindAll(params);
    QList<Operator> out;
    while (st.next())
        out << readRow(st);
    // next() returns false at the end of the rows and on an error alike; without this check a
    // broken read would pass for a shorter list.
    if (st.hasError()) {
        if (error)
            *error = st.error();
        return std::nullopt;
    }
    return out;
}

// Gives 1 or 0 per permission, in the order of the flag columns in kColumns.
QVariantList flagValues(const Permissions& permissions) {
    QVariantList values;
    for (Permission p : kAllPermissions)
        values << (permissions.has(p) ? 1 : 0);
    return values;
}

// One statement in its own transaction; `mustChange` fails when no row was touched.
OperatorResult write(Database& db, const QString& sql, const QVariantList& params, bool mustChange = false) {
    OperatorResult result;
    Transaction tx(db);
    if (!tx.isActive()) {
        result.error = tx.error();
        return result;
    }
    if (!db.exec(sql, params, &result.error))
        return result;
    // Leaves `ok` false and the error empty, which lets the caller tell a missing row from a
    // database failure.
    if (mustChange && db.changes() == 0)
        return result;
    result.ok = tx.commit(&result.error);
    return result;
}

} // namespace

std::optional<QList<Operator>> all(Database& db, QString* error) {
    return select(db, QString(), {}, error);
}

// The outer optional tells whether the query worked, the inner one whether the operator exists.
// Test the outer one first.
std::optional<std::optional<Operator>> find(Database& db, const QString& number, QString* error) {
    std::optional<QList<Operator>> rows = select(db, QStringLiteral(" where 操作员=?"), {number}, error);
    if (!rows)
        return std::nullopt;
    if (rows->isEmpty())
        return std::optional<Operator>();
    return std::optional<Operator>(rows->first());
}

// Unlike find(), ignores letter case: with "a01" stored, "A01" counts as taken.
std::optional<bool> numberTaken(Database& db, const QString& number, QString* error) {
    QString err;
    QVariant n =
        db.scalar(QStringLiteral("select count(*) from 操作员 where lower(操作员)=lower(?)"), {number}, &err);
    // The error text decides, since a failed query's value would otherwise read as 0 and the
    // number would seem free.
    if (!err.isEmpty()) {
        if (error)
            *error = err;
        return std::nullopt;
    }
    return n.toLongLong() > 0;
}

OperatorResult add(Database& db, const Operator& op, const QString& password) {
    // Number, name and hash come first and the flags after them, exactly as in kColumns.
    QVariantList params{op.number, op.name, HashOperatorPassword(password)};
    params += flagValues(op.permissions);
    // For three values repeated() gives ",?,?,?", and mid(1) drops the leading comma.
    const QString marks = QStringLiteral(",?").repeated(params.size()).mid(1);
    return write(db,
                 QStringLiteral("insert into 操作员(") + kColumns + QStringLiteral(") values(") + marks +
                     QLatin1Char(')'),
                 params);
}

// `number` finds the row and op.number is what gets stored, so the two differ when an operator is
// renumbered. op.storedPassword is ignored; a password changes only through `newPassword`.
OperatorResult update(Database& db, const QString& number, const Operator& op,
                      const std::optional<QString>& newPassword) {
    QString sets = assignments({column::operatorNumber, column::operatorName});
    QVariantList params{op.number, op.name};
    const QVariantList flags = flagValues(op.permissions);
    int i = 0;
    for (Permission p : kAllPermissions) {
        sets += QStringLiteral(",\"%1\"=?").arg(static_cast<int>(p));
        params << flags[i++];
    }
    // The password assignment and its value are added together, after the flags, so that
    // placeholders and parameters stay in step.
    if (newPassword) {
        sets += QLatin1Char(',') + column::password + QStringLiteral("=?");
        params << HashOperatorPassword(*newPassword);
    }
    // Last, because the where clause holds the last placeholder.
    params << number;
    return write(db, QStringLiteral("update 操作员 set ") + sets + QStringLiteral(" where 操作员=?"), params);
}

bool isProtectedAdministrator(const QString& number, const QString& name) {
    return number == QStringLiteral("0001") && name == QStringLiteral("系统管理员");
}

// Reads the row, deletes it and logs the old values in one transaction, so a deletion whose log
// entry fails is not kept. Does not itself check isProtectedAdministrator; the caller has to do so
// before.
OperatorResult remove(Database& db, const QString& number) {
    OperatorResult result;
    Transaction tx(db);
    if (!tx.isActive()) {
        result.error = tx.error();
        return result;
    }
    // Strips the quotes that kColumns puts around the permission names: "5" with quotes becomes
    // plain 5.
    QStringList columns = kColumns.split(QLatin1Char(','));
    for (QString& c : columns)
        c = c.trimmed().remove(QLatin1Char('"'));
    const std::optional<QVariantList> before =
        readAuditRow(db, table::operators, columns, QStringLiteral("操作员=?"), {number}, &result.error);
    if (!before || !db.exec(QStringLiteral("delete from 操作员 where 操作员=?"), {number}, &result.error))
        return result;
    // An empty `before` has no values to log; the removal still succeeds.
    if (!before->isEmpty() &&
        !writeAuditLog(db, audit::kDelete, table::operators, number,
                       auditPairs(table::operators, columns, *before), QString(), &result.error))
        return result;
    result.ok = tx.commit(&result.error);
    return result;
}

OperatorResult changePassword(Database& db, const QString& number, const QString& password) {
    return write(db, QStringLiteral("update 操作员 set 密码=? where 操作员=?"),
                 {HashOperatorPassword(password), number}, true);
}

// The old password in the condition keeps a newer one from being overwritten. Matching no row is
// still a success here, unlike in changePassword.
OperatorResult upgradePlainPassword(Database& db, const QString& number, const QString& plain) {
    return write(db, QStringLiteral("update 操作员 set 密码=? where 操作员=? and 密码=?"),
                 {HashOperatorPassword(plain), number, plain});
}

} // namespace sd::OperatorStore
