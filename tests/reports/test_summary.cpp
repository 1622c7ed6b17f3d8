// labels: backends
#include "core/data/Schema.h"
#include "core/reports/ReportQueries.h"
#include "db/Dialect.h"
#include "gui/reports/PrintPreviewWindow.h"
#include "gui/reports/Thuizong.h"
#include "support/TestMain.h"
#include "test_history_shop.h"

#include <QAction>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace sd;

namespace {

// Takes its own copy and leaves the caller's list as it was. Used where a test cares about which
// rows are shown but not about their order; the expected list has to be in the same sorted order.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// Uses a real mouse click, so the group reacts as it does for a user. The positions differ between
// groups: for invoices 0 is issued, 1 not issued and 2 all, while for payment 0 is all, 1 paid and
// 2 unpaid.
void choose(ReportRadioGroup* group, int index) {
    QTest::mouseClick(group->button(index), Qt::LeftButton);
}

// The three summaries share one group box, so its caption tells which of them was asked for last.
const QString kSalesCaption = QStringLiteral("销售情况汇总---双击表格倒出到EXCEL");
const QString kRepairsCaption = QStringLiteral("维修情况汇总---双击表格倒出到EXCEL");
const QString kAccountsCaption = QStringLiteral("帐款情况汇总---双击表格倒出到EXCEL");

} // namespace

// In each test with a window, the fixture is declared and filled before the window is created. As
// locals are destroyed in reverse order, the window also goes first, while the fixture it works on
// still exists.
class TestSummary : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs salesSummaryFilters() once for each row added here and hands over the values by
    // column name, so the names and types must agree with the QFETCH lines there. The serials have
    // to be listed in sorted order.
    void salesSummaryFilters_data() {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("invoice");
        QTest::addColumn<QStringList>("serials");
        QTest::addColumn<QString>("priceSum");
        QTest::addColumn<QString>("profitSum");

        const QStringList all = {QStringLiteral("SN-S1"), QStringLiteral("SN-S2"), QStringLiteral("SN-S3"),
                                 QStringLiteral("SN-S4")};
        // Both end days count; the neighbour days (S7 before, S6 after) and the
        // null address (S5) never do.
        QTest::newRow("period, all") << shop::kDay1 << shop::kDay3 << QString() << 2 << all
                                     << QStringLiteral("10500.49") << QStringLiteral("900.75");
        // This row and the next split the full period in two, so their sums must add up to it:
        // 7700.50 + 2799.99 = 10500.49 for the prices and 750.75 + 150.00 = 900.75 for the
        // profits.
        QTest::newRow("发票已开") << shop::kDay1 << shop::kDay3 << QString() << 0
                                  << QStringList{QStringLiteral("SN-S1"), QStringLiteral("SN-S3")}
                                  << QStringLiteral("7700.50") << QStringLiteral("750.75");
        QTest::newRow("发票未开") << shop::kDay1 << shop::kDay3 << QString() << 1
                                  << QStringList{QStringLiteral("SN-S2"), QStringLiteral("SN-S4")}
                                  << QStringLiteral("2799.99") << QStringLiteral("150.00");
        QTest::newRow("township, invoiced") << shop::kDay1 << shop::kDay3 << QStringLiteral("城关") << 0
                                            << QStringList{QStringLiteral("SN-S1"), QStringLiteral("SN-S3")}
                                            << QStringLiteral("7700.50") << QStringLiteral("750.75");
        // An underscore typed into the address acts as a pattern that stands for any one
        // character. Only SN-S4 drops out compared with the full period, which takes 800.00 off
        // the prices and 50.00 off the profits.
        QTest::newRow("typed wildcard")
            << shop::kDay1 << shop::kDay3 << QStringLiteral("城_镇") << 2
            << QStringList{QStringLiteral("SN-S1"), QStringLiteral("SN-S2"), QStringLiteral("SN-S3")}
            << QStringLiteral("9700.49") << QStringLiteral("850.75");
        // The same day at both ends must still find that day's sales.
        QTest::newRow("one day") << shop::kDay2 << shop::kDay2 << QString() << 2
                                 << QStringList{QStringLiteral("SN-S2"), QStringLiteral("SN-S3")}
                                 << QStringLiteral("6199.99") << QStringLiteral("550.50");
        // A start after the end is put in order, not treated as an empty period, so the result is
        // the same as for the full period.
        QTest::newRow("days swapped") << shop::kDay3 << shop::kDay1 << QString() << 2 << all
                                      << QStringLiteral("10500.49") << QStringLiteral("900.75");
        // Finding nothing is a normal result: the grid stays visible with a count of 0 and sums of
        // 0.00, and no message appears.
        QTest::newRow("no match") << shop::kDay1 << shop::kDay3 << QStringLiteral("没有这个乡") << 2
                                  << QStringList{} << QStringLiteral("0.00") << QStringLiteral("0.00");
    }

    void salesSummaryFilters() {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, address);
        QFETCH(int, invoice);
        QFETCH(QStringList, serials);
        QFETCH(QString, priceSum);
        QFETCH(QString, profitSum);
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        Thuizong w;
        w.show();
        shop::pickDate(w.DateTimePicker1, first);
        shop::pickDate(w.DateTimePicker2, last);
        // The filters are only set up to here; it is the click on BitBtn1 below that runs the
        // query with them.
        sdtest::typeInto(w.Edit1, address);
        choose(w.RadioGroup2, invoice);
        sdtest::click(w.BitBtn1);

        // A message would mean that the window refused the input. Its text goes into the failure
        // report, as the comparisons that follow would not explain the cause.
        QVERIFY2(sdtest::messages().isEmpty(), qPrintable(sdtest::lastMessage()));
        QVERIFY(w.DBGridEh1->isVisible());
        QCOMPARE(sorted(shop::column(w.DBGridEh1, QStringLiteral("主机序列号"))), serials);
        // One entry for each column of the grid, with an empty one where the column has no footer.
        // The count stands at index 2, the price sum at 7 and the profit sum at 13, so a moved or
        // added column shows up here too.
        QCOMPARE(shop::footers(w.DBGridEh1), (QStringList{{},
                                                          QStringLiteral("合计次数"),
                                                          QString::number(serials.size()),
                                                          {},
                                                          {},
                                                          {},
                                                          QStringLiteral("合计金额"),
                                                          priceSum,
                                                          {},
                                                          {},
                                                          {},
                                                          {},
                                                          {},
                                                          profitSum}));
        // The period shown is the period used.
        QCOMPARE(w.DateTimePicker1->date(), std::min(first, last));
        // For the swapped row, the pickers were set to day 3 and day 1 and must now read day 1 and
        // day 3.
        QCOMPARE(w.DateTimePicker2->date(), std::max(first, last));
    }

    // Crosses the three payment choices (0 all, 1 paid, 2 unpaid) with the three invoice choices
    // (0 issued, 1 not issued, 2 all), which gives nine rows. `order` describes the rows as shown,
    // while `ids` holds the same rows sorted by serial number.
    void accountSummaryPaymentAndInvoiceCombinations_data() {
        QTest::addColumn<int>("payment");
        QTest::addColumn<int>("invoice");
        QTest::addColumn<QStringList>("order"); // 付款情况 日期 of each row, in order
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("sum");

        // The trailing space matters: the test joins state and date with one space, giving for
        // example "已付款 2024-03-04".
        const QString p = QStringLiteral("已付款 "), u = QStringLiteral("未付款 ");
        const QString d1 = QStringLiteral("2024-03-04"), d2 = QStringLiteral("2024-03-05"),
                      d3 = QStringLiteral("2024-03-06");
        // Adds the common "SN-" and sorts, so the table below can name the entries in any order
        // and still match the sorted serials from the grid.
        auto ids = [](std::initializer_list<const char*> list) {
            QStringList out;
            for (const char* id : list)
                out << QStringLiteral("SN-") + QString::fromUtf8(id);
            out.sort();
            return out;
        };
        // Paid entries come before unpaid ones, and within each state the dates ascend. The sum
        // can be checked against the other rows in both directions: 7736.00 issued + 3029.99 not
        // issued, or 7816.00 paid + 2949.99 unpaid, each give 10765.99.
        QTest::newRow("全部/全部") << 0 << 2
                                   << QStringList{p + d1, p + d2, p + d2, p + d3, u + d1, u + d2, u + d3}
                                   << ids({"订购1", "订购3", "维修3", "维修2", "维修1", "订购2", "订购4"})
                                   << QStringLiteral("10765.99");
        QTest::newRow("全部/已开") << 0 << 0 << QStringList{p + d1, p + d2, p + d3}
                                   << ids({"订购1", "订购3", "维修2"}) << QStringLiteral("7736.00");
        QTest::newRow("全部/未开") << 0 << 1 << QStringList{p + d2, u + d1, u + d2, u + d3}
                                   << ids({"维修3", "维修1", "订购2", "订购4"}) << QStringLiteral("3029.99");
        QTest::newRow("已付/全部") << 1 << 2 << QStringList{p + d1, p + d2, p + d2, p + d3}
                                   << ids({"订购1", "订购3", "维修3", "维修2"}) << QStringLiteral("7816.00");
        QTest::newRow("已付/已开") << 1 << 0 << QStringList{p + d1, p + d2, p + d3}
                                   << ids({"订购1", "订购3", "维修2"}) << QStringLiteral("7736.00");
        QTest::newRow("已付/未开") << 1 << 1 << QStringList{p + d2} << ids({"维修3"})
                                   << QStringLiteral("80.00");
        QTest::newRow("未付/全部") << 2 << 2 << QStringList{u + d1, u + d2, u + d3}
                                   << ids({"维修1", "订购2", "订购4"}) << QStringLiteral("2949.99");
        // All three entries with an invoice are paid, so this combination is empty and covers the
        // result without rows.
        QTest::newRow("未付/已开") << 2 << 0 << QStringList{} << QStringList{} << QStringLiteral("0.00");
        QTest::newRow("未付/未开") << 2 << 1 << QStringList{u + d1, u + d2, u + d3}
                                   << ids({"维修1", "订购2", "订购4"}) << QStringLiteral("2949.99");
    }

    void accountSummaryPaymentAndInvoiceCombinations() {
        QFETCH(int, payment);
        QFETCH(int, invoice);
        QFETCH(QStringList, order);
        QFETCH(QStringList, ids);
        QFETCH(QString, sum);
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        Thuizong w;
        w.show();
        shop::pickDate(w.DateTimePicker5, shop::kDay1);
        shop::pickDate(w.DateTimePicker6, shop::kDay3);
        choose(w.RadioGroup1, payment);
        choose(w.RadioGroup3, invoice);
        sdtest::click(w.BitBtn6);

        QVERIFY(w.DBGridEh3->isVisible());
        // The three grids take turns in the same window, so showing the accounts must hide the
        // other two.
        QVERIFY(w.DBGridEh1->isHidden() && w.DBGridEh2->isHidden());
        QCOMPARE(w.GroupBox4->title(), kAccountsCaption);
        const QStringList states = shop::column(w.DBGridEh3, QStringLiteral("付款情况"));
        const QStringList dates = shop::column(w.DBGridEh3, QStringLiteral("日期"));
        QStringList shownOrder;
        // Joining both values lets one comparison check the two sort keys together. Two paid
        // entries share 2024-03-05 and look alike here, so the serials are compared separately and
        // in sorted order.
        for (int i = 0; i < states.size(); ++i)
            shownOrder << states[i] + QLatin1Char(' ') + dates[i];
        QCOMPARE(shownOrder, order);
        QCOMPARE(sorted(shop::column(w.DBGridEh3, QStringLiteral("主机序列号"))), ids);
        // Footers are read by column position: 2 holds the number of entries, 5 the label and 6
        // the sum.
        QCOMPARE(w.DBGridEh3->footerText(2), QString::number(ids.size()));
        QCOMPARE(w.DBGridEh3->footerText(5), QStringLiteral("金额合计"));
        QCOMPARE(w.DBGridEh3->footerText(6), sum);
    }

    void showAllIgnoresThePanelButTheAccountsKeepThePaymentFilter() {
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        Thuizong w;
        w.show();
        // Settings that would exclude nearly everything from "查询".
        sdtest::typeInto(w.Edit1, QStringLiteral("没有这个乡"));
        choose(w.RadioGroup2, 0);
        // Shows every sale whatever the panel says. Seven rows come back where the full period
        // gives four: the sale without an address and the two on the neighbouring days are now
        // included.
        sdtest::click(w.BitBtn2);
        QCOMPARE(w.GroupBox4->title(), kSalesCaption);
        QCOMPARE(shop::column(w.DBGridEh1, QStringLiteral("主机序列号")).size(),
                 7); // null address included

        sdtest::typeInto(w.Edit2, QStringLiteral("没有这个乡"));
        sdtest::click(w.BitBtn3);
        QCOMPARE(w.GroupBox4->title(), kRepairsCaption);
        QVERIFY(w.DBGridEh2->isVisible() && w.DBGridEh1->isHidden());
        // Changing to the repairs must not close or empty the sales query behind the hidden grid,
        // since its rows can still be printed from the menu.
        QCOMPARE(DM1->ADOQuery16->recordCount(), 3);
        QCOMPARE(DM1->ADOQuery15->recordCount(), 7); // hidden, kept

        sdtest::typeInto(w.Edit3, QStringLiteral("没有这个乡"));
        // Unpaid together with issued matches no entry in the filtered query. The four rows
        // expected below can therefore appear only if the payment choice is applied and the
        // invoice choice is ignored.
        choose(w.RadioGroup1, 2);
        choose(w.RadioGroup3, 0);
        sdtest::click(w.BitBtn5);
        QCOMPARE(w.GroupBox4->title(), kAccountsCaption);
        QCOMPARE(shop::column(w.DBGridEh3, QStringLiteral("日期")),
                 (QStringList{QStringLiteral("2024-03-04"), QStringLiteral("2024-03-05"),
                              QStringLiteral("2024-03-05"), QStringLiteral("2024-03-06")}));
        // 订购5 is the one entry here that the period query leaves out of the unpaid list. It adds
        // 10.00, so the sum goes from 2949.99 to 2959.99.
        QCOMPARE(sorted(shop::column(w.DBGridEh3, QStringLiteral("主机序列号"))),
                 sorted({QStringLiteral("SN-维修1"), QStringLiteral("SN-订购2"), QStringLiteral("SN-订购4"),
                         QStringLiteral("SN-订购5")}));
        QCOMPARE(w.DBGridEh3->footerText(6), QStringLiteral("2959.99"));
    }

    void repairSummaryAndTheStateOnShow() {
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        Thuizong w;
        w.show();
        QCOMPARE(w.GroupBox4->title(), kSalesCaption);
        // isHidden() tells whether a grid itself was hidden, independently of the window around
        // it. Only the sales grid is on display at first, to go with the sales caption.
        QVERIFY(!w.DBGridEh1->isHidden() && w.DBGridEh2->isHidden() && w.DBGridEh3->isHidden());
        // Position 0 means "all" for payment, but in the invoice groups checked next it is
        // position 2. Either way, a new window starts without narrowing anything down.
        QCOMPARE(w.RadioGroup1->itemIndex(), 0);
        for (ReportRadioGroup* g : {w.RadioGroup2, w.RadioGroup3, w.RadioGroup4})
            QCOMPARE(g->itemIndex(), 2);
        for (QDateEdit* d : {w.DateTimePicker1, w.DateTimePicker2, w.DateTimePicker3, w.DateTimePicker4,
                             w.DateTimePicker5, w.DateTimePicker6})
            QCOMPARE(d->date(), QDate::currentDate());

        shop::pickDate(w.DateTimePicker3, shop::kDay1);
        shop::pickDate(w.DateTimePicker4, shop::kDay3);
        // Position 1 asks for repairs without an invoice, which leaves two of the three.
        choose(w.RadioGroup4, 1);
        sdtest::click(w.BitBtn4);
        QCOMPARE(w.GroupBox4->title(), kRepairsCaption);
        QCOMPARE(sorted(shop::column(w.DBGridEh2, QStringLiteral("主机序列号"))),
                 (QStringList{QStringLiteral("SN-R1"), QStringLiteral("SN-R3")}));
        // As in the sales grid, one entry for each column, but with 13 columns: the count is at
        // index 2, the repair fees at 6 and the last sum at 12.
        QCOMPARE(shop::footers(w.DBGridEh2), (QStringList{{},
                                                          QStringLiteral("合计次数"),
                                                          QStringLiteral("2"),
                                                          {},
                                                          {},
                                                          QStringLiteral("维修费合计"),
                                                          QStringLiteral("230.00"),
                                                          {},
                                                          {},
                                                          {},
                                                          {},
                                                          {},
                                                          QStringLiteral("160.00")}));
    }

    void printingASummaryPrintsItsOwnGridEvenWhenHidden() {
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        // Enough sales for several pages; the three repairs fit on one.
        for (int id = 100; id < 260; ++id)
            fx.exec(QStringLiteral("insert into dinggou (id,日期,客户编号,客户名称,地址,价格,利润,发票) "
                                   "values (?,'2024-03-05',2,'李四','城关镇西街2号',10000,1000,1)"),
                    {id});
        Thuizong w;
        w.show();
        // Loads the sales first and then the repairs. The second click hides the sales grid but
        // leaves its rows loaded, which is the situation to be printed.
        sdtest::click(w.BitBtn2);
        sdtest::click(w.BitBtn3);
        QVERIFY(w.DBGridEh1->isHidden());

        // Triggers a print menu item, waits for its preview and returns the number of pages. The
        // failure values are negative so that they can't be taken for a count: -1 when no preview
        // opened, -2 when its title is wrong. The preview is looked up among the children of the
        // summary window.
        auto pagesOf = [&](QAction* item) {
            item->trigger();
            auto* preview = w.findChild<PrintPreviewWindow*>();
            if (!preview)
                return -1;
            // QTRY_VERIFY contains a plain return, which is not allowed in a lambda that returns
            // an int, hence the inner lambda without a result. After a timeout only the inner one
            // is left, and the page count is still read.
            [&] { QTRY_VERIFY(preview->previewWidget()->pageCount() > 0 && !preview->isBuilding()); }();
            const int pages = preview->previewWidget()->pageCount();
            const bool ok = preview->windowTitle() == QStringLiteral("打印预览");
            // Without this, the next call could find the old preview instead of the one it has
            // just opened.
            delete preview;
            return ok ? pages : -2;
        };
        QVERIFY(pagesOf(w.N1) > 1); // the hidden sales grid keeps its rows and prints them
        QCOMPARE(pagesOf(w.N2), 1);
        // Accounts never asked for: an empty table with its titles, one page.
        QCOMPARE(pagesOf(w.N3), 1);
    }

    void everyFilteredReportStatementIsIndexed() {
        // The checks depend on the wording of SQLite's "explain query plan", which a database
        // server does not share.
        if (sdtest::serverBackend())
            QSKIP("reads SQLite's query plans");
        sdtest::ProgramFolderFixture fx;
        QList<TableQuery> statements;
        const QStringList columns = {QStringLiteral("客户名称"), QStringLiteral("电话"),
                                     QStringLiteral("手机"), QStringLiteral("地址")};
        for (RecordTable t : {RecordTable::Sales, RecordTable::Repairs, RecordTable::Accounts}) {
            // Every table is combined with every invoice filter, as each filter can change the
            // condition and with it the index that SQLite picks.
            for (InvoiceFilter i : {InvoiceFilter::Issued, InvoiceFilter::NotIssued, InvoiceFilter::All})
                statements << historyByNumber(t, 1, i)
                           << periodSummary(fx.db().backend(), t, shop::kDay1, shop::kDay3, {}, i);
            // The result is dereferenced without a test, which requires each name in `columns` to
            // be one the function accepts; for other names it returns nothing, as the end of this
            // test shows.
            for (const QString& c : columns)
                statements << *historyByColumn(t, c, QStringLiteral("x"));
            statements << dayRecords(t, shop::kDay1) << historyBySerial(t, QStringLiteral("SN-1"));
        }
        // Adds the payment filters, which exist for the accounts only, both with a period and for
        // the full list.
        for (PaymentFilter p : {PaymentFilter::Paid, PaymentFilter::Unpaid})
            statements << periodSummary(fx.db().backend(), RecordTable::Accounts, shop::kDay1, shop::kDay3,
                                        {}, InvoiceFilter::All, p)
                       << unfilteredSummary(RecordTable::Accounts, p);
        statements << paymentsByNumber(1) << paymentsInPeriod(shop::kDay1, shop::kDay3);
        for (const QString& c : columns)
            statements << *paymentsByColumn(c, QStringLiteral("x"));

        for (const TableQuery& s : statements) {
            // The plan is requested with the statement's own parameters, so the text is exactly
            // what the program would run. The last column of each plan row holds the readable
            // description of that step.
            const auto plan = fx.rows(QStringLiteral("explain query plan ") + s.sql(), s.params);
            QStringList details;
            for (const QVariantList& row : plan)
                details << row.last().toString();
            const QString shown = s.sql() + QStringLiteral(" => ") + details.join(QStringLiteral(" | "));
            // Asks for at least one lookup through an index. The words must stand together: a step
            // reported as "USING COVERING INDEX" would not count here.
            QVERIFY2(details.join(QLatin1Char('\n')).contains(QStringLiteral("USING INDEX")),
                     qPrintable(shown));
            // One indexed step is not enough, since a statement of several parts could still walk
            // through another table. SQLite starts such a step with "SCAN " and a keyed lookup
            // with "SEARCH ".
            for (const QString& d : details)
                QVERIFY2(!d.startsWith(QStringLiteral("SCAN ")), qPrintable(shown));
        }
        // A summary of thousands of rows keeps only its rowids and footer sums in memory: a filter on
        // period, address part and invoice (and payment state for the account entries) finds them in
        // an index alone instead of reading each row of the period from the table.
        QList<TableQuery> summaries;
        // Uses an address part that can stand anywhere in the text. The period can narrow the
        // search, but the address has to be compared entry by entry, so it must be in the index as
        // well.
        for (RecordTable t : {RecordTable::Sales, RecordTable::Repairs})
            for (InvoiceFilter i : {InvoiceFilter::Issued, InvoiceFilter::NotIssued, InvoiceFilter::All})
                summaries << periodSummary(fx.db().backend(), t, shop::kDay1, shop::kDay3,
                                           QStringLiteral("镇"), i);
        for (PaymentFilter p : {PaymentFilter::Paid, PaymentFilter::Unpaid})
            for (InvoiceFilter i : {InvoiceFilter::Issued, InvoiceFilter::All})
                summaries << periodSummary(fx.db().backend(), RecordTable::Accounts, shop::kDay1, shop::kDay3,
                                           QStringLiteral("镇"), i, p);
        // 显示全部交款记录: every payment's rowid and 金额 in the list's order.
        summaries << allPayments();
        for (const TableQuery& s : summaries) {
            // Builds the reduced form of the summary: the rowid and the money columns of its
            // table, with the same source and order. Any other column in this list could force a
            // read from the table and spoil the check.
            QString narrow = QStringLiteral("select rowid");
            for (const QString& c : dialect::tableColumns(s.table))
                if (isMoneyColumn(c))
                    narrow += QLatin1Char(',') + c;
            narrow += QStringLiteral(" from ") + s.source();
            // The order belongs to the check: sorting by a column that is missing from the index
            // would need the table rows again. Without an order the clause is left out, as an
            // empty "order by" is not valid SQL.
            if (!s.orderBy.isEmpty())
                narrow += QStringLiteral(" order by ") + s.orderBy;
            QStringList details;
            for (const QVariantList& row : fx.rows(QStringLiteral("explain query plan ") + narrow, s.params))
                details << row.last().toString();
            // SQLite reports a covering index when every value a step needs is in the index, so
            // the table itself is not read.
            QVERIFY2(details.join(QLatin1Char('\n')).contains(QStringLiteral("COVERING INDEX")),
                     qPrintable(narrow + QStringLiteral(" => ") + details.join(QStringLiteral(" | "))));
        }
        // Only the known columns reach a statement.
        QVERIFY(!historyByColumn(RecordTable::Sales, QStringLiteral("1=1 or 地址"), {}));
        // 金额 is the money column of the payments, yet it is not one to search by, so no statement
        // comes back. A column name can't be bound as a parameter and becomes part of the SQL
        // text, which is why unknown names are turned away before a statement is built.
        QVERIFY(!paymentsByColumn(QStringLiteral("金额"), {}));
    }
};

SD_TEST_MAIN(TestSummary)
#include "test_summary.moc"
