// labels: backends
#include "gui/app/TMAIN.h"
#include "gui/reports/PrintPreviewWindow.h"
#include "gui/reports/Tyiri.h"
#include "support/TestMain.h"
#include "test_history_shop.h"

#include <QAction>
#include <QDateEdit>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>

using namespace sd;

namespace {

// Taking the list by value leaves the caller's copy as it was. Sorting lets a comparison check
// which rows a grid shows without fixing the order in which the query returns them.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

} // namespace

// Drives the one-day window through its own controls: a test fills the fixture, builds the window,
// picks a date, clicks the query button, then reads the grids, the shared queries behind DM1 or
// the dialogs that were shown. The fixture comes first because the window works on the program
// folder and database it sets up.
class TestDayView : public QObject {
    Q_OBJECT
private slots:
    // Checks one day with paid and unpaid business across the three grids. The footer lists hold
    // one entry per column, with an empty string where a column has no footer, so a shifted column
    // fails as well as a wrong sum.
    void dayShowsOnlyItsRecordsInBothPaymentStates() {
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        Tyiri w;
        w.show();
        // The window proposes today, while the shop's records lie on fixed days, so the date has
        // to be picked before the query.
        QCOMPARE(w.DateTimePicker1->date(), QDate::currentDate());
        shop::pickDate(w.DateTimePicker1, shop::kDay2);
        sdtest::click(w.BitBtn1);

        QVERIFY(sdtest::messages().isEmpty());
        QCOMPARE(sorted(shop::column(w.DBGridEh1, QStringLiteral("主机序列号"))),
                 (QStringList{QStringLiteral("SN-S2"), QStringLiteral("SN-S3"), QStringLiteral("SN-S5")}));
        // 1999.99 + 4200 + 10; profits 100 + 450.5 + 1.
        QCOMPARE(shop::footers(w.DBGridEh1), (QStringList{{},
                                                          QStringLiteral("合计次数"),
                                                          {},
                                                          QStringLiteral("3"),
                                                          {},
                                                          {},
                                                          {},
                                                          {},
                                                          QStringLiteral("合计金额"),
                                                          QStringLiteral("6209.99"),
                                                          {},
                                                          {},
                                                          {},
                                                          QStringLiteral("551.50")}));
        // One row is expected here, so its order cannot matter and no sorting is needed.
        QCOMPARE(shop::column(w.DBGridEh2, QStringLiteral("主机序列号")),
                 QStringList{QStringLiteral("SN-R3")});
        QCOMPARE(shop::footers(w.DBGridEh2), (QStringList{{},
                                                          QStringLiteral("合计次数"),
                                                          {},
                                                          QStringLiteral("1"),
                                                          {},
                                                          {},
                                                          {},
                                                          QStringLiteral("维修费合计"),
                                                          QStringLiteral("80.00"),
                                                          {},
                                                          {},
                                                          {},
                                                          {},
                                                          QStringLiteral("60.00")}));
        // The third grid draws on both others: 3 sales and 1 repair give 4 rows, and 6209.99 +
        // 80.00 gives the 6289.99 in its footer. Two rows are paid and two are not, so neither
        // payment state may be filtered out.
        QCOMPARE(sorted(shop::column(w.DBGridEh3, QStringLiteral("付款情况"))),
                 (QStringList{QStringLiteral("已付款"), QStringLiteral("已付款"), QStringLiteral("未付款"),
                              QStringLiteral("未付款")}));
        QCOMPARE(shop::footers(w.DBGridEh3), (QStringList{{},
                                                          QStringLiteral("合计笔数"),
                                                          QStringLiteral("4"),
                                                          {},
                                                          {},
                                                          QStringLiteral("金额合计"),
                                                          QStringLiteral("6289.99"),
                                                          {},
                                                          {},
                                                          {},
                                                          {}}));

        // A new date alone changes nothing until "查询".
        shop::pickDate(w.DateTimePicker1, shop::kDay1);
        // The count is read from the query, not the grid: still the 3 sales of the day queried
        // before, although the date box already shows another one.
        QCOMPARE(DM1->ADOQuery12->recordCount(), 3);
    }

    // An empty day is a valid result, not an error: the queries hold no rows, the sum reads 0.00
    // rather than blank, and a grid can still be exported.
    void dayWithoutBusinessExportsTitlesAndFooters() {
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        Tyiri w;
        w.show();
        shop::pickDate(w.DateTimePicker1, QDate(2024, 3, 10));
        sdtest::click(w.BitBtn1);
        QCOMPARE(DM1->ADOQuery12->recordCount(), 0);
        QCOMPARE(DM1->ADOQuery13->recordCount(), 0);
        QCOMPARE(DM1->ADOQuery14->recordCount(), 0);
        QCOMPARE(w.DBGridEh3->footerText(6), QStringLiteral("0.00"));

        const QString target = fx.file(QStringLiteral("空"));
        // The file dialog's answer, name and filter 1 (text), has to be queued before the
        // double-click, because the export runs inside that click.
        Dialogs::pushFileName(target, 1);
        // The click goes to the viewport, since a Qt item view receives its mouse events there and
        // not on the view itself.
        QTest::mouseDClick(w.DBGridEh2->view()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        const auto shown = Dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("倒出数据成功！"));
        QCOMPARE(shown[0].caption, QStringLiteral("提示！"));
        QCOMPARE(shown[0].icon, Dialogs::Icon::Information);
        // The name given had no extension. The dialog keeps the completed one, so it names the
        // file that was really written.
        QCOMPARE(w.SaveDialog2.fileName, target + QStringLiteral(".txt"));
        QFile file(target + QStringLiteral(".txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // Splitting at the line feed gives one part more than there are breaks. Two parts
        // therefore mean a single break between the rows; a break after the footer would give a
        // third, empty part.
        QCOMPARE(lines.size(), 2); // the title row and the footer row
    }

    void printMenuPreviewsEachGrid() {
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        // Enough sales of the day for several pages; its one repair fits on one.
        for (int id = 100; id < 260; ++id)
            fx.exec(QStringLiteral("insert into dinggou (id,日期,客户编号,客户名称,价格,利润,发票) "
                                   "values (?,'2024-03-05',2,'李四',10000,1000,1)"),
                    {id});
        Tyiri w;
        w.show();
        shop::pickDate(w.DateTimePicker1, shop::kDay2);
        sdtest::click(w.BitBtn1);

        // Triggers a print command and returns the page count of the preview it opens. A result of
        // -1 means that no preview appeared, which fails either kind of check below.
        auto pagesOf = [&](QAction* item) {
            item->trigger();
            auto* preview = w.findChild<PrintPreviewWindow*>();
            if (!preview)
                return -1;
            // QTRY_VERIFY leaves its function with a plain return when it fails, which does not
            // compile in a lambda returning int. The inner lambda returns nothing and so gives the
            // macro a place to stand. The wait is needed because the preview may still be building
            // its pages.
            [&] { QTRY_VERIFY(preview->previewWidget()->pageCount() > 0 && !preview->isBuilding()); }();
            const int pages = preview->previewWidget()->pageCount();
            // The preview must be gone before the next command, otherwise findChild could return
            // this old one and its page count would be taken for the new one.
            delete preview;
            return pages;
        };
        // The loop added 160 rows, ids 100 to 259, to dinggou alone, so the first preview runs
        // over several pages while the other two stay at one.
        QVERIFY(pagesOf(w.N1) > 1);
        QCOMPARE(pagesOf(w.N2), 1);
        QCOMPARE(pagesOf(w.N3), 1);
    }

    void openedFromTheMainWindowAndClosedByItsButton() {
        sdtest::ProgramFolderFixture fx;
        TMAIN main;
        main.show();
        struct Command {
            QAction* action;
            QString caption;
            const char* className;
        };
        // The order matters further down, where windows are looked up by their place in this
        // table.
        const Command commands[] = {{main.N30, QStringLiteral("查询客户所有资料"), "sd::Tchaxun"},
                                    {main.N34, QStringLiteral("查询客户交款记录"), "sd::Tjiaokuanjilu"},
                                    {main.N5, QStringLiteral("一日销售、维修及帐款情况一览"), "sd::Tyiri"},
                                    {main.N40, QStringLiteral("销售、维修及帐款情况汇总"), "sd::Thuizong"}};
        for (const Command& c : commands) {
            // Triggering a disabled QAction does nothing, so the command is enabled first,
            // whatever state the main window starts it in.
            c.action->setEnabled(true);
            c.action->trigger();
            c.action->trigger(); // the open one comes forward, no second copy
            QMdiSubWindow* sub = main.mdiArea()->activeSubWindow();
            QVERIFY(sub);
            QCOMPARE(sub->windowTitle(), c.caption);
            // QCOMPARE compares two C strings by content, not by address, and the meta-object's
            // name includes the namespace.
            QCOMPARE(sub->widget()->metaObject()->className(), c.className);
            QVERIFY(!(sub->windowFlags() & Qt::WindowMaximizeButtonHint));
        }
        // Eight triggers have left four windows, one for each command.
        QCOMPARE(main.mdiArea()->subWindowList().size(), 4);

        // Without an argument the list comes in creation order, so index 2 is the window opened by
        // the third command and index 1 the one before it.
        QMdiSubWindow* dayView = main.mdiArea()->subWindowList()[2];
        QCOMPARE(dayView->pos(), QPoint(0, 0));
        QCOMPARE(main.mdiArea()->subWindowList()[1]->pos(), QPoint(60, 0));
        // Results survive minimising; only a fresh showing resets the window.
        auto* yiriWindow = qobject_cast<Tyiri*>(dayView->widget());
        // A date far from today tells a kept value from one that was reset on restoring.
        yiriWindow->DateTimePicker1->setDate(QDate(2020, 1, 1));
        dayView->showMinimized();
        dayView->showNormal();
        QCOMPARE(yiriWindow->DateTimePicker1->date(), QDate(2020, 1, 1));

        // A QPointer turns null when its object is destroyed. Unlike a raw pointer it can still be
        // asked after the window has gone.
        QPointer<QMdiSubWindow> watched(dayView);
        sdtest::click(yiriWindow->BitBtn2);
        // Waiting runs the event loop, so a deletion that is deferred until after the click still
        // gets carried out.
        QTRY_VERIFY(watched.isNull());
        QCOMPARE(main.mdiArea()->subWindowList().size(), 3);
        QVERIFY(!main.ActivateChildByCaption(QStringLiteral("一日销售、维修及帐款情况一览")));
    }
};

// Supplies the program's entry point. The moc file included after it is needed because a class
// with Q_OBJECT is defined in this source file and not in a header.
SD_TEST_MAIN(TestDayView)
#include "test_dayview.moc"
