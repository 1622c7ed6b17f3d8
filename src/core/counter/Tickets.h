#pragma once

#include "core/data/Money.h"
#include "core/transactions/EntryStore.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace sd {

class Database;
class DatabaseBackend;

// The intake tickets of the counter: a machine taken in for repair gets a ticket numbered from 1,
// goes through the workshop's states and is closed by the repair record it ends in (or returned
// unrepaired). Every change is logged in 接修单状态记录 and the audit log.
inline const QString kTicketTable = QStringLiteral("接修单");
inline const QString kTicketLogTable = QStringLiteral("接修单状态记录");

namespace ticketstate {
inline const QString kReceived = QStringLiteral("已接修");
inline const QString kInRepair = QStringLiteral("维修中");
inline const QString kWaitingParts = QStringLiteral("等配件");
inline const QString kReady = QStringLiteral("已修好待取");
inline const QString kCollected = QStringLiteral("已取机");
inline const QString kReturned = QStringLiteral("不修退回");
} // namespace ticketstate

// The audit log's action for a ticket's change of state or technician.
inline const QString kTicketStateAction = QStringLiteral("状态变更");

// The states of a ticket still in the shop, in workshop order.
const QStringList& openTicketStates();
bool isOpenTicketState(const QString& state);
// The states a ticket in `state` may be moved to by hand (修好取机 closes it through a repair).
QStringList nextTicketStates(const QString& state);

struct TicketEntry {
    EntryCustomer customer; // number, name, phone and address are kept, as entered
    QString model;
    QString serial;
    QString fault;
    QString accessories;
    QDate date;
    QDate promised;   // invalid: none agreed
    QString estimate; // typed text, parsed strictly; empty: none
    QString remark;
    QString operatorNumber;
};

struct Ticket {
    qint64 number = 0;
    QDate date;
    qint64 customerNumber = 0;
    QString customerName;
    QString phone;
    QString address;
    QString model;
    QString serial;
    QString fault;
    QString accessories;
    QDate promised;
    std::optional<Money> estimate;
    QString state;
    qint64 repairNumber = 0; // 0 until a repair closed it
    QString handler;
    QString remark;
    QString technician;
};

// Stores a new ticket in state 已接修 under the next number (the largest plus 1, read under the
// write lock). A customer no longer on file is a refusal.
EntryResult saveTicket(Database& db, const TicketEntry& entry);

// The ticket `number`; nothing (and no error) when there is none.
std::optional<Ticket> loadTicket(Database& db, qint64 number, QString* error = nullptr);

// A change of state and technician as the operator made it, with what the list showed before.
struct TicketChange {
    qint64 number = 0;
    QString shownState;
    QString shownTechnician;
    QString state;
    QString technician;
    QString operatorNumber;
};
// Refused when another workstation changed the ticket since it was shown, when the state may not
// follow the current one, or when nothing changes. Logged in both logs.
EntryResult changeTicket(Database& db, const TicketChange& change);

// Inside the repair's save transaction: ticket `number` of customer `customerNumber` becomes
// 已取机 with the repair's number. A ticket gone, already closed or of another customer is a
// refusal in `refusal` (the repair is then not saved).
bool closeTicketWithRepair(Database& db, qint64 number, qint64 customerNumber, qint64 repairNumber,
                           const QString& operatorNumber, QString* error, QString* refusal);

// The open tickets with 等待天数 (days since intake up to `today`), newest first; `state` empty
// for every open state. Columns: 单号 日期 等待天数 状态 维修人员 客户编号 客户名称 电话 机器型号
// 主机序列号 故障 随机附件 约定取机日期 预计费用 经手人 备注.
struct TicketSelect {
    QString sql;
    QVariantList params;
};
TicketSelect openTicketsSelect(const DatabaseBackend& dialect, const QString& state, const QDate& today);
// Every ticket of one customer, newest first.
TicketSelect customerTicketsSelect(qint64 customerNumber);
// Every ticket of the machines with these serials, newest first.
TicketSelect serialTicketsSelect(const QStringList& serials);

} // namespace sd
