/*
 * Checks that amounts and titles can be read in full in the report, customer and correction
 * windows at the size they open with. One shop's records, with a very long customer name and very
 * large sums, are written before the main window is created. Each window is then opened, its query
 * run where it needs one, and its filled grids are measured against the pixel width of their
 * texts. The list of 补收欠款 is a plain table view, so the same rules are checked for it separately
 * at the end.
 */
#include "gui/app/TMAIN.h"
#include "gui/masterdata/Tkehu.h"
#include "gui/reports/Tchaxun.h"
#include "gui/reports/Thuizong.h"
#include "gui/reports/Tjiaokuanjilu.h"
#include "gui/reports/Tyiri.h"
#include "gui/transactions/Tbushou.h"
#include "gui/transactions/Tdingxiugai.h"
#include "gui/transactions/Tweixiugai.h"
#include "gui/ui/DBGrid.h"
#include "reports/test_history_shop.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

using namespace sd;

namespace {

// The sales, repairs, entries and payments all carry this date, so the windows that ask for a day
// or a range find them when it is picked.
const QDate kDay(2024, 3, 5);
const QString kLongName = QStringLiteral("城关镇新星电脑科技有限公司第一分店维修部");
const QString kLongAddress = QStringLiteral("城关镇东大街幸福路一百二十三号新星电脑城二楼东侧");
// Compared with a grid column's field name, not with its title, which may be worded or broken
// differently.
const QStringList kMoneyFields = {QStringLiteral("价格"), QStringLiteral("利润"), QStringLiteral("维修费"),
                                  QStringLiteral("应付金额"), QStringLiteral("金额")};

// One customer with a long name and address, two sales, two repairs and their unpaid entries, and
// two payments: the largest sums a small shop's window shows (9 999 999.99) beside ordinary ones.
void fill(sdtest::ProgramFolderFixture& fx) {
    // The customer number is fixed at 1, which the later statements repeat and the query window is
    // given. The values do not follow the column names: 身份证号 takes 张工程师 and 出生年 an 18-character
    // code.
    fx.exec(QStringLiteral(
                "insert into 客户信息 (客户编号,客户名称,身份证号,电话,手机,地址,出生年,备注,起用日期) "
                "values (1,?,?,?,?,?,?,?,?)"),
            {kLongName, QStringLiteral("张工程师"), QStringLiteral("6781234"), QStringLiteral("13900000001"),
             kLongAddress, QStringLiteral("91440300MA5XXXXX1A"),
             QStringLiteral("老客户，每年春节前采购一批办公电脑"), QStringLiteral("2024-01-01")});
    // The order of the bound values must follow the column list, skipping the literals for
    // customer number, 发票 and 经手人.
    const QString sale = QStringLiteral(
        "insert into dinggou "
        "(id,日期,客户编号,客户名称,身份证号,电话,手机,地址,出生年,订购型号,主机序列号,价格,"
        "利润,发票,发票号码,客服人员,经手人,备注) values (?,?,1,?,?,?,?,?,?,?,?,?,?,1,?,?,'0001',?)");
    const QString repair =
        QStringLiteral("insert into 维修记录 "
                       "(id,日期,客户编号,客户名称,身份证号,电话,手机,地址,出生年,维修项目,主机序列号,维修费,"
                       "利润,发票,发票号码,经手人,备注) values (?,?,1,?,?,?,?,?,?,?,?,?,?,1,?,'0001',?)");
    // 未付款 marks the entry as still owed, which is what the list of 补收欠款 is expected to show.
    const QString entry =
        QStringLiteral("insert into 帐款明细 "
                       "(id,日期,客户编号,客户名称,电话,手机,地址,主机序列号,应付金额,付款情况,发票,发票号码,"
                       "经手人,备注) values (?,?,1,?,?,?,?,?,?,'未付款',1,?,'0001',?)");
    const QString payment =
        QStringLiteral("insert into 收款记录 (日期,客户编号,客户名称,电话,手机,地址,主机序列号,"
                       "金额,经手人) values (?,1,?,?,?,?,?,?,'0001')");
    const QString date = kDay.toString(Qt::ISODate);
    const char* amounts[] = {"9999999.99", "115266.50"};
    // Counts from 1 because i is also the record id and the last digit of the serial and invoice
    // numbers: i = 1 gives 9999999.99 and PC8A3K21, i = 2 gives 115266.50 and PC8A3K22.
    for (int i = 1; i <= 2; ++i) {
        const QVariant amount = shop::yuan(amounts[i - 1]);
        const QString serial = QStringLiteral("PC8A3K2%1").arg(i);
        const QString remark = QStringLiteral("整机三年保修，另送键盘鼠标和一年上门服务，发票随货寄出");
        // The amount is bound twice, for 价格 and 利润, so both columns must hold the widest sum.
        fx.exec(sale, {i, date, kLongName, QStringLiteral("张工程师"), QStringLiteral("6781234"),
                       QStringLiteral("13900000001"), kLongAddress, QStringLiteral("91440300MA5XXXXX1A"),
                       QStringLiteral("联想启天M437商用台式电脑i7/16G/1T"), serial, amount, amount,
                       QStringLiteral("0001234%1").arg(i), QStringLiteral("王小明"), remark});
        fx.exec(repair, {i, date, kLongName, QStringLiteral("张工程师"), QStringLiteral("6781234"),
                         QStringLiteral("13900000001"), kLongAddress, QStringLiteral("91440300MA5XXXXX1A"),
                         QStringLiteral("主板维修"), serial, amount, amount,
                         QStringLiteral("0001235%1").arg(i), remark});
        // The ids become 订购1, 维修1, 订购2 and 维修2, so the two rounds leave four unpaid entries.
        for (const QString& kind : {QStringLiteral("订购"), QStringLiteral("维修")})
            fx.exec(entry, {QString(kind + QString::number(i)), date, kLongName, QStringLiteral("6781234"),
                            QStringLiteral("13900000001"), kLongAddress, serial, amount,
                            QStringLiteral("0001234%1").arg(i), remark});
        fx.exec(payment, {date, kLongName, QStringLiteral("6781234"), QStringLiteral("13900000001"),
                          kLongAddress, serial, amount});
    }
}

// Pixels in the widget's own font. Header, cells and footer may use different fonts, so callers
// pass the widget that draws the text.
int textWidth(const QWidget* widget, const QString& text) {
    return widget->fontMetrics().horizontalAdvance(text);
}

// Every title whole; every money column, its cells and its footer whole and inside the view without
// scrolling; the long name, where it is cut, with the whole name as its tooltip. Counts the cut names.
void checkGrid(DBGrid* grid, const QString& where, int* namesCut) {
    QTableView* view = grid->view();
    QHeaderView* header = view->horizontalHeader();
    QAbstractItemModel* model = view->model();
    const QString at = where + QLatin1Char('/') + grid->objectName();
    // Without rows the cell loops below would pass having checked nothing. A failed check returns
    // from this function alone; the test is still marked as failed, but the caller goes on to its
    // next grid.
    QVERIFY2(model->rowCount() > 0, qPrintable(at));
    // The column positions below are relative to the viewport, so they describe the opening view
    // just while nothing is scrolled.
    QCOMPARE(view->horizontalScrollBar()->value(), 0);
    const int viewWidth = view->viewport()->width();
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString field = grid->columns().value(c).field;
        const QString title = model->headerData(c, Qt::Horizontal).toString();
        // Texts must leave 4 pixels of the column free: a column 100 wide may hold a text of at
        // most 96.
        const int width = header->sectionSize(c);
        const QString column = at + QLatin1Char('/') + title;
        // A title may take two lines; each is whole.
        for (const QString& line : title.split(QLatin1Char('\n')))
            QVERIFY2(textWidth(header, line) <= width - 4,
                     qPrintable(column + QStringLiteral(" title in %1").arg(width)));
        // Empty for a column without a total, which then has nothing to measure.
        const QString footer = grid->footerText(c);
        if (!footer.isEmpty()) {
            const QWidget* footerRow = grid->findChild<QWidget*>(QStringLiteral("footer"));
            QVERIFY2(textWidth(footerRow, footer) <= width - 4,
                     qPrintable(column + QStringLiteral(" footer ") + footer));
        }
        if (kMoneyFields.contains(field)) {
            // With a view 700 wide, a money column 90 wide passes at 600, as it ends at 690, and
            // fails at 620, where it would end at 710.
            const int left = header->sectionViewportPosition(c);
            QVERIFY2(
                left >= 0 && left + width <= viewWidth,
                qPrintable(column + QStringLiteral(" at %1+%2 of %3").arg(left).arg(width).arg(viewWidth)));
            for (int row = 0; row < model->rowCount(); ++row) {
                const QString text = model->index(row, c).data().toString();
                QVERIFY2(textWidth(view, text) <= width - 4, qPrintable(column + QLatin1Char(' ') + text));
            }
        }
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, c);
            // The name is found by its text, whatever the column is called, so a grid that does
            // not show it adds nothing to the count.
            if (index.data().toString() != kLongName)
                continue;
            // The same 4 pixels as above: in a column of 100 a name of 96 counts as whole and one
            // of 97 as cut.
            if (textWidth(view, kLongName) + 4 > width) {
                QCOMPARE(index.data(Qt::ToolTipRole).toString(), kLongName);
                ++*namesCut;
            } else {
                // A name that fits must have no tooltip at all, as it would just repeat the cell.
                QVERIFY(index.data(Qt::ToolTipRole).isNull());
            }
        }
    }
}

} // namespace

class TestColumnsInView : public QObject {
    Q_OBJECT
private slots:
    void totalsAndTitlesStayWholeAtEveryWindowsOpeningSize() {
        sdtest::ProgramFolderFixture fx;
        fill(fx);
        TMAIN main;
        main.resize(1400, 1000);
        main.show();
        // Gives the content of the window that is active after the trigger, or null when there is
        // none. The qobject_cast at each call turns null or a window of another class into null,
        // which the QVERIFY after it reports.
        auto open = [&](QAction* action) {
            action->setEnabled(true);
            action->trigger();
            QMdiSubWindow* sub = main.mdiArea()->activeSubWindow();
            return sub ? sub->widget() : nullptr;
        };
        int namesCut = 0;
        auto grids = [](QWidget* window) {
            QList<DBGrid*> shown;
            // Hidden and empty grids are left out, so this has to be called after the window's
            // query has run. The grid counts expected below are therefore counts of grids with
            // results on screen.
            for (DBGrid* g : window->findChildren<DBGrid*>())
                if (g->isVisible() && g->view()->model() && g->view()->model()->rowCount() > 0)
                    shown << g;
            return shown;
        };

        auto* kehu = qobject_cast<Tkehu*>(open(main.N32));
        QVERIFY(kehu);
        for (DBGrid* g : grids(kehu))
            checkGrid(g, QStringLiteral("客户资料"), &namesCut);

        auto* chaxun = qobject_cast<Tchaxun*>(open(main.N30));
        QVERIFY(chaxun);
        // The customer number from fill(); Enter starts the query, and three grids must then have
        // rows.
        sdtest::typeInto(chaxun->Edit4, QStringLiteral("1"));
        sdtest::pressEnter(chaxun->Edit4);
        QCOMPARE(grids(chaxun).size(), 3);
        for (DBGrid* g : grids(chaxun))
            checkGrid(g, QStringLiteral("查询客户所有资料"), &namesCut);

        auto* jiaokuan = qobject_cast<Tjiaokuanjilu*>(open(main.N34));
        QVERIFY(jiaokuan);
        sdtest::click(jiaokuan->BitBtn3);
        QCOMPARE(grids(jiaokuan).size(), 1);
        checkGrid(grids(jiaokuan)[0], QStringLiteral("交款记录"), &namesCut);

        auto* yiri = qobject_cast<Tyiri*>(open(main.N5));
        QVERIFY(yiri);
        // Picked before the click, since the records exist on this day alone.
        shop::pickDate(yiri->DateTimePicker1, kDay);
        sdtest::click(yiri->BitBtn1);
        QCOMPARE(grids(yiri).size(), 3);
        for (DBGrid* g : grids(yiri))
            checkGrid(g, QStringLiteral("一日一览"), &namesCut);

        auto* huizong = qobject_cast<Thuizong*>(open(main.N40));
        QVERIFY(huizong);
        // The window has three summaries, each with its own pair of dates and its own button.
        const struct {
            QDateEdit* from;
            QDateEdit* to;
            QPushButton* run;
        } summaries[] = {{huizong->DateTimePicker1, huizong->DateTimePicker2, huizong->BitBtn1},
                         {huizong->DateTimePicker3, huizong->DateTimePicker4, huizong->BitBtn4},
                         {huizong->DateTimePicker5, huizong->DateTimePicker6, huizong->BitBtn6}};
        for (const auto& s : summaries) {
            // Both ends are the same day, so the range has to include its limits for any row to
            // appear.
            shop::pickDate(s.from, kDay);
            shop::pickDate(s.to, kDay);
            sdtest::click(s.run);
            // One grid at a time: a grid left visible with rows from the previous summary would
            // make this two.
            QCOMPARE(grids(huizong).size(), 1);
            checkGrid(grids(huizong)[0], QStringLiteral("汇总"), &namesCut);
        }

        // Both windows are handled through their common class RecordCorrectionWindow, and the
        // window's title tells them apart in a failure message.
        for (QAction* action : {main.N38, main.N39}) {
            auto* window = qobject_cast<RecordCorrectionWindow*>(open(action));
            QVERIFY(window);
            sdtest::click(window->BitBtn4);
            QVERIFY(!grids(window).isEmpty());
            for (DBGrid* g : grids(window))
                checkGrid(g, window->windowTitle(), &namesCut);
        }
        // Shows that the tooltip check for cut names really ran in at least one of the grids
        // above.
        QVERIFY(namesCut > 0);

        // 补收欠款's list: ids, amounts and titles whole, the amounts in view; the name cut.
        auto* bushou = qobject_cast<Tbushou*>(open(main.N28));
        QVERIFY(bushou);
        sdtest::click(bushou->BitBtn2);
        QTableView* list = bushou->ListView1;
        QHeaderView* header = list->horizontalHeader();
        // Two sales and two repairs, each with one unpaid entry.
        QCOMPARE(list->model()->rowCount(), 4);
        QCOMPARE(list->horizontalScrollBar()->value(), 0);
        // The first column also draws a tick box, which takes room from its text: with a box of 13
        // pixels a column of 100 leaves 83 for the text.
        const int tickBox = list->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list);
        bool cut = false;
        for (int c = 0; c < list->model()->columnCount(); ++c) {
            const QString title = list->model()->headerData(c, Qt::Horizontal).toString();
            const int width = header->sectionSize(c);
            QVERIFY2(textWidth(header, title) <= width - 4, qPrintable(title));
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QModelIndex index = list->model()->index(row, c);
                const QString text = index.data().toString();
                if (title == QStringLiteral("客户名称")) {
                    QCOMPARE(text, kLongName);
                    // Stricter than in checkGrid: here the name must be wider than the whole
                    // column, so it is certain to be cut and the tooltip is required.
                    QVERIFY(textWidth(list, text) > width);
                    QCOMPARE(index.data(Qt::ToolTipRole).toString(), kLongName);
                    cut = true;
                } else if (title != QStringLiteral("地址") && title != QStringLiteral("备注")) {
                    // Address and remark are exempt and may be cut; the other columns must show
                    // their text whole.
                    QVERIFY2(textWidth(list, text) + (c == 0 ? tickBox : 0) <= width - 4,
                             qPrintable(title + QLatin1Char(' ') + text));
                }
            }
            if (title == QStringLiteral("应付金额")) {
                const int left = header->sectionViewportPosition(c);
                QVERIFY(left >= 0 && left + width <= list->viewport()->width());
            }
        }
        // Fails if no column is titled 客户名称, in which case the checks on the name would have been
        // skipped unnoticed.
        QVERIFY(cut);
    }
};

SD_TEST_MAIN(TestColumnsInView)
#include "test_columnsinview.moc"
