#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace sd {

class Database;
class Query;
struct ShownRow;

// One row of 客户信息 as the customer dialogs edit it. 身份证号 holds the contact person and
// 出生年 the tax number; every text is stored exactly as typed.
struct CustomerRecord {
    QString number; // 客户编号, decimal text
    QString name;
    QString contact; // 身份证号
    QString phone;
    QString mobile;
    QString address;
    QString taxNumber; // 出生年
    QDate startDate;   // 起用日期
    QString remark;
};

// The number a new customer gets: the greatest 客户编号 plus 1, or 1 on an empty table.
// Runs on the scratch query; fails when the stored greatest number is not a whole number.
std::optional<qint64> nextCustomerNumber(Query* scratch, QString* error = nullptr);

// Inserts the customer in one transaction; nothing remains when it fails. When another workstation
// saved a customer with the proposed number since it was proposed, the customer gets the greatest
// number plus 1 at the moment of saving instead. `savedNumber` gets the number stored.
bool addCustomer(Database& db, const CustomerRecord& customer, QString* error = nullptr,
                 QString* savedNumber = nullptr);
// Rewrites every column but the number of the customer with customer.number, in one
// transaction. A number that matches no row is an error, not a silent success; so is a row
// that no longer holds `shown` (when given: the row as the customer list showed it).
bool updateCustomer(Database& db, const CustomerRecord& customer, const ShownRow* shown,
                    QString* error = nullptr);

// 起用日期 as stored ("yyyy-MM-dd") and back. Text that is no such date fails with a message.
QString customerDateText(const QDate& date);
std::optional<QDate> parseCustomerDate(const QString& text, QString* error = nullptr);

// The distinct townships of 乡镇 in the order returned, and the distinct villages of one.
bool loadTownships(Query* scratch, QStringList* townships, QString* error = nullptr);
bool loadVillages(Query* scratch, const QString& township, QStringList* villages, QString* error = nullptr);

} // namespace sd
