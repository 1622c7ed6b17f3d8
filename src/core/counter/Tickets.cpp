/*
 * Stores the intake tickets of machines brought in for repair and moves them through their states.
 * saveTicket and changeTicket open their own transaction, while closeTicketWithRepair runs in the
 * caller's, so that ticket and repair are stored together or not at all. Both ways of changing a
 * state read the stored row with readCurrent, check it, update it and then call logChange. The
 * select builders at the end run nothing: they return SQL text with its parameters in the order of
 * the marks.
 */
#include "core/counter/Tickets.h"

#include "core/data/AuditLog.h"
#include "core/data/Columns.h"
#include "core/data/CustomerSearch.h"
#include "db/Database.h"
#include "db/DatabaseBackend.h"

#include <QDateTime>

namespace sd {

namespace {

// Dates are stored as text in this form; loadTicket parses them with the same format.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// The order matters beyond the SQL: saveTicket lists its values in it and loadTicket reads by
// index (状态 is 12, 维修人员 16). A new column has to go to the same place in all three.
const QStringList kTicketColumns = {
    QStringLiteral("单号"),     QStringLiteral("日期"),         QStringLiteral("客户编号"),
    QStringLiteral("客户名称"), QStringLiteral("电话"),         QStringLiteral("地址"),
    QStringLiteral("机器型号"), QStringLiteral("主机序列号"),   QStringLiteral("故障"),
    QStringLiteral("随机附件"), QStringLiteral("约定取机日期"), QStringLiteral("预计费用"),
    QStringLiteral("状态"),     QStringLiteral("维修记录号"),   QStringLiteral("经手人"),
    QStringLiteral("备注"),     QStringLiteral("维修人员")};

// What the workshop list and the history show, in order.
const QString kListedColumns =
    QStringLiteral("单号, 日期, 状态, 维修人员, 客户编号, 客户名称, 电话, 机器型号, "
                   "主机序列号, 故障, 随机附件, 约定取机日期, 预计费用, 维修记录号, "
                   "经手人, 备注");

// `error` is for unusable input and failed statements; `refusal` is for a sound request that the
// stored data or the rules do not allow.
EntryResult failed(const QString& error) {
    EntryResult r;
    r.error = error;
    return r;
}

EntryResult refused(const QString& text) {
    EntryResult r;
    r.refusal = text;
    return r;
}

// An invalid date becomes empty text, which nullIfEmpty then stores as null for the promised date.
QString dateText(const QDate& date) {
    return date.isValid() ? date.toString(kDateFormat) : QString();
}

// A null reads back through toString() as empty text, so an unset technician still compares equal
// to an empty one.
QVariant nullIfEmpty(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QString ticketName(qint64 number) {
    return QStringLiteral("接修单") + QString::number(number);
}

// The state and technician of a ticket as stored now; nothing when there is no such ticket.
struct Current {
    QString state;
    QString technician;
    qint64 customerNumber = 0;
};
// Returns nothing both for a missing ticket and for a failed read; callers tell them apart by
// `error`, which is empty when the ticket is missing. `error` must not be null.
std::optional<Current> readCurrent(Database& db, qint64 number, QString* error) {
    Statement st(db, QStringLiteral("select 状态, 维修人员, 客户编号 from 接修单 where 单号=?"));
    st.bind(1, number);
    if (!st.next()) {
        *error = st.error();
        return std::nullopt;
    }
    return Current{st.value(0).toString(), st.value(1).toString(), st.value(2).toLongLong()};
}

// One row in 接修单状态记录 and one in the audit log, inside the caller's transaction.
bool logChange(Database& db, qint64 number, const Current& before, const QString& state,
               const QString& technician, const QString& operatorNumber, QString* error) {
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!db.exec(QStringLiteral("insert into 接修单状态记录 (单号, 时间, 操作员, 原状态, 新状态, 维修人员) "
                                "values (?, ?, ?, ?, ?, ?)"),
                 {number, now, operatorNumber, before.state, state, nullIfEmpty(technician)}, error))
        return false;
    const QStringList columns = {QStringLiteral("状态"), QStringLiteral("维修人员")};
    QString was;
    QString becomes;
    // Only differing columns reach the audit text. If a ticket stays 维修中 and gets a technician,
    // the audit log shows 维修人员 alone, while the row above holds 维修中 as both old and new state.
    auditChanges(kTicketTable, columns, {before.state, before.technician}, {state, technician}, &was,
                 &becomes);
    return writeAuditLog(db, kTicketStateAction, kTicketTable, QString::number(number), was, becomes, error);
}

} // namespace

const QStringList& openTicketStates() {
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    static const QStringList states = {ticketstate::kReceived, ticketstate::kInRepair,
                                       ticketstate::kWaitingParts, ticketstate::kReady};
    return states;
}

// 已取机 and 不修退回 are not in the list, so a ticket in either state counts as closed.
bool isOpenTicketState(const QString& state) {
    return openTicketStates().contains(state);
}

// A ticket waiting for parts must go back to 维修中 before it can become 已修好待取. Closed and unknown
// states get an empty list, so changeTicket refuses to move them to another state.
QStringList nextTicketStates(const QString& state) {
    using namespace ticketstate;
    if (state == kReceived)
        return {kInRepair, kReturned};
    if (state == kInRepair)
        return {kWaitingParts, kReady, kReturned};
    if (state == kWaitingParts)
        return {kInRepair, kReturned};
    if (state == kReady)
        return {kReturned};
    return {};
}

EntryResult saveTicket(Database& db, const TicketEntry& entry) {
    const EntryCustomer& c = entry.customer;
    // Number and estimate are checked before the transaction starts, so a typing error does not
    // open one. The check must come before toLongLong(), which gives 0 for text that is no number.
    if (QString problem = customerNumberError(c.number); !problem.isEmpty())
        return failed(problem);
    const qint64 customerNumber = c.number.toLongLong();
    // Without an estimate this stays invalid and is stored as null, which is different from an
    // estimate of 0.
    QVariant estimate;
    if (!entry.estimate.isEmpty()) {
        const std::optional<Money> fee = Money::parse(entry.estimate);
        if (!fee)
            return failed(amountError(entry.estimate));
        estimate = fee->toVariant();
    }

    Transaction tx(db);
    if (!tx.isActive())
        return failed(tx.error());
    QString error;
    // Two answers in one: no value means the read failed, false means the customer is not on file.
    const std::optional<bool> known = customerOnFile(db, customerNumber, &error);
    if (!known)
        return failed(error);
    if (!*known)
        return refused(missingCustomerText(customerNumber));
    // A null result is also what an empty table gives, so a failure is recognised by `error`
    // alone.
    const QVariant max = db.scalar(QStringLiteral("select max(单号) from 接修单"), {}, &error);
    if (!error.isEmpty())
        return failed(error);
    // The first ticket gets 1; with 41 as the largest number the next is 42.
    const qint64 number = max.isNull() ? 1 : max.toLongLong() + 1;
    // In the order of kTicketColumns. The two empty QVariants are the repair number and the
    // technician, which a new ticket does not have yet.
    const QVariantList values = {number,
                                 dateText(entry.date),
                                 customerNumber,
                                 c.name,
                                 c.phone,
                                 c.address,
                                 entry.model,
                                 entry.serial,
                                 entry.fault,
                                 entry.accessories,
                                 nullIfEmpty(dateText(entry.promised)),
                                 estimate,
                                 ticketstate::kReceived,
                                 QVariant(),
                                 entry.operatorNumber,
                                 entry.remark,
                                 QVariant()};
    // The chain stops at the first failure and commits last, so a ticket is not kept without its
    // log rows. The null 原状态 marks the row of the intake.
    if (!db.exec(insertSql(kTicketTable, kTicketColumns), values, &error) ||
        !db.exec(
            QStringLiteral(
                "insert into 接修单状态记录 (单号, 时间, 操作员, 原状态, 新状态) values (?, ?, ?, ?, ?)"),
            {number, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
             entry.operatorNumber, QVariant(), ticketstate::kReceived},
            &error) ||
        !writeAuditLog(db, audit::kEntry, kTicketTable, QString::number(number), QString(),
                       auditPairs(kTicketTable, kTicketColumns, values), &error) ||
        !tx.commit(&error))
        return failed(error);
    EntryResult r;
    r.ok = true;
    r.number = number;
    return r;
}

std::optional<Ticket> loadTicket(Database& db, qint64 number, QString* error) {
    Statement st(db, QStringLiteral("select ") + kTicketColumns.join(QStringLiteral(", ")) +
                         QStringLiteral(" from 接修单 where 单号=?"));
    st.bind(1, number);
    if (!st.next()) {
        // Empty when the ticket simply does not exist, which is how a caller tells that from a
        // failed read.
        if (error)
            *error = st.error();
        return std::nullopt;
    }
    Ticket t;
    t.number = st.value(0).toLongLong();
    t.date = QDate::fromString(st.value(1).toString(), kDateFormat);
    t.customerNumber = st.value(2).toLongLong();
    t.customerName = st.value(3).toString();
    t.phone = st.value(4).toString();
    t.address = st.value(5).toString();
    t.model = st.value(6).toString();
    t.serial = st.value(7).toString();
    t.fault = st.value(8).toString();
    t.accessories = st.value(9).toString();
    // A null or unreadable text gives an invalid date, which stands for no date agreed.
    t.promised = QDate::fromString(st.value(10).toString(), kDateFormat);
    if (!st.value(11).isNull())
        t.estimate = Money::fromVariant(st.value(11));
    t.state = st.value(12).toString();
    // A null reads as 0, the value for a ticket no repair has closed.
    t.repairNumber = st.value(13).toLongLong();
    t.handler = st.value(14).toString();
    t.remark = st.value(15).toString();
    t.technician = st.value(16).toString();
    // Clears a text left from an earlier call, which could otherwise be taken for a failure of
    // this one.
    if (error)
        error->clear();
    return t;
}

// The checks run inside the transaction and in a fixed order: the ticket exists, it is still as
// shown, something changes, the move is allowed. The first that fails decides the message.
EntryResult changeTicket(Database& db, const TicketChange& change) {
    Transaction tx(db);
    if (!tx.isActive())
        return failed(tx.error());
    QString error;
    const std::optional<Current> now = readCurrent(db, change.number, &error);
    if (!now)
        return error.isEmpty() ? refused(ticketName(change.number) + QStringLiteral("已不存在！"))
                               : failed(error);
    // Another workstation moved it on since the list was read: the operator decides again.
    if (now->state != change.shownState || now->technician != change.shownTechnician)
        return refused(ticketName(change.number) + QStringLiteral("已被其他工作站修改，请重新检索！"));
    if (change.state == now->state && change.technician == now->technician)
        return refused(QStringLiteral("状态和维修人员都没有改变！"));
    // nextTicketStates does not list the current state itself, so without the first condition a
    // new technician for a ticket in 维修中 would be refused.
    if (change.state != now->state && !nextTicketStates(now->state).contains(change.state))
        return refused(QStringLiteral("状态不能从“%1”改为“%2”！").arg(now->state, change.state));
    if (!db.exec(QStringLiteral("update 接修单 set 状态=?, 维修人员=? where 单号=?"),
                 {change.state, nullIfEmpty(change.technician), change.number}, &error) ||
        !logChange(db, change.number, *now, change.state, change.technician, change.operatorNumber, &error) ||
        !tx.commit(&error))
        return failed(error);
    EntryResult r;
    r.ok = true;
    r.number = change.number;
    return r;
}

// Opens no transaction, so on false the caller has to roll back. `error` and `refusal` are both
// written through and must not be null.
bool closeTicketWithRepair(Database& db, qint64 number, qint64 customerNumber, qint64 repairNumber,
                           const QString& operatorNumber, QString* error, QString* refusal) {
    const std::optional<Current> now = readCurrent(db, number, error);
    if (!now) {
        if (error->isEmpty())
            *refusal = ticketName(number) + QStringLiteral("已不存在！");
        return false;
    }
    // Any open state will do, even 已接修. nextTicketStates is not asked, since it offers 已取机 for no
    // state.
    if (!isOpenTicketState(now->state)) {
        *refusal = ticketName(number) + QStringLiteral("已经是“%1”，不能再次取机！").arg(now->state);
        return false;
    }
    if (now->customerNumber != customerNumber) {
        *refusal = ticketName(number) + QStringLiteral("不是这位客户的，请从在修机器中重新取机！");
        return false;
    }
    // The technician is passed on unchanged, so the audit text shows the state alone.
    return db.exec(QStringLiteral("update 接修单 set 状态=?, 维修记录号=? where 单号=?"),
                   {ticketstate::kCollected, repairNumber, number}, error) &&
           logChange(db, number, *now, ticketstate::kCollected, now->technician, operatorNumber, error);
}

TicketSelect openTicketsSelect(const DatabaseBackend& dialect, const QString& state, const QDate& today) {
    QStringList columns = kListedColumns.split(QStringLiteral(", "));
    // Position 2 puts the day count after 单号 and 日期. The split relies on kListedColumns separating
    // its names with exactly a comma and a space.
    columns.insert(2, dialect.daysUntil(QStringLiteral("日期")) + QStringLiteral(" as 等待天数"));
    TicketSelect s;
    s.sql = QStringLiteral("select ") + columns.join(QStringLiteral(", ")) +
            QStringLiteral(" from 接修单 where ");
    // Bound first, because the day count stands in the select list, ahead of the marks in the
    // condition.
    s.params << today.toString(kDateFormat);
    if (state.isEmpty()) {
        // One mark for each open state, four at present: "?,?,?,?". The loop below binds them from
        // the same list, so a state added there needs no change here.
        s.sql += QStringLiteral("状态 in (") +
                 QStringLiteral(",?").repeated(openTicketStates().size()).mid(1) + QLatin1Char(')');
        for (const QString& open : openTicketStates())
            s.params << open;
    } else {
        s.sql += QStringLiteral("状态=?");
        s.params << state;
    }
    s.sql += QStringLiteral(" order by 单号 desc");
    return s;
}

// Open and closed tickets alike, since the state is not part of the condition.
TicketSelect customerTicketsSelect(qint64 customerNumber) {
    return {QStringLiteral("select ") + kListedColumns +
                QStringLiteral(" from 接修单 where 客户编号=? order by 单号 desc"),
            {customerNumber}};
}

TicketSelect serialTicketsSelect(const QStringList& serials) {
    TicketSelect s{QStringLiteral("select ") + kListedColumns +
                       QStringLiteral(" from 接修单 where 主机序列号 in (") +
                       QStringLiteral(",?").repeated(qMax<qsizetype>(serials.size(), 1)).mid(1) +
                       QStringLiteral(") order by 单号 desc"),
                   {}};
    for (const QString& serial : serials)
        s.params << serial;
    // The condition has one mark even for an empty list, so one value must be bound.
    if (serials.isEmpty())
        s.params << QString();
    return s;
}

} // namespace sd
