// labels: backends
#include "MasterdataTest.h"
#include "gui/app/TMAIN.h"
#include "gui/masterdata/Txiangmu.h"
#include "gui/masterdata/Txiangzhen.h"
#include "gui/masterdata/Txinzengkehu.h"
#include "gui/ui/DBNavigator.h"
#include "support/TestMain.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QToolButton>

using namespace sd;
using Btn = DBNavigator::Button;

namespace {

// A kind other than "xiangmu" yields the township window, so a further lookup window needs its own
// branch here as well as a row in the _data function.
std::unique_ptr<LookupTableWindow> makeWindow(const QString& kind) {
    if (kind == QStringLiteral("xiangmu"))
        return std::make_unique<Txiangmu>();
    return std::make_unique<Txiangzhen>();
}

QToolButton* nav(LookupTableWindow& w, Btn which) {
    return w.DBAdvNavigator1->button(which);
}

// Opens the cell editor as a double-click does and types into it; Enter hands the text over
// unless `finish` is false (the editor then stays open, as when a navigator button is clicked).
void typeCell(LookupTableWindow& w, int row, int column, const QString& text, bool finish = true) {
    // The steps run through the view and its model, so the text takes the same route as a user's
    // typing instead of being set on the query directly.
    QTableView* view = w.DBGridEh1->view();
    QModelIndex index = view->model()->index(row, column);
    // The cell may already have an open editor, as after 新增, which starts editing the first column
    // by itself. That editor is reused, and edit() is called only when there is none.
    if (!view->indexWidget(index)) {
        view->setCurrentIndex(index);
        view->edit(index);
    }
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(index));
    // QVERIFY returns from this helper only. The calling test carries on with the failure
    // recorded, so later checks in it may fail as a consequence.
    QVERIFY(editor);
    // Selecting the old text first makes the typed text replace it: 甲 becomes 丙, not 甲丙.
    editor->selectAll();
    sdtest::typeText(editor, text);
    if (finish)
        QTest::keyClick(editor, Qt::Key_Return);
}

QString cell(LookupTableWindow& w, int row, int column) {
    return w.DBGridEh1->cellText(row, column);
}

} // namespace

// Drives the two lookup windows with clicks and key presses, then checks both sides: what the grid
// and query show, and what the database holds when read back through the fixture. In each test the
// fixture is declared before the windows, so it is destroyed after them.
class TestLookupWindows : public QObject {
    Q_OBJECT
private slots:
    void showingListsTheTable() {
        sdtest::ProgramFolderFixture fx;
        // 河口乡 goes in first on purpose. Insertion order then differs from the order expected in
        // the grid, so the check on row 0 cannot pass without sorting.
        fx.exec(
            QStringLiteral("insert into 乡镇 (乡镇, 村庄) values ('河口乡', '北庄'), ('城关镇', '东村')"));
        Txiangmu items;
        items.show();
        QCOMPARE(items.windowTitle(), QStringLiteral("维修项目设置"));
        // The fixture's database comes with six repair items, which is why a new one lands in row
        // 6 in rejectedRowStaysInEditing.
        QCOMPARE(DM1->ADOQuery4->recordCount(), 6);
        QCOMPARE(cell(items, 0, 0), QStringLiteral("主机"));
        Txiangzhen towns;
        towns.show();
        QCOMPARE(towns.windowTitle(), QStringLiteral("乡镇、村庄设置"));
        QCOMPARE(cell(towns, 0, 0), QStringLiteral("城关镇")); // ordered by township
        QCOMPARE(cell(towns, 1, 1), QStringLiteral("北庄"));
        const QStringList hints = {QStringLiteral("新增"), QStringLiteral("删除"), QStringLiteral("修改"),
                                   QStringLiteral("保存"), QStringLiteral("取消")};
        // The cast relies on the first five Button values running in the order of the hints:
        // insert, delete, edit, post, cancel. Reordering the enum breaks this loop.
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(nav(towns, static_cast<Btn>(i))->toolTip(), hints[i]);
            QCOMPARE(nav(towns, static_cast<Btn>(i))->text(), hints[i]);
        }
        // With no row being inserted or edited there is nothing to save or cancel, so both buttons
        // start disabled.
        QVERIFY(!nav(towns, Btn::Post)->isEnabled());
        QVERIFY(!nav(towns, Btn::Cancel)->isEnabled());
    }

    // Runs the same scenario on both windows. The kind picks the window in makeWindow, while table
    // and column are pasted into the SQL; in both rows the first column happens to carry the
    // table's name.
    void navigatorInsertEditCancelDelete_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("repair items") << "xiangmu"
                                      << "维修项目"
                                      << "维修项目";
        QTest::newRow("townships") << "xiangzhen"
                                   << "乡镇"
                                   << "乡镇";
    }
    void navigatorInsertEditCancelDelete() {
        QFETCH(QString, kind);
        QFETCH(QString, table);
        QFETCH(QString, column);
        sdtest::ProgramFolderFixture fx;
        // The preset repair items are removed so that both windows start empty and the row numbers
        // below, counted from 0, fit either of them.
        fx.exec(QStringLiteral("delete from 维修项目"));
        auto w = makeWindow(kind);
        w->show();
        const QString count = QStringLiteral("select count(*) from ") + table;
        // Ordering by rowid reads the rows in the order they were inserted, whatever order the
        // window itself uses.
        const QString names = QStringLiteral("select ") + column + QStringLiteral(" from ") + table +
                              QStringLiteral(" order by rowid");
        Query* q = w->DBGridEh1->query();

        // 新增 opens the new row for typing; 保存 writes it.
        sdtest::click(nav(*w, Btn::Insert));
        QCOMPARE(q->state(), Query::State::Insert);
        QVERIFY(nav(*w, Btn::Post)->isEnabled());
        // The editor is left open, so saving has to collect the text from it before writing the
        // row.
        typeCell(*w, 0, 0, QStringLiteral("甲"), false);
        sdtest::click(nav(*w, Btn::Post));
        QCOMPARE(fx.rows(names), (QList<QVariantList>{{QStringLiteral("甲")}}));
        QCOMPARE(q->state(), Query::State::Browse);
        QVERIFY(!nav(*w, Btn::Post)->isEnabled());

        // A second new row is written when the user moves to another row.
        sdtest::click(nav(*w, Btn::Insert));
        typeCell(*w, 1, 0, QStringLiteral("乙"));
        // No button is pressed here: changing the current row alone has to post 乙.
        w->DBGridEh1->view()->setCurrentIndex(w->DBGridEh1->view()->model()->index(0, 0));
        QCOMPARE(fx.rows(names), (QList<QVariantList>{{QStringLiteral("甲")}, {QStringLiteral("乙")}}));

        // 新增 then 取消 adds nothing.
        sdtest::click(nav(*w, Btn::Insert));
        // The unsaved row is already part of the model, two stored rows plus one, while the table
        // still holds two.
        QCOMPARE(w->DBGridEh1->view()->model()->rowCount(), 3);
        sdtest::click(nav(*w, Btn::Cancel));
        QCOMPARE(w->DBGridEh1->view()->model()->rowCount(), 2);
        QCOMPARE(fx.scalar(count).toInt(), 2);
        sdtest::click(nav(*w, Btn::Insert));
        sdtest::click(nav(*w, Btn::Delete)); // confirmed: drops the unsaved row
        QCOMPARE(w->DBGridEh1->view()->model()->rowCount(), 2);
        QCOMPARE(fx.scalar(count).toInt(), 2);

        // 修改 then 取消 restores the row; 修改 then 保存 writes the text still in the editor.
        w->DBGridEh1->view()->setCurrentIndex(w->DBGridEh1->view()->model()->index(0, 0));
        sdtest::click(nav(*w, Btn::Edit));
        QCOMPARE(q->state(), Query::State::Edit);
        typeCell(*w, 0, 0, QStringLiteral("丙"), false);
        // 丙 is still in the open editor at this point. Cancelling must discard it along with the
        // edit, so the cell reads 甲 again.
        sdtest::click(nav(*w, Btn::Cancel));
        QCOMPARE(cell(*w, 0, 0), QStringLiteral("甲"));
        sdtest::click(nav(*w, Btn::Edit));
        typeCell(*w, 0, 0, QStringLiteral("丁"), false);
        sdtest::click(nav(*w, Btn::Post));
        QCOMPARE(fx.rows(names), (QList<QVariantList>{{QStringLiteral("丁")}, {QStringLiteral("乙")}}));

        // 删除 asks first; Cancel keeps the row, OK removes it at once.
        Dialogs::clearShown();
        Dialogs::pushAnswer(Dialogs::Result::Cancel);
        sdtest::click(nav(*w, Btn::Delete));
        QCOMPARE(fx.scalar(count).toInt(), 2);
        // The list was cleared just above, so the confirmation for the unsaved row dropped earlier
        // is not counted.
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].text, QStringLiteral("Delete record?"));
        QCOMPARE(Dialogs::shown()[0].caption, QStringLiteral("系统提示"));
        QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Question);
        QCOMPARE(Dialogs::shown()[0].buttons, Dialogs::Buttons::OkCancel);
        // With the rejecting button as default, a stray Enter keeps the record.
        QCOMPARE(Dialogs::shown()[0].defaultButton, Dialogs::Default::Reject);
        Dialogs::pushAnswer(Dialogs::Result::Ok);
        sdtest::click(nav(*w, Btn::Delete));
        QCOMPARE(fx.rows(names), (QList<QVariantList>{{QStringLiteral("乙")}}));
        QCOMPARE(w->DBGridEh1->view()->model()->rowCount(), 1);
        QCOMPARE(Dialogs::shown().size(), 2);
    }

    // 新增 types a new row from its first column, whichever column was current; the row being
    // typed survives minimising and restoring the window and the program.
    void newRowStartsInTheFirstColumnAndSurvivesMinimise() {
        sdtest::ProgramFolderFixture fx;
        fx.exec(QStringLiteral("insert into 乡镇 (乡镇, 村庄) values ('甲镇', '东村')"));
        // The whole main window is needed because the lookup window is opened from its menu action
        // and lives as a subwindow in its MDI area.
        TMAIN main;
        main.show();
        main.N41->trigger();
        auto* w = qobject_cast<Txiangzhen*>(main.mdiArea()->activeSubWindow()->widget());
        QVERIFY(w);
        QTableView* view = w->DBGridEh1->view();
        // Column 1, the village, is made current so that the jump to column 0 after 新增 can be
        // observed.
        view->setCurrentIndex(view->model()->index(0, 1));
        sdtest::click(nav(*w, Btn::Insert));
        const QModelIndex first = view->model()->index(w->DBGridEh1->query()->currentRow(), 0);
        QCOMPARE(view->currentIndex(), first);
        // The test never calls edit() here; the editor must have been opened by the 新增 click.
        QWidget* editor = view->indexWidget(first);
        QVERIFY(editor);
        sdtest::typeText(editor, QStringLiteral("乙镇"));

        sdtest::minimiseAndRestore(w);
        QCOMPARE(w->DBGridEh1->query()->state(), Query::State::Insert);
        sdtest::click(nav(*w, Btn::Post));
        // The village was never typed, so it is stored as null and not as an empty string.
        QCOMPARE(fx.rows(QStringLiteral("select 乡镇, 村庄 from 乡镇 order by rowid")),
                 (QList<QVariantList>{{QStringLiteral("甲镇"), QStringLiteral("东村")},
                                      {QStringLiteral("乙镇"), QVariant()}}));
    }

    // Follows one refused row through each way of leaving it: the save button, a move to another
    // row and closing the window. Each attempt fails with one message and keeps the row, until its
    // text is corrected.
    void rejectedRowStaysInEditing() {
        sdtest::ProgramFolderFixture fx;
        // Makes the database refuse an insert into 维修项目 when the name is 坏, with the given
        // message. Other names still pass, which the correction at the end relies on.
        fx.refuse(QStringLiteral("维修项目"), QStringLiteral("insert"), QStringLiteral("名称不可用"),
                  QStringLiteral("new.维修项目 = '坏'"));
        Txiangmu w;
        w.show();
        Query* q = DM1->ADOQuery4;
        sdtest::click(nav(w, Btn::Insert));
        // Six preset items fill rows 0 to 5, so the new row is number 6.
        typeCell(w, 6, 0, QStringLiteral("坏"), false);
        sdtest::click(nav(w, Btn::Post));
        QCOMPARE(q->state(), Query::State::Insert);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].caption, Dialogs::kApplicationTitle);
        QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Error);
        QVERIFY2(Dialogs::shown()[0].text.contains(QStringLiteral("名称不可用")),
                 qPrintable(sdtest::lastMessage()));

        // Moving away or closing cannot drop it silently either.
        w.DBGridEh1->view()->setCurrentIndex(w.DBGridEh1->view()->model()->index(0, 0));
        QCOMPARE(q->currentRow(), 6);
        QVERIFY(!w.close());
        // One message came from the save button, one from the attempted move and one from the
        // refused close.
        QCOMPARE(Dialogs::shown().size(), 3);

        // Corrected, it is written when the window closes, editor text included.
        typeCell(w, 6, 0, QStringLiteral("好"), false);
        QVERIFY(w.close());
        QCOMPARE(q->state(), Query::State::Browse);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 维修项目 where 维修项目='好'")).toInt(), 1);
        // Still three, so the successful close added no message.
        QCOMPARE(Dialogs::shown().size(), 3);
    }

    void townshipsFeedTheCustomerDialog() {
        sdtest::ProgramFolderFixture fx;
        Txiangzhen w;
        w.show();
        // Both villages share one township, which shows below that the customer dialog lists the
        // township once.
        for (const QString& village : {QStringLiteral("东村"), QStringLiteral("西村")}) {
            sdtest::click(nav(w, Btn::Insert));
            // The row is taken from the query after the insert instead of being counted, so the
            // loop does not depend on where the new row is placed.
            int row = DM1->ADOQuery18->currentRow();
            // Enter hands over the township but leaves the row unsaved, so the village can still
            // be typed into the same record.
            typeCell(w, row, 0, QStringLiteral("城关镇"));
            typeCell(w, row, 1, village, false);
            sdtest::click(nav(w, Btn::Post));
        }
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(sdtest::lastMessage()));
        Txinzengkehu dialog;
        dialog.show();
        QCOMPARE(sdtest::items(dialog.ComboBox1), QStringList{QStringLiteral("城关镇")});
        // Both villages are offered as soon as the dialog is shown; the test does not pick a
        // township first.
        QCOMPARE(sdtest::items(dialog.ComboBox2),
                 (QStringList{QStringLiteral("东村"), QStringLiteral("西村")}));
    }
};

SD_TEST_MAIN(TestLookupWindows)
#include "test_lookupwindows.moc"
