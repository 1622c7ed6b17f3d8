/*
 * Measures a server database under several workstations and sets its figures beside those of the
 * file database. measureThroughput notes the state of the tables, starts copies of this program
 * that run workstationChild, releases them over stdin once they have said "ready", adds up the
 * four numbers each prints and then checks the tables against those sums. Both sides must agree on
 * the argument order and on this line protocol, and the children find the server through the
 * settings that pointFolderAtServer writes. The two table functions only format results as
 * Markdown and touch no database.
 */
#include "Server.h"

#include "common/IniFile.h"
#include "common/ProgramFolder.h"
#include "core/transactions/ArrearsStore.h"
#include "core/transactions/EntryStore.h"
#include "db/DatabasePassword.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace sd::bench {

namespace {

// Used in both directions: the parent formats the collection date with it for the child's
// arguments and for the query on 收款记录, and the child parses it back.
const QString kDate = QStringLiteral("yyyy-MM-dd");
const QDate kSaleDate{2030, 6, 1};

// Keeps about three significant digits: 3.14159 gives "3.14", 42.37 gives "42.4" and 250.6 gives
// "251". NaN marks a figure that was not measured and becomes a dash.
QString ms(double value) {
    if (std::isnan(value))
        return QStringLiteral("—");
    return QString::number(value, 'f', value < 10 ? 2 : (value < 100 ? 1 : 0));
}

// The result serves twice: inside an SQL "in (...)" and as a single argument to a child, which
// splits it at the commas again. An empty list gives an empty string.
QString inList(const QList<qint64>& numbers) {
    QStringList parts;
    for (qint64 n : numbers)
        parts << QString::number(n);
    return parts.join(QLatin1Char(','));
}

// The refusal of a collection whose entries another workstation collected first.
bool isRefusedCollection(const QString& error) {
    // Recognised by the wording of the message, since collectArrears reports through text alone.
    // If that wording changes, a normal refusal is taken for a failure and ends the workstation
    // with 1.
    return error.startsWith(QStringLiteral("欠款“")) && error.contains(QStringLiteral("请重新检索后再补收"));
}

} // namespace

// The override has to come before settingsFile(), which is meant to find the ini file of `folder`.
// It stays in force for this process after the return. Writing stops at the first key that fails,
// and the keys before it remain written.
bool pointFolderAtServer(const QString& folder, const ServerSettings& server, QString* error) {
    setProgramFolderOverride(folder);
    const IniFile ini = settingsFile();
    const std::pair<QString, QString> values[] = {{kDatabaseTypeKey, kServerDatabaseType},
                                                  {kServerHostKey, server.host},
                                                  {kServerPortKey, server.port},
                                                  {kServerDatabaseKey, server.database},
                                                  {kServerUserKey, server.user}};
    for (const auto& [key, value] : values) {
        if (!ini.writeString(kDatabaseSection, key, value)) {
            *error = QStringLiteral("cannot write the settings in ") + folder;
            return false;
        }
    }
    return true;
}

// The order by makes count and offset cut stable slices: 20 from 0 and 20 from 20 share no
// customer as long as nothing is collected in between. Fewer come back when the arrears run out.
// `except` lets a caller keep the customer who receives the new, partly unpaid sales out of the
// pool.
QList<qint64> customersInArrears(Database& db, qint64 except, int count, int offset) {
    Statement st(db, QStringLiteral("select 客户编号 from 帐款明细 where 付款情况='未付款' and 应付金额<>0 "
                                    "and 客户编号 is not null and 客户编号<>? group by 客户编号 "
                                    "order by 客户编号 limit ? offset ?"));
    st.bind(1, except);
    st.bind(2, count);
    st.bind(3, offset);
    QList<qint64> out;
    while (st.next())
        out << st.value(0).toLongLong();
    return out;
}

// Arguments: folder, operator, sales, sale customer, its name, collection date, first pool index,
// pool. Connects, says "ready", waits for a line on stdin, then saves and collects; prints
// "saved collections entries refused". Any other failure ends it with 1.
int workstationChild(const QStringList& a) {
    if (a.size() != 8) {
        std::fprintf(stderr, "workstation: 8 arguments expected\n");
        return 2;
    }
    setProgramFolderOverride(a[0]);
    const QString operatorNumber = a[1];
    const int sales = a[2].toInt();
    const QDate collectionDate = QDate::fromString(a[5], kDate);
    const int first = a[6].toInt();
    QList<qint64> pool;
    for (const QString& n : a[7].split(QLatin1Char(','), Qt::SkipEmptyParts))
        pool << n.toLongLong();

    Database db;
    QString error;
    if (!db.openServer(databaseServerSettings(), &error)) {
        std::fprintf(stderr, "workstation %s: %s\n", qPrintable(operatorNumber), qPrintable(error));
        return 1;
    }
    // stdout is a pipe here and therefore buffered; without the flush the parent would go on
    // waiting for this line.
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16];
    // Blocks until the parent has seen every workstation connect. What the line says does not
    // matter; end of input, as when the parent is gone, ends the child with 1.
    if (!std::fgets(line, sizeof line, stdin))
        return 1;

    // One entry is filled once and saved again and again; only `paid` changes from sale to sale.
    SaleEntry sale;
    sale.customer.number = a[3];
    sale.customer.name = a[4];
    sale.model = QStringLiteral("星辰台式机 D5200");
    sale.price = QStringLiteral("4999");
    sale.profit = QStringLiteral("300");
    sale.date = kSaleDate;
    sale.operatorNumber = operatorNumber;
    int saved = 0, collections = 0, entries = 0, refused = 0;
    // Sales and collections alternate until the longer list is done. With 5 sales and a pool of 3,
    // steps 0 to 2 do both and steps 3 and 4 only save.
    const int steps = std::max<int>(sales, pool.size());
    for (int i = 0; i < steps; ++i) {
        if (i < sales) {
            // Odd steps are paid, so 5 sales give 2 paid ones (steps 1 and 3) and 3 that stay
            // owed.
            sale.paid = i % 2 == 1;
            const EntryResult r = saveSale(db, sale);
            if (!r.ok) {
                std::fprintf(stderr, "sale: %s\n", qPrintable(r.error));
                return 1;
            }
            ++saved;
        }
        if (i >= pool.size())
            continue;
        // As the arrears window: list the customer's entries, then collect what was listed.
        std::vector<ArrearsEntry> listed;
        // Walks the whole pool once, starting at `first` and wrapping round. In a pool of 20 with
        // first = 15 the order is 15 to 19, then 0 to 14, so the workstations start apart and meet
        // later.
        const QString customer = QString::number(pool[(first + i) % pool.size()]);
        if (!findArrears(db, QStringLiteral("客户编号"), customer, &listed, &error)) {
            std::fprintf(stderr, "list: %s\n", qPrintable(error));
            return 1;
        }
        // Nothing listed means another workstation finished this customer before the listing. The
        // refusal further down is the closer race, where the entries were collected between the
        // listing and the collecting. Both count as refused.
        if (listed.empty()) {
            ++refused;
        } else if (collectArrears(db, listed, operatorNumber, collectionDate, &error)) {
            ++collections;
            entries += static_cast<int>(listed.size());
        } else if (isRefusedCollection(error)) {
            ++refused;
        } else {
            std::fprintf(stderr, "collect: %s\n", qPrintable(error));
            return 1;
        }
    }
    // The parent splits this line at the spaces and expects exactly four numbers, in this order.
    std::printf("%d %d %d %d\n", saved, collections, entries, refused);
    return 0;
}

// Needs a pool without duplicates whose customers all have arrears, and a collection date under
// which they have no payments yet, because the checks at the end compare with the whole pool and
// do not subtract earlier payments.
ThroughputResult measureThroughput(Database& db, const QString& folder, const ThroughputPlan& plan) {
    ThroughputResult result;
    result.workstations = plan.workstations;
    const QString pool = inList(plan.pool);
    // The same condition picks the entries before and after the run, so the two counts can be
    // compared. An empty pool is replaced by -1 to keep the "in" list from being empty.
    const QString poolArrears = QStringLiteral("from 帐款明细 where 付款情况='未付款' and 应付金额<>0 and "
                                               "客户编号 in (%1)")
                                    .arg(pool.isEmpty() ? QStringLiteral("-1") : pool);
    // These figures have to be read before the first process starts; the checks afterwards measure
    // against them.
    const qint64 arrearsBefore = db.scalar(QStringLiteral("select count(*) ") + poolArrears).toLongLong();
    const qint64 owedBefore =
        db.scalar(QStringLiteral("select coalesce(sum(应付金额), 0) ") + poolArrears).toLongLong();
    const qint64 salesBefore = db.scalar(QStringLiteral("select count(*) from dinggou")).toLongLong();
    const qint64 lastBefore = db.scalar(QStringLiteral("select max(id) from dinggou")).toLongLong();

    std::vector<std::unique_ptr<QProcess>> processes;
    for (int w = 0; w < plan.workstations; ++w) {
        auto p = std::make_unique<QProcess>();
        // Error messages of the children go straight to this program's stderr, which leaves their
        // stdout to the protocol.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The order must match a[0] to a[7] in workstationChild. Operators are numbered "9001",
        // "9002" and so on. The starting index spreads the workstations over the pool: 20
        // customers and 4 workstations give 0, 5, 10 and 15.
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--") + kWorkstationOption, folder,
                  QStringLiteral("90%1").arg(w + 1, 2, 10, QLatin1Char('0')), QString::number(plan.salesEach),
                  QString::number(plan.saleCustomer), plan.saleCustomerName,
                  plan.collectionDate.toString(kDate),
                  QString::number(w * plan.pool.size() / plan.workstations), pool});
        processes.push_back(std::move(p));
    }
    // Connected first, then started together.
    for (auto& p : processes) {
        // Ends as well when the child has exited. readLine then yields something other than
        // "ready", and the run is marked as failed.
        while (!p->canReadLine() && p->state() != QProcess::NotRunning)
            p->waitForReadyRead(1000);
        if (p->readLine().trimmed() != "ready" && result.failure.isEmpty())
            result.failure = QStringLiteral("a workstation did not connect");
    }
    // Started after all the connections are made, so connecting is not part of the measured time.
    QElapsedTimer timer;
    timer.start();
    for (auto& p : processes) {
        p->write("go\n");
        p->closeWriteChannel();
    }
    for (auto& p : processes) {
        // A workstation gets up to five minutes from its turn in this loop. One that is killed
        // does not exit normally and is reported as failed below; the second wait gives it time to
        // end.
        if (!p->waitForFinished(300000))
            p->kill();
        p->waitForFinished(5000);
    }
    result.seconds = timer.nsecsElapsed() / 1e9;
    for (auto& p : processes) {
        // The "ready" line was read earlier, so what is left should be a single line such as "50
        // 18 40 2", which splits into four parts.
        const QStringList counts =
            QString::fromUtf8(p->readAllStandardOutput()).simplified().split(QLatin1Char(' '));
        if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0 || counts.size() != 4) {
            if (result.failure.isEmpty())
                result.failure = QStringLiteral("a workstation failed");
            continue;
        }
        result.saved += counts[0].toInt();
        result.collections += counts[1].toInt();
        result.collectedEntries += counts[2].toInt();
        result.refused += counts[3].toInt();
    }
    // With a workstation missing, the sums are incomplete and the checks below would report faults
    // that only follow from that.
    if (!result.failure.isEmpty())
        return result;

    // Every sale under a number of its own, each with the entry of that number.
    QStringList faults;
    const qint64 expectedSales = qint64(plan.workstations) * plan.salesEach;
    const qint64 sales = db.scalar(QStringLiteral("select count(*) from dinggou")).toLongLong();
    const qint64 numbers = db.scalar(QStringLiteral("select count(distinct id) from dinggou")).toLongLong();
    const qint64 last = db.scalar(QStringLiteral("select max(id) from dinggou")).toLongLong();
    const qint64 entries =
        db.scalar(QStringLiteral("select count(*) from dinggou d join 帐款明细 e on e.id='订购' || d.id "
                                 "and e.客户编号=d.客户编号 where d.id>?"),
                  {lastBefore})
            .toLongLong();
    // Together these say that the numbers are unique and follow on without a gap: 100 sales after
    // number 500 must end at 600, with 100 new rows and 100 entries that carry the sale's number
    // and customer.
    if (result.saved != expectedSales || sales != salesBefore + expectedSales || numbers != sales ||
        last != lastBefore + expectedSales || entries != expectedSales)
        faults << QStringLiteral(
                      "sale numbers: %1 saved, %2 new rows, %3 distinct of %4, last %5 → %6, %7 entries")
                      .arg(result.saved)
                      .arg(sales - salesBefore)
                      .arg(numbers)
                      .arg(sales)
                      .arg(lastBefore)
                      .arg(last)
                      .arg(entries);
    // Every entry of the pool collected once: one payment each, for its amount, nothing left.
    const qint64 left = db.scalar(QStringLiteral("select count(*) ") + poolArrears).toLongLong();
    const QString payments = QStringLiteral("from 收款记录 where 日期=? and 客户编号 in (%1)").arg(pool);
    const QVariantList date = {plan.collectionDate.toString(kDate)};
    const qint64 paid = db.scalar(QStringLiteral("select count(*) ") + payments, date).toLongLong();
    const qint64 paidSum =
        db.scalar(QStringLiteral("select coalesce(sum(金额), 0) ") + payments, date).toLongLong();
    // An entry collected twice shows as a surplus payment: 40 entries owed but 41 payments.
    // Comparing the collections with the pool size also requires that each customer was collected
    // in one go by one workstation.
    if (left != 0 || paid != arrearsBefore || paidSum != owedBefore ||
        result.collectedEntries != arrearsBefore || result.collections != plan.pool.size())
        faults << QStringLiteral("collections: %1 entries owed, %2 collected, %3 payments, %4 left")
                      .arg(arrearsBefore)
                      .arg(result.collectedEntries)
                      .arg(paid)
                      .arg(left);
    // Stays empty when both checks hold, which throughputTable prints as "yes".
    result.failure = faults.join(QStringLiteral("; "));
    return result;
}

QString throughputTable(const QList<ThroughputResult>& results, int salesEach, int poolSize) {
    QStringList lines;
    // The newline at the end of this text and the one from the join leave the blank line that
    // Markdown needs before a table.
    lines << QStringLiteral(
                 "Each workstation saves %1 sales (every second one paid) and tries to collect the "
                 "arrears of the same %2 customers (starting at a different one); an attempt that "
                 "finds them collected by another workstation counts as refused.\n")
                 .arg(salesEach)
                 .arg(poolSize);
    lines << QStringLiteral("| Workstations | Sales saved | Collections (entries) | Refused | Seconds | "
                            "Operations/s | Numbers unique, entries collected once |")
          << QStringLiteral("|---:|---:|---:|---:|---:|---:|---|");
    for (const ThroughputResult& r : results) {
        lines << QStringLiteral("| %1 | %2 | %3 (%4) | %5 | %6 | %7 | %8 |")
                     .arg(r.workstations)
                     .arg(r.saved)
                     .arg(r.collections)
                     .arg(r.collectedEntries)
                     .arg(r.refused)
                     .arg(r.seconds, 0, 'f', 2)
                     .arg(r.operationsPerSecond(), 0, 'f', 0)
                     .arg(r.failure.isEmpty() ? QStringLiteral("yes")
                                              : QStringLiteral("**no**: ") + r.failure);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The server's rows decide the order and what is shown; a scenario without a row of the same name
// in `file` gets dashes and no ratio. The `fileOnly` cases follow at the end with their reason.
QString comparisonTable(const QList<Row>& file, const QList<Row>& server,
                        const QList<std::pair<QString, QString>>& fileOnly) {
    QStringList lines;
    lines << QStringLiteral(
                 "| Scenario | Rows | File wall ms | Server cold ms | Server ours ms | Server paint ms "
                 "| Server wall ms | Server/file | Target | Met on the server |")
          << QStringLiteral("|---|---:|---:|---:|---:|---:|---:|---:|---|---|");
    auto fileRow = [&file](const QString& name) -> const Row* {
        for (const Row& r : file) {
            if (r.name == name)
                return &r;
        }
        return nullptr;
    };
    for (const Row& s : server) {
        const Row* f = fileRow(s.name);
        // A row that carries megabytes is a memory measurement. Both the file's and the server's
        // figure are then shown and compared as memory instead of time.
        const bool memory = !std::isnan(s.megabytes);
        auto wallOf = [memory](const Row& r) {
            return memory ? QString::number(r.megabytes, 'f', 0) + QStringLiteral(" MB") : ms(r.wall());
        };
        const double fileValue = !f ? kNone : (memory ? f->megabytes : f->wall());
        const double serverValue = memory ? s.megabytes : s.wall();
        // No ratio without two figures, nor with a file figure of zero, which would be divided by.
        const bool compared = !std::isnan(fileValue) && fileValue > 0 && !std::isnan(serverValue);
        const QString ratio =
            compared ? QString::number(serverValue / fileValue, 'f', 2) : QStringLiteral("—");
        // A case with a target also holds it only within 2× of the file's figure.
        QString verdict = s.verdict();
        // 40 ms on the file and 90 ms on the server give 2.25, so a "yes" turns into a "no"; a
        // verdict that already failed gets the ratio as a further reason. Rows without a target
        // have an empty verdict and are not judged.
        if (!verdict.isEmpty() && compared && serverValue / fileValue > 2) {
            verdict = verdict == QStringLiteral("yes") ? QStringLiteral("**no**: ratio to the file")
                                                       : verdict + QStringLiteral(", ratio to the file");
        }
        if (verdict.isEmpty())
            verdict = QStringLiteral("—");
        // Asks s.verdict() again because `verdict` may by now hold the dash or the added ratio
        // text.
        const QString target =
            (s.target == Target::Interactive ? QStringLiteral("< 100 ms") : s.targetText()) +
            (s.verdict().isEmpty() ? QString() : QStringLiteral(", ≤ 2× file"));
        // Passing the texts to one arg() call replaces the places in a single pass, so a percent
        // sign in a name or note is not taken for another place.
        lines << QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 | %9 | %10 |")
                     .arg(s.name, s.note.isEmpty() ? QStringLiteral("—") : s.note,
                          f ? wallOf(*f) : QStringLiteral("—"), ms(s.cold),
                          memory ? QStringLiteral("—") : ms(s.ours), ms(s.paint), wallOf(s), ratio, target,
                          verdict);
    }
    for (const auto& [name, why] : fileOnly) {
        const Row* f = fileRow(name);
        lines << QStringLiteral("| %1 | %2 | %3 | — | — | — | — | — | — | — (%4) |")
                     .arg(name, f && !f->note.isEmpty() ? f->note : QStringLiteral("—"),
                          f ? ms(f->wall()) : QStringLiteral("—"), why);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace sd::bench
