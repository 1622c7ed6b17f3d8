/*
 * Checks the data grid on real query results, then the amount filter and the Enter-key chain on
 * bare widgets. The grid tests share one path: rows go into a fixture's database, a DBGrid is
 * bound to a data source with a column list, the matching query is opened, and the test reads back
 * cell texts, footers, widths or the current row. The fixture is declared before the grid, so the
 * grid is destroyed while its query still exists. Texts painted by the footer can't be read from
 * the widget, so a recording paint device captures them with their positions.
 */
#include "core/data/Money.h"
#include "gui/ui/AmountFilter.h"
#include "gui/ui/DBGrid.h"
#include "gui/ui/EnterChain.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolTip>
#include <QWidget>

using namespace sd;

namespace {

// The amount is passed as it is stored, in ten-thousandths: 1005000 is shown as 100.50 and 1 as
// 0.00. It is a QVariant so that a test can pass an invalid one and get a NULL amount, which is
// shown as an empty cell and adds nothing to the sum.
void addPayment(sdtest::ProgramFolderFixture& fx, const QString& date, int customer, const QString& name,
                const QVariant& units) {
    // Values are bound by position, so the list must keep the order of the column names: the
    // customer number comes before the name here, while the grid's columns have them the other way
    // round.
    fx.exec(QStringLiteral("insert into 收款记录 (日期, 客户编号, 客户名称, 金额) values (?, ?, ?, ?)"),
            {date, customer, name, units});
}

// The order fixes the indexes used throughout the tests: 0 date, 1 customer name, 2 customer
// number, 3 amount. Their footers are a fixed label, a row count, none, and a sum. A new list is
// returned on each call, so a test can change a footer in its own copy without affecting the
// others.
QList<GridColumn> paymentColumns() {
    return {
        {QStringLiteral("日期"), QStringLiteral("交款日期"), 80, Qt::AlignCenter, GridColumn::Footer::Text,
         QStringLiteral("合计")},
        {QStringLiteral("客户名称"),
         QStringLiteral("客户名称"),
         120,
         Qt::AlignCenter,
         GridColumn::Footer::Count,
         {}},
        {QStringLiteral("客户编号"), QStringLiteral("客户编号"), 60},
        {QStringLiteral("金额"), QStringLiteral("金额"), 80, Qt::AlignRight, GridColumn::Footer::Sum, {}}};
}

// A paint device that keeps every text drawn on it, where it was drawn and how wide it was.
class TextRecorder : public QPaintDevice {
public:
    // Positions are taken after the painter's transform, so they can be compared directly with
    // section positions. The baseline is the vertical coordinate of the text and serves to
    // recognise pieces of one line.
    struct Text {
        QString text;
        qreal left, right, baseline;
    };

    explicit TextRecorder(QSize size) : m_size(size) {}
    // Painting starts through this const method but needs a non-const engine to write to, which is
    // why the engine member is mutable.
    QPaintEngine* paintEngine() const override { return &m_engine; }
    // The reference points into the recorder's own engine and is valid only as long as the
    // recorder; a caller that outlives it has to copy the list.
    const QList<Text>& texts() const { return m_engine.texts; }

protected:
    // QPainter and the widget's render ask for these values before drawing. The size is the one
    // given at construction and the pixel ratio is 1, so one recorded unit equals one widget
    // pixel, whatever the screen's scaling.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects this metric as the ratio multiplied by its fixed scale factor, so a ratio
            // of 1 is returned as the factor itself and not as 1.
            return static_cast<int>(devicePixelRatioFScale());
        case PdmNumColors:
            return INT_MAX;
        default:
            return 96;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        // With every feature claimed, QPainter passes its calls on instead of emulating what an
        // engine lacks. Text therefore arrives in the painter's logical coordinates, and the
        // engine has to apply the transform itself.
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        // Pixmaps and paths are dropped, since only texts are compared; state changes need no
        // handling because the transform is read from the painter when a text arrives.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        // Maps the start and the end of the piece to device coordinates, then either extends the
        // last text or adds a new one. For example, "合计" ending at 52.0 followed by "…" starting
        // at 52.0 on the same baseline becomes "合计…" with its right edge moved. Only the last text
        // is compared, so pieces join only when they arrive one after another from left to right.
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            const QTransform t = painter()->combinedTransform();
            const QPointF a = t.map(p);
            const QPointF b = t.map(p + QPointF(item.width(), 0));
            // A text drawn in several fonts (a CJK face, another for "…") arrives in pieces.
            if (!texts.isEmpty() && qAbs(texts.last().baseline - a.y()) < 0.5 &&
                qAbs(texts.last().right - a.x()) < 0.5) {
                texts.last().text += item.text();
                texts.last().right = b.x();
                return;
            }
            texts << Text{item.text(), a.x(), b.x(), a.y()};
        }
        Type type() const override { return QPaintEngine::User; }
        QList<Text> texts;
    };
    QSize m_size;
    mutable Engine m_engine;
};

// The texts a widget draws, in its own coordinates.
QList<TextRecorder::Text> drawnTexts(QWidget* widget) {
    TextRecorder recorder(widget->size());
    // The zero offset keeps recorded positions equal to the widget's own coordinates, and the
    // empty region means the whole widget. Passing DrawChildren alone leaves out the window
    // background, which render would draw by default. The list is returned by value, so it
    // survives the recorder.
    widget->render(&recorder, QPoint(), QRegion(), QWidget::DrawChildren);
    return recorder.texts();
}

// Reads one column top to bottom as the user sees it: formatted texts, in the grid's present row
// order. After a sort the result follows the sorted order, which the sorting test relies on. An
// open query is expected, since its record count sets the number of rows.
QStringList column(DBGrid& grid, int c) {
    QStringList out;
    for (int row = 0; row < grid.query()->recordCount(); ++row)
        out << grid.cellText(row, c);
    return out;
}

} // namespace

// Qt Test runs the private slots one by one; a slot with a partner ending in _data runs once for
// each row that partner adds. The slots that use a database each build their own fixture, so rows,
// triggers and sort orders from one don't reach the next.
class TestDBGrid : public QObject {
    Q_OBJECT
private slots:
    void showsColumnsFootersAndFollowsTheQuery() {
        sdtest::ProgramFolderFixture fx;
        addPayment(fx, QStringLiteral("2026-03-02"), 2, QStringLiteral("乙"), 1005000);
        addPayment(fx, QStringLiteral("2026-03-01"), 1, QStringLiteral("甲"), 1);
        addPayment(fx, QStringLiteral("2026-03-03"), 1, QStringLiteral("甲"), QVariant());
        DBGrid grid;
        grid.setDataSource(fx.dm()->DataSource9);
        grid.setColumns(paymentColumns());
        grid.resize(600, 300);
        grid.show();
        // The query is opened after the grid has been bound and given its columns, so the rows and
        // footers checked below can only have arrived through the data source, without any refresh
        // call on the grid.
        QVERIFY(fx.dm()->ADOQuery9->openTable({QStringLiteral("收款记录")}));
        QCOMPARE(grid.view()->model()->rowCount(), 3);
        QCOMPARE(grid.view()->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("金额"));
        // The three stored values cover the formatting cases: 1005000 gives 100.50, 1 is a
        // ten-thousandth and rounds to 0.00, and NULL gives an empty text instead of a zero.
        QCOMPARE(column(grid, 3), (QStringList{QStringLiteral("100.50"), QStringLiteral("0.00"), QString()}));
        QCOMPARE(grid.footerText(0), QStringLiteral("合计"));
        QCOMPARE(grid.footerText(1), QStringLiteral("3"));
        QCOMPARE(grid.footerText(2), QString());
        QCOMPARE(grid.footerText(3), QStringLiteral("100.50"));
        // The sum is kept in stored units and rounded only for display: 1005000 + 1 = 1005001,
        // although the footer text reads 100.50. Adding the rounded cell texts would lose the last
        // unit.
        QCOMPARE(grid.footerNumber(3)->units(), 1005001LL);
        // Columns fill the width.
        int total = 0;
        for (int c = 0; c < 4; ++c)
            total += grid.view()->horizontalHeader()->sectionSize(c);
        // The few pixels of tolerance allow for rounding when the width is shared out among the
        // columns.
        QVERIFY(qAbs(total - grid.view()->viewport()->width()) <= 8);
        // Current row in step both ways.
        grid.view()->setCurrentIndex(grid.view()->model()->index(2, 1));
        // Selecting in the view moves the query's current row, and moving the query moves the
        // view's selection. Both directions are checked with different rows, 2 and then 0, so a
        // value left over from the first step can't satisfy the second.
        QCOMPARE(fx.dm()->ADOQuery9->currentRow(), 2);
        fx.dm()->ADOQuery9->first();
        QCOMPARE(grid.view()->currentIndex().row(), 0);
        // A new result replaces rows and footers.
        QVERIFY(
            fx.dm()->ADOQuery9->openTable({QStringLiteral("收款记录"), QStringLiteral("客户编号=?"), {2}}));
        QCOMPARE(grid.footerText(1), QStringLiteral("1"));
        QCOMPARE(grid.footerText(3), QStringLiteral("100.50"));
    }

    // A sum is exact, or says it is out of range: amounts stored before the limit on typed
    // amounts (a legacy file) can add up past the 64-bit range, and must not show wrapped.
    void sumFootersNeverWrap_data() {
        QTest::addColumn<QString>("sql"); // empty: the table query of dinggou
        QTest::addColumn<int>("fillers");
        QTest::newRow("rows read at once") << QStringLiteral("select 日期, 价格, 利润 from dinggou") << 0;
        QTest::newRow("rows of a table") << QString() << 0;
        // The 1100 filler rows hold zero in both summed columns, so this case has 1102 rows but
        // the same sums as the other two. That lets the three cases share their expected sums,
        // with only the count depending on the number of fillers.
        QTest::newRow("large result summed by the database") << QString() << 1100;
    }
    void sumFootersNeverWrap() {
        QFETCH(QString, sql);
        QFETCH(int, fillers);
        sdtest::ProgramFolderFixture fx;
        // Opens the same data either by free SQL or as a table, depending on the test row. It is
        // called again after the update below, so the second reading takes the same route as the
        // first.
        auto open = [&] {
            Query* q = fx.dm()->ADOQuery9;
            return sql.isEmpty() ? q->openTable({QStringLiteral("dinggou")}) : q->open(sql, {});
        };
        {
            // One transaction around the fillers avoids a commit for each of the 1100 inserts.
            // With zero fillers it is empty, and the commit must still succeed.
            Transaction tx(fx.db());
            for (int i = 0; i < fillers; ++i)
                fx.exec(QStringLiteral("insert into dinggou (日期, 价格, 利润) values ('2026-03-01', 0, 0)"));
            QVERIFY(tx.commit());
        }
        // Stored in ten-thousandths this is 5,000,000,000,000,000,000, which fits a signed 64-bit
        // integer (maximum about 9.22e18). Two of them make 1e19, which doesn't, so each row is
        // valid while the sum overflows.
        const QVariant stored = Money::parseStored(QStringLiteral("500000000000000"))->toVariant();
        for (int i = 0; i < 2; ++i)
            fx.exec(QStringLiteral("insert into dinggou (日期, 价格, 利润) values ('2026-03-02', ?, 10000)"),
                    {stored});
        DBGrid grid;
        grid.setDataSource(fx.dm()->DataSource9);
        grid.setColumns({{QStringLiteral("日期"),
                          QStringLiteral("日期"),
                          80,
                          Qt::AlignCenter,
                          GridColumn::Footer::Count,
                          {}},
                         {QStringLiteral("价格"),
                          QStringLiteral("价格"),
                          80,
                          Qt::AlignRight,
                          GridColumn::Footer::Sum,
                          {}},
                         {QStringLiteral("利润"),
                          QStringLiteral("利润"),
                          80,
                          Qt::AlignRight,
                          GridColumn::Footer::Sum,
                          {}}});
        QVERIFY(open());
        QCOMPARE(grid.footerText(0), QString::number(fillers + 2));
        QCOMPARE(grid.footerText(1), kSumOutOfRange);
        // The number is absent as well as the text being replaced, so code that asks for the
        // footer's value can't pick up a wrapped sum.
        QCOMPARE(grid.footerNumber(1), std::nullopt);
        // An overflow in one column leaves its neighbour alone: 10000 + 10000 = 20000 units is
        // 2.00.
        QCOMPARE(grid.footerText(2), QStringLiteral("2.00"));

        // Two amounts at the limit add up exactly.
        fx.exec(QStringLiteral("update dinggou set 价格=? where 价格<>0"),
                {Money::fromYuan(10'000'000).toVariant()});
        // The footers belong to the result that was read, so the updated prices count only after
        // reopening. The fillers keep their zero price, and 2 × 100,000,000,000 units gives
        // 20000000.00.
        QVERIFY(open());
        QCOMPARE(grid.footerText(1), QStringLiteral("20000000.00"));
    }

    // A narrow grid keeps numbers and dates whole (scrolling instead), right-aligns money and
    // counts, and elides at the end whatever text still does not fit — footers included.
    void narrowGridShowsNumbersWholeAndElidesTextAtItsEnd() {
        sdtest::ProgramFolderFixture fx;
        addPayment(fx, QStringLiteral("2025-03-01"), 1, QStringLiteral("甲"), 123709638900LL);
        addPayment(fx, QStringLiteral("2025-03-02"), 2, QStringLiteral("乙"), 0);
        DBGrid grid;
        grid.setDataSource(fx.dm()->DataSource9);
        QList<GridColumn> columns = paymentColumns();
        // Much longer than the date column it stands under, so this label has to be cut. The test
        // depends on that: with a label that fits, no text ending in "…" would be found at the
        // end.
        columns[0].footerText = QStringLiteral("合计金额合计金额合计金额");
        grid.setColumns(columns);
        // The designed widths add up to 340 (80 + 120 + 60 + 80), so at 220 the columns can't all
        // be visible and the view has to scroll.
        grid.resize(220, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QVERIFY(fx.dm()->ADOQuery9->openTable({QStringLiteral("收款记录")}));
        QCOMPARE(grid.footerText(3), QStringLiteral("12370963.89"));
        // Lets pending layout and paint events run before the section sizes and the scroll range
        // are read.
        QCoreApplication::processEvents();

        QHeaderView* header = grid.view()->horizontalHeader();
        const QFontMetrics fm = grid.view()->fontMetrics();
        QVERIFY(header->sectionSize(0) > fm.horizontalAdvance(QStringLiteral("2025-03-01")));
        QVERIFY(header->sectionSize(3) > fm.horizontalAdvance(QStringLiteral("12370963.89")));
        QVERIFY(grid.view()->horizontalScrollBar()->maximum() > 0);
        const auto alignment = [&](int c) {
            return Qt::Alignment(grid.view()->model()->index(0, c).data(Qt::TextAlignmentRole).toInt());
        };
        QVERIFY(alignment(3) & Qt::AlignRight);
        QVERIFY(alignment(1) & Qt::AlignHCenter);

        // What the footer draws, at every scroll position: each text whole inside the visible part
        // of its cell, or cut at its end with "…".
        QWidget* footer = grid.findChild<QWidget*>(QStringLiteral("footer"));
        QVERIFY(footer);
        // Section positions are relative to the view's viewport, while footer texts are recorded
        // in the footer's coordinates. The frame and the row header lie to the left of the
        // viewport, so their widths have to be added before the two can be compared.
        const int offset = grid.view()->frameWidth() + grid.view()->verticalHeader()->width();
        const int viewRight = offset + grid.view()->viewport()->width();
        QScrollBar* scroll = grid.view()->horizontalScrollBar();
        QStringList drawn;
        // Steps by 5 pixels, with the last step clamped so that the far end is included even if
        // the maximum is not a multiple of 5. With a maximum of 12 the positions are 0, 5, 10 and
        // 12.
        for (int position = 0; position < scroll->maximum() + 5; position += 5) {
            scroll->setValue(std::min(position, scroll->maximum()));
            for (const TextRecorder::Text& t : drawnTexts(footer)) {
                drawn << t.text;
                // An empty value marks a text that was cut. Such a text is later compared without
                // its last character, the "…", as a beginning of the footer's text; an uncut one
                // must match the footer exactly.
                const QString full = t.text.endsWith(QChar(0x2026)) ? QString() : t.text;
                bool placed = false;
                for (int c = 0; c < 4; ++c) {
                    // Clips the cell to the part that is on screen. A half-scrolled column offers
                    // less room than its section size, and a text that fits the whole section but
                    // sticks out of the visible part has to fail.
                    const int left = std::max(offset, offset + header->sectionViewportPosition(c));
                    const int right = std::min(viewRight, offset + header->sectionViewportPosition(c) +
                                                              header->sectionSize(c));
                    if (t.left >= left - 0.5 && t.right <= right + 0.5) {
                        placed = true;
                        const QString text = grid.footerText(c);
                        QVERIFY2(full.isEmpty() ? text.startsWith(t.text.chopped(1)) : full == text,
                                 qPrintable(t.text));
                    }
                }
                QVERIFY2(placed, qPrintable(QStringLiteral("%1 drawn at %2..%3 (scrolled %4)")
                                                .arg(t.text)
                                                .arg(t.left)
                                                .arg(t.right)
                                                .arg(position)));
            }
        }
        QVERIFY2(drawn.contains(QStringLiteral("12370963.89")), qPrintable(drawn.join(u'|')));
        // The row count of the two payments, which shows that the count footer is drawn whole at
        // some scroll position.
        QVERIFY2(drawn.contains(QStringLiteral("2")), qPrintable(drawn.join(u'|')));
        // Without this check the loop would also pass if the long label were not drawn at all,
        // since it judges only the texts it finds.
        QVERIFY2(
            std::any_of(drawn.begin(), drawn.end(),
                        [](const QString& t) { return t.startsWith(u'合') && t.endsWith(QChar(0x2026)); }),
            qPrintable(drawn.join(u'|')));
    }

    // Rows beyond those measured at opening widen their column when they come into view.
    void aWiderNumberFurtherDownWidensItsColumn() {
        sdtest::ProgramFolderFixture fx;
        for (int i = 0; i < 300; ++i)
            addPayment(fx, QStringLiteral("2025-03-01"), i, QStringLiteral("甲"), 10000);
        // Customer number 999 puts this row last in the ordered result, far below the visible
        // rows. The 300 rows before it show 1.00 and need little width.
        addPayment(fx, QStringLiteral("2025-03-02"), 999, QStringLiteral("乙"), -9876543210000LL);
        DBGrid grid;
        grid.setDataSource(fx.dm()->DataSource9);
        QList<GridColumn> columns = paymentColumns();
        // The sum over these rows is about as long as the wide amount itself. Without a footer, a
        // widening of the column can come only from the row scrolled into view.
        columns[3].footer = GridColumn::Footer::None;
        grid.setColumns(columns);
        grid.resize(300, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QVERIFY(
            fx.dm()->ADOQuery9->openTable({QStringLiteral("收款记录"), {}, {}, QStringLiteral("客户编号")}));
        const int needed = grid.view()->fontMetrics().horizontalAdvance(QStringLiteral("-987654321.00"));
        QHeaderView* header = grid.view()->horizontalHeader();
        // Confirms the starting point: the wide amount has not been taken into account yet. If the
        // column were already wide enough, the check after scrolling would prove nothing.
        QVERIFY(header->sectionSize(3) < needed);
        grid.view()->scrollToBottom();
        grid.view()->viewport()->repaint();
        // Polls while events are processed, so the widening may take place during the repaint or
        // shortly after it.
        QTRY_VERIFY2(header->sectionSize(3) > needed, qPrintable(QString::number(header->sectionSize(3))));
    }

    // A grid not shown while its query changes (another window's list over the same query) is
    // measured and takes up the current row when it is shown.
    void aGridNotShownCatchesUpWhenShown() {
        sdtest::ProgramFolderFixture fx;
        addPayment(fx, QStringLiteral("2025-03-01"), 1, QStringLiteral("甲"), 10000);
        addPayment(fx, QStringLiteral("2025-03-02"), 2, QStringLiteral("乙"), -9876543210000LL);
        addPayment(fx, QStringLiteral("2025-03-03"), 3, QStringLiteral("丙"), 20000);
        QList<GridColumn> columns = paymentColumns();
        // As the sum would be nearly as wide as the amount in row 1, the footer is switched off so
        // that the widths compared below come from the cells.
        columns[3].footer = GridColumn::Footer::None;
        DBGrid seen;
        DBGrid later;
        for (DBGrid* grid : {&seen, &later}) {
            grid->setDataSource(fx.dm()->DataSource9);
            grid->setColumns(columns);
            grid->resize(300, 200);
        }
        seen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&seen));
        Query* q = fx.dm()->ADOQuery9;
        QVERIFY(q->openTable({QStringLiteral("收款记录"), {}, {}, QStringLiteral("客户编号")}));
        // Row 1, not row 0, so that the hidden grid can't pass by simply starting at the first
        // row. It is also the row holding the wide amount.
        q->setCurrentRow(1);
        QCOMPARE(seen.view()->currentIndex().row(), 1);

        later.show();
        QVERIFY(QTest::qWaitForWindowExposed(&later));
        QCOMPARE(later.view()->currentIndex().row(), 1);
        const int needed = later.view()->fontMetrics().horizontalAdvance(QStringLiteral("-987654321.00"));
        // The grid shown late must reach the same width as the one that was visible when the query
        // opened, and the next check makes sure that this common width really holds the amount.
        QCOMPARE(later.view()->horizontalHeader()->sectionSize(3),
                 seen.view()->horizontalHeader()->sectionSize(3));
        QVERIFY(later.view()->horizontalHeader()->sectionSize(3) > needed);
    }

    // Sums at the ends of the 64-bit range: a whole-number column whose sum has no amount in
    // ten-thousandths, and money at its smallest, shown exactly.
    void sumsAtTheEndsOfTheRange() {
        // The smallest 64-bit value is -9223372036854775808 units, or -922337203685477.5808, shown
        // as -922337203685477.58. Its positive counterpart doesn't exist in 64 bits, so a
        // formatter that simply negated the number would fail here.
        sdtest::ProgramFolderFixture fx;
        addPayment(fx, QStringLiteral("2025-03-01"), 0, QStringLiteral("甲"),
                   std::numeric_limits<qlonglong>::min());
        // Set by SQL because addPayment takes the customer number as an int. It is the smallest
        // whole number whose ten-thousandths overflow: 922337203685478 × 10000 =
        // 9223372036854780000, just above the maximum 9223372036854775807.
        fx.exec(QStringLiteral("update 收款记录 set 客户编号 = 922337203685478"));
        QList<GridColumn> columns = paymentColumns();
        columns[2].footer = GridColumn::Footer::Sum;
        DBGrid grid;
        grid.setDataSource(fx.dm()->DataSource9);
        grid.setColumns(columns);
        QVERIFY(fx.dm()->ADOQuery9->openTable({QStringLiteral("收款记录")}));
        QCOMPARE(grid.footerText(2), kSumOutOfRange);
        QCOMPARE(grid.footerNumber(2), std::nullopt);
        QCOMPARE(grid.footerText(3), QStringLiteral("-922337203685477.58"));
        QCOMPARE(grid.cellText(0, 3), QStringLiteral("-922337203685477.58"));
    }

    // A grid that is its own window, closed by deleting it while shown and sorted: its view and
    // footer, which ask it for titles, sort markers and sums while they are torn down, go while
    // the grid is still whole (the sanitized run reads freed memory otherwise).
    void aGridDeletedWhileShownOutlivesItsView() {
        sdtest::ProgramFolderFixture fx;
        addPayment(fx, QStringLiteral("2025-03-01"), 1, QStringLiteral("甲"), 10000);
        addPayment(fx, QStringLiteral("2025-03-02"), 2, QStringLiteral("乙"), 20000);
        auto* grid = new DBGrid;
        grid->setDataSource(fx.dm()->DataSource9);
        grid->setColumns(paymentColumns());
        grid->resize(400, 200);
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid));
        QVERIFY(fx.dm()->ADOQuery9->openTable({QStringLiteral("收款记录")}));
        // Leaves the grid with an active sort, so its titles carry a marker when it is destroyed.
        // Ascending order puts 1.00 first.
        grid->sortByColumn(3);
        QCOMPARE(grid->cellText(0, 3), QStringLiteral("1.00"));
        bool viewGoneFirst = false;
        // Records at the moment the view dies whether the grid is still a DBGrid. qobject_cast
        // goes through the virtual metaObject(), which reports only the base class once the DBGrid
        // destructor has finished. If the view were left to the base class's deletion of children,
        // the cast would give null and the flag would stay false.
        connect(grid->view(), &QObject::destroyed, this,
                [&viewGoneFirst, grid] { viewGoneFirst = qobject_cast<DBGrid*>(grid) != nullptr; });
        delete grid;
        QVERIFY(viewGoneFirst);
        // The query outlives its grid and still works.
        QVERIFY(fx.dm()->ADOQuery9->openTable({QStringLiteral("收款记录")}));
        QCOMPARE(fx.dm()->ADOQuery9->recordCount(), 2);
    }

    // Columns are measured from the stored values without making their texts: what is shown must
    // still fit whole, and only texts that read as numbers widen a column.
    void storedValuesWidenAsTheirShownText_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("widens");
        // 999999950 units is 99999.9950, which rounds up to 100000.00. Counting the digits of the
        // truncated value would measure one digit too few.
        QTest::newRow("amount rounding up a digit")
            << QStringLiteral("价格") << QVariant(qlonglong(999999950)) << QStringLiteral("100000.00")
            << true;
        QTest::newRow("negative amount") << QStringLiteral("金额") << QVariant(qlonglong(-98765432100000))
                                         << QStringLiteral("-9876543210.00") << true;
        QTest::newRow("negative whole number")
            << QStringLiteral("客户编号") << QVariant(qlonglong(-123456789012))
            << QStringLiteral("-123456789012") << true;
        QTest::newRow("phone") << QStringLiteral("电话") << QVariant(QStringLiteral("13912345678"))
                               << QStringLiteral("13912345678") << true;
        QTest::newRow("date") << QStringLiteral("日期") << QVariant(QStringLiteral("2025-03-01"))
                              << QStringLiteral("2025-03-01") << true;
        QTest::newRow("fullwidth digits")
            << QStringLiteral("电话") << QVariant(QStringLiteral("１３９１２３４５６７８"))
            << QStringLiteral("１３９１２３４５６７８") << true;
        QTest::newRow("fraction") << QStringLiteral("数量") << QVariant(12345.678)
                                  << QStringLiteral("12345.678") << true;
        // This row and the next expect a text without digits to widen its column, unlike the
        // customer name further down. The column name matters here as well as the content.
        QTest::newRow("ticket state") << QStringLiteral("状态") << QVariant(QStringLiteral("已修好待取"))
                                      << QStringLiteral("已修好待取") << true;
        QTest::newRow("logged action") << QStringLiteral("操作") << QVariant(QStringLiteral("状态变更"))
                                       << QStringLiteral("状态变更") << true;
        QTest::newRow("name") << QStringLiteral("客户名称") << QVariant(QStringLiteral("欧阳宝敏丰"))
                              << QStringLiteral("欧阳宝敏丰") << false;
        QTest::newRow("digits after a letter")
            << QStringLiteral("型号") << QVariant(QStringLiteral("A1234567890"))
            << QStringLiteral("A1234567890") << false;
        QTest::newRow("digits then a character")
            << QStringLiteral("地址") << QVariant(QStringLiteral("1234567890号"))
            << QStringLiteral("1234567890号") << false;
        // The stored number has eight digits, but the cell shows only "是". Measuring the stored
        // value without regard to how the column is displayed would widen the column for nothing.
        QTest::newRow("flag") << QStringLiteral("发票") << QVariant(qlonglong(12345678))
                              << QStringLiteral("是") << false;
        QTest::newRow("empty") << QStringLiteral("电话") << QVariant(QString(u""_qs)) << QString() << false;
    }

    void storedValuesWidenAsTheirShownText() {
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QFETCH(bool, widens);
        sdtest::ProgramFolderFixture fx;
        DBGrid grid;
        grid.setDataSource(fx.dm()->DataSource9);
        // With automatic fitting on, the single column would be stretched to the grid's width and
        // its measured width would not show.
        grid.setAutoFitColWidths(false);
        grid.setColumns({GridColumn(column, column, 20)});
        grid.resize(400, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // As narrow as the column gets (its title, the least width) when nothing widens it.
        QVERIFY(fx.dm()->ADOQuery9->open(QStringLiteral("select null as ") + column, {}));
        // The baseline comes from a NULL under the same column name, so the title and any handling
        // by name are identical in both openings. The only difference in the second one is the
        // value.
        const int narrowest = grid.view()->horizontalHeader()->sectionSize(0);
        QVERIFY(fx.dm()->ADOQuery9->open(QStringLiteral("select ? as ") + column, {stored}));
        // Checked before the width, because the width is judged against this text: the column must
        // hold it plus 10 pixels, or else stay exactly at the baseline.
        QCOMPARE(grid.cellText(0, 0), shown);
        const int width = grid.view()->horizontalHeader()->sectionSize(0);
        if (widens)
            QVERIFY2(width >= grid.view()->fontMetrics().horizontalAdvance(shown) + 10,
                     qPrintable(QString::number(width)));
        else
            QCOMPARE(width, narrowest);
    }

    // Too narrow for its designed widths: the name gives way (cut, whole as tooltip, while an uncut
    // cell keeps the grid's hint), then titles take two lines; the amount, the record number, the
    // titles and the footer label stay whole, the amount inside the view.
    void textsGiveWayToTitlesNumbersAndAmounts() {
        sdtest::ProgramFolderFixture fx;
        const QString name = QStringLiteral("城关镇新星电脑科技有限公司第一分店维修部");
        addPayment(fx, QStringLiteral("2026-03-02"), 1234567, name,
                   Money::parse(u"9999999.99"_qs)->toVariant());
        DBGrid grid;
        grid.setDataSource(fx.dm()->DataSource9);
        grid.setAutoFitColWidths(false);
        QList<GridColumn> columns = {{QStringLiteral("客户名称"), QStringLiteral("客户名称"), 200},
                                     {QStringLiteral("日期"), QStringLiteral("交款日期"), 120,
                                      Qt::AlignCenter, GridColumn::Footer::Text, QStringLiteral("合计金额")},
                                     {QStringLiteral("客户编号"), QStringLiteral("客户编号"), 120},
                                     {QStringLiteral("金额"),
                                      QStringLiteral("金额"),
                                      120,
                                      Qt::AlignRight,
                                      GridColumn::Footer::Sum,
                                      {}}};
        grid.setColumns(columns);
        grid.setHint(QStringLiteral("双击导出"));
        QVERIFY(fx.dm()->ADOQuery9->openTable({QStringLiteral("收款记录")}));
        QHeaderView* header = grid.view()->horizontalHeader();
        const QFontMetrics metrics = grid.view()->fontMetrics();
        // The narrow width needs two-line titles and a cut name, with a few pixels to spare over the
        // least widths: the two systems' text advances differ by a pixel.
        for (const int width : {420, 288}) {
            // Both widths are below the designed total of 560 (200 + 3 × 120). The same grid is
            // resized from 420 to 288, so the second pass also shows that titles and columns adapt
            // to a change and not just to the first layout.
            grid.resize(width, 200);
            grid.show();
            QVERIFY(QTest::qWaitForWindowExposed(&grid));
            const QString at = QString::number(width);
            QCOMPARE(grid.view()->horizontalScrollBar()->maximum(), 0);
            for (int c = 0; c < 4; ++c) {
                for (const QString& line :
                     grid.view()->model()->headerData(c, Qt::Horizontal).toString().split(u'\n'))
                    QVERIFY2(header->fontMetrics().horizontalAdvance(line) + 4 <= header->sectionSize(c),
                             qPrintable(at + line));
            }
            // Starts at 1 because column 0, the name, is the one that may be cut.
            for (int c = 1; c < 4; ++c)
                QVERIFY2(metrics.horizontalAdvance(grid.cellText(0, c)) + 4 <= header->sectionSize(c),
                         qPrintable(at + grid.cellText(0, c)));
            QVERIFY(metrics.horizontalAdvance(QStringLiteral("合计金额")) + 4 <= header->sectionSize(1));
            QVERIFY(metrics.horizontalAdvance(grid.footerText(3)) + 4 <= header->sectionSize(3));
            QVERIFY(header->sectionViewportPosition(3) + header->sectionSize(3) <=
                    grid.view()->viewport()->width());
            // Makes sure the name really is cut at this width, since the tooltip check below
            // expects the full name only for a cut cell.
            QVERIFY(metrics.horizontalAdvance(name) > header->sectionSize(0));

            // Sends the tooltip event straight to the viewport, so the test needs neither a real
            // mouse nor the hover delay. The event carries the cell's centre in both viewport and
            // screen coordinates. An empty result means that no tip came up.
            auto tooltipAt = [&](int column) {
                const QRect cell = grid.view()->visualRect(grid.view()->model()->index(0, column));
                QHelpEvent help(QEvent::ToolTip, cell.center(),
                                grid.view()->viewport()->mapToGlobal(cell.center()));
                QApplication::sendEvent(grid.view()->viewport(), &help);
                return QToolTip::isVisible() ? QToolTip::text() : QString();
            };
            QCOMPARE(tooltipAt(0), name);
            QToolTip::hideText();
            QCOMPARE(tooltipAt(3), QStringLiteral("双击导出"));
            QToolTip::hideText();
        }
        // At the narrow width some titles could only stay whole on two lines.
        bool wrapped = false;
        for (int c = 0; c < 4; ++c)
            wrapped =
                wrapped || grid.view()->model()->headerData(c, Qt::Horizontal).toString().contains(u'\n');
        QVERIFY(wrapped);
    }

    void titleClicksSortInMemoryAndCtrlAddsColumns() {
        sdtest::ProgramFolderFixture fx;
        addPayment(fx, QStringLiteral("2026-03-02"), 2, QStringLiteral("乙"), 30000);
        addPayment(fx, QStringLiteral("2026-03-01"), 1, QStringLiteral("甲"), 20000);
        addPayment(fx, QStringLiteral("2026-03-03"), 1, QStringLiteral("甲"), 10000);
        DBGrid grid;
        grid.setDataSource(fx.dm()->DataSource9);
        grid.setColumns(paymentColumns());
        grid.show();
        QVERIFY(fx.dm()->ADOQuery9->openTable({QStringLiteral("收款记录")}));
        QHeaderView* header = grid.view()->horizontalHeader();
        auto clickTitle = [&](int section, Qt::KeyboardModifiers mods = {}) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, mods,
                              QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
        };
        clickTitle(3);
        QCOMPARE(column(grid, 3),
                 (QStringList{QStringLiteral("1.00"), QStringLiteral("2.00"), QStringLiteral("3.00")}));
        QVERIFY(grid.view()->model()->headerData(3, Qt::Horizontal).toString().endsWith(QStringLiteral("▲")));
        // A second click on the same title reverses its order, and the three amounts come back
        // from largest to smallest.
        clickTitle(3);
        QCOMPARE(column(grid, 3),
                 (QStringList{QStringLiteral("3.00"), QStringLiteral("2.00"), QStringLiteral("1.00")}));
        // Customer number descending... then date as second key.
        clickTitle(2);
        // A plain click on another title replaces the sort on the amount, and the Ctrl click adds
        // the date behind the customer number. Customer 1 comes first with 03-01 and 03-03, then
        // customer 2 with 03-02, whose date alone would place it between them.
        clickTitle(0, Qt::ControlModifier);
        QCOMPARE(column(grid, 0), (QStringList{QStringLiteral("2026-03-01"), QStringLiteral("2026-03-03"),
                                               QStringLiteral("2026-03-02")}));
        // The digit after the arrow is the rank among the sort keys: the date is the second one.
        QCOMPARE(grid.view()->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("交款日期 ▲2"));
        // The rows themselves are unchanged in the database.
        QCOMPARE(fx.scalar(QStringLiteral(
                               "select group_concat(金额) from (select 金额 from 收款记录 order by rowid)"))
                     .toString(),
                 QStringLiteral("30000,20000,10000"));
    }

    void findMovesToTheNextMatch() {
        sdtest::ProgramFolderFixture fx;
        addPayment(fx, QStringLiteral("2026-03-01"), 1, QStringLiteral("张建国"), 1);
        addPayment(fx, QStringLiteral("2026-03-02"), 2, QStringLiteral("王建军"), 2);
        addPayment(fx, QStringLiteral("2026-03-03"), 3, QStringLiteral("冯刚"), 3);
        DBGrid grid;
        grid.setDataSource(fx.dm()->DataSource9);
        grid.setColumns(paymentColumns());
        QVERIFY(fx.dm()->ADOQuery9->openTable({QStringLiteral("收款记录")}));
        // The search starts after the current row. From row 0, which matches too, it goes on to
        // row 1; the second call finds nothing in row 2 and wraps round to row 0.
        QVERIFY(grid.findNext(QStringLiteral("建")));
        QCOMPARE(fx.dm()->ADOQuery9->currentRow(), 1);
        QVERIFY(grid.findNext(QStringLiteral("建")));
        QCOMPARE(fx.dm()->ADOQuery9->currentRow(), 0);
        QVERIFY(!grid.findNext(QStringLiteral("李")));
        // The second argument limits the search to one column, here the date.
        QVERIFY(grid.findNext(QStringLiteral("2026-03-03"), 0));
        QCOMPARE(fx.dm()->ADOQuery9->currentRow(), 2);
    }

    void editableGridKeepsARejectedRowInEditing() {
        sdtest::ProgramFolderFixture fx;
        // The trigger makes the database itself reject the row, so the refusal comes at the insert
        // and not from a check in the grid. Its message has to reach the user, which is tested on
        // the dialog's text below.
        fx.exec(QStringLiteral("create trigger no_empty before insert on 维修项目 when new.维修项目 = '' "
                               "begin select raise(abort, '项目不能为空'); end"));
        DBGrid grid;
        grid.setDataSource(fx.dm()->DataSource4);
        grid.setColumns({{QStringLiteral("维修项目"), QStringLiteral("维修项目"), 200}});
        grid.setReadOnly(false);
        grid.show();
        Query* q = fx.dm()->ADOQuery4;
        QVERIFY(q->open());
        q->append();
        // The appended row has index 6, so the test counts on the fixture's table starting with
        // six rows.
        QVERIFY(grid.view()->model()->setData(grid.view()->model()->index(6, 0), QString()));
        q->first(); // leaving the row posts it; the database refuses
        // After the refusal the query is still inserting and still on row 6, so the entry isn't
        // lost and can be corrected. Had first() moved on regardless, the user would have lost the
        // row.
        QCOMPARE(q->state(), Query::State::Insert);
        QCOMPARE(q->currentRow(), 6);
        QCOMPARE(Dialogs::shown().size(), 1);
        QVERIFY(Dialogs::shown()[0].text.contains(QStringLiteral("项目不能为空")));
        QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Error);
        QVERIFY(grid.view()->model()->setData(grid.view()->model()->index(6, 0), QStringLiteral("电源")));
        // The same move succeeds once the text is valid: leaving the row posts it, the state
        // returns to Browse, and the count confirms that it was written exactly once.
        q->first();
        QCOMPARE(q->state(), Query::State::Browse);
        QCOMPARE(
            fx.scalar(QStringLiteral("select count(*) from 维修项目 where 维修项目='电源'")).toLongLong(),
            1LL);
    }

    void amountFilterTakesOnlyDigitsSignAndPoint() {
        QLineEdit edit;
        AmountFilter::install(&edit);
        edit.show();
        // Characters are judged one by one: the letters and the space are dropped, while a minus
        // is accepted even after the point. The result "12.-3" shows that the filter doesn't check
        // whether the text as a whole is a number.
        QTest::keyClicks(&edit, QStringLiteral("1a2.b-3 x"));
        QCOMPARE(edit.text(), QStringLiteral("12.-3"));
        // Editing keys must still pass the filter, or a mistyped amount couldn't be corrected.
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QStringLiteral("12.-"));
    }

    void enterMovesAlongTheChain() {
        QWidget form;
        auto* a = new QLineEdit(&form);
        auto* b = new QLineEdit(&form);
        auto* save = new QPushButton(&form);
        auto* other = new QLineEdit(&form);
        EnterChain* chain = new EnterChain(&form);
        // The condition is asked when Enter is pressed, not when the link is made. The same link
        // therefore holds the focus on b while save is disabled and lets it through once save is
        // enabled.
        chain->link(a, b).link(b, save, [save] { return save->isEnabled(); });
        int entered = 0;
        chain->onEnter(other, [&entered] { ++entered; });
        form.show();
        // hasFocus() is true only in an active window, so the form has to be on screen before the
        // focus is moved.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        a->setFocus();
        QTest::keyClick(a, Qt::Key_Return);
        QVERIFY(b->hasFocus());
        save->setEnabled(false);
        QTest::keyClick(b, Qt::Key_Return);
        QVERIFY(b->hasFocus());
        save->setEnabled(true);
        // Uses the keypad's Enter where the earlier steps used Return, so both keys are covered.
        QTest::keyClick(b, Qt::Key_Enter);
        QVERIFY(save->hasFocus());
        // The key is sent directly to this field, although the focus is on the button. Its handler
        // runs once, independently of the links between the other fields.
        QTest::keyClick(other, Qt::Key_Return);
        QCOMPARE(entered, 1);
    }
};

// The Q_OBJECT class is defined in a .cpp, so its generated moc code has to be included below it;
// without that the class's meta-object would be undefined when linking.
SD_TEST_MAIN(TestDBGrid)
#include "test_dbgrid.moc"
