// labels: backends
#include "common/IniFile.h"
#include "common/ProgramFolder.h"
#include "common/Progress.h"
#include "core/data/Money.h"
#include "core/security/CurrentOperator.h"
#include "core/transactions/EntryStore.h"
#include "db/DatabasePassword.h"
#include "gui/app/TMAIN.h"
#include "gui/transactions/OwedLabel.h"
#include "gui/transactions/PaymentRadioGroup.h"
#include "gui/transactions/Tdinggou.h"
#include "gui/transactions/Tweixiu.h"
#include "support/TestMain.h"
#include "test_lookup_shop.h"
#include "widgets/BusyDialog.h"

#include <QAction>
#include <QDateEdit>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

using namespace sd;
using namespace entrytest;
using namespace Qt::StringLiterals;

namespace {

// Builds a complete, valid entry for the given customer: paid, price 4999.5, profit 300, no
// invoice number. Tests change the one field they are about and leave the rest. It writes nothing
// itself, so the customer must be added separately where the save is meant to succeed.
SaleEntry saleFor(const Customer& c) {
    SaleEntry s;
    // The initialiser is positional, so its order must follow the members of the customer part.
    // Two swapped text fields would still compile and would show only where a test compares the
    // stored columns. The number becomes text because the entry carries it as typed; saveSale does
    // the conversion.
    s.customer = {QString::number(c.number), c.name, c.contact, c.phone, c.mobile, c.address, c.taxNumber};
    s.model = u"联想 T4900"_s;
    s.serial = u"SN-001"_s;
    s.price = u"4999.5"_s;
    s.profit = u"300"_s;
    s.serviceStaff = u"小王"_s;
    s.remark = u"第一行\n第二行"_s;
    s.date = QDate(2024, 3, 5);
    s.paid = true;
    s.operatorNumber = u"0002"_s;
    return s;
}

// Gives an amount in the form in which the money columns are read back, so that it can be compared
// with a queried cell. The parse result is dereferenced unchecked: pass only text that parses as
// an amount.
QVariant units(const char* amount) {
    return Money::parse(QString::fromLatin1(amount))->toVariant();
}

} // namespace

// Checks the recording of sales at two levels: saveSale called directly with a SaleEntry, and the
// entry windows driven by keys and clicks. Both are judged by the rows left in dinggou, 帐款明细 and
// 收款记录, and the windows also by the last message shown and by what stays in their edits. Each test
// makes its own program folder, so row counts start at zero. The recorded messages, the operator
// and the write lock bound are shared by the whole process and have to be reset between tests.
class TestSales : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again before each data row. The hook must be
    // emptied here too: a test that fails early returns without clearing it, and its lambda would
    // still refer to locals that are gone.
    void init() {
        Dialogs::clearShown();
        Dialogs::setOnShown({});
        CurrentOperator().Number = u"0002"_s;
    }

    void firstSaleWritesTheSaleItsEntryAndItsPayment() {
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        EntryResult r = saveSale(fx.db(), saleFor(kZhang));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.number, qint64(1));
        const QVariant money = units("4999.5");
        // The column names do not all match what they hold: the contact is stored in 身份证号 and the
        // tax number in 出生年. A query that trusts the names would read the wrong data.
        QCOMPARE(fx.rows(u"select 利润, 发票, id, 发票号码, 客服人员, 身份证号, 出生年, 手机, 客户编号, "
                         u"客户名称, 地址, "
                         "电话, 订购型号, 主机序列号, 价格, 备注, 日期, 经手人 from dinggou"_s),
                 QList<QVariantList>(
                     {{units("300"), 0, 1, u""_s, u"小王"_s, kZhang.contact, kZhang.taxNumber, kZhang.mobile,
                       7, kZhang.name, kZhang.address, kZhang.phone, u"联想 T4900"_s, u"SN-001"_s, money,
                       u"第一行\n第二行"_s, u"2024-03-05"_s, u"0002"_s}}));
        // The account entry is tied to its sale by text, the prefix 订购 followed by the sale
        // number, so sale 1 gives 订购1. The price is repeated as 应付金额, and the paid flag becomes
        // the words 已付款.
        QCOMPARE(
            fx.rows(u"select 发票, id, 发票号码, 手机, 客户编号, 客户名称, 地址, 电话, 主机序列号, 应付金额, "
                    "付款情况, 备注, 日期, 经手人 from 帐款明细"_s),
            QList<QVariantList>(
                {{0, u"订购1"_s, u""_s, kZhang.mobile, 7, kZhang.name, kZhang.address, kZhang.phone,
                  u"SN-001"_s, money, u"已付款"_s, u"第一行\n第二行"_s, u"2024-03-05"_s, u"0002"_s}}));
        QCOMPARE(
            fx.rows(
                u"select 手机, 客户编号, 客户名称, 地址, 电话, 主机序列号, 金额, 日期, 经手人 from 收款记录"_s),
            QList<QVariantList>({{kZhang.mobile, 7, kZhang.name, kZhang.address, kZhang.phone, u"SN-001"_s,
                                  money, u"2024-03-05"_s, u"0002"_s}}));
    }

    // The next number is the largest id in dinggou plus one: with 16 and 3 present it is 17, not 4
    // after the row inserted last, and not 41 after the repair numbered 40.
    void saleNumberFollowsTheLargestInUse() {
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        fx.exec(u"insert into dinggou (id) values (16)"_s);
        fx.exec(u"insert into dinggou (id) values (3)"_s);
        fx.exec(u"insert into 维修记录 (id) values (40)"_s); // repairs count on their own
        QCOMPARE(saveSale(fx.db(), saleFor(kZhang)).number, qint64(17));
        QCOMPARE(fx.scalar(u"select count(*) from 帐款明细 where id='订购17'"_s).toInt(), 1);
        // The highest sale deleted: its number is given again.
        fx.exec(u"delete from dinggou where id=17"_s);
        // With 17 gone the largest id is 16 again, so 16 + 1 gives 17. No counter is kept apart
        // from the rows themselves.
        QCOMPARE(saveSale(fx.db(), saleFor(kZhang)).number, qint64(17));
    }

    // The last two columns are expectations: how many payment rows the save leaves, and the value
    // of the invoice flag in both dinggou and 帐款明细.
    void paymentStateAndInvoiceFlag_data() {
        QTest::addColumn<bool>("paid");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<int>("payments");
        QTest::addColumn<int>("invoiced");
        QTest::newRow("paid") << true << u"100"_s << u""_s << 1 << 0;
        QTest::newRow("unpaid") << false << u"100"_s << u""_s << 0 << 0;
        // A payment row depends on the paid flag, not on the amount: a paid sale at price 0 still
        // gets one, with amount 0.
        QTest::newRow("paid at price 0") << true << u"0"_s << u""_s << 1 << 0;
        QTest::newRow("invoice number") << false << u"100"_s << u"FP-88"_s << 0 << 1;
        // saveSale does not trim the invoice number: three blanks are stored as they are and count
        // as a number, so the flag is 1.
        QTest::newRow("invoice number of blanks") << true << u"100"_s << u"   "_s << 1 << 1;
    }

    void paymentStateAndInvoiceFlag() {
        QFETCH(bool, paid);
        QFETCH(QString, price);
        QFETCH(QString, invoice);
        QFETCH(int, payments);
        QFETCH(int, invoiced);
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        SaleEntry sale = saleFor(kZhang);
        sale.paid = paid;
        sale.price = price;
        sale.invoiceNumber = invoice;
        QVERIFY(saveSale(fx.db(), sale).ok);
        QCOMPARE(count(fx, u"dinggou"_s), 1);
        QCOMPARE(fx.rows(u"select 付款情况, 发票, 发票号码, 应付金额 from 帐款明细"_s),
                 QList<QVariantList>({{paid ? u"已付款"_s : u"未付款"_s, invoiced, invoice,
                                       Money::parse(price)->toVariant()}}));
        QCOMPARE(fx.scalar(u"select 发票 from dinggou"_s).toInt(), invoiced);
        QCOMPARE(count(fx, u"收款记录"_s), payments);
        // An unpaid sale has no payment row and so no amount to read.
        if (payments)
            QCOMPARE(fx.scalar(u"select 金额 from 收款记录"_s), Money::parse(price)->toVariant());
    }

    void valuesThatAreNoNumbersWriteNothing_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("two points") << u"price"_s << u"1..2"_s << u"'1..2'不是有效的金额"_s;
        QTest::newRow("lone minus") << u"price"_s << u"-"_s << u"'-'不是有效的金额"_s;
        QTest::newRow("inner minus") << u"price"_s << u"1-2"_s << u"'1-2'不是有效的金额"_s;
        QTest::newRow("profit") << u"profit"_s << u"."_s << u"'.'不是有效的金额"_s;
        // Only 0.0001 above the limit of 10000000. A check made after rounding to two decimals
        // would let this price through.
        QTest::newRow("price over the limit") << u"price"_s << u"10000000.0001"_s
                                              << u"'10000000.0001'超出金额上限：每笔金额不能超过10000000元"_s;
        // The limit holds for the size of the amount, so a profit far below -10000000 gets the
        // same message as one that is too high.
        QTest::newRow("profit over the limit")
            << u"profit"_s << u"-922337203685476"_s
            << u"'-922337203685476'超出金额上限：每笔金额不能超过10000000元"_s;
        QTest::newRow("customer number") << u"number"_s << u"7a"_s << u"'7a'不是有效的整数值"_s;
        // An empty customer number is neither read as 0 nor skipped. It fails the conversion like
        // other text, and the message quotes the empty text.
        QTest::newRow("no customer number") << u"number"_s << u""_s << u"''不是有效的整数值"_s;
    }

    // No customer is added here, yet the expected error is the one about the value. A bad value is
    // therefore reported ahead of a missing customer, and changing the order of those checks in
    // saveSale would break these rows.
    void valuesThatAreNoNumbersWriteNothing() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, error);
        sdtest::ProgramFolderFixture fx;
        // One field of a valid entry is spoiled. The conditional below yields the member itself,
        // so the assignment lands in price, in profit or, for any other field name, in the
        // customer number.
        SaleEntry sale = saleFor(kZhang);
        (field == u"price"_s ? sale.price : field == u"profit"_s ? sale.profit : sale.customer.number) = text;
        EntryResult r = saveSale(fx.db(), sale);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, error);
        for (const QString& table : {u"dinggou"_s, u"帐款明细"_s, u"收款记录"_s})
            QCOMPARE(count(fx, table), 0);
    }

    void operatorRecordsAPaidSaleWithTheKeyboard() {
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        Tdinggou w;
        QVERIFY(showActive(&w));
        QCOMPARE(w.windowTitle(), u"定购录入"_s);
        // Saving stays disabled until a customer has been looked up; typing 7 and pressing Enter
        // below does that and moves on to Edit4.
        QVERIFY(!w.BitBtn2->isEnabled());
        QVERIFY(!w.GroupBox2->isVisible());
        QCOMPARE(w.DateTimePicker1->date(), QDate::currentDate());
        QCOMPARE(w.RzRadioGroup2->itemIndex(), 0);

        typeText(w.customerEdits().number, u"7"_s);
        enterAtFocus();
        QCOMPARE(QApplication::focusWidget(), w.Edit4);
        typeText(QApplication::focusWidget(), u"联想 T4900"_s);
        enterAtFocus();
        typeText(QApplication::focusWidget(), u"SN-001"_s);
        enterAtFocus();
        QCOMPARE(QApplication::focusWidget(), w.Edit6);
        typeText(w.Edit6, u"49x99.5 "_s); // the amount filter drops what is no amount
        QCOMPARE(w.Edit6->text(), u"4999.5"_s);
        enterAtFocus();
        w.DateTimePicker1->setDate(QDate(2024, 3, 5));
        enterAtFocus();
        QCOMPARE(QApplication::focusWidget(), w.Edit11);
        typeText(w.Edit11, u"小王"_s);
        enterAtFocus();
        QCOMPARE(QApplication::focusWidget(), w.Memo1);
        // Enter leaves the memo instead of breaking the line, so the two-line remark is set as a
        // whole. The next Enter then moves on to the edit that takes the invoice number.
        w.Memo1->setPlainText(u"第一行\n第二行"_s);
        enterAtFocus();
        typeText(QApplication::focusWidget(), u"FP-1"_s);
        enterAtFocus();
        QCOMPARE(QApplication::focusWidget(), w.Edit13); // profit left empty
        enterAtFocus();
        QCOMPARE(QApplication::focusWidget(), w.BitBtn2);

        // The success message comes after the commit.
        int rowsAtMessage = -1;
        // Both values start as the wrong answer, so the checks below fail if the message never
        // appears and the hook never runs.
        bool openTransactionAtMessage = true;
        // Runs at the moment a message is shown, while the save handler is still at work. It
        // captures locals by reference, hence the reset straight after the save.
        Dialogs::setOnShown([&](const Dialogs::Shown&) {
            rowsAtMessage = count(fx, u"dinggou"_s) + count(fx, u"帐款明细"_s) + count(fx, u"收款记录"_s);
            openTransactionAtMessage = fx.db().inTransaction();
        });
        enterAtFocus();
        Dialogs::setOnShown({});
        // One row in each of the three tables: sale, account entry and payment.
        QCOMPARE(rowsAtMessage, 3);
        QVERIFY(!openTransactionAtMessage);
        const Dialogs::Shown shown = lastShown();
        QCOMPARE(sdtest::messages(), QStringList{u"订购资料录入成功！"_s});
        QCOMPARE(shown.caption, u"提示"_s);
        QCOMPARE(shown.icon, Dialogs::Icon::Information);

        // The profit edit was left empty and is stored as 0. The typed FP-1 sets the invoice flag
        // to 1, and the operator number is the one init() put into CurrentOperator.
        QCOMPARE(fx.rows(u"select id, 客户编号, 客户名称, 订购型号, 主机序列号, 价格, 利润, 发票, 发票号码, "
                         u"客服人员, 备注, "
                         "日期, 经手人 from dinggou"_s),
                 QList<QVariantList>(
                     {{1, 7, kZhang.name, u"联想 T4900"_s, u"SN-001"_s, units("4999.5"), units("0"), 1,
                       u"FP-1"_s, u"小王"_s, u"第一行\n第二行"_s, u"2024-03-05"_s, u"0002"_s}}));
        QCOMPARE(fx.rows(u"select id, 付款情况, 应付金额 from 帐款明细"_s),
                 QList<QVariantList>({{u"订购1"_s, u"已付款"_s, units("4999.5")}}));
        QCOMPARE(fx.rows(u"select 客户编号, 金额, 日期 from 收款记录"_s),
                 QList<QVariantList>({{7, units("4999.5"), u"2024-03-05"_s}}));

        // Ready for the next sale: same date and payment choice, no customer.
        for (QLineEdit* e : {w.Edit1, w.Edit2, w.Edit3, w.Edit4, w.Edit5, w.Edit6, w.Edit7, w.Edit8, w.Edit9,
                             w.Edit10, w.Edit11, w.Edit12, w.Edit13})
            QCOMPARE(e->text(), QString());
        QVERIFY(w.Memo1->toPlainText().isEmpty());
        QVERIFY(!w.BitBtn2->isEnabled());
        QCOMPARE(QApplication::focusWidget(), w.customerEdits().number);
        QCOMPARE(w.DateTimePicker1->date(), QDate(2024, 3, 5));
        QCOMPARE(w.RzRadioGroup2->itemIndex(), 0);
    }

    void refusedAndFailedSavesKeepTheEntry() {
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        Tdinggou w;
        QVERIFY(showActive(&w));
        // Enter in the profit edit reaches the save button only while it can be used.
        w.Edit13->setFocus();
        enterAtFocus();
        QCOMPARE(QApplication::focusWidget(), w.Edit13);

        typeText(w.customerEdits().name, u"张三"_s);
        enterAtFocus();
        QVERIFY(w.BitBtn2->isEnabled());
        // Item 0 is paid and item 1 is unpaid, in the sales and the repair window alike.
        w.RzRadioGroup2->item(1)->click();
        typeText(w.Edit4, u"联想"_s);
        auto noRows = [&] {
            return count(fx, u"dinggou"_s) + count(fx, u"帐款明细"_s) + count(fx, u"收款记录"_s) == 0;
        };

        // A price of blanks is no price.
        w.Edit6->setText(u"   "_s);
        sdtest::click(w.BitBtn2);
        QCOMPARE(lastShown().text, u"信息不完整！"_s);
        QCOMPARE(lastShown().caption, u"提示"_s);
        QCOMPARE(lastShown().icon, Dialogs::Icon::Error);
        // The window trims the edit in place before it looks for missing values: three blanks
        // become an empty price, and the entry is refused as incomplete before any amount is
        // parsed.
        QCOMPARE(w.Edit6->text(), QString());
        QVERIFY(noRows());

        // A price the filter let through but that is no number: nothing written, the entry stays.
        typeText(w.Edit6, u"1..2"_s);
        sdtest::click(w.BitBtn2);
        QCOMPARE(lastShown().text, u"'1..2'不是有效的金额"_s);
        // The caption tells the two refusals apart: an incomplete entry is shown under 提示, while
        // an error returned by the save is shown under the program's title.
        QCOMPARE(lastShown().caption, Dialogs::kApplicationTitle);
        QCOMPARE(lastShown().icon, Dialogs::Icon::Error);
        // The window fills an empty profit with 0 before it calls the save, so the 0 remains
        // visible although the price was refused.
        QCOMPARE(w.Edit13->text(), u"0"_s);
        QCOMPARE(w.Edit4->text(), u"联想"_s);
        QVERIFY(w.BitBtn2->isEnabled());
        QVERIFY(noRows());

        // The account entry is written, then the database refuses: everything is undone.
        fx.refuse(u"帐款明细"_s, u"insert"_s, u"database or disk is full"_s);
        w.Edit6->setText(u" 88 "_s); // pasted with blanks
        sdtest::click(w.BitBtn2);
        // The box of every other failure: the cause in Chinese, error icon, the program's title.
        QCOMPARE(lastShown().text, u"磁盘空间已满"_s);
        QCOMPARE(lastShown().caption, Dialogs::kApplicationTitle);
        QCOMPARE(lastShown().icon, Dialogs::Icon::Error);
        QVERIFY(noRows());
        QVERIFY(!fx.db().inTransaction());
        QCOMPARE(w.Edit6->text(), u"88"_s);
        QCOMPARE(w.customerEdits().name->text(), u"张三"_s);
        QCOMPARE(w.customerEdits().number->text(), u"7"_s);
        QVERIFY(w.BitBtn2->isEnabled());

        // Corrected, the same entry saves; unpaid: no payment.
        fx.stopRefusing(u"帐款明细"_s);
        sdtest::click(w.BitBtn2);
        QCOMPARE(lastShown().text, u"订购资料录入成功！"_s);
        // The number is still 1: the save that was rolled back used none up.
        QCOMPARE(fx.rows(u"select id, 付款情况, 应付金额 from 帐款明细"_s),
                 QList<QVariantList>({{u"订购1"_s, u"未付款"_s, units("88")}}));
        QCOMPARE(count(fx, u"收款记录"_s), 0);
        QCOMPARE(w.RzRadioGroup2->itemIndex(), 1);
    }

    // Another workstation holds the write lock past the bound: the window stays painted with the busy
    // box up, then says why; nothing written, the entry kept.
    void aSaveBehindAnotherWorkstationsLockGivesUpAndKeepsTheEntry() {
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        Tdinggou w;
        QVERIFY(showActive(&w));
        typeText(w.customerEdits().name, u"张三"_s);
        enterAtFocus();
        typeText(w.Edit4, u"联想"_s);
        typeText(w.Edit6, u"88"_s);
        Database other;
        QVERIFY(sdtest::serverBackend() ? other.openServer(databaseServerSettings())
                                        : other.open(databasePath(), kDefaultDatabasePassword));
        // The transaction takes the write lock as it begins. It is held on this same thread, so
        // nothing can release it during the click, and the save returns only by giving up.
        Transaction held(other);
        QVERIFY(held.isActive());

        // The bound is shared by the process, so the old value is kept and put back. No check
        // stands between the change and the restore, because a failing QVERIFY returns at once and
        // would leave the short bound and the busy box hook to later tests.
        const int bound = WriteLockWait::boundMs;
        WriteLockWait::boundMs = 2000;
        BusyDialog::showForWriteLockWaits();
        bool busyShown = false;
        QTimer watch; // runs only while the wait pumps the window
        connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                busyShown = busyShown || (top->objectName() == u"BusyDialog"_s && top->isVisible());
        });
        // At 100 ms a tick there are up to about 20 looks at the window list within the 2000 ms
        // bound. One sighting is enough, since busyShown is never set back to false.
        watch.start(100);
        sdtest::click(w.BitBtn2);
        watch.stop();
        WriteLockWait::boundMs = bound;
        WriteLockWait::onLongWait = nullptr;

        QVERIFY(busyShown);
        QCOMPARE(lastShown().text, u"其他工作站正在保存，请稍后再试！"_s);
        QCOMPARE(lastShown().icon, Dialogs::Icon::Error);
        QCOMPARE(count(fx, u"dinggou"_s) + count(fx, u"帐款明细"_s), 0);
        QCOMPARE(w.Edit6->text(), u"88"_s);
        QCOMPARE(w.customerEdits().name->text(), u"张三"_s);

        // With the lock released, a second click saves the entry that was kept, without typing
        // anything again.
        held.rollback();
        sdtest::click(w.BitBtn2);
        QCOMPARE(lastShown().text, u"订购资料录入成功！"_s);
        QCOMPARE(count(fx, u"dinggou"_s), 1);
    }

    // The customer list beside the entry window (or another workstation) deletes the customer
    // between the look-up and the save: no debt of a customer nobody can find.
    void savingForACustomerDeletedMeanwhileIsRefused() {
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        const QString refusal =
            u"客户编号为7的客户已不存在（可能已被删除或数据已初始化），请重新检索客户！"_s;
        // Counts the repairs as well, because the same check serves the sale and the repair
        // window.
        auto noRows = [&] {
            return count(fx, u"dinggou"_s) + count(fx, u"维修记录"_s) + count(fx, u"帐款明细"_s) +
                       count(fx, u"收款记录"_s) ==
                   0;
        };
        // A failing QCOMPARE in here returns from the lambda only. The test is marked as failed
        // but runs on, so later failures may just follow from the first.
        auto refused = [&] {
            QCOMPARE(lastShown().text, refusal);
            QCOMPARE(lastShown().caption, u"提示"_s);
            QCOMPARE(lastShown().icon, Dialogs::Icon::Error);
            QVERIFY(noRows());
            QVERIFY(!fx.db().inTransaction());
        };

        Tdinggou sale;
        QVERIFY(showActive(&sale));
        typeText(sale.customerEdits().number, u"7"_s);
        enterAtFocus();
        QCOMPARE(sale.customerEdits().name->text(), kZhang.name);
        typeText(sale.Edit4, u"联想"_s);
        typeText(sale.Edit6, u"88"_s);
        // Deletes behind the window's back: its edits still show customer 7, and only the check
        // made during the save can notice.
        fx.exec(u"delete from 客户信息"_s);
        sdtest::click(sale.BitBtn2);
        refused();
        QCOMPARE(sale.customerEdits().number->text(), u"7"_s);
        QCOMPARE(sale.customerEdits().name->text(), kZhang.name);
        QCOMPARE(sale.Edit6->text(), u"88"_s);
        QVERIFY(sale.BitBtn2->isEnabled());
        sale.close();

        addCustomer(fx, kZhang);
        Tweixiu repair;
        QVERIFY(showActive(&repair));
        typeText(repair.customerEdits().number, u"7"_s);
        enterAtFocus();
        typeText(repair.Edit5, u"120"_s);
        repair.ListView1->topLevelItem(0)->setCheckState(0, Qt::Checked);
        fx.exec(u"delete from 客户信息"_s);
        sdtest::click(repair.BitBtn2);
        refused();
        QCOMPARE(repair.customerEdits().name->text(), kZhang.name);
        QCOMPARE(repair.Edit5->text(), u"120"_s);
        QCOMPARE(repair.ListView1->topLevelItem(0)->checkState(0), Qt::Checked);

        // Entered again, the same typed row saves.
        addCustomer(fx, kZhang);
        // The customer is back under the same number 7, so the save succeeds without a new
        // look-up.
        sdtest::click(repair.BitBtn2);
        QCOMPARE(lastShown().text, u"维修资料录入成功！"_s);
        QCOMPARE(count(fx, u"维修记录"_s), 1);
    }

    void owedLineFollowsTheLookedUpCustomer() {
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        // Two unpaid sales at 4999.5 make the expected 9999.00. The third sale is paid and must
        // not count towards the debt.
        SaleEntry unpaid = saleFor(kZhang);
        unpaid.paid = false;
        for (SaleEntry s : {unpaid, unpaid, saleFor(kZhang)})
            QVERIFY(saveSale(fx.db(), s).ok);
        Tdinggou w;
        QVERIFY(showActive(&w));
        QCOMPARE(w.LabelOwed->text(), QString());

        typeText(w.customerEdits().number, u"7"_s);
        enterAtFocus();
        QCOMPARE(w.LabelOwed->text(), u"欠款 2 笔，共 9999.00 元"_s);
        // A box changed by hand no longer names that customer.
        typeText(w.customerEdits().name, u"张"_s);
        // Typing alone clears the line; no Enter is needed. Otherwise the debt of customer 7 would
        // stand beside a different name.
        QCOMPARE(w.LabelOwed->text(), QString());

        typeText(w.customerEdits().number, u"7"_s);
        enterAtFocus();
        w.RzRadioGroup2->item(1)->click();
        typeText(w.Edit6, u"0.5"_s);
        sdtest::click(w.BitBtn2);
        QCOMPARE(lastShown().text, u"订购资料录入成功！"_s);
        // The new unpaid sale is included: 9999.00 + 0.50 = 9999.50 over 3 entries. The line stays
        // after the save, although the customer edits are emptied for the next sale.
        QCOMPARE(w.LabelOwed->text(), u"欠款 3 笔，共 9999.50 元"_s);

        typeText(w.customerEdits().number, u"99"_s);
        enterAtFocus();
        QCOMPARE(lastShown().text, u"此客户不存在！"_s);
        QCOMPARE(w.LabelOwed->text(), QString());
    }

    void paymentChoiceIsRememberedPerWindow() {
        sdtest::ProgramFolderFixture fx;
        // Finds the group by its object name, which both windows share, so one lambda reads either
        // of them.
        auto preselected = [](QWidget* w) {
            return sdtest::find<PaymentRadioGroup>(w, u"RzRadioGroup2"_s)->itemIndex();
        };
        {
            Tdinggou sales;
            QVERIFY(showActive(&sales));
            sales.RzRadioGroup2->item(1)->click();
            sales.close();
        }
        // Closing the window is enough to store the choice; no sale has to be saved.
        QCOMPARE(settingsFile().readString(kProgramSection, u"订购付款"_s), u"未付款"_s);
        {
            Tdinggou sales;
            Tweixiu repairs;
            QVERIFY(showActive(&sales));
            QVERIFY(showActive(&repairs));
            // Each window reads its own key: the sales window finds the unpaid choice just stored,
            // while the repair window still starts at paid.
            QCOMPARE(preselected(&sales), 1);
            QCOMPARE(preselected(&repairs), 0);
            repairs.RzRadioGroup2->item(1)->click();
            repairs.close();
            sales.RzRadioGroup2->item(0)->click();
            // BitBtn3 closes the window and has to store the choice just as close() does.
            sdtest::click(sales.BitBtn3);
        }
        QCOMPARE(settingsFile().readString(kProgramSection, u"维修付款"_s), u"未付款"_s);
        QCOMPARE(settingsFile().readString(kProgramSection, u"订购付款"_s), u"已付款"_s);
        Tweixiu repairs;
        QVERIFY(showActive(&repairs));
        QCOMPARE(preselected(&repairs), 1);
    }

    void workAreaWindowKeepsItsEntryUntilClosed() {
        sdtest::ProgramFolderFixture fx;
        TMAIN main;
        main.show();
        main.N10->trigger();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        QMdiSubWindow* frame = main.mdiArea()->subWindowList().first();
        auto* sales = qobject_cast<Tdinggou*>(frame->widget());
        QVERIFY(sales);
        sales->Edit4->setText(u"联想"_s);
        sales->RzRadioGroup2->item(1)->click();
        // Minimised and restored, the window is the same entry, not a new one.
        frame->showMinimized();
        frame->showNormal();
        QCOMPARE(sales->Edit4->text(), u"联想"_s);
        // The same command brings the open window forward.
        main.N10->trigger();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(sales->Edit4->text(), u"联想"_s);

        // The guarded pointer becomes null once the frame is destroyed. That may happen only after
        // control returns to the event loop, so the check below retries. Without waiting, first()
        // further down could still be the old frame.
        QPointer<QMdiSubWindow> gone = frame;
        sdtest::click(sales->BitBtn3);
        QTRY_VERIFY(gone.isNull());
        QCOMPARE(settingsFile().readString(kProgramSection, u"订购付款"_s), u"未付款"_s);
        main.N10->trigger();
        auto* next = qobject_cast<Tdinggou*>(main.mdiArea()->subWindowList().first()->widget());
        // The payment choice outlives the window through the settings file, while the typed model
        // belongs to the closed entry and is gone.
        QCOMPARE(next->RzRadioGroup2->itemIndex(), 1);
        QCOMPARE(next->Edit4->text(), QString());
    }
};

SD_TEST_MAIN(TestSales)
#include "test_sales.moc"
