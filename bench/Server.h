#pragma once

#include "Harness.h"

#include "db/Database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace sd::bench {

// Writes myini.ini of the program folder `folder` so that the program works on `server`.
bool pointFolderAtServer(const QString& folder, const ServerSettings& server, QString* error);

// One throughput run: `workstations` processes on the same server database, started together,
// each saving `salesEach` sales and trying to collect the arrears of every customer in `pool`.
struct ThroughputPlan {
    int workstations = 1;
    int salesEach = 0;
    qint64 saleCustomer = 0;
    QString saleCustomerName;
    QList<qint64> pool;   // customers in arrears, shared by the workstations
    QDate collectionDate; // the date of this run's collections, found again in 收款记录
};

struct ThroughputResult {
    int workstations = 0;
    int saved = 0;
    int collections = 0;      // customers whose arrears one workstation collected
    int collectedEntries = 0; // entries in those collections
    int refused = 0;          // attempts that found the entries collected by another workstation
    double seconds = 0;
    QString failure; // a duplicated number, an entry collected twice, a workstation that failed
    double operationsPerSecond() const { return seconds > 0 ? (saved + collections + refused) / seconds : 0; }
};

// Customers other than `except` with entries in arrears, `count` of them from `offset` on.
QList<qint64> customersInArrears(Database& db, qint64 except, int count, int offset);

// Runs the plan with this program re-invoked as each workstation (the folder's settings name the
// server) and checks afterwards on `db` that no sale number was given twice and that no entry
// was collected twice.
ThroughputResult measureThroughput(Database& db, const QString& folder, const ThroughputPlan& plan);

// The internal entry point of one workstation; the arguments follow kWorkstationOption.
inline const QString kWorkstationOption = QStringLiteral("workstation-child");
int workstationChild(const QStringList& arguments);

QString throughputTable(const QList<ThroughputResult>& results, int salesEach, int poolSize);

// The server's figures beside the file's for the same scenarios. `fileOnly` names the cases that
// do not run on a server and why.
QString comparisonTable(const QList<Row>& file, const QList<Row>& server,
                        const QList<std::pair<QString, QString>>& fileOnly);

} // namespace sd::bench
