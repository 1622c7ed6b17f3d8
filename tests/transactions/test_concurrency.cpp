// labels: backends
// links: data
// Several workstations on one server: a save waits for another one's write, numbers stay unique,
// an entry is collected once, a correction over a change made meanwhile is refused, customers
// added at once each get a number of their own.
#include "common/ProgramFolder.h"
#include "core/data/Query.h"
#include "core/masterdata/CustomerStore.h"
#include "core/transactions/ArrearsStore.h"
#include "core/transactions/EntryStore.h"
#include "core/transactions/RecordCorrection.h"
#include "db/DatabasePassword.h"
#include "support/DataSupport.h"
#include "support/TestMain.h"
#include "test_arrears_rows.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

using namespace sd;

namespace {

// The same executable plays two parts: started plainly it runs the Qt tests, and started with one
// of the two workstation arguments it acts as a single client process that reports through stdout,
// stderr and its exit code. The tests put rows into a ProgramFolderFixture, let other connections
// work on the same server, then check the tables through the fixture. Two tests hold a transaction
// open, wait until a second connection is blocked, and only then commit. The other two start
// kWorkstations processes at once and compare the printed results with what is stored.
constexpr int kWorkstations = 4;
// Must not be below kSharedArrears, because a workstation tries one shared entry per sale. Being
// odd, it gives 25 / 2 = 12 paid sales per workstation, the odd values of i.
constexpr int kSalesEach = 25;
constexpr int kSharedArrears = 20;
// Shared customers are 1001 to 1020, well above the workstations' own customers 1 to 4, so a query
// can separate the two groups by comparing 客户编号 with this value.
constexpr qint64 kFirstArrearsCustomer = 1001;
const QString kWorkstationArg = QStringLiteral("--workstation");
const QString kCustomerWorkstationArg = QStringLiteral("--customer-workstation");
constexpr int kCustomersEach = 30;

// The name follows the same 客户%1 pattern as addCustomers, so customer 7 is 客户7 both on file and in
// the sale.
SaleEntry sale(qint64 customer, const QString& price, bool paid, const QString& operatorNumber) {
    SaleEntry s;
    s.customer.number = QString::number(customer);
    s.customer.name = QStringLiteral("客户%1").arg(customer);
    s.model = QStringLiteral("T60");
    s.price = price;
    s.profit = QStringLiteral("1");
    s.date = QDate(2024, 5, 6);
    s.paid = paid;
    s.operatorNumber = operatorNumber;
    return s;
}

// Must match the message of collectArrears character for character: workstation() tells a lost
// race from a real failure by this text alone.
QString refusedCollection(const QString& id) {
    return QStringLiteral("欠款“") + id + QStringLiteral("”已付款、已删除或金额已修改，请重新检索后再补收！");
}

// A workstation process connects to the server named by the settings of `folder`.
bool connectWorkstation(const QString& folder, Database& db) {
    // The folder has to be set before databaseServerSettings() is called, since the settings are
    // to come from it.
    setProgramFolderOverride(folder);
    QString error;
    if (db.openServer(databaseServerSettings(), &error))
        return true;
    std::fprintf(stderr, "connect: %s\n", qPrintable(error));
    return false;
}

// One workstation of the concurrency run, in its own process on the settings of `folder`: saves
// kSalesEach sales (every second one paid) and after each tries to collect one of the shared
// arrears, listed first as the arrears window lists them. Prints what it did; any other failure
// ends it with 1.
int workstation(const QString& folder, const QString& operatorNumber) {
    Database db;
    QString error;
    if (!connectWorkstation(folder, db))
        return 1;
    int collected = 0;
    int refused = 0;
    for (int i = 0; i < kSalesEach; ++i) {
        // The operator number doubles as the customer number: "0003" converts to 3, so each
        // workstation's sales can be counted by customer afterwards.
        const EntryResult saved =
            saveSale(db, sale(operatorNumber.toLongLong(), QStringLiteral("10"), i % 2 == 1, operatorNumber));
        if (!saved.ok) {
            std::fprintf(stderr, "sale: %s\n", qPrintable(saved.error));
            return 1;
        }
        // With 25 sales and 20 shared entries, the last five rounds only save a sale.
        if (i >= kSharedArrears)
            continue;
        std::vector<ArrearsEntry> listed;
        // Each shared customer has one unpaid sale, so the list holds one entry or, once that is
        // paid, none.
        if (!findArrears(db, QStringLiteral("客户编号"), QString::number(kFirstArrearsCustomer + i), &listed,
                         &error)) {
            std::fprintf(stderr, "list: %s\n", qPrintable(error));
            return 1;
        }
        if (listed.empty()) { // another workstation collected it before this one listed it
            ++refused;
            continue;
        }
        // Another process can collect the entry between the listing above and this call, and then
        // the refusal text is expected. Either way a round ends as collected or refused, so the
        // two counts add up to kSharedArrears for each workstation.
        if (collectArrears(db, listed, operatorNumber, QDate(2024, 5, 7), &error)) {
            ++collected;
        } else if (error == refusedCollection(listed.front().id)) {
            ++refused;
        } else {
            std::fprintf(stderr, "collect: %s\n", qPrintable(error));
            return 1;
        }
    }
    // The parent test splits this at the single space and expects exactly two parts, so nothing
    // else may go to stdout.
    std::printf("%d %d\n", collected, refused);
    return 0;
}

// One workstation adding kCustomersEach customers as the add-customer dialog does: the number is
// proposed first, the customer saved a moment later. Prints the numbers it was told; any failure
// ends it with 1.
int customerWorkstation(const QString& folder, const QString& name) {
    Database db;
    QString error;
    if (!connectWorkstation(folder, db))
        return 1;
    Query scratch(db, QStringLiteral("ADOall"));
    for (int i = 0; i < kCustomersEach; ++i) {
        const std::optional<qint64> proposed = nextCustomerNumber(&scratch, &error);
        if (!proposed) {
            std::fprintf(stderr, "propose: %s\n", qPrintable(error));
            return 1;
        }
        CustomerRecord c;
        c.number = QString::number(*proposed);
        c.name = name + QString::number(i);
        c.startDate = QDate(2024, 5, 6);
        // Pauses of 0, 1 or 2 ms leave time for another process to take the proposed number before
        // this one saves.
        std::this_thread::sleep_for(std::chrono::milliseconds(i % 3));
        QString saved;
        // The number stored can differ from the proposed c.number, so the one handed back in saved
        // is what gets printed.
        if (!addCustomer(db, c, &error, &saved)) {
            std::fprintf(stderr, "save: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("%s ", qPrintable(saved));
    }
    return 0;
}

// The customers the sales are for: a sale is saved only for a customer on file.
void addCustomers(sdtest::ProgramFolderFixture& fx, const QList<qint64>& numbers) {
    for (qint64 n : numbers)
        fx.exec(QStringLiteral("insert into 客户信息 (客户编号, 客户名称) values (?, ?)"),
                {n, QStringLiteral("客户%1").arg(n)});
}

// Polls (bounded) until some session of the server waits for a lock.
bool someoneWaits(Database& db) {
    // At most 200 rounds with 50 ms pauses, about 10 seconds plus the time of the queries.
    for (int i = 0; i < 200; ++i) {
        // pg_locks shows the current lock state of the whole server, so this also works from
        // inside the caller's own open transaction.
        if (db.scalar(QStringLiteral("select count(*) from pg_locks where not granted")).toLongLong() > 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace

class TestConcurrency : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function, and a skip here skips that function.
    void init() {
        if (!sdtest::serverBackend())
            QSKIP("several workstations share a server only; a database file has one program at a time");
    }

    // The first sale takes number 1 and the raw insert takes 2 without committing. A save that did
    // not wait could not see the 2 and would choose it again; one that waits gets 3.
    void aSaveWaitsForAnotherWorkstationsWriteAndNumbersAfterIt() {
        sdtest::ProgramFolderFixture fx;
        addCustomers(fx, {7, 8});
        QVERIFY(saveSale(fx.db(), sale(7, QStringLiteral("10"), true, QStringLiteral("0001"))).ok);

        Transaction other(fx.db());
        QVERIFY(other.isActive());
        // The other workstation's sale, not yet committed.
        fx.exec(QStringLiteral("insert into dinggou (id, 客户编号) values (2, 7)"));
        // The save needs its own thread and connection: it blocks until this thread commits, so
        // run here it would never return.
        auto waiting = std::async(std::launch::async, [] {
            Database db;
            if (!db.openServer(databaseServerSettings()))
                return EntryResult{};
            return saveSale(db, sale(8, QStringLiteral("20"), false, QStringLiteral("0002")));
        });
        QVERIFY2(someoneWaits(fx.db()), "the second save did not wait for the first one's transaction");
        // Commit comes before get(), otherwise both threads would wait for each other.
        QVERIFY(other.commit());
        const EntryResult saved = waiting.get();
        QVERIFY2(saved.ok, qPrintable(saved.error));
        QCOMPARE(saved.number, qint64(3));
        // The account entry's id is 订购 followed by the sale number, so sale 3 must have the entry
        // 订购3.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 帐款明细 where id='订购3' and 客户编号=8")),
                 QVariant(qlonglong(1)));
    }

    // The correction carries the row as it was listed, with price 10. By the time it gets through,
    // the price is 99, so it must be refused and leave nothing behind.
    void aCorrectionOverAChangeMadeMeanwhileIsRefused() {
        sdtest::ProgramFolderFixture fx;
        addCustomers(fx, {7});
        QVERIFY(saveSale(fx.db(), sale(7, QStringLiteral("10"), false, QStringLiteral("0001"))).ok);
        // The row as the correction list showed it.
        ShownRow row{QStringLiteral("dinggou"), 0, {QStringLiteral("id"), QStringLiteral("价格")}, {}};
        const QList<QVariantList> shown = fx.rows(QStringLiteral("select rowid, id, 价格 from dinggou"));
        QCOMPARE(shown.size(), 1);
        row.rowid = shown[0][0].toLongLong();
        // Drops the rowid, leaving the values in the same order as the column names given to row.
        row.values = shown[0].mid(1);

        // Another workstation changes the price and has not committed yet when this one saves.
        Transaction other(fx.db());
        QVERIFY(other.isActive());
        fx.exec(QStringLiteral("update dinggou set 价格=? where id=1"), {sdtest::money("99")});
        // row is captured by value, so the thread works on its own copy.
        auto correcting = std::async(std::launch::async, [row] {
            Database db;
            QString error;
            if (!db.openServer(databaseServerSettings(), &error))
                return error;
            // Only the name differs from the stored sale; the amount is still the 10 that was
            // listed. If the save went through, it would put the old price back over the 99.
            RecordFields f;
            f.customerNumber = 7;
            f.customerName = QStringLiteral("改过的名字");
            f.amount = Money::parse(QStringLiteral("10")).value_or(Money());
            f.date = QDate(2024, 5, 6);
            return saveRecordCorrection(db, RecordKind::Sale, 1, &row, f, &error) ? QStringLiteral("saved")
                                                                                  : error;
        });
        QVERIFY2(someoneWaits(fx.db()), "the correction did not wait for the other transaction");
        QVERIFY(other.commit());
        QCOMPARE(correcting.get(), kRecordChanged);
        // The other workstation's price stays and the old name stays, both here and in the account
        // entry checked next.
        QCOMPARE(fx.rows(QStringLiteral("select 客户名称, 价格 from dinggou where id=1")),
                 (QList<QVariantList>{{QStringLiteral("客户7"), sdtest::money("99")}}));
        QCOMPARE(fx.scalar(QStringLiteral("select 客户名称 from 帐款明细 where id='订购1'")),
                 QVariant(QStringLiteral("客户7")));
    }

    void severalWorkstationsSaveAndCollectAtOnce() {
        sdtest::ProgramFolderFixture fx;
        QList<qint64> customers;
        for (qint64 n = 1; n <= kWorkstations; ++n)
            customers << n;
        for (int i = 0; i < kSharedArrears; ++i)
            customers << kFirstArrearsCustomer + i;
        addCustomers(fx, customers);
        for (int i = 0; i < kSharedArrears; ++i) {
            // These unpaid sales take numbers 1 to 20, and their amounts add up to 20 × 50 = 1000,
            // the sum expected of the payments.
            const EntryResult r = saveSale(fx.db(), sale(kFirstArrearsCustomer + i, QStringLiteral("50"),
                                                         false, QStringLiteral("0001")));
            QVERIFY2(r.ok, qPrintable(r.error));
        }

        std::vector<std::unique_ptr<QProcess>> processes;
        for (int w = 1; w <= kWorkstations; ++w) {
            auto p = std::make_unique<QProcess>();
            // The number is padded to four digits, as in 0001. All processes are started before
            // the first is waited for, so that they overlap.
            p->start(QCoreApplication::applicationFilePath(),
                     {kWorkstationArg, fx.path(), QStringLiteral("%1").arg(w, 4, 10, QLatin1Char('0'))});
            processes.push_back(std::move(p));
        }
        int collected = 0;
        int refused = 0;
        for (auto& p : processes) {
            const bool finished = p->waitForFinished(120000);
            if (!finished)
                p->kill();
            // After a kill this gives the process time to end, so its error output can be read for
            // the message.
            p->waitForFinished(5000);
            const QString err = QString::fromUtf8(p->readAllStandardError());
            QVERIFY2(finished && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     qPrintable(QStringLiteral("workstation failed: ") + err));
            const QStringList counts = QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char(' '));
            QCOMPARE(counts.size(), 2);
            collected += counts[0].toInt();
            refused += counts[1].trimmed().toInt();
        }
        QCOMPARE(collected, kSharedArrears);
        // All four workstations try each entry and one succeeds, which leaves 20 × 3 = 60
        // refusals.
        QCOMPARE(refused, kSharedArrears * (kWorkstations - 1));

        // 20 + 4 × 25 = 120. Count, distinct count and highest id must all equal it, which means
        // the numbers run from 1 to 120 without gaps or repeats.
        const qlonglong sales = kSharedArrears + kWorkstations * kSalesEach;
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from dinggou")), QVariant(sales));
        QCOMPARE(fx.scalar(QStringLiteral("select count(distinct id) from dinggou")), QVariant(sales));
        QCOMPARE(fx.scalar(QStringLiteral("select max(id) from dinggou")), QVariant(sales));
        QCOMPARE(fx.scalar(QStringLiteral("select count(distinct id) from 帐款明细 where id like '订购%'")),
                 QVariant(sales));
        // Each entry matches its own sale: no number was given to two sales.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from dinggou d join 帐款明细 e "
                                          "on e.id='订购' || d.id and e.客户编号=d.客户编号")),
                 QVariant(sales));
        for (int w = 1; w <= kWorkstations; ++w)
            QCOMPARE(fx.scalar(QStringLiteral("select count(*) from dinggou where 客户编号=?"), {w}),
                     QVariant(qlonglong(kSalesEach)));
        // Every shared entry paid, with exactly one payment of its own.
        QCOMPARE(
            fx.scalar(QStringLiteral("select count(*) from 帐款明细 where 客户编号>=? and 付款情况='已付款'"),
                      {kFirstArrearsCustomer}),
            QVariant(qlonglong(kSharedArrears)));
        // Twenty payments for twenty different customers rule out one entry paid twice while
        // another was missed; the sum confirms the full amounts.
        QCOMPARE(fx.rows(QStringLiteral("select count(*), count(distinct 客户编号), sum(金额) from 收款记录 "
                                        "where 客户编号>=?"),
                         {kFirstArrearsCustomer}),
                 (QList<QVariantList>{
                     {qlonglong(kSharedArrears), qlonglong(kSharedArrears), sdtest::money("1000")}}));
        // And one payment for each paid sale of the workstations.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 收款记录 where 客户编号<?"),
                           {kFirstArrearsCustomer}),
                 QVariant(qlonglong(kWorkstations * (kSalesEach / 2))));
    }

    void severalWorkstationsAddCustomersAtOnce() {
        sdtest::ProgramFolderFixture fx;
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int w = 1; w <= kWorkstations; ++w) {
            auto p = std::make_unique<QProcess>();
            p->start(QCoreApplication::applicationFilePath(),
                     {kCustomerWorkstationArg, fx.path(), QStringLiteral("站%1-").arg(w)});
            processes.push_back(std::move(p));
        }
        // Collects the numbers from all processes; a number told twice would leave the set smaller
        // than the total.
        QSet<qint64> told;
        for (int w = 1; w <= kWorkstations; ++w) {
            QProcess& p = *processes[static_cast<size_t>(w - 1)];
            const bool finished = p.waitForFinished(120000);
            if (!finished)
                p.kill();
            p.waitForFinished(5000);
            QVERIFY2(finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                     qPrintable(QStringLiteral("workstation failed: ") +
                                QString::fromUtf8(p.readAllStandardError())));
            // Each number is printed with a space after it, so the empty part at the end has to be
            // skipped.
            const QStringList numbers =
                QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            QCOMPARE(numbers.size(), kCustomersEach);
            // The numbers arrive in the order the customers were saved, so the one at position i
            // belongs to the name ending in i.
            for (int i = 0; i < kCustomersEach; ++i) {
                // Each workstation was told the number its customer is stored under.
                QCOMPARE(fx.scalar(QStringLiteral("select 客户名称 from 客户信息 where 客户编号=?"),
                                   {numbers[i].toLongLong()}),
                         QVariant(QStringLiteral("站%1-%2").arg(w).arg(i)));
                told.insert(numbers[i].toLongLong());
            }
        }
        const qlonglong customers = kWorkstations * kCustomersEach;
        QCOMPARE(qlonglong(told.size()), customers);
        // With 120 distinct numbers, a lowest of 1 and a highest of 120 show that collisions left
        // no gaps.
        QCOMPARE(
            fx.rows(QStringLiteral("select count(*), count(distinct 客户编号), count(distinct 客户名称), "
                                   "min(客户编号), max(客户编号) from 客户信息")),
            (QList<QVariantList>{{customers, customers, customers, 1LL, customers}}));
    }
};

int main(int argc, char** argv) {
    sd::runChildJobIfAsked(argc, argv);
    QCoreApplication app(argc, argv);
    // Qt's arguments, not argv: on Windows argv is in the ANSI code page, which may hold no Chinese.
    const QStringList args = QCoreApplication::arguments();
    // Four arguments are the program, the flag, the folder and the operator number or name prefix.
    // Anything else falls through to the tests, which read argv themselves.
    if (args.size() == 4 && args[1] == kWorkstationArg)
        return workstation(args[2], args[3]);
    if (args.size() == 4 && args[1] == kCustomerWorkstationArg)
        return customerWorkstation(args[2], args[3]);
    TestConcurrency test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_concurrency.moc"
