// labels: backends
#include "MasterdataTest.h"
#include "gui/app/TMAIN.h"
#include "gui/masterdata/Tkehu.h"
#include "gui/masterdata/Txiangmu.h"
#include "gui/masterdata/Txiangzhen.h"
#include "gui/masterdata/Txinzengkehu.h"
#include "gui/masterdata/Txiugaikehu.h"
#include "gui/ui/DBGrid.h"
#include "support/TestMain.h"

#include <QAction>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace sd;
using sdtest::typeText;

namespace {

// Drives the customer list window Tkehu the way a user does and checks the grid, the shared query
// DM1->ADOQuery3 behind it, the table and the recorded messages. ListFixture seeds the customers
// before it creates the window, since the list is read when the window is shown. Clicks that open
// a modal dialog return only after it closes, so the steps inside the dialog are queued on a timer
// before the click. The last test starts from TMAIN instead and checks how its commands open the
// list and two related windows.
struct Customer {
    qint64 number;
    QString name;
    QVariant phone;
    QVariant mobile;
    QVariant address;
    // The default lets most customers leave the date out; passing an empty QVariant stores null,
    // which the test of a row without a date needs.
    QVariant date = QStringLiteral("2021-03-04");
};

// The number is bound four times: as itself and as the ending of contact, tax number and remark.
// Customer 2 thus gets 联系人2, 税号2 and 备注2, which the tests can expect without listing them in
// kCustomers.
void addCustomers(sdtest::ProgramFolderFixture& fx, const QList<Customer>& customers) {
    for (const Customer& c : customers)
        fx.exec(QStringLiteral("insert into 客户信息 (客户编号, 客户名称, 身份证号, 电话, 手机, 地址, "
                               "出生年, 备注, 起用日期) "
                               "values (?, ?, '联系人' || ?, ?, ?, ?, '税号' || ?, '备注' || ?, ?)"),
                {c.number, c.name, c.number, c.phone, c.mobile, c.address, c.number, c.number, c.date});
}

// 张三's and 李四's phones both hold "555"; O'Brien's mobile does, but not his phone.
const QList<Customer> kCustomers = {
    {1, QStringLiteral("张三"), QStringLiteral("0371-5551234"), QStringLiteral("13800001111"),
     QStringLiteral("城关镇100%村")},
    {2, QStringLiteral("李四"), QStringLiteral("5551"), QVariant(), QStringLiteral("北_街")},
    {3, QStringLiteral("O'Brien"), QStringLiteral("777"), QStringLiteral("555"), QVariant()},
    {4, QStringLiteral("王五"), QVariant(), QStringLiteral("13912345678"), QStringLiteral("北大街")},
};

// The row count comes from the query and the names from column 1 of the grid, so both have to
// agree. The result is sorted because the order of the list is not what the callers check.
QStringList listedNames(Tkehu& window) {
    QStringList names;
    for (int row = 0; row < DM1->ADOQuery3->recordCount(); ++row)
        names << window.DBGridEh1->cellText(row, 1);
    names.sort();
    return names;
}

// Works on its own copy and uses the same ordering as listedNames, so expected names can be
// written in any order.
QStringList sorted(QStringList names) {
    names.sort();
    return names;
}

// A real click in the middle of the cell, in viewport coordinates, makes the row current in the
// query too, which edit and delete work from. The row has to be visible, as visualRect() is empty
// otherwise.
void selectRow(DBGrid* grid, int row) {
    QTableView* view = grid->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(row, 1)).center());
}

// The dialogs that live for the whole run, and the list window shown as a user opens it.
struct ListFixture {
    // Members are built in this order and destroyed in reverse, so the database is there before
    // the dialogs and the window and outlives them all.
    sdtest::ProgramFolderFixture fx;
    // The window is never handed these two dialogs, yet its buttons open them, so they must exist
    // before a button is clicked.
    Txiugaikehu edit;
    Txinzengkehu add;
    // A pointer, so that the window can be created after the customers have been inserted.
    std::unique_ptr<Tkehu> window;

    explicit ListFixture(const QList<Customer>& customers = kCustomers) {
        addCustomers(fx, customers);
        window = std::make_unique<Tkehu>();
        window->show();
    }
};

} // namespace

class TestCustomerList : public QObject {
    Q_OBJECT
private slots:
    void showingListsEveryCustomer() {
        ListFixture f;
        Tkehu& w = *f.window;
        QCOMPARE(DM1->ADOQuery3->recordCount(), 4);
        QStringList titles;
        for (int c = 0; c < w.DBGridEh1->view()->model()->columnCount(); ++c)
            titles << w.DBGridEh1->view()->model()->headerData(c, Qt::Horizontal).toString();
        // Two columns are shown under other names than in the table: 身份证号 as 联系人 and 出生年 as 单位税号.
        QCOMPARE(
            titles,
            (QStringList{QStringLiteral("客户编号"), QStringLiteral("客户名称"), QStringLiteral("联系人"),
                         QStringLiteral("电话"), QStringLiteral("手机"), QStringLiteral("地址"),
                         QStringLiteral("单位税号"), QStringLiteral("备注"), QStringLiteral("起用日期")}));
        QStringList first;
        for (int c = 0; c < 9; ++c)
            first << w.DBGridEh1->cellText(0, c);
        QCOMPARE(first, (QStringList{QStringLiteral("1"), QStringLiteral("张三"), QStringLiteral("联系人1"),
                                     QStringLiteral("0371-5551234"), QStringLiteral("13800001111"),
                                     QStringLiteral("城关镇100%村"), QStringLiteral("税号1"),
                                     QStringLiteral("备注1"), QStringLiteral("2021-03-04")}));
        // The order matters beyond this test: the search tests choose a column by its index, 0 for
        // the name, 1 for the address, 2 for the phone and 3 for the mobile.
        QCOMPARE(sdtest::items(w.ComboBox1), (QStringList{QStringLiteral("客户名称"), QStringLiteral("地址"),
                                                          QStringLiteral("电话"), QStringLiteral("手机")}));
        QCOMPARE(w.ComboBox1->currentIndex(), 0);
        QVERIFY(!w.ComboBox1->isEditable());
        QVERIFY(w.Edit1->text().isEmpty());
    }

    // Each row gives the index in ComboBox1, the text to search for and the names expected from
    // kCustomers, in any order.
    void columnSearchIsAContainsMatchOnTheChosenColumn_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        const QString zhang = QStringLiteral("张三"), li = QStringLiteral("李四"),
                      obrien = QStringLiteral("O'Brien"), wang = QStringLiteral("王五");
        // Both 0371-5551234 and 5551 contain 555. O'Brien has it in his mobile only, so he turns
        // up in the next row and not here.
        QTest::newRow("part of a phone") << 2 << QStringLiteral("555") << QStringList{li, zhang};
        QTest::newRow("part of a mobile") << 3 << QStringLiteral("555") << QStringList{obrien};
        // An empty text matches any value but not null, so 王五, who has no phone, drops out. Every
        // customer has a name, so the same search on the name lists all four.
        QTest::newRow("empty text skips nulls") << 2 << QString() << QStringList{obrien, li, zhang};
        QTest::newRow("empty name lists all") << 0 << QString() << QStringList{obrien, li, wang, zhang};
        QTest::newRow("quote") << 0 << QStringLiteral("O'B") << QStringList{obrien};
        // Taken as plain text, this is part of no name. If it became part of the statement, the
        // condition 1=1 would list everybody.
        QTest::newRow("injection attempt") << 0 << QStringLiteral("' or 1=1 --") << QStringList{};
        // The percent sign stands for any run of characters, here the "100%" in 城关镇100%村.
        QTest::newRow("percent is a wildcard") << 1 << QStringLiteral("镇%村") << QStringList{zhang};
        // The underscore stands for exactly one character, so 北大街 is found along with the literal
        // 北_街.
        QTest::newRow("underscore is a wildcard") << 1 << QStringLiteral("北_街") << QStringList{li, wang};
        QTest::newRow("nothing found") << 1 << QStringLiteral("南") << QStringList{};
    }
    void columnSearchIsAContainsMatchOnTheChosenColumn() {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        ListFixture f;
        Tkehu& w = *f.window;
        w.ComboBox1->setCurrentIndex(column);
        typeText(w.Edit1, text);
        sdtest::click(w.BitBtn1);
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(sdtest::lastMessage()));
        QCOMPARE(listedNames(w), sorted(names));
        // The grid must show as many rows as the query holds, with none left over from the full
        // list before the search.
        QCOMPARE(w.DBGridEh1->view()->model()->rowCount(), names.size());
        QCOMPARE(f.fx.scalar(QStringLiteral("select count(*) from 客户信息")).toInt(), 4);
    }

    void listIsReadAgainOnlyByRefreshOrSearch() {
        ListFixture f;
        Tkehu& w = *f.window;
        w.ComboBox1->setCurrentIndex(2);
        typeText(w.Edit1, QStringLiteral("555"));
        sdtest::click(w.BitBtn1);
        QCOMPARE(DM1->ADOQuery3->recordCount(), 2);

        // Set inside the queued step, so the check after the click also fails if the step did not
        // run while the dialog was visible.
        bool shown = false;
        // The click on BtnNew does not return while the dialog is open, so the step is queued
        // first. It also has to close the dialog with BitBtn2, because adding leaves it open.
        sdtest::whenModalShown([&] {
            shown = f.add.isVisible();
            QCOMPARE(f.add.Edit1->text(), QStringLiteral("5"));
            typeText(f.add.Edit2, QStringLiteral("赵六"));
            // 5559 matches the current search, so the count of 2 after the dialog shows that the
            // list was not read again, not that the new customer was filtered out.
            typeText(f.add.Edit4, QStringLiteral("5559"));
            sdtest::click(f.add.BitBtn1);
            sdtest::click(f.add.BitBtn2);
        });
        sdtest::click(w.BtnNew);
        QVERIFY(shown);
        QCOMPARE(Dialogs::shownTexts(), QStringList{QStringLiteral("客户档案新增成功！")});
        QCOMPARE(DM1->ADOQuery3->recordCount(), 2); // not re-read after the dialog

        // Refreshing drops the search and lists all customers, four plus the new one, but leaves
        // the search fields filled. The next search can therefore use them as they are and finds
        // three.
        sdtest::click(w.BtnRefresh);
        QCOMPARE(DM1->ADOQuery3->recordCount(), 5);
        QCOMPARE(w.ComboBox1->currentIndex(), 2);
        QCOMPARE(w.Edit1->text(), QStringLiteral("555"));
        sdtest::click(w.BitBtn1);
        QCOMPARE(listedNames(w),
                 sorted({QStringLiteral("李四"), QStringLiteral("张三"), QStringLiteral("赵六")}));
    }

    void editCopiesTheCurrentRowIntoTheDialog() {
        ListFixture f;
        Tkehu& w = *f.window;
        // The dialog is filled from the current row of the query, so the row has to be selected
        // before BtnEdit is clicked.
        selectRow(w.DBGridEh1, 1);
        QCOMPARE(DM1->ADOQuery3->fieldText(QStringLiteral("客户名称")), QStringLiteral("李四"));
        QStringList seen;
        sdtest::whenModalShown([&] {
            CustomerDialog& d = f.edit;
            // Read in the order of the edits, not of the grid columns: Edit3 is the address, Edit4
            // the phone, Edit5 the mobile and Edit6 the contact. The missing mobile arrives as
            // empty text.
            seen = QStringList{d.Edit1->text(),       d.Edit2->text(),
                               d.Edit3->text(),       d.Edit4->text(),
                               d.Edit5->text(),       d.Edit6->text(),
                               d.Edit7->text(),       d.DateTimePicker1->date().toString(Qt::ISODate),
                               d.Memo1->toPlainText()};
            typeText(d.Edit5, QStringLiteral("13700000000"));
            // Saving closes the edit dialog by itself, so no further click is needed to let the
            // click on BtnEdit return.
            sdtest::click(d.BitBtn1);
        });
        sdtest::click(w.BtnEdit);
        QCOMPARE(seen, (QStringList{QStringLiteral("2"), QStringLiteral("李四"), QStringLiteral("北_街"),
                                    QStringLiteral("5551"), QString(), QStringLiteral("联系人2"),
                                    QStringLiteral("税号2"), QStringLiteral("2021-03-04"),
                                    QStringLiteral("备注2")}));
        QVERIFY(!f.edit.isVisible());
        // No seeded mobile starts with 137, so the one row found is the customer just edited, and
        // no other was changed.
        QCOMPARE(f.fx.rows(QStringLiteral("select 客户编号, 手机 from 客户信息 where 手机 like '137%'")),
                 (QList<QVariantList>{{2, QStringLiteral("13700000000")}}));
        // The row is read again at once, so a second edit starts from what was saved.
        QCOMPARE(w.DBGridEh1->cellText(1, 4), QStringLiteral("13700000000"));
    }

    void editOfARowWithoutDateIsRefused() {
        ListFixture f({{1, QStringLiteral("无日期"), {}, {}, {}, QVariant()}});
        bool opened = false;
        QTimer guard;
        guard.setSingleShot(true);
        // If the dialog does open, the timer fires inside its event loop, notes that and closes
        // it, so the test fails instead of waiting for ever.
        connect(&guard, &QTimer::timeout, [&] {
            opened = f.edit.isVisible();
            f.edit.reject();
        });
        guard.start(0);
        sdtest::click(f.window->BtnEdit);
        // When no dialog opens, the timer has not fired yet. Waiting for it here keeps it from
        // firing later and makes sure that opened has its final value.
        QTRY_VERIFY(!guard.isActive());
        QVERIFY(!opened);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].caption, Dialogs::kApplicationTitle);
        QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Error);
        // The quotes are empty because the missing date reaches the message as empty text.
        QCOMPARE(Dialogs::shown()[0].text, QStringLiteral("''不是有效的日期"));
    }

    void deleteAsksAndKeepsTheHistory() {
        ListFixture f;
        Tkehu& w = *f.window;
        // Customer 4 gets one row in each of four other tables, all of which must survive the
        // deletion. Table names cannot be bound as values, so they are joined into the statement.
        for (const QString& table : {QStringLiteral("dinggou"), QStringLiteral("维修记录")})
            f.fx.exec(QStringLiteral("insert into ") + table +
                      QStringLiteral(" (id, 客户编号, 客户名称) values (1, 4, '王五')"));
        f.fx.exec(
            QStringLiteral("insert into 帐款明细 (id, 客户编号, 客户名称) values ('订购1', 4, '王五')"));
        f.fx.exec(
            QStringLiteral("insert into 收款记录 (客户编号, 客户名称, 金额) values (4, '王五', 10000)"));
        // Rows count from zero, so row 3 is 王五, customer 4.
        selectRow(w.DBGridEh1, 3);

        // The answer has to be queued before the click, because the question is asked and answered
        // while the click is being handled.
        Dialogs::pushAnswer(Dialogs::Result::Cancel);
        sdtest::click(w.BtnDelete);
        QCOMPARE(f.fx.scalar(QStringLiteral("select count(*) from 客户信息")).toInt(), 4);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].caption, QStringLiteral("系统提示"));
        QCOMPARE(Dialogs::shown()[0].text, QStringLiteral("确实要删除该客户档案吗？注意：该操作不可恢复！"));
        QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Question);
        QCOMPARE(Dialogs::shown()[0].buttons, Dialogs::Buttons::OkCancel);
        // Refusing is the default, so a stray Enter does not delete a customer.
        QCOMPARE(Dialogs::shown()[0].defaultButton, Dialogs::Default::Reject);

        Dialogs::pushAnswer(Dialogs::Result::Ok);
        sdtest::click(w.BtnDelete);
        QCOMPARE(f.fx.rows(QStringLiteral("select 客户编号 from 客户信息 order by 客户编号")),
                 (QList<QVariantList>{{1}, {2}, {3}}));
        // Deleting reads the list again at once, unlike adding, which waits for a refresh or a
        // search.
        QCOMPARE(listedNames(w),
                 sorted({QStringLiteral("O'Brien"), QStringLiteral("张三"), QStringLiteral("李四")}));
        for (const QString& table : {QStringLiteral("dinggou"), QStringLiteral("维修记录"),
                                     QStringLiteral("帐款明细"), QStringLiteral("收款记录")})
            QCOMPARE(f.fx.scalar(QStringLiteral("select count(*) from ") + table +
                                 QStringLiteral(" where 客户编号=4"))
                         .toInt(),
                     1);
    }

    void emptyListIgnoresEditDeleteAndExport() {
        ListFixture f(QList<Customer>{});
        Tkehu& w = *f.window;
        const QString target = f.fx.file(QStringLiteral("客户"));
        // No file dialog is expected. The name is queued so that an export started by mistake
        // would write a file, which the last check would then find.
        Dialogs::pushFileName(target, 2);
        bool opened = false;
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [&] {
            opened = f.edit.isVisible();
            f.edit.reject();
        });
        guard.start(0);
        // The casts give the list one common element type, so the three buttons can be clicked in
        // one loop.
        for (QAbstractButton* b :
             {static_cast<QAbstractButton*>(w.BtnEdit), static_cast<QAbstractButton*>(w.BtnDelete),
              static_cast<QAbstractButton*>(w.BitBtn2)})
            sdtest::click(b);
        QTRY_VERIFY(!guard.isActive());
        QVERIFY(!opened);
        // With no current customer, deleting must not even ask, and exporting must not report
        // success.
        QVERIFY(Dialogs::shown().isEmpty());
        QVERIFY(!QFile::exists(target + QStringLiteral(".csv")));
    }

    void exportWritesTheListAndConfirms() {
        ListFixture f;
        Tkehu& w = *f.window;
        // Filter indexes count from one: 5 preselects XLS, and the 2 in the queued answer below
        // chooses CSV.
        QCOMPARE(w.SaveDialog1.filterIndex, 5);
        QCOMPARE(
            w.SaveDialog1.filter,
            QStringLiteral("文本|*.TXT|CSV|*.CSV|HTLM|*.HTM|RTF|*.RTF|XLS|*.XLS|Excel 2007 (*.XLSX)|*.XLSX"));
        const QString target = f.fx.file(QStringLiteral("客户"));
        Dialogs::pushFileName(target, 2);
        sdtest::click(w.BitBtn2);
        // The name was given without an ending; the chosen filter adds .csv, and the full name is
        // written back to SaveDialog1.
        QCOMPARE(w.SaveDialog1.fileName, target + QStringLiteral(".csv"));
        QFile file(target + QStringLiteral(".csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        // This is the mobile of 王五, the last customer in the list, so the export has to reach the
        // final row.
        QVERIFY(content.contains("13912345678"));
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].caption, QStringLiteral("提示"));
        QCOMPARE(Dialogs::shown()[0].text, QStringLiteral("导出数据成功！"));
        QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Information);
    }

    void mainWindowCommandsOpenEachWindowOnce() {
        sdtest::ProgramFolderFixture fx;
        TMAIN main;
        main.show();
        // Describes what one menu command must produce: the frame's title, place and size, and the
        // class of the widget inside it, with its namespace.
        struct Command {
            QAction* action;
            QString caption;
            QPoint position;
            QSize size;
            const char* className;
        };
        const QList<Command> commands = {
            {main.N32, QStringLiteral("客户档案"), QPoint(0, 0), QSize(1020, 604), "sd::Tkehu"},
            // 315 wide as designed, but its content needs one pixel more.
            {main.N33, QStringLiteral("维修项目设置"), QPoint(350, 0), QSize(316, 598), "sd::Txiangmu"},
            {main.N41, QStringLiteral("乡镇、村庄设置"), QPoint(350, 0), QSize(316, 604), "sd::Txiangzhen"},
        };
        for (const Command& c : commands) {
            c.action->trigger();
            // The second trigger must come back to the window already open, which is why exactly
            // one frame may carry the title.
            c.action->trigger();
            // Frames from earlier rounds are still open, so the right one is picked out by its
            // title.
            QList<QMdiSubWindow*> matching;
            for (QMdiSubWindow* sub : main.mdiArea()->subWindowList()) {
                if (sub->windowTitle() == c.caption)
                    matching << sub;
            }
            QCOMPARE(matching.size(), 1);
            QCOMPARE(matching[0]->widget()->metaObject()->className(), c.className);
            QCOMPARE(matching[0]->pos(), c.position);
            QCOMPARE(matching[0]->size(), c.size);
            QVERIFY(matching[0]->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
            QVERIFY(!matching[0]->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        }
        QVERIFY(Dialogs::shown().isEmpty());
        // "退出" closes the window with its frame.
        auto* list = main.mdiArea()->findChild<Tkehu*>();
        // QPointer turns null when the frame is destroyed, so it can still be asked after the
        // click, where a plain pointer would dangle.
        QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow*>(list->parentWidget());
        sdtest::click(list->BtnExit);
        // Keeps handling events while it waits, so the frame may also be destroyed some time after
        // the click returns.
        QTRY_VERIFY(frame.isNull());
    }
};

SD_TEST_MAIN(TestCustomerList)
#include "test_customerlist.moc"
