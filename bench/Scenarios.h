#pragma once

#include <QDate>
#include <QString>
#include <functional>

namespace sd {
class Database;
}

namespace sd::bench {

class Harness;

// The values the scenarios type: a regular customer with phone and mobile, search terms that
// match part of a name and a phone, the commonest first character of a name (the search that
// matches most), a customer in arrears, the busiest recent day, the last whole month, quarter
// and year, a township, and the periods that hold about 100 000 sales, the most an XLS file can
// take and about 1 000 sales.
struct ShopPicks {
    qint64 customerNumber = 0;
    QString name;
    QString phone;
    QString mobile;
    QString nameTerm;
    QString phoneTerm;
    QString commonTerm;
    QString arrearsName;
    QString township;
    QDate busyDay;
    QDate monthFirst;
    QDate monthLast;
    QDate quarterFirst;
    QDate quarterLast;
    QDate yearFirst;
    QDate yearLast;
    QDate exportFirst;
    QDate xlsFirst;
    QDate previewFirst;
    QDate lastDay;
};

bool pickFromShop(Database& db, ShopPicks* picks, QString* error);

// Lookups, searches, reports and saves, driven through the windows as a user drives them.
void measureWindows(Harness& harness, const ShopPicks& picks);
// The windows over every record of a table, and moving around in them.
void measureAllRecords(Harness& harness);
// Exports of a large period summary in every kind, and the print preview.
void measureExports(Harness& harness, const ShopPicks& picks, const QString& folder);

// Opens the "all records" windows, scrolls through every one and sorts each once, keeping them
// open; for a child process whose peak memory is then read. `stepDone` hears of each step's end.
void browseAllRecords(const std::function<void(const QString&)>& stepDone = {});

} // namespace sd::bench
