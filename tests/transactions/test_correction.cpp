// labels: backends
#include "core/transactions/RecordCorrection.h"
#include "gui/app/Startup.h"
#include "gui/app/TMAIN.h"
#include "gui/transactions/Tdingxiugai.h"
#include "gui/transactions/Tweixiugai.h"
#include "gui/transactions/Txiugaidinggoujilu.h"
#include "gui/transactions/Txiugaiweixiujilu.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "test_arrears_support.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <functional>

using namespace sd;
using Icon = Dialogs::Icon;

namespace {

// Inserts one sale and, unless withEntry is false, its account entry. The two rows repeat
// customer, phone, address, serial number, amount and invoice data, so a test can check that a
// correction reaches both. The state argument goes to the entry only, because the sale row has no
// payment state. The fixed values, such as profit 100, invoice FP-9 and 旧备注, are what later checks
// expect to find or to see replaced.
void addSale(sdtest::ProgramFolderFixture& fx, qint64 id, qint64 customer, const QString& name,
             const char* price, bool withEntry = true, const QString& state = QStringLiteral("已付款")) {
    fx.exec(QStringLiteral(
                "insert into dinggou (id,日期,客户编号,客户名称,身份证号,电话,手机,地址,出生年,订购型号,"
                "主机序列号,价格,利润,发票,发票号码,客服人员,经手人,备注) "
                "values (?,'2023-03-01',?,?,'联系人甲','555','139','城关','税1','T60','SN1',?,?,1,'FP-9',"
                "'小王','0001','旧备注')"),
            {id, customer, name, sdtest::money(price), sdtest::money("100")});
    // The entry's key is text, the prefix 订购 followed by the sale's id. Sales and repairs share
    // this table, so sale 5 and repair 5 stay apart as 订购5 and 维修5.
    if (withEntry)
        fx.exec(QStringLiteral(
                    "insert into 帐款明细 (id,日期,客户编号,客户名称,电话,手机,地址,主机序列号,应付金额,"
                    "付款情况,发票,发票号码,经手人,备注) "
                    "values (?,'2023-03-01',?,?,'555','139','城关','SN1',?,?,1,'FP-9','0001','旧备注')"),
                {QString(QStringLiteral("订购") + QString::number(id)), customer, name, sdtest::money(price),
                 state});
}

// Inserts one repair and its unpaid entry, keyed 维修 plus the id, with no invoice number and the
// flag at 0. The date is passed as text and stored unchecked in both rows, so a caller can plant
// one that is not a date.
void addRepair(sdtest::ProgramFolderFixture& fx, qint64 id, qint64 customer, const QString& name,
               const char* fee, const QString& date = QStringLiteral("2023-03-02")) {
    fx.exec(QStringLiteral(
                "insert into 维修记录 (id,日期,客户编号,客户名称,身份证号,电话,手机,地址,出生年,维修项目,"
                "主机序列号,维修费,利润,发票,发票号码,经手人,备注) "
                "values (?,?,?,?,'联系人乙','666','138','东街','税2','  主机','SN2',?,?,0,'','0002','')"),
            {id, date, customer, name, sdtest::money(fee), sdtest::money("5")});
    fx.exec(
        QStringLiteral("insert into 帐款明细 (id,日期,客户编号,客户名称,电话,手机,地址,主机序列号,应付金额,"
                       "付款情况,发票,发票号码,经手人,备注) "
                       "values (?,?,?,?,'666','138','东街','SN2',?,'未付款',0,'','0002','')"),
        {QString(QStringLiteral("维修") + QString::number(id)), date, customer, name, sdtest::money(fee)});
}

// Only customer number and amount vary; name, serial number and operator are fixed. Payments are
// there as bystanders: corrections and deletions must leave them unchanged.
void addPayment(sdtest::ProgramFolderFixture& fx, qint64 customer, const char* amount) {
    fx.exec(QStringLiteral("insert into 收款记录 (日期,客户编号,客户名称,主机序列号,金额,经手人) "
                           "values ('2023-03-01',?,'张三','SN1',?,'0001')"),
            {customer, sdtest::money(amount)});
}

// Returns the record's position in the grid's query, or -1 if it is not listed. Callers use the
// result directly as a view row, so the record must be in the list and the view must show the rows
// in query order.
int rowOfId(DBGrid* grid, qint64 id) {
    Query* q = grid->query();
    for (int r = 0; r < q->recordCount(); ++r) {
        if (q->value(r, q->columnIndex(QStringLiteral("id"))).toLongLong() == id)
            return r;
    }
    return -1;
}

// Selects by a real mouse click in the middle of the row's first cell, so the window must be shown
// and the row must lie within the visible part of the grid.
void selectRow(DBGrid* grid, int row) {
    QTableView* view = grid->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(row, 0)).center());
}

// Double-clicks a record and runs `inDialog` while the modal dialog is open; the dialog is
// closed afterwards if it is still open. False when the dialog never opened.
bool editRecord(DBGrid* grid, int row, QDialog* dialog, const std::function<void()>& inDialog) {
    bool opened = false;
    // The timer has to be set before the double click, because a modal dialog keeps that call from
    // returning. The shot then fires inside the dialog's own event loop, where the test can type
    // and click.
    QTimer::singleShot(0, dialog, [&] {
        opened = dialog->isVisible();
        if (opened)
            inDialog();
        // A refused save leaves the dialog open, and without this reject its event loop would not
        // end and the double click would not return. A failing QCOMPARE within inDialog leaves
        // only that lambda, so this step still runs.
        if (dialog->isVisible())
            dialog->reject();
    });
    sdtest::doubleClickRow(grid->view(), row);
    return opened;
}

// Returns the first result row, or an empty list if there is none, so that a missing record shows
// up as a failed comparison and not as a crash on first().
QVariantList row(sdtest::ProgramFolderFixture& fx, const QString& sql, const QVariantList& params = {}) {
    const auto all = fx.rows(sql, params);
    return all.isEmpty() ? QVariantList() : all.first();
}

// The expected lists in the sale correction test follow this column order, so both have to change
// together. Amounts come back as whole numbers in ten-thousandths of a yuan: 999.9 yuan reads as
// 9999000.
const QString kSaleColumns = QStringLiteral(
    "select "
    "客户编号,客户名称,身份证号,电话,手机,地址,出生年,订购型号,主机序列号,价格,日期,备注,发票号码,发票,利润,"
    "客服人员,经手人 from dinggou where id=?");
// The entry has no profit, contact or model column, but it holds the payment state, which a
// correction must not change.
const QString kEntryColumns =
    QStringLiteral("select 客户编号,客户名称,电话,手机,地址,主机序列号,应付金额,日期,备注,"
                   "发票号码,发票,付款情况,经手人 from 帐款明细 where id=?");

} // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data supplies the
// rows for the slot of the same name. Many checks compare the complete list of messages, so an
// extra dialog fails a test just as a missing one does.
class TestCorrection : public QObject {
    Q_OBJECT
private slots:
    void menuCommandsOpenTheWindowsOnceEach() {
        // Locals are destroyed in reverse order, so declaring the fixture first keeps it alive
        // until the windows and dialogs that use its database are gone. The other tests keep the
        // same order.
        sdtest::ProgramFolderFixture fx;
        TMAIN main;
        // The main window must exist before this call, since the dialogs created here are expected
        // to be its children.
        createStartupDialogs();
        QVERIFY(xiugaidinggoujilu && xiugaiweixiujilu);
        QCOMPARE(xiugaidinggoujilu->parent(), &main);
        QCOMPARE(xiugaidinggoujilu->windowTitle(), QStringLiteral("修改订购（销售）记录"));
        QCOMPARE(xiugaiweixiujilu->windowTitle(), QStringLiteral("修改维修记录"));
        const QList<std::tuple<QAction*, QString, QString, QPoint>> commands = {
            {main.N28, QStringLiteral("补收欠款"), QStringLiteral("sd::Tbushou"), QPoint(0, 0)},
            {main.N38, QStringLiteral("订购（销售）记录修改"), QStringLiteral("sd::Tdingxiugai"),
             QPoint(50, 0)},
            {main.N39, QStringLiteral("维修记录修改"), QStringLiteral("sd::Tweixiugai"), QPoint(50, 0)}};
        for (const auto& [action, caption, className, place] : commands) {
            // Triggering each command twice shows that the second call reuses the open window:
            // three commands and six triggers must end with three subwindows.
            action->trigger();
            action->trigger();
            QMdiSubWindow* sub = main.mdiArea()->activeSubWindow();
            QVERIFY(sub);
            QCOMPARE(sub->windowTitle(), caption);
            QCOMPARE(QString::fromLatin1(sub->widget()->metaObject()->className()), className);
            QCOMPARE(sub->pos(), place);
        }
        QCOMPARE(main.mdiArea()->subWindowList().size(), 3);
    }

    // The corrected sale 5 is surrounded by rows that a careless update could hit: a repair with
    // the same number 5, a payment by the same customer and another sale. The final checks show
    // these unchanged.
    void saleCorrectionRewritesTheSaleAndItsEntryOnly() {
        sdtest::ProgramFolderFixture fx;
        addSale(fx, 5, 1, QStringLiteral("张三"), "1200.5");
        addPayment(fx, 1, "1200.5");
        addRepair(fx, 5, 1, QStringLiteral("张三"), "80");
        addSale(fx, 6, 2, QStringLiteral("李四"), "10");
        Txiugaidinggoujilu dialog;
        Tdingxiugai w;
        w.show();
        QCOMPARE(w.DBGridEh1->query()->recordCount(), 2);
        // The row is looked up by id so that the test does not depend on the order in which the
        // window lists its two sales.
        const int r = rowOfId(w.DBGridEh1, 5);

        const bool opened = editRecord(w.DBGridEh1, r, &dialog, [&] {
            // The boxes start with the stored values, with amounts shown without trailing zeros:
            // 12005000 in the table appears as 1200.5.
            QCOMPARE(dialog.Edit7->text(), QStringLiteral("1"));
            QCOMPARE(dialog.Edit6->text(), QStringLiteral("1200.5"));
            QCOMPARE(dialog.Edit12->text(), QStringLiteral("100"));
            QCOMPARE(dialog.Edit11->text(), QStringLiteral("FP-9"));
            QCOMPARE(dialog.DateTimePicker1->date(), QDate(2023, 3, 1));
            QCOMPARE(dialog.recordId(), 5);
            // typeText replaces what the box held, so the customer number goes from 1 to 9 and not
            // to 19.
            sdtest::typeText(dialog.Edit7, QStringLiteral("9"));
            sdtest::typeText(dialog.Edit1, QStringLiteral("张三丰"));
            sdtest::typeText(dialog.Edit4, QStringLiteral("X1"));
            // The amount filter drops letters.
            sdtest::typeText(dialog.Edit6, QStringLiteral("99a9.9"));
            // The emptied invoice number must also bring the invoice flag from 1 to 0, and the
            // emptied profit must be stored as 0.
            dialog.Edit11->clear();
            dialog.Edit12->clear();
            dialog.DateTimePicker1->setDate(QDate(2023, 3, 9));
            dialog.Memo1->clear();
            sdtest::typeText(dialog.Memo1, QStringLiteral("新备注"));
            // Customer 9 is not (yet) in the customer table: the move is refused, the dialog stays.
            sdtest::click(dialog.BitBtn1);
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.Edit7->text(), QStringLiteral("9"));
            QCOMPARE(row(fx, QStringLiteral("select 客户编号 from dinggou where id=5")), QVariantList{1});
            // The customer is added while the dialog is still open, and the second click saves
            // without retyping. This works only if the refusal left all the entered values in
            // place.
            sdtest::addCustomer(fx, 9, QStringLiteral("张三丰"));
            sdtest::click(dialog.BitBtn1);
            QVERIFY(!dialog.isVisible());
        });
        // If the dialog never opened, none of the checks in the lambda ran, so this result has to
        // be tested as well.
        QVERIFY(opened);
        QCOMPARE(
            sdtest::messages(),
            (QStringList{
                QStringLiteral("客户编号为9的客户已不存在（可能已被删除或数据已初始化），请重新检索客户！"),
                QStringLiteral("修改订购（销售）记录成功！")}));
        QCOMPARE(Dialogs::shown().first().caption, Dialogs::kApplicationTitle); // as its other refusals
        QCOMPARE(Dialogs::shown().first().icon, Icon::Error);
        QCOMPARE(Dialogs::shown().last().caption, QStringLiteral("提示"));
        QCOMPARE(Dialogs::shown().last().icon, Icon::Information);

        // The filter turned 99a9.9 into 999.9, stored as 9999000. Fields not edited, such as
        // contact, phone, sales clerk and operator, keep the values given by addSale.
        QCOMPARE(row(fx, kSaleColumns, {5}),
                 (QVariantList{9, QStringLiteral("张三丰"), QStringLiteral("联系人甲"), QStringLiteral("555"),
                               QStringLiteral("139"), QStringLiteral("城关"), QStringLiteral("税1"),
                               QStringLiteral("X1"), QStringLiteral("SN1"), 9999000,
                               QStringLiteral("2023-03-09"), QStringLiteral("新备注"), QString(), 0, 0,
                               QStringLiteral("小王"), QStringLiteral("0001")}));
        // Payment state and the payment stay as they were.
        QCOMPARE(row(fx, kEntryColumns, {QStringLiteral("订购5")}),
                 (QVariantList{9, QStringLiteral("张三丰"), QStringLiteral("555"), QStringLiteral("139"),
                               QStringLiteral("城关"), QStringLiteral("SN1"), 9999000,
                               QStringLiteral("2023-03-09"), QStringLiteral("新备注"), QString(), 0,
                               QStringLiteral("已付款"), QStringLiteral("0001")}));
        // The payment stays with customer 1 although the sale has moved to customer 9.
        QCOMPARE(fx.rows(QStringLiteral("select 客户编号,金额 from 收款记录")),
                 (QList<QVariantList>{{1, 12005000}}));
        QCOMPARE(row(fx, QStringLiteral("select 客户编号,应付金额 from 帐款明细 where id='维修5'")),
                 (QVariantList{1, 800000}));
        QCOMPARE(row(fx, QStringLiteral("select 客户名称,价格 from dinggou where id=6")),
                 (QVariantList{QStringLiteral("李四"), 100000}));
    }

    // Restoring the window or the program keeps the search and its list: the delete hits the
    // sale the user sees, not the first row of another list.
    void minimiseThenDeleteDeletesTheSaleShown() {
        sdtest::ProgramFolderFixture fx;
        sdtest::addCustomer(fx, 1, QStringLiteral("张三"));
        sdtest::addCustomer(fx, 2, QStringLiteral("李四"));
        addSale(fx, 3, 1, QStringLiteral("张三"), "100");
        addSale(fx, 7, 2, QStringLiteral("李四"), "200");
        TMAIN main;
        main.show();
        main.N38->trigger();
        auto* w = qobject_cast<Tdingxiugai*>(main.mdiArea()->activeSubWindow()->widget());
        QVERIFY(w);
        // The search for customer 2 leaves only sale 7 in the list. If restoring the window
        // brought back all sales, the current row could be sale 3, and the delete below would
        // remove the wrong one.
        sdtest::typeText(w->Edit4, QStringLiteral("2"));
        sdtest::pressEnter(w->Edit4);
        QCOMPARE(w->DBGridEh1->query()->recordCount(), 1);

        sdtest::minimiseAndRestore(w);
        QCOMPARE(w->Edit4->text(), QStringLiteral("2"));
        QCOMPARE(w->DBGridEh1->query()->recordCount(), 1);
        // No row is clicked first, so the delete works on the grid's current row. No answer is
        // queued either, and the confirmation then counts as accepted.
        sdtest::click(w->BitBtn3);
        // The question has its rejecting button as default, so a stray Enter does not delete the
        // record.
        QCOMPARE(Dialogs::shown().last().defaultButton, Dialogs::Default::Reject);
        QCOMPARE(fx.rows(QStringLiteral("select id from dinggou")), (QList<QVariantList>{{3}}));
        QCOMPARE(fx.rows(QStringLiteral("select id from 帐款明细")),
                 (QList<QVariantList>{{QStringLiteral("订购3")}}));
    }

    // A record changed or deleted since the list was read is neither deleted nor saved.
    void aRecordNoLongerAsListedIsLeftAlone_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        // 1500000 stands for 150 yuan, while the open list still shows the sale at 100.
        QTest::newRow("corrected elsewhere") << QStringLiteral("update dinggou set 价格=1500000 where id=5")
                                             << QStringLiteral("该记录已被修改或删除，请重新检索！");
        QTest::newRow("deleted elsewhere")
            << QStringLiteral("delete from dinggou where id=5") << QStringLiteral("该记录已不存在！");
    }
    void aRecordNoLongerAsListedIsLeftAlone() {
        QFETCH(QString, change);
        QFETCH(QString, message);
        sdtest::ProgramFolderFixture fx;
        addSale(fx, 5, 1, QStringLiteral("张三"), "100");
        Txiugaidinggoujilu dialog;
        Tdingxiugai w;
        w.show();
        // The change is made after the window has read its list, so the grid now holds an outdated
        // row. The snapshots are taken after the change and therefore reveal only what the window
        // itself writes. In the deleted case the orphaned entry 订购5 must survive too.
        fx.exec(change);
        const auto sales = fx.rows(QStringLiteral("select * from dinggou"));
        const auto entries = fx.rows(QStringLiteral("select * from 帐款明细"));

        selectRow(w.DBGridEh1, 0);
        sdtest::click(w.BitBtn3);
        QCOMPARE(sdtest::lastMessage(), message);
        bool stayedOpen = false;
        // The dialog still opens for an outdated or deleted record; the refusal comes only when
        // saving, with the same message as for the delete.
        QVERIFY(editRecord(w.DBGridEh1, 0, &dialog, [&] {
            sdtest::typeText(dialog.Edit6, QStringLiteral("300"));
            sdtest::click(dialog.BitBtn1);
            // The state is noted here because editRecord closes a dialog that is still open before
            // it returns.
            stayedOpen = dialog.isVisible();
        }));
        QVERIFY(stayedOpen);
        QCOMPARE(sdtest::lastMessage(), message);
        QCOMPARE(fx.rows(QStringLiteral("select * from dinggou")), sales);
        QCOMPARE(fx.rows(QStringLiteral("select * from 帐款明细")), entries);
    }

    // The row is read again after a save: a second correction starts from the first one's
    // values. Enter on the focused 保存 saves.
    void aSecondCorrectionKeepsTheFirst() {
        sdtest::ProgramFolderFixture fx;
        addSale(fx, 5, 1, QStringLiteral("张三"), "5500");
        Txiugaidinggoujilu dialog;
        Tdingxiugai w;
        w.show();
        QVERIFY(editRecord(w.DBGridEh1, 0, &dialog, [&] {
            sdtest::typeText(dialog.Edit6, QStringLiteral("6000"));
            sdtest::click(dialog.BitBtn1);
        }));
        QString shown;
        bool closed = false;
        // Nothing is searched again between the two edits, so the window itself must refresh the
        // row after the first save. With the old row the dialog would show 5500 instead of 6000.
        QVERIFY(editRecord(w.DBGridEh1, 0, &dialog, [&] {
            shown = dialog.Edit6->text();
            dialog.Memo1->setPlainText(QStringLiteral("只改备注"));
            // The key goes to the button itself, so Enter has to trigger the save just as a click
            // would.
            dialog.BitBtn1->setFocus();
            QTest::keyClick(dialog.BitBtn1, Qt::Key_Return);
            closed = !dialog.isVisible();
        }));
        QCOMPARE(shown, QStringLiteral("6000"));
        QVERIFY(closed);
        QCOMPARE(sdtest::messages(), QStringList(2, QStringLiteral("修改订购（销售）记录成功！")));
        // The second correction changed only the remark, yet both tables hold the new price, 6000
        // yuan as 60000000, together with the new remark.
        QCOMPARE(row(fx, QStringLiteral("select 价格,备注 from dinggou where id=5")),
                 (QVariantList{60000000, QStringLiteral("只改备注")}));
        QCOMPARE(row(fx, QStringLiteral("select 应付金额,备注 from 帐款明细 where id='订购5'")),
                 (QVariantList{60000000, QStringLiteral("只改备注")}));
    }

    // Calls the save directly, without a window. The test sets only the invoice number and expects
    // the flag to follow it in both the repair and its entry.
    void invoiceFlagFollowsTheInvoiceNumber() {
        sdtest::ProgramFolderFixture fx;
        addRepair(fx, 3, 1, QStringLiteral("张三"), "50");
        RecordFields f;
        f.customerNumber = 1;
        f.customerName = QStringLiteral("张三");
        f.amount = Money::fromYuan(50);
        f.date = QDate(2023, 3, 2);
        f.invoiceNumber = QStringLiteral("FP-1");
        QString error;
        QVERIFY2(saveRecordCorrection(fx.db(), RecordKind::Repair, 3, nullptr, f, &error), qPrintable(error));
        QCOMPARE(fx.scalar(QStringLiteral("select 发票 from 维修记录 where id=3")).toInt(), 1);
        QCOMPARE(fx.scalar(QStringLiteral("select 发票 from 帐款明细 where id='维修3'")).toInt(), 1);
        // Saving again with an empty number must reset the flag, which shows that it is worked out
        // on each save and not merely switched on once.
        f.invoiceNumber.clear();
        QVERIFY2(saveRecordCorrection(fx.db(), RecordKind::Repair, 3, nullptr, f, &error), qPrintable(error));
        QCOMPARE(fx.scalar(QStringLiteral("select 发票 from 维修记录 where id=3")).toInt(), 0);
        QCOMPARE(fx.scalar(QStringLiteral("select 发票 from 帐款明细 where id='维修3'")).toInt(), 0);
    }

    // Sale 7 has no account entry, while sale 70 has one whose key 订购70 begins with 订购7. Saving or
    // deleting sale 7 must match the key exactly and leave that entry alone.
    void aSaleWithoutAccountEntrySavesAndDeletesCleanly() {
        sdtest::ProgramFolderFixture fx;
        addSale(fx, 7, 1, QStringLiteral("张三"), "10", false);
        addSale(fx, 70, 1, QStringLiteral("张三"), "20");
        RecordFields f;
        f.customerNumber = 1;
        f.customerName = QStringLiteral("张三");
        f.amount = Money::fromYuan(15);
        f.date = QDate(2023, 1, 1);
        QString error;
        QVERIFY2(saveRecordCorrection(fx.db(), RecordKind::Sale, 7, nullptr, f, &error), qPrintable(error));
        QCOMPARE(fx.scalar(QStringLiteral("select 价格 from dinggou where id=7")).toLongLong(), 150000);
        // The count stays at 1, the entry of sale 70: saving does not create the entry that sale 7
        // lacks.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 帐款明细")).toInt(), 1);

        Tdingxiugai w;
        w.show();
        selectRow(w.DBGridEh1, rowOfId(w.DBGridEh1, 7));
        sdtest::click(w.BitBtn3);
        // The one dialog is the confirmation, so the missing entry causes no error message.
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(fx.rows(QStringLiteral("select id from dinggou")), (QList<QVariantList>{{70}}));
        QCOMPARE(fx.rows(QStringLiteral("select id from 帐款明细")),
                 (QList<QVariantList>{{QStringLiteral("订购70")}}));
        QCOMPARE(w.DBGridEh1->query()->recordCount(), 1);
    }

    // The neighbours are chosen to catch loose matching: sale 5 shares the number, and repair 50
    // shares the beginning of the key 维修5.
    void deletingARepairRemovesExactlyItsEntry() {
        sdtest::ProgramFolderFixture fx;
        addSale(fx, 5, 1, QStringLiteral("张三"), "100");
        addRepair(fx, 5, 1, QStringLiteral("张三"), "30");
        addRepair(fx, 50, 1, QStringLiteral("张三"), "40");
        addPayment(fx, 1, "30");
        Txiugaiweixiujilu dialog;
        Tweixiugai w;
        w.show();
        selectRow(w.DBGridEh1, rowOfId(w.DBGridEh1, 5));

        // The queued answer serves the next dialog only. The first click is therefore cancelled
        // and must delete nothing, while the second click below is accepted.
        Dialogs::pushAnswer(Dialogs::Result::Cancel);
        sdtest::click(w.BitBtn9);
        QCOMPARE(Dialogs::shown().last().text, QStringLiteral("确实要删除该记录吗？注意：该操作不可恢复！"));
        QCOMPARE(Dialogs::shown().last().caption, QStringLiteral("系统提示"));
        QCOMPARE(Dialogs::shown().last().icon, Icon::Question);
        QCOMPARE(Dialogs::shown().last().buttons, Dialogs::Buttons::OkCancel);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 维修记录")).toInt(), 2);

        sdtest::click(w.BitBtn9);
        // The two dialogs are the two confirmations; a successful delete reports nothing further.
        QCOMPARE(Dialogs::shown().size(), 2);
        QCOMPARE(fx.rows(QStringLiteral("select id from 维修记录")), (QList<QVariantList>{{50}}));
        QCOMPARE(fx.rows(QStringLiteral("select id from 帐款明细 order by id")),
                 (QList<QVariantList>{{QStringLiteral("维修50")}, {QStringLiteral("订购5")}}));
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from dinggou")).toInt(), 1);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 收款记录")).toInt(), 1);
        QCOMPARE(w.DBGridEh1->query()->recordCount(), 1);
    }

    void aFailedDeletionLeavesBothRows() {
        sdtest::ProgramFolderFixture fx;
        addRepair(fx, 5, 1, QStringLiteral("张三"), "30");
        // Makes the database refuse deletes on the repair table with this text, so the deletion
        // fails while the account entry itself could still be removed.
        fx.refuse(QStringLiteral("维修记录"), QStringLiteral("delete"), QStringLiteral("拒绝删除"));
        Tweixiugai w;
        w.show();
        selectRow(w.DBGridEh1, 0);
        sdtest::click(w.BitBtn9);
        QCOMPARE(Dialogs::shown().last().text, QStringLiteral("拒绝删除"));
        QCOMPARE(Dialogs::shown().last().caption, Dialogs::kApplicationTitle);
        // Entry and repair must go together or not at all. If the entry's removal had been kept
        // when the repair's failed, this count would be 0.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 帐款明细 where id='维修5'")).toInt(), 1);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 维修记录")).toInt(), 1);
        QCOMPARE(w.DBGridEh1->query()->recordCount(), 1);
    }

    // What each dialog refuses; nothing is written then and the dialog stays open.
    void refusedInput_data() {
        QTest::addColumn<bool>("repair");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption"); // every refusal has the error icon
        // The caption tells the two kinds of refusal apart: missing required input is reported
        // under 提示, input that cannot be converted or exceeds the limit under the application
        // title.
        const QString error = QStringLiteral("提示");
        const QString plain = Dialogs::kApplicationTitle; // refused by the save itself
        const QString incomplete = QStringLiteral("信息不完整！");
        QTest::newRow("sale without name") << false << "Edit1" << QString() << incomplete << error;
        QTest::newRow("sale without price") << false << "Edit6" << QString() << incomplete << error;
        // Digits, points and minus signs pass the amount filter, so texts such as 1..2 or a lone
        // minus can be typed in full and are refused only on saving.
        QTest::newRow("sale price with two points")
            << false << "Edit6"
            << "1..2" << QStringLiteral("价格“1..2”不是有效的数值") << plain;
        QTest::newRow("sale price a lone minus") << false << "Edit6"
                                                 << "-" << QStringLiteral("价格“-”不是有效的数值") << plain;
        // One yuan above the largest amount allowed, 10000000.
        QTest::newRow("repair fee over the limit")
            << true << "Edit5"
            << "10000001" << QStringLiteral("维修费“10000001”超出金额上限：每笔金额不能超过10000000元")
            << plain;
        QTest::newRow("sale number not whole")
            << false << "Edit7"
            << "1a" << QStringLiteral("客户编号'1a'不是有效的整数值") << plain;
        QTest::newRow("repair without number") << true << "Edit7" << QString() << incomplete << error;
        QTest::newRow("repair without name") << true << "Edit1" << QString() << incomplete << error;
        // The profit box accepts any text while typing, unlike the price box, so the check on
        // saving has to catch words.
        QTest::newRow("repair profit not a number") << true << "Edit12" << QStringLiteral("约十元")
                                                    << QStringLiteral("利润“约十元”不是有效的数值") << plain;
    }
    void refusedInput() {
        QFETCH(bool, repair);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        sdtest::ProgramFolderFixture fx;
        // Both a sale and a repair exist in every case, each with id 1, so a save into the wrong
        // table would also show in the snapshots.
        addSale(fx, 1, 1, QStringLiteral("张三"), "100");
        addRepair(fx, 1, 1, QStringLiteral("张三"), "30");
        const auto before = fx.rows(QStringLiteral("select * from 帐款明细 order by id"));
        const auto salesBefore = fx.rows(QStringLiteral("select * from dinggou"));
        const auto repairsBefore = fx.rows(QStringLiteral("select * from 维修记录"));

        Txiugaidinggoujilu saleDialog;
        Txiugaiweixiujilu repairDialog;
        // Both windows share this base class, which lets one test body drive either of them
        // through the same grid member.
        std::unique_ptr<RecordCorrectionWindow> w;
        if (repair)
            w = std::make_unique<Tweixiugai>();
        else
            w = std::make_unique<Tdingxiugai>();
        w->show();
        QDialog* dialog = repair ? static_cast<QDialog*>(&repairDialog) : &saleDialog;
        bool stayedOpen = false;
        QVERIFY(editRecord(w->DBGridEh1, 0, dialog, [&] {
            // The data rows name boxes by object name, so renaming a widget in a dialog breaks
            // this lookup.
            auto* edit = dialog->findChild<QLineEdit*>(field);
            sdtest::typeText(edit, text);
            // Confirms that the box took the text unchanged. If a filter had altered it, the save
            // would be judging some other input than the row describes.
            QCOMPARE(edit->text(), text);
            sdtest::click(dialog->findChild<QPushButton*>(QStringLiteral("BitBtn1")));
            stayedOpen = dialog->isVisible();
            QCOMPARE(edit->text(), text);
        }));
        QVERIFY(stayedOpen);
        QCOMPARE(sdtest::messages(), QStringList{message});
        QCOMPARE(Dialogs::shown().last().icon, Icon::Error);
        QCOMPARE(Dialogs::shown().last().caption, caption);
        QCOMPARE(fx.rows(QStringLiteral("select * from 帐款明细 order by id")), before);
        QCOMPARE(fx.rows(QStringLiteral("select * from dinggou")), salesBefore);
        QCOMPARE(fx.rows(QStringLiteral("select * from 维修记录")), repairsBefore);
    }

    // These three boxes may be left empty, unlike the sale price, which is refused as incomplete.
    // The stored values start at 100, 30 and 5 yuan, so a zero afterwards comes from the save.
    void emptyAmountsSaveAsZero_data() {
        QTest::addColumn<bool>("repair");
        QTest::addColumn<QString>("field");
        QTest::newRow("sale profit") << false << "Edit12";
        QTest::newRow("repair fee") << true << "Edit5";
        QTest::newRow("repair profit") << true << "Edit12";
    }
    void emptyAmountsSaveAsZero() {
        QFETCH(bool, repair);
        QFETCH(QString, field);
        sdtest::ProgramFolderFixture fx;
        addSale(fx, 1, 1, QStringLiteral("张三"), "100");
        addRepair(fx, 1, 1, QStringLiteral("张三"), "30");
        Txiugaidinggoujilu saleDialog;
        Txiugaiweixiujilu repairDialog;
        std::unique_ptr<RecordCorrectionWindow> w;
        if (repair)
            w = std::make_unique<Tweixiugai>();
        else
            w = std::make_unique<Tdingxiugai>();
        w->show();
        QDialog* dialog = repair ? static_cast<QDialog*>(&repairDialog) : &saleDialog;
        QVERIFY(editRecord(w->DBGridEh1, 0, dialog, [&] {
            dialog->findChild<QLineEdit*>(field)->clear();
            sdtest::click(dialog->findChild<QPushButton*>(QStringLiteral("BitBtn1")));
        }));
        QCOMPARE(sdtest::messages().size(), 1);
        const QString table = repair ? QStringLiteral("维修记录") : QStringLiteral("dinggou");
        // Works only for the boxes in the data rows: Edit12 is the profit in both dialogs, and the
        // one other box is the repair fee in Edit5.
        const QString column =
            field == QStringLiteral("Edit12") ? QStringLiteral("利润") : QStringLiteral("维修费");
        QCOMPARE(
            fx.scalar(QStringLiteral("select ") + column + QStringLiteral(" from ") + table).toLongLong(), 0);
        // The fee is also the amount due in the account entry and must become zero there too. The
        // entry has no profit column, so the profit cases end above.
        if (column == QStringLiteral("维修费"))
            QCOMPARE(fx.scalar(QStringLiteral("select 应付金额 from 帐款明细 where id='维修1'")).toLongLong(),
                     0);
    }

    void enterMovesAlongTheDialogFields() {
        sdtest::ProgramFolderFixture fx;
        addRepair(fx, 1, 1, QStringLiteral("张三"), "10");
        Txiugaiweixiujilu dialog;
        Tweixiugai w;
        w.show();
        QVERIFY(editRecord(w.DBGridEh1, 0, &dialog, [&] {
            // A widget has keyboard focus only in the active window, so the focus checks below
            // would fail before the dialog is active.
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            const QList<QWidget*> order = {dialog.Edit7,  dialog.Edit1,  dialog.Edit9,           dialog.Edit3,
                                           dialog.Edit8,  dialog.Edit2,  dialog.Edit10,          dialog.Edit4,
                                           dialog.Edit5,  dialog.Edit6,  dialog.DateTimePicker1, dialog.Memo1,
                                           dialog.Edit11, dialog.Edit12, dialog.BitBtn1};
            order.first()->setFocus();
            // Stops one short of the end: Enter moves from each of the first 14 widgets to the
            // next, but on the last, BitBtn1, it would save.
            for (int i = 0; i + 1 < order.size(); ++i) {
                QVERIFY2(order[i]->hasFocus(), qPrintable(order[i]->objectName()));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
            QVERIFY(dialog.BitBtn1->hasFocus());
            // Enter in the remark box has to move on without leaving a line break in the text.
            QCOMPARE(dialog.Memo1->toPlainText(), QString());
        }));
        QCOMPARE(sdtest::messages(), QStringList());
    }

    void lookupsListTheRecordsStoredUnderTheTypedValue() {
        sdtest::ProgramFolderFixture fx;
        // Customer 1 was renamed after sale 1.
        sdtest::addCustomer(fx, 1, QStringLiteral("张三丰"), QStringLiteral("555"));
        addSale(fx, 1, 1, QStringLiteral("张三"), "100");
        addSale(fx, 2, 1, QStringLiteral("张三丰"), "200");
        addSale(fx, 3, 2, QStringLiteral("李四"), "300");
        Tdingxiugai w;
        w.show();
        QCOMPARE(w.DBGridEh1->query()->recordCount(), 3);

        // The name finds customer 1 and fills the boxes, but the list matches the name stored in
        // each sale, so only sale 2 appears.
        sdtest::typeText(w.Edit1, QStringLiteral("张三丰"));
        sdtest::pressEnter(w.Edit1);
        QCOMPARE(sdtest::messages(), QStringList());
        QCOMPARE(w.Edit4->text(), QStringLiteral("1"));
        QCOMPARE(w.Edit3->text(), QStringLiteral("555"));
        QCOMPARE(w.DBGridEh1->query()->recordCount(), 1);

        // Searching by number ignores the stored names and finds both sales of customer 1.
        sdtest::pressEnter(w.Edit4);
        QCOMPARE(w.DBGridEh1->query()->recordCount(), 2);

        // No customer has the old name any more, so the message appears and the other boxes are
        // emptied. The list is still searched by that name and shows sale 1.
        sdtest::typeText(w.Edit1, QStringLiteral("张三"));
        sdtest::pressEnter(w.Edit1);
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("此客户档案信息不存在！")});
        QCOMPARE(Dialogs::shown().last().caption, QStringLiteral("提示"));
        QCOMPARE(Dialogs::shown().last().icon, Icon::Error);
        for (QLineEdit* e : {w.Edit2, w.Edit3, w.Edit4, w.Edit6})
            QVERIFY(e->text().isEmpty());
        QCOMPARE(w.DBGridEh1->query()->recordCount(), 1);
        QCOMPARE(w.DBGridEh1->query()->fieldValue(QStringLiteral("id")).toLongLong(), 1);
        Dialogs::clearShown();

        // An empty number does nothing; one that is not a whole number is refused, the list stays.
        w.Edit4->clear();
        sdtest::pressEnter(w.Edit4);
        QCOMPARE(sdtest::messages(), QStringList());
        sdtest::typeText(w.Edit4, QStringLiteral("1'"));
        sdtest::pressEnter(w.Edit4);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().last().caption, Dialogs::kApplicationTitle);
        QCOMPARE(w.DBGridEh1->query()->recordCount(), 1);

        // This button drops the search and lists all three sales again.
        sdtest::click(w.BitBtn10);
        QCOMPARE(w.DBGridEh1->query()->recordCount(), 3);
    }

    // Two repairs carry the name 王五 under different customer numbers, 4 and 9. After the pick the
    // list shows both, which proves it searches by name; by number it would show one.
    void pickFillsAllFiveBoxesAndListsByName() {
        sdtest::ProgramFolderFixture fx;
        sdtest::addCustomer(fx, 4, QStringLiteral("王五"), QStringLiteral("777"));
        sdtest::addCustomer(fx, 8, QStringLiteral("赵六"));
        addRepair(fx, 1, 4, QStringLiteral("王五"), "10");
        addRepair(fx, 2, 9, QStringLiteral("王五"), "20");
        addRepair(fx, 3, 8, QStringLiteral("赵六"), "30");
        Tweixiugai w;
        w.resize(934, 605);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.ComboBox1->count(), 5);
        w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(QStringLiteral("电话")));
        // Part of the phone number is enough: 77 finds the customer with 777 and no other.
        sdtest::typeText(w.Edit5, QStringLiteral("77"));
        sdtest::click(w.BitBtn7);
        QVERIFY(w.GroupBox5->isVisible());
        QCOMPARE(DM1->ADOQuery5->recordCount(), 1);
        sdtest::doubleClickRow(w.DBGridEh4->view(), 0);
        QVERIFY(!w.GroupBox5->isVisible());
        QCOMPARE(w.Edit4->text(), QStringLiteral("4"));
        QCOMPARE(w.Edit1->text(), QStringLiteral("王五"));
        QCOMPARE(w.Edit3->text(), QStringLiteral("777"));
        QCOMPARE(w.Edit6->text(), QStringLiteral("139"));
        QCOMPARE(w.Edit2->text(), QStringLiteral("城关"));
        QCOMPARE(w.DBGridEh1->query()->recordCount(), 2);
    }

    void anEmptyListOrAnUnreadableDateOpensNothing() {
        sdtest::ProgramFolderFixture fx;
        // The date is text that cannot be read as a date, so the dialog could not fill its date
        // box.
        addRepair(fx, 1, 1, QStringLiteral("张三"), "10", QStringLiteral("三月二日"));
        Txiugaiweixiujilu dialog;
        Tweixiugai w;
        w.show();
        // The double click must end in the message alone, without the dialog opening, so the
        // lambda has nothing to do.
        QVERIFY(!editRecord(w.DBGridEh1, 0, &dialog, [] {}));
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("'三月二日'不是有效的日期")});
        QCOMPARE(Dialogs::shown().last().caption, Dialogs::kApplicationTitle);
        Dialogs::clearShown();

        fx.exec(QStringLiteral("delete from 维修记录"));
        // The rows were deleted behind the window's back, so the list has to be read again before
        // it is empty.
        sdtest::click(w.BitBtn4);
        QCOMPARE(w.DBGridEh1->query()->recordCount(), 0);
        // Called directly because an empty grid has no row to double-click. Neither this nor the
        // delete button may show a message, not even the confirmation.
        w.DBGridEh1DblClick();
        sdtest::click(w.BitBtn9);
        QCOMPARE(sdtest::messages(), QStringList());
        QVERIFY(!dialog.isVisible());
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included at
// the end; without it the class's meta-object code would be missing when linking.
SD_TEST_MAIN(TestCorrection)
#include "test_correction.moc"
