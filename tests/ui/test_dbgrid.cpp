#include "support/TestSupport.h"
#include "ui/AmountFilter.h"
#include "ui/DBGrid.h"
#include "ui/EnterChain.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace sd;

namespace {

void addPayment(sdtest::ProgramFolderFixture& fx, const QString& date, int customer, const QString& name,
                const QVariant& units) {
    fx.exec(QStringLiteral("insert into 收款记录 (日期, 客户编号, 客户名称, 金额) values (?, ?, ?, ?)"),
            {date, customer, name, units});
}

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

QStringList column(DBGrid& grid, int c) {
    QStringList out;
    for (int row = 0; row < grid.query()->recordCount(); ++row)
        out << grid.cellText(row, c);
    return out;
}

} // namespace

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
        QVERIFY(fx.dm()->ADOQuery9->open(QStringLiteral("select * from 收款记录"), {}));
        QCOMPARE(grid.view()->model()->rowCount(), 3);
        QCOMPARE(grid.view()->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("金额"));
        QCOMPARE(column(grid, 3), (QStringList{QStringLiteral("100.50"), QStringLiteral("0.00"), QString()}));
        QCOMPARE(grid.footerText(0), QStringLiteral("合计"));
        QCOMPARE(grid.footerText(1), QStringLiteral("3"));
        QCOMPARE(grid.footerText(2), QString());
        QCOMPARE(grid.footerText(3), QStringLiteral("100.50"));
        QCOMPARE(grid.footerNumber(3)->units(), 1005001LL);
        // Columns fill the width.
        int total = 0;
        for (int c = 0; c < 4; ++c)
            total += grid.view()->horizontalHeader()->sectionSize(c);
        QVERIFY(qAbs(total - grid.view()->viewport()->width()) <= 8);
        // Current row in step both ways.
        grid.view()->setCurrentIndex(grid.view()->model()->index(2, 1));
        QCOMPARE(fx.dm()->ADOQuery9->currentRow(), 2);
        fx.dm()->ADOQuery9->first();
        QCOMPARE(grid.view()->currentIndex().row(), 0);
        // A new result replaces rows and footers.
        QVERIFY(fx.dm()->ADOQuery9->open(QStringLiteral("select * from 收款记录 where 客户编号=?"), {2}));
        QCOMPARE(grid.footerText(1), QStringLiteral("1"));
        QCOMPARE(grid.footerText(3), QStringLiteral("100.50"));
    }

    // A sum is exact, or says it is out of range: amounts stored before the limit on typed
    // amounts (a legacy file) can add up past the 64-bit range, and must not show wrapped.
    void sumFootersNeverWrap_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("fillers");
        QTest::newRow("rows read at once") << QStringLiteral("select 日期, 价格, 利润 from dinggou") << 0;
        QTest::newRow("rows of a table") << QStringLiteral("select * from dinggou") << 0;
        QTest::newRow("large result summed by the database")
            << QStringLiteral("select * from dinggou") << 1100;
    }
    void sumFootersNeverWrap() {
        QFETCH(QString, sql);
        QFETCH(int, fillers);
        sdtest::ProgramFolderFixture fx;
        {
            Transaction tx(fx.db());
            for (int i = 0; i < fillers; ++i)
                fx.exec(QStringLiteral("insert into dinggou (日期, 价格, 利润) values ('2026-03-01', 0, 0)"));
            QVERIFY(tx.commit());
        }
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
        QVERIFY(fx.dm()->ADOQuery9->open(sql, {}));
        QCOMPARE(grid.footerText(0), QString::number(fillers + 2));
        QCOMPARE(grid.footerText(1), kSumOutOfRange);
        QCOMPARE(grid.footerNumber(1), std::nullopt);
        QCOMPARE(grid.footerText(2), QStringLiteral("2.00"));

        // Two amounts at the limit add up exactly.
        fx.exec(QStringLiteral("update dinggou set 价格=? where 价格<>0"),
                {Money::fromYuan(10'000'000).toVariant()});
        QVERIFY(fx.dm()->ADOQuery9->open(sql, {}));
        QCOMPARE(grid.footerText(1), QStringLiteral("20000000.00"));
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
        QVERIFY(fx.dm()->ADOQuery9->open(QStringLiteral("select * from 收款记录"), {}));
        QHeaderView* header = grid.view()->horizontalHeader();
        auto clickTitle = [&](int section, Qt::KeyboardModifiers mods = {}) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, mods,
                              QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
        };
        clickTitle(3);
        QCOMPARE(column(grid, 3),
                 (QStringList{QStringLiteral("1.00"), QStringLiteral("2.00"), QStringLiteral("3.00")}));
        QVERIFY(grid.view()->model()->headerData(3, Qt::Horizontal).toString().endsWith(QStringLiteral("▲")));
        clickTitle(3);
        QCOMPARE(column(grid, 3),
                 (QStringList{QStringLiteral("3.00"), QStringLiteral("2.00"), QStringLiteral("1.00")}));
        // Customer number descending... then date as second key.
        clickTitle(2);
        clickTitle(0, Qt::ControlModifier);
        QCOMPARE(column(grid, 0), (QStringList{QStringLiteral("2026-03-01"), QStringLiteral("2026-03-03"),
                                               QStringLiteral("2026-03-02")}));
        QCOMPARE(grid.view()->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("交款日期 ▲2"));
        // The rows themselves are unchanged in the database.
        QCOMPARE(fx.scalar(QStringLiteral("select group_concat(金额) from 收款记录")).toString(),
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
        QVERIFY(fx.dm()->ADOQuery9->open(QStringLiteral("select * from 收款记录"), {}));
        QVERIFY(grid.findNext(QStringLiteral("建")));
        QCOMPARE(fx.dm()->ADOQuery9->currentRow(), 1);
        QVERIFY(grid.findNext(QStringLiteral("建")));
        QCOMPARE(fx.dm()->ADOQuery9->currentRow(), 0);
        QVERIFY(!grid.findNext(QStringLiteral("李")));
        QVERIFY(grid.findNext(QStringLiteral("2026-03-03"), 0));
        QCOMPARE(fx.dm()->ADOQuery9->currentRow(), 2);
    }

    void editableGridKeepsARejectedRowInEditing() {
        sdtest::ProgramFolderFixture fx;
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
        QVERIFY(grid.view()->model()->setData(grid.view()->model()->index(6, 0), QString()));
        q->first(); // leaving the row posts it; the database refuses
        QCOMPARE(q->state(), Query::State::Insert);
        QCOMPARE(q->currentRow(), 6);
        QCOMPARE(Dialogs::shown().size(), 1);
        QVERIFY(Dialogs::shown()[0].text.contains(QStringLiteral("项目不能为空")));
        QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Error);
        QVERIFY(grid.view()->model()->setData(grid.view()->model()->index(6, 0), QStringLiteral("电源")));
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
        QTest::keyClicks(&edit, QStringLiteral("1a2.b-3 x"));
        QCOMPARE(edit.text(), QStringLiteral("12.-3"));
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
        chain->link(a, b).link(b, save, [save] { return save->isEnabled(); });
        int entered = 0;
        chain->onEnter(other, [&entered] { ++entered; });
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        a->setFocus();
        QTest::keyClick(a, Qt::Key_Return);
        QVERIFY(b->hasFocus());
        save->setEnabled(false);
        QTest::keyClick(b, Qt::Key_Return);
        QVERIFY(b->hasFocus());
        save->setEnabled(true);
        QTest::keyClick(b, Qt::Key_Enter);
        QVERIFY(save->hasFocus());
        QTest::keyClick(other, Qt::Key_Return);
        QCOMPARE(entered, 1);
    }
};

QTEST_MAIN(TestDBGrid)
#include "test_dbgrid.moc"
