// labels: backends
#include "core/data/Money.h"
#include "core/data/Schema.h"
#include "core/security/CurrentOperator.h"
#include "core/transactions/EntryStore.h"
#include "gui/transactions/OwedLabel.h"
#include "gui/transactions/PaymentRadioGroup.h"
#include "gui/transactions/Tweixiu.h"
#include "support/TestMain.h"
#include "test_lookup_shop.h"

#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

using namespace sd;
using namespace entrytest;
using namespace Qt::StringLiterals;

namespace {

// Checks how a repair is stored, first by passing a RepairEntry straight to saveRepair() and then
// by working the window Tweixiu with keys and clicks. In both cases the result is read back from
// the tables: 维修记录 for the repair, 帐款明细 for the account and 收款记录 for a payment. The remaining
// tests cover the line with the owed total and the serial number that the window suggests from a
// customer's sales. This function supplies a complete, paid entry, from which a test changes only
// the fields it is about.
RepairEntry repairFor(const Customer& c) {
    RepairEntry r;
    r.customer = {QString::number(c.number), c.name, c.contact, c.phone, c.mobile, c.address, c.taxNumber};
    // The items become one text with two blanks before each name, as the stored value "  主机  显示器"
    // shows further down.
    r.items = repairItemsText({u"主机"_s, u"显示器"_s});
    r.serial = u"NEW-9"_s;
    r.fee = u"120"_s;
    r.profit = u"40.5"_s;
    r.invoiceNumber = u"FP-7"_s;
    r.remark = u"换电源"_s;
    r.date = QDate(2024, 3, 5);
    r.paid = true;
    r.operatorNumber = u"0002"_s;
    return r;
}

// Gives an amount in the form the tables hold, using the program's own parser. The parse result is
// used without a check, so pass only text that is a valid amount.
QVariant units(const char* amount) {
    return Money::parse(QString::fromLatin1(amount))->toVariant();
}

// Stores just the columns that the serial number suggestion depends on; the rest of the sale is
// left out.
void addSale(sdtest::ProgramFolderFixture& fx, int id, qint64 customer, const QString& serial) {
    fx.exec(u"insert into dinggou (id, 客户编号, 主机序列号) values (?, ?, ?)"_s, {id, customer, serial});
}

QStringList listed(QTreeWidget* list) {
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names << list->topLevelItem(i)->text(0);
    return names;
}

// Returns the names in list order, not in the order of ticking: ticking row 2 and then row 0 still
// gives row 0 first.
QStringList ticked(QTreeWidget* list) {
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->checkState(0) == Qt::Checked)
            names << list->topLevelItem(i)->text(0);
    return names;
}

// Space acts on the current item of the focused list, so both are set first. It toggles, so a
// second call for the same row removes the tick.
void tickWithSpace(QTreeWidget* list, int row) {
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(row));
    QTest::keyClick(list, Qt::Key_Space);
}

} // namespace

class TestRepair : public QObject {
    Q_OBJECT
private slots:
    // The message log and the current operator are shared by the tests, so both are put into a
    // known state before each test and each data row.
    void init() {
        Dialogs::clearShown();
        CurrentOperator().Number = u"0002"_s;
    }

    void firstRepairIsNumberOneBesideExistingSales() {
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        addSale(fx, 1, 7, u"SN-A"_s);
        addSale(fx, 2, 7, u"SN-B"_s);
        // The account table holds sales and repairs together and tells them apart by the prefix of
        // the id. This row must not influence the number of the first repair.
        fx.exec(u"insert into 帐款明细 (id) values ('订购2')"_s);
        EntryResult r = saveRepair(fx.db(), repairFor(kZhang));
        QVERIFY2(r.ok, qPrintable(r.error));
        // Two sales and the account row 订购2 exist already, yet the repair gets 1, because repairs
        // are numbered on their own.
        QCOMPARE(r.number, qint64(1));
        const QVariant fee = units("120");
        // The invoice flag 发票 is 1 here, where the entry has an invoice number; the window test
        // further down enters none and gets 0.
        QCOMPARE(
            fx.rows(
                u"select 利润, id, 发票, 发票号码, 身份证号, 出生年, 手机, 客户编号, 客户名称, 地址, 电话, "
                "维修项目, 维修费, 主机序列号, 备注, 日期, 经手人 from 维修记录"_s),
            QList<QVariantList>(
                {{units("40.5"), 1, 1, u"FP-7"_s, kZhang.contact, kZhang.taxNumber, kZhang.mobile, 7,
                  kZhang.name, kZhang.address, kZhang.phone, u"  主机  显示器"_s, fee, u"NEW-9"_s,
                  u"换电源"_s, u"2024-03-05"_s, u"0002"_s}}));
        // The filter leaves out the sales row added above. The id 维修1 is the prefix followed by
        // the repair number.
        QCOMPARE(fx.rows(u"select id, 发票, 发票号码, 手机, 客户编号, 客户名称, 地址, 电话, 主机序列号, "
                         u"应付金额, 付款情况, "
                         "备注, 日期, 经手人 from 帐款明细 where id like '维修%'"_s),
                 QList<QVariantList>(
                     {{u"维修1"_s, 1, u"FP-7"_s, kZhang.mobile, 7, kZhang.name, kZhang.address, kZhang.phone,
                       u"NEW-9"_s, fee, u"已付款"_s, u"换电源"_s, u"2024-03-05"_s, u"0002"_s}}));
        QCOMPARE(
            fx.rows(
                u"select 手机, 客户编号, 客户名称, 地址, 电话, 主机序列号, 金额, 日期, 经手人 from 收款记录"_s),
            QList<QVariantList>({{kZhang.mobile, 7, kZhang.name, kZhang.address, kZhang.phone, u"NEW-9"_s,
                                  fee, u"2024-03-05"_s, u"0002"_s}}));
        // Saving the same entry again is no error: it becomes a second repair with the next
        // number.
        QCOMPARE(saveRepair(fx.db(), repairFor(kZhang)).number, qint64(2));
    }

    void paymentRowFollowsStateAndFeeText_data() {
        QTest::addColumn<bool>("paid");
        QTest::addColumn<QString>("fee");
        QTest::addColumn<int>("payments");
        QTest::newRow("paid") << true << u"50"_s << 1;
        // Whether a payment row is written depends on the text of the fee and not on its value:
        // "0" gives none, while "0.0" and "00", worth just as little, give one.
        QTest::newRow("paid, fee 0") << true << u"0"_s << 0;
        QTest::newRow("paid, fee 0.0") << true << u"0.0"_s << 1;
        QTest::newRow("paid, fee 00") << true << u"00"_s << 1;
        QTest::newRow("unpaid") << false << u"50"_s << 0;
    }

    void paymentRowFollowsStateAndFeeText() {
        QFETCH(bool, paid);
        QFETCH(QString, fee);
        QFETCH(int, payments);
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        RepairEntry repair = repairFor(kZhang);
        repair.paid = paid;
        repair.fee = fee;
        QVERIFY(saveRepair(fx.db(), repair).ok);
        const QVariant amount = Money::parse(fee)->toVariant();
        // The account row is written in every case, even for a fee of 0, and its state follows the
        // paid flag alone.
        QCOMPARE(fx.rows(u"select 付款情况, 应付金额 from 帐款明细"_s),
                 QList<QVariantList>({{paid ? u"已付款"_s : u"未付款"_s, amount}}));
        // payments is either 0 or 1 and serves as a flag: one row with the full fee, or no row at
        // all.
        QCOMPARE(fx.rows(u"select 金额 from 收款记录"_s),
                 payments ? QList<QVariantList>({{amount}}) : QList<QVariantList>());
    }

    void owedLineKeepsEveryDigitOfALargeTotal() {
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        // Twelve unpaid rows of 9000000 add up to 108000000.00, large enough to reveal rounding or
        // an exponent in the displayed total.
        for (int i = 1; i <= 12; ++i)
            fx.exec(
                u"insert into 帐款明细 (id, 客户编号, 客户名称, 应付金额, 付款情况) values (?, 7, ?, ?, '未付款')"_s,
                {u"维修%1"_s.arg(i), kZhang.name, units("9000000")});
        Tweixiu w;
        QVERIFY(showActive(&w));
        typeText(w.customerEdits().name, u"张三"_s);
        enterAtFocus();
        const QString text = u"欠款 12 笔，共 108000000.00 元"_s;
        QCOMPARE(w.LabelOwed->text(), text);
        // The right text is not enough, since a label cuts off what does not fit; the width is
        // measured with the label's own font.
        QVERIFY(w.LabelOwed->fontMetrics().horizontalAdvance(text) <= w.LabelOwed->contentsRect().width());
    }

    // Follows one repair from the empty window to the saved record and the reset, mostly by Enter.
    // The steps depend on each other, because each Enter acts on the widget that the previous one
    // focused.
    void operatorRecordsARepairWithTwoItems() {
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        addSale(fx, 1, 7, u"SN-A"_s);
        Tweixiu w;
        QVERIFY(showActive(&w));
        QCOMPARE(w.windowTitle(), u"维修录入"_s);
        QCOMPARE(listed(w.ListView1), kDefaultRepairItems);
        QVERIFY(ticked(w.ListView1).isEmpty());
        // Saving is not possible before a customer has been looked up.
        QVERIFY(!w.BitBtn2->isEnabled());

        typeText(w.customerEdits().name, u"张三"_s);
        enterAtFocus();
        QCOMPARE(QApplication::focusWidget(), w.Edit4);
        QCOMPARE(w.Edit4->text(), u"SN-A"_s); // suggested from the customer's sale
        QCOMPARE(w.Edit8->text(), u"SN-A"_s);
        enterAtFocus();
        // The text goes to wherever Enter moved the focus and replaces the suggested serial number
        // there. NEW-9, not the suggested SN-A, is what gets stored.
        typeText(QApplication::focusWidget(), u"NEW-9"_s);
        enterAtFocus();
        QCOMPARE(QApplication::focusWidget(), w.Edit5);
        // A fixed date in the past makes the stored value predictable and lets the later check see
        // that the field returns to today.
        w.DateTimePicker1->setDate(QDate(2024, 3, 5));
        w.RzRadioGroup2->item(0)->click();
        w.customerEdits().address->setText(u"新地址"_s); // the address is editable here, for this record only

        // Without a fee, then without a ticked item, nothing is written.
        sdtest::click(w.BitBtn2);
        QCOMPARE(lastShown().text, u"信息不完整！"_s);
        typeText(w.Edit5, u"120"_s);
        // The fee is checked before the items, so the message about the items appears only once a
        // fee is there.
        sdtest::click(w.BitBtn2);
        QCOMPARE(lastShown().text, u"请选择维修项目！"_s);
        QCOMPARE(lastShown().caption, u"提示"_s);
        QCOMPARE(lastShown().icon, Dialogs::Icon::Error);
        QCOMPARE(count(fx, u"维修记录"_s) + count(fx, u"帐款明细"_s) + count(fx, u"收款记录"_s), 0);
        QCOMPARE(w.Edit12->text(), QString()); // the profit is set only on the way to the save

        // Ticked from bottom to top on purpose: the stored text must still follow the order of the
        // list.
        tickWithSpace(w.ListView1, 2); // 显示器
        tickWithSpace(w.ListView1, 0); // 主机
        QCOMPARE(ticked(w.ListView1), QStringList({u"主机"_s, u"显示器"_s}));
        w.Edit5->setFocus();
        enterAtFocus();
        enterAtFocus();
        QCOMPARE(QApplication::focusWidget(), w.Memo1);
        // Enter leaves the memo instead of adding a line to it, so the walk to the save button is
        // not interrupted.
        enterAtFocus();
        QCOMPARE(QApplication::focusWidget(), w.Edit11);
        enterAtFocus();
        QCOMPARE(QApplication::focusWidget(), w.Edit12);
        enterAtFocus();
        QCOMPARE(QApplication::focusWidget(), w.BitBtn2);
        enterAtFocus();

        QCOMPARE(lastShown().text, u"维修资料录入成功！"_s);
        QCOMPARE(lastShown().caption, u"提示"_s);
        QCOMPARE(lastShown().icon, Dialogs::Icon::Information);
        // Nothing was typed as profit or invoice number, so the profit is stored as 0 and the
        // invoice flag as 0.
        QCOMPARE(
            fx.rows(
                u"select id, 客户编号, 地址, 维修项目, 维修费, 利润, 主机序列号, 发票, 日期 from 维修记录"_s),
            QList<QVariantList>({{1, 7, u"新地址"_s, u"  主机  显示器"_s, units("120"), units("0"),
                                  u"NEW-9"_s, 0, u"2024-03-05"_s}}));
        QCOMPARE(fx.rows(u"select id, 付款情况, 主机序列号 from 帐款明细"_s),
                 QList<QVariantList>({{u"维修1"_s, u"已付款"_s, u"NEW-9"_s}}));
        QCOMPARE(fx.rows(u"select 金额, 主机序列号, 地址 from 收款记录"_s),
                 QList<QVariantList>({{units("120"), u"NEW-9"_s, u"新地址"_s}}));
        // The new address went into the repair and the payment, while the customer's own record
        // keeps the old one.
        QCOMPARE(fx.scalar(u"select 地址 from 客户信息"_s).toString(), kZhang.address);

        // Ready for the next repair: today, nothing ticked, same payment choice.
        QCOMPARE(w.DateTimePicker1->date(), QDate::currentDate());
        QVERIFY(ticked(w.ListView1).isEmpty());
        QCOMPARE(w.RzRadioGroup2->itemIndex(), 0);
        QVERIFY(!w.BitBtn2->isEnabled());
        QCOMPARE(QApplication::focusWidget(), w.customerEdits().number);
        for (QLineEdit* e : {w.Edit1, w.Edit2, w.Edit3, w.Edit4, w.Edit5, w.Edit6, w.Edit7, w.Edit8, w.Edit9,
                             w.Edit10, w.Edit11, w.Edit12})
            QCOMPARE(e->text(), QString());
    }

    // The suggestion is made on entering Edit4, so the test leaves for Edit5 and comes back
    // whenever it needs a new one.
    void serialNumberSuggestionAndMirroring() {
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        addCustomer(fx, kZhao);
        addSale(fx, 1, 7, u"SN-A"_s);
        addSale(fx, 2, 7, u"SN-B"_s);
        Tweixiu w;
        QVERIFY(showActive(&w));

        // No customer number: entering Edit4 leaves what is typed there.
        typeText(w.Edit4, u"ABC"_s);
        // Typing in Edit4 is copied to Edit8 even when no customer has been chosen.
        QCOMPARE(w.Edit8->text(), u"ABC"_s);

        typeText(w.customerEdits().number, u"7"_s);
        enterAtFocus();
        // The lookup moves the focus into Edit4, which replaces the typed ABC. Of the two sales,
        // the one with the lower id supplies the serial number.
        QCOMPARE(w.Edit4->text(), u"SN-A"_s); // the first sale
        QCOMPARE(w.Edit8->text(), u"SN-A"_s);

        // A replacement typed into Edit8 stays while Edit4 still holds the suggestion.
        typeText(w.Edit8, u"NEW-1"_s);
        w.Edit5->setFocus();
        w.Edit4->setFocus();
        QCOMPARE(w.Edit4->text(), u"SN-A"_s);
        // Edit4 already held the suggestion when it was entered again, so nothing was rewritten
        // and the copy to Edit8 did not run.
        QCOMPARE(w.Edit8->text(), u"NEW-1"_s);

        // Typing in Edit4 is mirrored; coming back into Edit4 puts the suggestion back in both.
        QTest::keyClick(w.Edit4, Qt::Key_X);
        // The key adds a lower-case x to SN-A, and the copy overwrites the NEW-1 that was typed
        // into Edit8.
        QCOMPARE(w.Edit8->text(), u"SN-Ax"_s);
        w.Edit5->setFocus();
        w.Edit4->setFocus();
        // SN-Ax no longer equals the suggestion, so this time entering Edit4 restores it, and
        // Edit8 follows.
        QCOMPARE(w.Edit4->text(), u"SN-A"_s);
        QCOMPARE(w.Edit8->text(), u"SN-A"_s);

        // A customer without a sale: both empty.
        typeText(w.customerEdits().phone, kZhao.phone);
        enterAtFocus();
        QCOMPARE(w.customerEdits().number->text(), u"9"_s);
        // The serial number of the previous customer must not remain, or it would be saved with
        // the new customer's repair.
        QCOMPARE(w.Edit4->text(), QString());
        QCOMPARE(w.Edit8->text(), QString());

        // A customer number that is no whole number: the error box, nothing changed.
        typeText(w.Edit4, u"KEEP"_s);
        // Set without a lookup, so the bad number is first noticed when Edit4 is entered and reads
        // it.
        w.customerEdits().number->setText(u"9x"_s);
        w.Edit5->setFocus();
        w.Edit4->setFocus();
        QCOMPARE(lastShown().text, u"'9x'不是有效的整数值"_s);
        QCOMPARE(lastShown().caption, Dialogs::kApplicationTitle);
        QCOMPARE(lastShown().icon, Dialogs::Icon::Error);
        QCOMPARE(w.Edit4->text(), u"KEEP"_s);
        QCOMPARE(w.Edit8->text(), u"KEEP"_s);
    }
};

SD_TEST_MAIN(TestRepair)
#include "test_repair.moc"
