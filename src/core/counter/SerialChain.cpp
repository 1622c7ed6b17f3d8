/*
 * Records which machine a repair replaced and finds the records and customers of all serials
 * linked that way. recordReplacement writes one link inside the caller's transaction;
 * linkedSerials follows the links in both directions from one serial. Its list is meant for
 * historyBySerials and serialCustomers, which put it into an "in (…)" condition. marks() makes the
 * placeholders and bound() the values for them, so the two must agree on the count.
 */
#include "core/counter/SerialChain.h"

#include "core/data/AuditLog.h"
#include "db/Database.h"

#include <QSet>

namespace sd {

namespace {

// "?,?,…", one mark for each serial; a search always has one (the serial typed).
QString marks(const QStringList& serials) {
    // Three serials give ",?,?,?", and mid(1) drops the leading comma.
    return QStringLiteral(",?").repeated(qMax<qsizetype>(serials.size(), 1)).mid(1);
}

// An empty list gives one empty string, to fit the single mark that marks() makes then.
QVariantList bound(const QStringList& serials) {
    QVariantList params;
    for (const QString& serial : serials)
        params << serial;
    if (params.isEmpty())
        params << QString();
    return params;
}

} // namespace

bool recordReplacement(Database& db, qint64 repairNumber, const QString& replaced, const QString& serial,
                       QString* error) {
    // No replacement counts as success, so the repair's save goes on.
    if (replaced.isEmpty() || replaced == serial)
        return true;
    // auditPairs joins these names with `values` by position, so both keep the order of the
    // insert.
    const QStringList columns = {QStringLiteral("维修记录号"), QStringLiteral("原序列号"),
                                 QStringLiteral("新序列号")};
    const QVariantList values = {repairNumber, replaced, serial};
    return db.exec(
               QStringLiteral("insert into 机器更换记录 (维修记录号, 原序列号, 新序列号) values (?, ?, ?)"),
               values, error) &&
           writeAuditLog(db, audit::kEntry, kSerialChainTable, QString::number(repairNumber), QString(),
                         auditPairs(kSerialChainTable, columns, values), error);
}

std::optional<QStringList> linkedSerials(Database& db, const QString& serial, QString* error) {
    QStringList found{serial};
    QSet<QString> seen{serial};
    // Breadth first over the replacements; each serial is asked for once, so a loop in the
    // records (a machine swapped back) ends.
    for (qsizetype next = 0; next < found.size(); ++next) {
        // The serial may stand on either side of a replacement. With A replaced by B and B by C, a
        // search from B finds both A and C.
        Statement st(db, QStringLiteral("select 新序列号 from 机器更换记录 where 原序列号=? union "
                                        "select 原序列号 from 机器更换记录 where 新序列号=?"));
        st.bind(1, found[next]);
        st.bind(2, found[next]);
        while (st.next()) {
            const QString linked = st.value(0).toString();
            // An empty serial is not followed, or machines without a serial would be linked to
            // each other.
            if (!linked.isEmpty() && !seen.contains(linked)) {
                seen.insert(linked);
                found << linked;
            }
        }
        // next() is false at the end of the rows and on an error alike, so the error is looked for
        // after the loop.
        if (st.hasError() || !st.isValid()) {
            if (error)
                *error = st.error();
            return std::nullopt;
        }
    }
    return found;
}

TableQuery historyBySerials(RecordTable table, const QStringList& serials) {
    TableQuery q{recordTableName(table),
                 QStringLiteral("主机序列号 in (") + marks(serials) + QLatin1Char(')'),
                 bound(serials),
                 {}};
    if (table == RecordTable::Accounts)
        q.orderBy = QStringLiteral("付款情况");
    return q;
}

std::optional<QList<qint64>> serialCustomers(Database& db, const QStringList& serials, QString* error) {
    const QString in = QStringLiteral(" where 主机序列号 in (") + marks(serials) + QLatin1Char(')');
    QStringList parts;
    QVariantList params;
    for (const QString& table : {QStringLiteral("dinggou"), QStringLiteral("维修记录"),
                                 QStringLiteral("帐款明细"), QStringLiteral("接修单")}) {
        parts << QStringLiteral("select 客户编号 from ") + quotedName(table) + in;
        // Each of the four selects has its own marks, so the serials are bound once per table: two
        // serials make eight parameters.
        params << bound(serials);
    }
    Statement st(db, parts.join(QStringLiteral(" union ")));
    st.bindAll(params);
    QList<qint64> numbers;
    while (st.next()) {
        // A null would read as customer number 0.
        if (!st.value(0).isNull())
            numbers << st.value(0).toLongLong();
    }
    if (st.hasError() || !st.isValid()) {
        if (error)
            *error = st.error();
        return std::nullopt;
    }
    return numbers;
}

} // namespace sd
