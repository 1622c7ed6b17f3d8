// labels: backends
#include "core/security/CurrentOperator.h"
#include "gui/app/TMAIN.h"
#include "gui/transactions/OwedLabel.h"
#include "gui/transactions/Tbushou.h"
#include "gui/ui/DBGrid.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "test_arrears_support.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <tuple>

using namespace sd;
using Icon = Dialogs::Icon;

namespace {

// An account entry; `amount` in yuan as typed.
void addEntry(sdtest::ProgramFolderFixture& fx, const QString& id, qint64 customer, const QString& name,
              const QString& amount, const QString& state = QStringLiteral("未付款")) {
    // Date, phone, mobile, address and handler are the same for each entry, while the serial
    // number is SN- plus the id, so that a payment can be traced to its entry. `amount` must be
    // parsable, as the result is dereferenced at once. Money is stored in ten-thousandths of a
    // yuan: 30.2575 becomes 302575.
    fx.exec(
        QStringLiteral(
            "insert into 帐款明细 (id,日期,客户编号,客户名称,电话,手机,地址,主机序列号,应付金额,"
            "付款情况,发票,经手人,备注) values (?,'2023-04-05',?,?,'555','139','城关',?,?,?,0,'0001','备')"),
        {id, customer, name, QString(QStringLiteral("SN-") + id), Money::parse(amount)->toVariant(), state});
}

// Customers 1 and 2 of the name `shared`, 3 of `other`; `owed` maps entry ids to the number of
// the customer owing them and the amount.
void addNamesakes(sdtest::ProgramFolderFixture& fx, const QString& shared, const QString& other,
                  const QList<std::tuple<QString, qint64, QString>>& owed) {
    // Indexed by customer number less one: customer 3 gets names[2]. The numbers in `owed` must
    // therefore lie between 1 and 3.
    const QString names[] = {shared, shared, other};
    for (qint64 n = 1; n <= 3; ++n)
        sdtest::addCustomer(fx, n, names[n - 1]);
    for (const auto& [id, customer, amount] : owed)
        addEntry(fx, id, customer, names[customer - 1], amount);
}

// The ids in the order the window lists them; tests that do not care about the order sort them
// first.
QStringList listedIds(Tbushou& w) {
    QStringList ids;
    for (int r = 0; r < w.arrears()->rowCount(); ++r)
        ids << w.arrears()->entry(r).id;
    return ids;
}

// Ticks a row the way a user does with the keyboard: make it current, press Space.
void tick(Tbushou& w, const QString& id) {
    for (int r = 0; r < w.arrears()->rowCount(); ++r) {
        if (w.arrears()->entry(r).id == id) {
            w.ListView1->setFocus();
            w.ListView1->setCurrentIndex(w.arrears()->index(r, 0));
            // Space toggles, so the row must be unticked before; a ticked one would lose its tick
            // and fail the check below.
            QTest::keyClick(w.ListView1, Qt::Key_Space);
            QVERIFY2(w.arrears()->isTicked(r), qPrintable(id));
            return;
        }
    }
    // QFAIL records the failure and returns from this helper only; the calling test goes on.
    QFAIL(qPrintable(QStringLiteral("not listed: ") + id));
}

// Reads the database rather than the list, which may be older.
QString state(sdtest::ProgramFolderFixture& fx, const QString& id) {
    return fx.scalar(QStringLiteral("select 付款情况 from 帐款明细 where id=?"), {id}).toString();
}

// The text of a cell as displayed, or an empty string when the entry is not listed.
QString listText(Tbushou& w, const QString& id, int column) {
    for (int r = 0; r < w.arrears()->rowCount(); ++r) {
        if (w.arrears()->entry(r).id == id)
            return w.arrears()->index(r, column).data().toString();
    }
    return {};
}

} // namespace

// Drives the arrears window through its widgets and checks the database behind it. Edit5 takes the
// customer number, Edit1 the name, Edit3 the phone, Edit7 the mobile; Edit4 shows the ticked sum.
// BitBtn2 lists all arrears, BitBtn5 ticks all rows, BitBtn6 clears the ticks, BitBtn7 adds them
// up and BitBtn3 collects them. Each test makes its own fixture before the window, since the
// window works on the connected data module.
class TestArrears : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row. The number differs from the 0001 that addEntry
    // stores, so a payment shows whether it names the operator who collected or the one of the
    // sale.
    void init() { CurrentOperator().Number = QStringLiteral("0007"); }

    // Follows one collection from the search to the stored payments, with entries the list must
    // leave out and others that are listed but not ticked.
    void collectsTheTickedEntriesInFull() {
        sdtest::ProgramFolderFixture fx;
        sdtest::addCustomer(fx, 1, QStringLiteral("张三"), QStringLiteral("555"));
        addEntry(fx, QStringLiteral("订购1"), 1, QStringLiteral("张三"), QStringLiteral("100"));
        addEntry(fx, QStringLiteral("订购2"), 1, QStringLiteral("张三"), QStringLiteral("250.5"));
        addEntry(fx, QStringLiteral("维修1"), 1, QStringLiteral("张三"), QStringLiteral("30.2575"));
        addEntry(fx, QStringLiteral("维修2"), 1, QStringLiteral("张三"), QStringLiteral("40"));
        // A credit: a negative amount is listed and collected like a debt.
        addEntry(fx, QStringLiteral("维修3"), 1, QStringLiteral("张三"), QStringLiteral("-15"));
        // Never listed: nothing due, or paid already.
        addEntry(fx, QStringLiteral("订购3"), 1, QStringLiteral("张三"), QStringLiteral("0"));
        addEntry(fx, QStringLiteral("订购4"), 1, QStringLiteral("张三"), QStringLiteral("0"),
                 QStringLiteral("已付款"));
        addEntry(fx, QStringLiteral("订购5"), 1, QStringLiteral("张三"), QStringLiteral("60"),
                 QStringLiteral("已付款"));
        // Another customer's entry, which a search for number 1 must not list.
        addEntry(fx, QStringLiteral("订购6"), 2, QStringLiteral("李四"), QStringLiteral("70"));

        Tbushou w;
        w.show();
        sdtest::typeText(w.Edit5, QStringLiteral("1"));
        sdtest::pressEnter(w.Edit5);
        QCOMPARE(sdtest::messages(), QStringList());
        QCOMPARE(w.Edit1->text(), QStringLiteral("张三"));
        QCOMPARE(w.Edit3->text(), QStringLiteral("555"));
        QStringList ids = listedIds(w);
        // Sorted by character code, 维 (U+7EF4) comes before 订 (U+8BA2), hence the order expected
        // below.
        ids.sort();
        QCOMPARE(ids, (QStringList{QStringLiteral("维修1"), QStringLiteral("维修2"), QStringLiteral("维修3"),
                                   QStringLiteral("订购1"), QStringLiteral("订购2")}));
        // Amounts read back as exactly the stored number.
        QCOMPARE(listText(w, QStringLiteral("订购1"), 7), QStringLiteral("100.00"));
        // The list shows at least two decimals and keeps further ones: 100 appears as 100.00,
        // 30.2575 unchanged.
        QCOMPARE(listText(w, QStringLiteral("维修1"), 7), QStringLiteral("30.2575"));
        QCOMPARE(listText(w, QStringLiteral("订购1"), 1), QStringLiteral("1"));
        QCOMPARE(listText(w, QStringLiteral("订购1"), 8), QStringLiteral("2023-04-05"));

        tick(w, QStringLiteral("订购2"));
        tick(w, QStringLiteral("维修1"));
        tick(w, QStringLiteral("维修3"));
        sdtest::click(w.BitBtn7);
        // 250.5 + 30.2575 - 15 = 265.7575.
        QCOMPARE(w.Edit4->text(), QStringLiteral("265.7575"));

        // The day is taken before and after the click, so that a run across midnight still passes.
        const QDate before = QDate::currentDate();
        sdtest::click(w.BitBtn3);
        const QDate after = QDate::currentDate();
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().last().text, QStringLiteral("补收欠款成功！"));
        QCOMPARE(Dialogs::shown().last().caption, QStringLiteral("提示"));
        QCOMPARE(Dialogs::shown().last().icon, Icon::Information);

        // 订购5 was paid from the start and must have stayed so; the other three were ticked.
        for (const char* paid : {"订购2", "维修1", "维修3", "订购5"})
            QCOMPARE(state(fx, QString::fromUtf8(paid)), QStringLiteral("已付款"));
        // Listed but not ticked, zero, or another customer's: the collection must touch none of
        // them.
        for (const char* unpaid : {"订购1", "维修2", "订购3", "订购6"})
            QCOMPARE(state(fx, QString::fromUtf8(unpaid)), QStringLiteral("未付款"));

        // One payment per ticked entry, not one for the sum. Ordering by amount puts the credit
        // first, which is the order of `expected`.
        const auto payments =
            fx.rows(QStringLiteral("select 客户编号,客户名称,地址,电话,手机,主机序列号,金额,日期,经手人 "
                                   "from 收款记录 order by 金额"));
        QCOMPARE(payments.size(), 3);
        // Stored units again: -15 is -150000 and 250.5 is 2505000.
        const QList<QPair<QString, qint64>> expected = {{QStringLiteral("SN-维修3"), -150000},
                                                        {QStringLiteral("SN-维修1"), 302575},
                                                        {QStringLiteral("SN-订购2"), 2505000}};
        for (int i = 0; i < 3; ++i) {
            const QVariantList& p = payments[i];
            QCOMPARE(p[0].toLongLong(), 1);
            QCOMPARE(p[1].toString(), QStringLiteral("张三"));
            QCOMPARE(p[2].toString(), QStringLiteral("城关"));
            QCOMPARE(p[3].toString(), QStringLiteral("555"));
            QCOMPARE(p[4].toString(), QStringLiteral("139"));
            QCOMPARE(p[5].toString(), expected[i].first);
            QCOMPARE(p[6].toLongLong(), expected[i].second);
            QVERIFY(p[7].toString() == before.toString(Qt::ISODate) ||
                    p[7].toString() == after.toString(Qt::ISODate));
            QCOMPARE(p[8].toString(), QStringLiteral("0007"));
        }
        // The window is ready for the next customer.
        QCOMPARE(w.arrears()->rowCount(), 0);
        for (QLineEdit* e : {w.Edit1, w.Edit2, w.Edit3, w.Edit4, w.Edit5, w.Edit7})
            QVERIFY(e->text().isEmpty());
    }

    // The line under test gives the count and the sum of the listed entries. It must empty as soon
    // as the list no longer belongs to what is typed, and after a collection.
    void owedLineFollowsTheListUntilCollected() {
        sdtest::ProgramFolderFixture fx;
        sdtest::addCustomer(fx, 1, QStringLiteral("张三"), QStringLiteral("555"));
        addEntry(fx, QStringLiteral("订购1"), 1, QStringLiteral("张三"), QStringLiteral("100"));
        addEntry(fx, QStringLiteral("维修1"), 1, QStringLiteral("张三"), QStringLiteral("250.5"));
        // Paid and zero entries count neither in the number nor in the sum.
        addEntry(fx, QStringLiteral("订购2"), 1, QStringLiteral("张三"), QStringLiteral("60"),
                 QStringLiteral("已付款"));
        addEntry(fx, QStringLiteral("订购3"), 1, QStringLiteral("张三"), QStringLiteral("0"));
        addEntry(fx, QStringLiteral("订购4"), 2, QStringLiteral("李四"), QStringLiteral("70"));

        Tbushou w;
        w.show();
        QCOMPARE(w.LabelOwed->text(), QString());
        // Every entry with that phone is listed, 李四's too, and the line says so.
        sdtest::typeText(w.Edit3, QStringLiteral("555"));
        sdtest::pressEnter(w.Edit3);
        // addEntry stores the phone 555 with each entry, so customer 2's 70 is found too: 100 +
        // 250.5 + 70 = 420.50.
        QCOMPARE(listedIds(w).size(), 3);
        QCOMPARE(w.LabelOwed->text(), QStringLiteral("欠款 3 笔，共 420.50 元"));

        sdtest::typeText(w.Edit5, QStringLiteral("9"));
        // Typing alone empties the line, before Enter starts a search.
        QCOMPARE(w.LabelOwed->text(), QString());
        sdtest::pressEnter(w.Edit5);
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("此客户档案信息不存在！")});
        QCOMPARE(w.LabelOwed->text(), QString());

        sdtest::typeText(w.Edit5, QStringLiteral("1"));
        sdtest::pressEnter(w.Edit5);
        // By number only customer 1's entries remain: 100 + 250.5 = 350.50.
        QCOMPARE(w.LabelOwed->text(), QStringLiteral("欠款 2 笔，共 350.50 元"));
        sdtest::click(w.BitBtn5);
        sdtest::click(w.BitBtn3);
        QCOMPARE(Dialogs::shown().last().text, QStringLiteral("补收欠款成功！"));
        QCOMPARE(w.LabelOwed->text(), QString());
    }

    // Both rows give a sum of zero, one from no entries at all and one from two that cancel out.
    void refusesACollectionThatSumsToZero_data() {
        QTest::addColumn<QStringList>("ticked");
        QTest::newRow("nothing ticked") << QStringList{};
        QTest::newRow("100 and -100") << QStringList{QStringLiteral("订购1"), QStringLiteral("维修1")};
    }
    void refusesACollectionThatSumsToZero() {
        QFETCH(QStringList, ticked);
        sdtest::ProgramFolderFixture fx;
        // No customer records are needed: listing all arrears reads the entries themselves.
        addEntry(fx, QStringLiteral("订购1"), 1, QStringLiteral("张三"), QStringLiteral("100"));
        addEntry(fx, QStringLiteral("维修1"), 1, QStringLiteral("张三"), QStringLiteral("-100"));
        // Stays unticked, so that a debt is in the list while the ticked sum is zero.
        addEntry(fx, QStringLiteral("维修2"), 1, QStringLiteral("张三"), QStringLiteral("5"));
        Tbushou w;
        w.show();
        sdtest::click(w.BitBtn2);
        QCOMPARE(w.arrears()->rowCount(), 3);
        for (const QString& id : ticked)
            tick(w, id);
        sdtest::click(w.BitBtn3);
        // BitBtn7 was not clicked: collecting works out the sum and shows it by itself.
        QCOMPARE(w.Edit4->text(), QStringLiteral("0"));
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().last().text, QStringLiteral("无欠款需要补交！"));
        QCOMPARE(Dialogs::shown().last().caption, QStringLiteral("提示"));
        QCOMPARE(Dialogs::shown().last().icon, Icon::Error);
        // The cancelling entries must stay unpaid, and no payment may be recorded for them.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 帐款明细 where 付款情况='已付款'")).toInt(),
                 0);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 收款记录")).toInt(), 0);
        QCOMPARE(w.arrears()->rowCount(), 3);
    }

    // Checks how the ticks and the shown sum move apart: the sum is a figure from the last click,
    // the ticks belong to the current list.
    void tickAllClearAllAndRefillDropTicks() {
        sdtest::ProgramFolderFixture fx;
        addEntry(fx, QStringLiteral("订购1"), 1, QStringLiteral("乙"), QStringLiteral("1.5"));
        addEntry(fx, QStringLiteral("订购2"), 2, QStringLiteral("甲"), QStringLiteral("2"));
        addEntry(fx, QStringLiteral("订购3"), 3, QStringLiteral("丙"), QStringLiteral("3"));
        Tbushou w;
        w.show();
        sdtest::click(w.BitBtn2);
        // All arrears come ordered by customer name.
        QStringList names;
        for (int r = 0; r < w.arrears()->rowCount(); ++r)
            names << w.arrears()->entry(r).customerName;
        // Ordered by character code: 丙 (U+4E19), 乙 (U+4E59), 甲 (U+7532), which is not the order in
        // which they were added.
        QCOMPARE(names, (QStringList{QStringLiteral("丙"), QStringLiteral("乙"), QStringLiteral("甲")}));
        sdtest::click(w.BitBtn5);
        sdtest::click(w.BitBtn7);
        // 1.5 + 2 + 3 = 6.5.
        QCOMPARE(w.Edit4->text(), QStringLiteral("6.5"));
        sdtest::click(w.BitBtn6);
        sdtest::click(w.BitBtn7);
        QCOMPARE(w.Edit4->text(), QStringLiteral("0"));
        sdtest::click(w.BitBtn5);
        sdtest::click(w.BitBtn7);
        // Refilling drops the ticks; the sum shown waits for the next click.
        sdtest::click(w.BitBtn2);
        // The old figure remains although no row is ticked any more; the next click on BitBtn7
        // brings it to 0.
        QCOMPARE(w.Edit4->text(), QStringLiteral("6.5"));
        for (int r = 0; r < w.arrears()->rowCount(); ++r)
            QVERIFY(!w.arrears()->isTicked(r));
        sdtest::click(w.BitBtn7);
        QCOMPARE(w.Edit4->text(), QStringLiteral("0"));
    }

    // Amounts at the limit add up exactly; amounts stored before it (a legacy file) that add up
    // past the range show no wrapped figure.
    void tickedSumNeverWraps() {
        sdtest::ProgramFolderFixture fx;
        addEntry(fx, QStringLiteral("订购1"), 1, QStringLiteral("甲"), QStringLiteral("10000000"));
        addEntry(fx, QStringLiteral("订购2"), 2, QStringLiteral("乙"), QStringLiteral("10000000"));
        Tbushou w;
        w.show();
        sdtest::click(w.BitBtn2);
        sdtest::click(w.BitBtn5);
        sdtest::click(w.BitBtn7);
        QCOMPARE(w.Edit4->text(), QStringLiteral("20000000"));

        // In stored units this is 9223372036854760000, just below the 64-bit maximum of
        // 9223372036854775807. One such amount fits, but the two together do not. The update has
        // no condition, so both entries get it.
        fx.exec(QStringLiteral("update 帐款明细 set 应付金额=?"),
                {Money::parseStored(QStringLiteral("922337203685476"))->toVariant()});
        // The list still holds the old amounts, so it is filled and ticked again.
        sdtest::click(w.BitBtn2);
        sdtest::click(w.BitBtn5);
        sdtest::click(w.BitBtn7);
        QCOMPARE(w.Edit4->text(), kSumOutOfRange);
    }

    // A database made before the index of unpaid entries existed gets it when opened, and lists
    // its arrears without it too.
    void allArrearsOnADatabaseWithoutTheUnpaidIndex() {
        sdtest::ProgramFolderFixture fx;
        addEntry(fx, QStringLiteral("订购1"), 1, QStringLiteral("乙"), QStringLiteral("1.5"));
        addEntry(fx, QStringLiteral("订购2"), 2, QStringLiteral("甲"), QStringLiteral("2"),
                 QStringLiteral("已付款"));
        addEntry(fx, QStringLiteral("维修3"), 3, QStringLiteral("丙"), QStringLiteral("0"));
        addEntry(fx, QStringLiteral("维修4"), 4, QStringLiteral("丁"), QStringLiteral("4"));
        // The fixture has already connected once, so the index exists and must be removed to
        // imitate the older database.
        fx.exec(QStringLiteral("drop index \"ix_帐款明细_欠款\""));
        QString error;
        // Connecting again has to bring the index back. The second drop below relies on it:
        // fx.exec ends the program if there is no index to drop.
        QVERIFY2(fx.dm()->connectDatabase(&error), qPrintable(error));
        Tbushou w;
        w.show();
        sdtest::click(w.BitBtn2);
        QVERIFY(Dialogs::shown().isEmpty());
        // The paid 订购2 and the zero 维修3 are left out, and 丁 (U+4E01) sorts before 乙 (U+4E59).
        QCOMPARE(listedIds(w), (QStringList{QStringLiteral("维修4"), QStringLiteral("订购1")}));

        // One that could not get it (opened read-only) still lists its arrears.
        fx.exec(QStringLiteral("drop index \"ix_帐款明细_欠款\""));
        // No reconnect this time, so the query runs without the index and must give the same rows
        // and no message.
        sdtest::click(w.BitBtn2);
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(sdtest::lastMessage()));
        QCOMPARE(listedIds(w), (QStringList{QStringLiteral("维修4"), QStringLiteral("订购1")}));
    }

    // Each search field is tried with a value that matches, one that does not, or none. The
    // customer record and the entries carry different names, which shows which of the two a search
    // has used.
    void searchesByTheTypedValue() {
        sdtest::ProgramFolderFixture fx;
        // Customer 1 was renamed after the sale; the entries keep the old name.
        sdtest::addCustomer(fx, 1, QStringLiteral("李四新"), QStringLiteral("555"));
        addEntry(fx, QStringLiteral("订购1"), 1, QStringLiteral("李四"), QStringLiteral("10"));
        addEntry(fx, QStringLiteral("维修1"), 1, QStringLiteral("李四"), QStringLiteral("20"));
        Tbushou w;
        w.show();

        // Enter in an empty number edit does nothing; its button asks for a value.
        sdtest::pressEnter(w.Edit5);
        // Enter on the empty field must not even show a message.
        QCOMPARE(sdtest::messages(), QStringList());
        sdtest::click(w.BitBtn1);
        QCOMPARE(Dialogs::shown().last().text, QStringLiteral("请输入检索信息后再回车！"));
        QCOMPARE(Dialogs::shown().last().caption, QStringLiteral("提示"));
        QCOMPARE(Dialogs::shown().last().icon, Icon::Error);
        // Forgets the messages so far, so that the count checked further down starts at zero.
        Dialogs::clearShown();

        sdtest::typeText(w.Edit1, QStringLiteral("李四新"));
        sdtest::pressEnter(w.Edit1);
        QCOMPARE(sdtest::messages(), QStringList());
        // The new name finds the customer record and fills the fields, but the entries are matched
        // by their stored name, so none is listed.
        QCOMPARE(w.Edit5->text(), QStringLiteral("1"));
        QCOMPARE(w.arrears()->rowCount(), 0);

        sdtest::typeText(w.Edit5, QStringLiteral("1"));
        sdtest::pressEnter(w.Edit5);
        // The number is the same in both places, so the entries appear whatever name they carry.
        QCOMPARE(w.arrears()->rowCount(), 2);
        QCOMPARE(w.Edit1->text(), QStringLiteral("李四新"));

        // A name no customer has any more still lists the entries stored under it.
        sdtest::typeText(w.Edit1, QStringLiteral("李四"));
        sdtest::pressEnter(w.Edit1);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().last().text, QStringLiteral("此客户档案信息不存在！"));
        QCOMPARE(Dialogs::shown().last().icon, Icon::Error);
        // The message concerns the customer record only; the entries under the old name are listed
        // all the same.
        QCOMPARE(w.arrears()->rowCount(), 2);
        // With no customer found the other fields must not keep the details of the previous one.
        for (QLineEdit* e : {w.Edit5, w.Edit3, w.Edit7, w.Edit2})
            QVERIFY(e->text().isEmpty());
        QCOMPARE(w.Edit1->text(), QStringLiteral("李四"));
        Dialogs::clearShown();

        // The mobile edit has no Enter search; its button does.
        sdtest::typeText(w.Edit7, QStringLiteral("139"));
        sdtest::pressEnter(w.Edit7);
        // Enter searched nothing: the name is still the one typed before.
        QCOMPARE(w.Edit1->text(), QStringLiteral("李四"));
        sdtest::click(w.BitBtn13);
        // The same text searched by the button finds customer 1 and fills in the current name.
        QCOMPARE(w.Edit1->text(), QStringLiteral("李四新"));

        // A number that is not a whole number never reaches a statement; the list stays.
        sdtest::typeText(w.Edit5, QStringLiteral("1 or 1=1"));
        sdtest::pressEnter(w.Edit5);
        // This box bears the program's title, unlike the 提示 of the messages for an empty field or
        // an unknown customer.
        QCOMPARE(Dialogs::shown().last().caption, Dialogs::kApplicationTitle);
        QCOMPARE(Dialogs::shown().last().icon, Icon::Error);
        // The two rows come from the earlier name search, so the refused input has neither emptied
        // nor widened the list.
        QCOMPARE(w.arrears()->rowCount(), 2);
    }

    // Two customers of one name: the line sums what the list shows, by name, by number or picked,
    // and follows the list when it is read again on coming back to the window after another
    // window collected or deleted entries.
    void owedLineAgreesWithTheListForCustomersOfOneName() {
        sdtest::ProgramFolderFixture fx;
        // Both customers named 张三 owe 100 + 250.5 + 70 = 420.50 together. Customer 3's entry must
        // never enter that sum.
        addNamesakes(fx, QStringLiteral("张三"), QStringLiteral("李四"),
                     {{QStringLiteral("订购1"), 1, QStringLiteral("100")},
                      {QStringLiteral("维修1"), 1, QStringLiteral("250.5")},
                      {QStringLiteral("订购2"), 2, QStringLiteral("70")},
                      {QStringLiteral("订购3"), 3, QStringLiteral("5")}});
        // The real main window is needed, because the list is read again when the window becomes
        // the active one in the work area.
        TMAIN main;
        main.resize(1400, 1000);
        main.show();
        main.N28->trigger();
        QMdiSubWindow* frame = main.mdiArea()->activeSubWindow();
        auto* w = qobject_cast<Tbushou*>(frame->widget());
        QVERIFY(w);

        sdtest::typeText(w->Edit1, QStringLiteral("张三"));
        sdtest::pressEnter(w->Edit1);
        // A search by name takes in both customers, so the line counts three entries and not just
        // those of the first match.
        QCOMPARE(listedIds(*w).size(), 3);
        QCOMPARE(w->LabelOwed->text(), QStringLiteral("欠款 3 笔，共 420.50 元"));

        sdtest::typeText(w->Edit5, QStringLiteral("2"));
        sdtest::pressEnter(w->Edit5);
        // The number separates the namesakes: customer 2 owes a single entry.
        QCOMPARE(listedIds(*w), QStringList{QStringLiteral("订购2")});
        QCOMPARE(w->LabelOwed->text(), QStringLiteral("欠款 1 笔，共 70.00 元"));

        sdtest::typeText(w->Edit6, QStringLiteral("张"));
        sdtest::click(w->BitBtn12);
        // Picks the second of the two customers found. The pick lists by name, so the entries of
        // both come back although one customer was chosen.
        sdtest::doubleClickRow(w->DBGridEh2->view(), 1);
        QCOMPARE(listedIds(*w).size(), 3);
        QCOMPARE(w->LabelOwed->text(), QStringLiteral("欠款 3 笔，共 420.50 元"));
        // Ticked before the changes elsewhere, to see whether the tick survives the list being
        // read again.
        tick(*w, QStringLiteral("订购2"));

        // Elsewhere 维修1 is collected and 订购1 deleted with its sale.
        std::vector<ArrearsEntry> elsewhere;
        // Customer 1 owes 订购1 and 维修1; the filter below keeps 维修1 alone for collecting.
        QVERIFY(findArrears(fx.db(), QStringLiteral("客户编号"), QStringLiteral("1"), &elsewhere));
        elsewhere.erase(std::remove_if(elsewhere.begin(), elsewhere.end(),
                                       [](const ArrearsEntry& e) { return e.id != QStringLiteral("维修1"); }),
                        elsewhere.end());
        // Called directly on the database, past the window, as another window would do it.
        QVERIFY(collectArrears(fx.db(), elsewhere, QStringLiteral("0001"), QDate::currentDate()));
        fx.exec(QStringLiteral("delete from 帐款明细 where id='订购1'"));
        // Nothing has told the window yet, so it still shows the old figures.
        QCOMPARE(w->LabelOwed->text(), QStringLiteral("欠款 3 笔，共 420.50 元"));

        main.N32->trigger(); // another window comes to the front, then this one again
        QVERIFY(main.mdiArea()->activeSubWindow() != frame);
        main.mdiArea()->setActiveSubWindow(frame);
        // The collected and the deleted entry are gone, which leaves customer 2's 70.
        QCOMPARE(listedIds(*w), QStringList{QStringLiteral("订购2")});
        QCOMPARE(w->LabelOwed->text(), QStringLiteral("欠款 1 笔，共 70.00 元"));
        QVERIFY(w->arrears()->isTicked(0)); // ticks of entries still listed stay
    }

    // Tests the pick list on its own: it appears with the search, closes on a double click, and
    // fills both the customer fields and the arrears.
    void pickListsTheEntriesOfThePickedName() {
        sdtest::ProgramFolderFixture fx;
        addNamesakes(fx, QStringLiteral("王五"), QStringLiteral("赵六"),
                     {{QStringLiteral("订购1"), 1, QStringLiteral("10")},
                      {QStringLiteral("订购2"), 2, QStringLiteral("20")},
                      {QStringLiteral("订购3"), 3, QStringLiteral("30")}});
        Tbushou w;
        w.resize(1040, 640);
        w.show();
        // Visibility and row positions are used below, so the window must really be on the screen
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.ComboBox1->currentText(), QStringLiteral("客户名称"));
        QVERIFY(!w.GroupBox3->isVisible());
        sdtest::typeText(w.Edit6, QStringLiteral("五"));
        sdtest::click(w.BitBtn12);
        QVERIFY(w.GroupBox3->isVisible());
        // The picker keeps its result in the shared ADOQuery5: the two customers named 王五.
        QCOMPARE(DM1->ADOQuery5->recordCount(), 2);

        sdtest::doubleClickRow(w.DBGridEh2->view(), 1);
        QVERIFY(!w.GroupBox3->isVisible());
        QCOMPARE(w.Edit1->text(), QStringLiteral("王五"));
        // Compared with the query's current row rather than a fixed number, since either namesake
        // may stand in the second row.
        QCOMPARE(w.Edit5->text(), DM1->ADOQuery5->fieldText(QStringLiteral("客户编号")));
        QCOMPARE(w.Edit7->text(), QStringLiteral("139"));
        QStringList ids = listedIds(w);
        ids.sort();
        // Sales of both namesakes, but not 赵六's 订购3.
        QCOMPARE(ids, (QStringList{QStringLiteral("订购1"), QStringLiteral("订购2")}));
    }

    // The list is a snapshot: an entry settled or corrected since it was filled must not be
    // collected a second time or with its old amount.
    void aStaleListIsRefusedAndNothingIsWritten_data() {
        // Each row holds the statements run between filling the list and collecting.
        QTest::addColumn<QStringList>("change");
        QTest::newRow("paid meanwhile")
            << QStringList{QStringLiteral("update 帐款明细 set 付款情况='已付款' where id='订购2'")};
        // The list holds 20 yuan, stored as 200000, while the database now says 990000, which is
        // 99 yuan.
        QTest::newRow("amount corrected")
            << QStringList{QStringLiteral("update 帐款明细 set 应付金额=990000 where id='订购2'")};
        QTest::newRow("deleted") << QStringList{QStringLiteral("delete from 帐款明细 where id='订购2'")};
        // Deleted, and its number given to a new unpaid sale with the same price (max + 1).
        const QString reused = QStringLiteral(
            "insert into 帐款明细 (id,日期,客户编号,客户名称,应付金额,付款情况) values ('订购2',%1,%2,"
            "'李四',200000,'未付款')");
        // Id, date and amount equal those of the listed entry; the customer is a different one, so
        // comparing id and amount would not be enough.
        QTest::newRow("number reused for another customer")
            << QStringList{QStringLiteral("delete from 帐款明细 where id='订购2'"),
                           reused.arg(QStringLiteral("'2023-04-05'"), QStringLiteral("2"))};
        // Here the customer number matches as well, and the date is one day later.
        QTest::newRow("number reused on another day")
            << QStringList{QStringLiteral("delete from 帐款明细 where id='订购2'"),
                           reused.arg(QStringLiteral("'2023-04-06'"), QStringLiteral("1"))};
    }
    void aStaleListIsRefusedAndNothingIsWritten() {
        QFETCH(QStringList, change);
        sdtest::ProgramFolderFixture fx;
        addEntry(fx, QStringLiteral("订购1"), 1, QStringLiteral("张三"), QStringLiteral("10"));
        addEntry(fx, QStringLiteral("订购2"), 1, QStringLiteral("张三"), QStringLiteral("20"));
        Tbushou w;
        w.show();
        sdtest::click(w.BitBtn2);
        // Both entries are ticked while the list is still right; the change comes after.
        sdtest::click(w.BitBtn5);
        for (const QString& sql : change)
            fx.exec(sql);
        // Taken after the change and before the click, so that a difference later can come from
        // the collection alone.
        const auto before = fx.rows(QStringLiteral("select * from 帐款明细 order by id"));
        sdtest::click(w.BitBtn3);
        // The message names the entry that no longer matches. 订购1 is still valid but must not be
        // collected either: it is all or nothing.
        QCOMPARE(sdtest::messages(),
                 QStringList{QStringLiteral("欠款“订购2”已付款、已删除或金额已修改，请重新检索后再补收！")});
        QCOMPARE(Dialogs::shown().last().caption, Dialogs::kApplicationTitle);
        QCOMPARE(Dialogs::shown().last().icon, Icon::Error);
        QCOMPARE(fx.rows(QStringLiteral("select * from 帐款明细 order by id")), before);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from 收款记录")).toInt(), 0);
        // The list stays as it was; the user is asked to search again.
        QCOMPARE(w.arrears()->rowCount(), 2);
    }

    // Minimising and restoring the window or the program keeps the list and its ticks; Space
    // ticks the current row from any of its cells.
    void listAndTicksSurviveMinimiseAndSpaceTicksFromAnyColumn() {
        sdtest::ProgramFolderFixture fx;
        addEntry(fx, QStringLiteral("订购1"), 1, QStringLiteral("张三"), QStringLiteral("10"));
        addEntry(fx, QStringLiteral("订购2"), 2, QStringLiteral("李四"), QStringLiteral("20"));
        TMAIN main;
        main.show();
        main.N28->trigger();
        auto* w = qobject_cast<Tbushou*>(main.mdiArea()->activeSubWindow()->widget());
        QVERIFY(w);
        // Typed but not searched, to see that text in a field survives as well.
        sdtest::typeText(w->Edit6, QStringLiteral("李"));
        sdtest::click(w->BitBtn2);
        // By character code 张 (U+5F20) comes before 李 (U+674E).
        QCOMPARE(listedIds(*w), (QStringList{QStringLiteral("订购1"), QStringLiteral("订购2")}));
        w->ListView1->setFocus();
        // A cell in the middle of the row. The first Space sets the tick and the second takes it
        // away, so row 1 ends unticked.
        w->ListView1->setCurrentIndex(w->arrears()->index(1, 3));
        QTest::keyClick(w->ListView1, Qt::Key_Space);
        QVERIFY(w->arrears()->isTicked(1));
        QTest::keyClick(w->ListView1, Qt::Key_Space);
        QVERIFY(!w->arrears()->isTicked(1));
        // Row 0 is ticked from the cell of the date column and stays ticked for the rest of the
        // test.
        w->ListView1->setCurrentIndex(w->arrears()->index(0, 8));
        QTest::keyClick(w->ListView1, Qt::Key_Space);

        // Goes through both cases, first the window's frame in the work area and then the whole
        // program.
        sdtest::minimiseAndRestore(w);
        QCOMPARE(listedIds(*w), (QStringList{QStringLiteral("订购1"), QStringLiteral("订购2")}));
        QVERIFY(w->arrears()->isTicked(0));
        QVERIFY(!w->arrears()->isTicked(1));
        QCOMPARE(w->Edit6->text(), QStringLiteral("李"));
        // Collecting shows that the ticks seen after restoring are the ones acted on: 订购1 is paid,
        // 订购2 is not.
        sdtest::click(w->BitBtn3);
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("补收欠款成功！")});
        QCOMPARE(state(fx, QStringLiteral("订购1")), QStringLiteral("已付款"));
        QCOMPARE(state(fx, QStringLiteral("订购2")), QStringLiteral("未付款"));
    }
};

SD_TEST_MAIN(TestArrears)
#include "test_arrears.moc"
