/*
 * Writes the audit log, makes the texts it holds and builds the queries that read it. auditPairs
 * describes a whole row and auditChanges the differences between two states of a row;
 * writeAuditLog stores such texts with time, operator, action, table and key. readAuditRow and
 * auditKey supply the values and the key of the row concerned. The insert uses the caller's
 * connection, so it belongs to any transaction open there and is undone with it.
 */
#include "core/data/AuditLog.h"

#include "core/data/Money.h"
#include "core/data/Schema.h"
#include "core/security/CurrentOperator.h"
#include "db/Database.h"
#include "db/DatabaseBackend.h"
#include "db/ShopSchema.h"

#include <QDateTime>

namespace sd {

QString auditTableName(const QString& table) {
    // The sales table kept its old technical name; the shop knows it as 销售记录.
    return table == QStringLiteral("dinggou") ? QStringLiteral("销售记录") : table;
}

bool writeAuditLog(Database& db, const QString& action, const QString& table, const QString& key,
                   const QString& before, const QString& after, QString* error) {
    // The operator is taken from CurrentOperator() at the moment of writing, not from an argument.
    return db.exec(QStringLiteral("INSERT INTO \"操作日志\" (\"时间\",\"操作员\",\"操作\",\"表名\",\"编号\","
                                  "\"原值\",\"新值\") VALUES (?,?,?,?,?,?,?)"),
                   {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                    CurrentOperator().Number, action, auditTableName(table), key, before, after},
                   error);
}

namespace {

// Null and invalid values both become empty text, so auditChanges sees no difference between a
// null and an empty string.
QString valueText(const QString& table, const QString& column, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QString();
    // A money column is written in Money's plain form; a value Money cannot read falls through to
    // its ordinary text.
    if (schema::columnKind(table, column) == schema::Kind::Money) {
        if (auto money = Money::fromVariant(value))
            return money->toPlainString();
    }
    // QVariant would write "true" or "false" here.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

// Both text builders leave this column out, so its value does not get into the log through them.
bool isSecret(const QString& column) {
    return column == QStringLiteral("密码");
}

QString pair(const QString& table, const QString& column, const QVariant& value) {
    return column + QLatin1Char('=') + valueText(table, column, value);
}

} // namespace

// Pairs names and values by position up to the end of the shorter list. 状态 and 维修人员 with 维修中 and
// null give "状态=维修中，维修人员=".
QString auditPairs(const QString& table, const QStringList& columns, const QVariantList& values) {
    QStringList pairs;
    for (int i = 0; i < columns.size() && i < values.size(); ++i) {
        if (!isSecret(columns[i]))
            pairs << pair(table, columns[i], values[i]);
    }
    return pairs.join(QStringLiteral("，"));
}

void auditChanges(const QString& table, const QStringList& columns, const QVariantList& before,
                  const QVariantList& after, QString* beforeText, QString* afterText) {
    QStringList was;
    QStringList now;
    for (int i = 0; i < columns.size() && i < before.size() && i < after.size(); ++i) {
        const QString& column = columns[i];
        // Compares the texts as they would be logged, not the raw values, so a mere change of type
        // is no change.
        if (isSecret(column) || valueText(table, column, before[i]) == valueText(table, column, after[i]))
            continue;
        was << pair(table, column, before[i]);
        now << pair(table, column, after[i]);
    }
    *beforeText = was.join(QStringLiteral("，"));
    *afterText = now.join(QStringLiteral("，"));
}

// A row that is not found gives an empty list; nothing is returned only on failure. `where` goes
// into the SQL as it stands, with its values in `params`.
std::optional<QVariantList> readAuditRow(Database& db, const QString& table, const QStringList& columns,
                                         const QString& where, const QVariantList& params, QString* error) {
    QStringList names;
    for (const QString& c : columns)
        names << quotedName(c);
    Statement st(db, QStringLiteral("SELECT ") + names.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
                         quotedName(table) + QStringLiteral(" WHERE ") + where + QStringLiteral(" LIMIT 1"));
    if (!st.isValid()) {
        if (error)
            *error = st.error();
        return std::nullopt;
    }
    st.bindAll(params);
    QVariantList values;
    if (st.next()) {
        for (int i = 0; i < columns.size(); ++i)
            values << st.value(i);
    } else if (st.hasError()) {
        if (error)
            *error = st.error();
        return std::nullopt;
    }
    return values;
}

// Three tables have a key column named like the table itself. The others use id or, failing that,
// 客户编号.
QString auditKey(const QString& table, const QStringList& columns, const QVariantList& values) {
    static const QStringList keys = {QStringLiteral("id"), QStringLiteral("客户编号")};
    QString column;
    if (table == QStringLiteral("操作员") || table == QStringLiteral("维修项目") ||
        table == QStringLiteral("乡镇"))
        column = table;
    for (const QString& k : keys) {
        // Once a column is chosen the later names are passed over, so id wins where both exist.
        if (column.isEmpty() && columns.contains(k))
            column = k;
    }
    // Without a key column among `columns` the index is -1 and the key stays empty.
    const int at = columns.indexOf(column);
    return at >= 0 && at < values.size() ? valueText(table, column, values[at]) : QString();
}

TableQuery auditLogQuery(const QDate& from, const QDate& to, const QString& operatorNumber,
                         const QString& action) {
    // 时间 is "yyyy-MM-dd HH:mm:ss": text order is time order, and a day's rows sort below the next day.
    QStringList where{QStringLiteral("\"时间\" >= ?"), QStringLiteral("\"时间\" < ?")};
    // Both days are included: from the 5th to the 5th asks for times from the 5th up to, but not
    // including, the 6th.
    QVariantList params{from.toString(QStringLiteral("yyyy-MM-dd")),
                        to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))};
    if (!operatorNumber.isEmpty()) {
        where << QStringLiteral("\"操作员\" = ?");
        params << operatorNumber;
    }
    if (!action.isEmpty()) {
        where << QStringLiteral("\"操作\" = ?");
        params << action;
    }
    // Times are stored to the second, so rowid settles the order of rows written within the same
    // one, the later first.
    return {kAuditLogTable, where.join(QStringLiteral(" AND ")), params,
            QStringLiteral("\"时间\" DESC, rowid DESC")};
}

bool auditLogValues(Database& db, const QString& column, QStringList* values, QString* error) {
    values->clear();
    // A database without the log table counts as having an empty log, not as a failure.
    if (!db.tableExists(kAuditLogTable))
        return true;
    static const QStringList allowed = {QStringLiteral("操作员"), QStringLiteral("操作")};
    // A column name cannot be bound as a parameter and becomes part of the SQL, so it is limited
    // to these two.
    if (!allowed.contains(column))
        return false;
    Statement st(db, QStringLiteral("SELECT DISTINCT ") + quotedName(column) +
                         QStringLiteral(" FROM \"操作日志\" ORDER BY 1"));
    while (st.next())
        *values << st.value(0).toString();
    if (st.hasError() || !st.isValid()) {
        if (error)
            *error = st.error();
        return false;
    }
    return true;
}

} // namespace sd
