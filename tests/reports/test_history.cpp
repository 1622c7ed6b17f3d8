// labels: backends
#include "gui/reports/Tchaxun.h"
#include "support/TestMain.h"
#include "test_history_shop.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace sd;

namespace {

// Takes its own copy, so the caller's list keeps its order. The tests wrap a column in it where
// they care which rows are shown and not in what order they stand.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

} // namespace

// Drives the Tchaxun window as a user would: the tests fill the shop, open the window, type, press
// Enter or click, then read boxes, grids and footers back as text. DBGridEh1 shows sales,
// DBGridEh2 repairs, DBGridEh3 account entries and DBGridEh4 the customers found by the contains
// search. The queries belong to DM1 and not to the window, so some tests look there to see whether
// anything was loaded. The fixture is declared before the window, so the window is destroyed
// first.
class TestHistory : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls the slot with the _data suffix first and then runs the test of the same name
    // once for each row. QFETCH looks a column up by name and type, so both must agree with the
    // ones declared here. The filter is the button index in RadioGroup1: 0 with invoice, 1
    // without, 2 everything.
    void numberSearchHonoursTheInvoiceFilter_data() {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("sales");
        QTest::addColumn<QStringList>("salesFooter");
        QTest::addColumn<QStringList>("repairs");
        QTest::addColumn<QStringList>("repairsFooter");
        QTest::addColumn<QStringList>("paidEntries");
        QTest::addColumn<QStringList>("unpaidEntries");
        QTest::addColumn<QString>("entriesCount");
        QTest::addColumn<QString>("unpaidSum");

        const QString s = QStringLiteral("合计次数"), a = QStringLiteral("合计金额"),
                      r = QStringLiteral("维修次数"), f = QStringLiteral("维修费合计");
        // Sixteen texts, one for each grid column: the count stands at index 5, the price total at
        // 9 and the profit total at 15, with labels at 1 and 8. shop::footers returns the empty
        // places too, so a column added to the grid needs its place here.
        auto salesFooter = [&](const char* count, const char* price, const char* profit) {
            return QStringList{
                {}, s,  {}, {}, {}, QString::fromLatin1(count), {}, {}, a, QString::fromLatin1(price),
                {}, {}, {}, {}, {}, QString::fromLatin1(profit)};
        };
        // Repairs have one column fewer than sales: count and fee total stand at 5 and 9 as well,
        // but the profit total is at index 14.
        auto repairsFooter = [&](const char* count, const char* fee, const char* profit) {
            return QStringList{{},
                               r,
                               {},
                               {},
                               {},
                               QString::fromLatin1(count),
                               {},
                               {},
                               f,
                               QString::fromLatin1(fee),
                               {},
                               {},
                               {},
                               {},
                               QString::fromLatin1(profit)};
        };
        // Customer 1: sales 3500.50/300.25 (invoice), 1999.99/100, 123.45/20 (invoice); repair 150/100.
        QTest::newRow("显示全部") << 2
                                  << QStringList{QStringLiteral("SN-S1"), QStringLiteral("SN-S2"),
                                                 QStringLiteral("SN-S6")}
                                  << salesFooter("3", "5623.94", "420.25")
                                  << QStringList{QStringLiteral("SN-R1")}
                                  << repairsFooter("1", "150.00", "100.00")
                                  << QStringList{QStringLiteral("订购1"), QStringLiteral("订购6")}
                                  << QStringList{QStringLiteral("维修1"), QStringLiteral("订购2")}
                                  << QStringLiteral("4") << QStringLiteral("2149.99");
        // S1 and S6 have invoices: 3500.50 + 123.45 = 3623.95, with a profit of 300.25 + 20 =
        // 320.25. The customer's one repair has none, so that grid is empty, yet its footer must
        // still show 0 and 0.00.
        QTest::newRow("发票已开") << 0 << QStringList{QStringLiteral("SN-S1"), QStringLiteral("SN-S6")}
                                  << salesFooter("2", "3623.95", "320.25") << QStringList{}
                                  << repairsFooter("0", "0.00", "0.00")
                                  << QStringList{QStringLiteral("订购1"), QStringLiteral("订购6")}
                                  << QStringList{} << QStringLiteral("2") << QStringLiteral("0.00");
        // The other half: S2 and the repair. The sum owed is 1999.99 + 150.00 = 2149.99, the same
        // as without a filter, because both unpaid entries of customer 1 are the ones without an
        // invoice.
        QTest::newRow("发票未开") << 1 << QStringList{QStringLiteral("SN-S2")}
                                  << salesFooter("1", "1999.99", "100.00")
                                  << QStringList{QStringLiteral("SN-R1")}
                                  << repairsFooter("1", "150.00", "100.00") << QStringList{}
                                  << QStringList{QStringLiteral("维修1"), QStringLiteral("订购2")}
                                  << QStringLiteral("2") << QStringLiteral("2149.99");
    }

    // Searches by customer number under one filter and compares the three grids with the row's
    // expectation. The filter is chosen before Enter because the search reads it at that moment.
    void numberSearchHonoursTheInvoiceFilter() {
        QFETCH(int, filter);
        QFETCH(QStringList, sales);
        QFETCH(QStringList, salesFooter);
        QFETCH(QStringList, repairs);
        QFETCH(QStringList, repairsFooter);
        QFETCH(QStringList, paidEntries);
        QFETCH(QStringList, unpaidEntries);
        QFETCH(QString, entriesCount);
        QFETCH(QString, unpaidSum);
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        Tchaxun w;
        w.show();
        // Everything is the starting choice, so the click that follows changes nothing in the row
        // with filter 2.
        QCOMPARE(w.RadioGroup1->itemIndex(), 2);
        QTest::mouseClick(w.RadioGroup1->button(filter), Qt::LeftButton);

        sdtest::typeInto(w.Edit4, QStringLiteral("1"));
        sdtest::pressEnter(w.Edit4);

        // Checked before the boxes and grids, so that an unexpected dialog fails the test with its
        // own text and not as a puzzling difference further down.
        QVERIFY2(sdtest::messages().isEmpty(), qPrintable(sdtest::lastMessage()));
        // The name on file now, although S1 and the repair were stored under 张三: the boxes are
        // filled from the customer record, the grids from the rows with his number.
        QCOMPARE(w.Edit1->text(), QStringLiteral("张三丰"));
        QCOMPARE(w.Edit3->text(), shop::kSharedPhone);
        QCOMPARE(w.Edit6->text(), QStringLiteral("13900000001"));
        QCOMPARE(w.Edit2->text(), QStringLiteral("城关镇东街1号"));
        QCOMPARE(shop::column(w.DBGridEh1, QStringLiteral("主机序列号")), sales);
        QCOMPARE(shop::footers(w.DBGridEh1), salesFooter);
        QCOMPARE(shop::column(w.DBGridEh2, QStringLiteral("主机序列号")), repairs);
        QCOMPARE(shop::footers(w.DBGridEh2), repairsFooter);
        // Account entries stand together by payment state, paid ("已") before unpaid ("未").
        const QStringList states = shop::column(w.DBGridEh3, QStringLiteral("付款情况"));
        // One state text for each expected entry, paid ones first. Without a filter that makes two
        // of each, so a grid that mixes the states fails before any serial is compared.
        QStringList expectedStates;
        for (int i = 0; i < paidEntries.size(); ++i)
            expectedStates << QStringLiteral("已付款");
        for (int i = 0; i < unpaidEntries.size(); ++i)
            expectedStates << QStringLiteral("未付款");
        QCOMPARE(states, expectedStates);
        const QStringList serials = shop::column(w.DBGridEh3, QStringLiteral("主机序列号"));
        QStringList expectedSerials;
        // The shop gives each account entry the serial "SN-" plus its id. A common prefix does not
        // change the sort order, so the ids can be sorted before it is added.
        for (const QString& id : sorted(paidEntries) + sorted(unpaidEntries))
            expectedSerials << QStringLiteral("SN-") + id;
        // Cuts the column after the paid entries and sorts each part by itself: with two paid and
        // two unpaid, positions 0 to 1 and 2 to 3. The order within a state stays open, but an
        // entry in the wrong group is still caught.
        QCOMPARE(sorted(serials.mid(0, paidEntries.size())) + sorted(serials.mid(paidEntries.size())),
                 expectedSerials);
        // The count covers every listed entry, the sum at index 6 the unpaid ones alone: without a
        // filter four entries, of which two make up the 2149.99.
        QCOMPARE(w.DBGridEh3->footerText(1), QStringLiteral("合计笔数"));
        QCOMPARE(w.DBGridEh3->footerText(2), entriesCount);
        QCOMPARE(w.DBGridEh3->footerText(5), QStringLiteral("欠款合计"));
        QCOMPARE(w.DBGridEh3->footerText(6), unpaidSum);

        // Changing the filter alone reloads nothing.
        QTest::mouseClick(w.RadioGroup1->button(filter == 2 ? 0 : 2), Qt::LeftButton);
        QCOMPARE(shop::column(w.DBGridEh1, QStringLiteral("主机序列号")), sales);
    }

    // Customers 1 and 2 have the same phone, so the grids hold the rows of both while the boxes
    // have room for one.
    void phoneSearchShowsTheRecordsOfEveryCustomerWithThatPhone() {
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        Tchaxun w;
        w.show();
        // The value searches ignore the invoice filter.
        QTest::mouseClick(w.RadioGroup1->button(0), Qt::LeftButton);
        sdtest::typeInto(w.Edit3, shop::kSharedPhone);
        sdtest::pressEnter(w.Edit3);

        QVERIFY(sdtest::messages().isEmpty());
        QCOMPARE(w.Edit4->text(), QStringLiteral("1")); // the first customer with the phone
        QCOMPARE(w.Edit1->text(), QStringLiteral("张三丰"));
        // S2 has no invoice and is listed although the first button, 发票已开, is chosen. S4 is
        // missing because customer 3 has another phone.
        QCOMPARE(sorted(shop::column(w.DBGridEh1, QStringLiteral("主机序列号"))),
                 (QStringList{QStringLiteral("SN-S1"), QStringLiteral("SN-S2"), QStringLiteral("SN-S3"),
                              QStringLiteral("SN-S5"), QStringLiteral("SN-S6"), QStringLiteral("SN-S7")}));
        // 3500.50 + 1999.99 + 4200 + 10 + 123.45 + 66 = 9899.94.
        QCOMPARE(w.DBGridEh1->footerText(9), QStringLiteral("9899.94"));
        QCOMPARE(sorted(shop::column(w.DBGridEh2, QStringLiteral("主机序列号"))),
                 (QStringList{QStringLiteral("SN-R1"), QStringLiteral("SN-R2")}));
        QCOMPARE(w.DBGridEh3->footerText(2), QStringLiteral("8"));
    }

    // The search goes by machine, so the sale and the repair of one serial may name different
    // customers. Customer 1 is loaded first to leave his details in the boxes and his rows in the
    // grids; the serial search has to replace both.
    void serialSearchListsTheMachineWhoeverTheCustomer() {
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        // 李四 brought a machine in and took 张三's old machine SN-S1 as its replacement.
        fx.exec(
            QStringLiteral("insert into 维修记录 (id,日期,客户编号,客户名称,维修项目,主机序列号,维修费,发票) "
                           "values (4,'2024-03-08',2,'李四','主机','SN-S1',600000,0)"));
        // The entry needs its own insert: those made by fill have serials such as SN-订购1, which a
        // search for SN-S1 does not find.
        fx.exec(QStringLiteral(
            "insert into 帐款明细 (id,日期,客户编号,客户名称,主机序列号,应付金额,付款情况,发票) "
            "values ('维修4','2024-03-08',2,'李四','SN-S1',600000,'未付款',0)"));
        Tchaxun w;
        w.show();
        sdtest::typeInto(w.Edit4, QStringLiteral("1"));
        sdtest::pressEnter(w.Edit4);

        // The blanks around the serial must be cut off before it is compared.
        sdtest::typeInto(w.EditSerial, QStringLiteral(" SN-S1 "));
        sdtest::pressEnter(w.EditSerial);
        QVERIFY(sdtest::messages().isEmpty());
        QCOMPARE(shop::column(w.DBGridEh1, QStringLiteral("客户名称")), QStringList{QStringLiteral("张三")});
        QCOMPARE(shop::column(w.DBGridEh1, QStringLiteral("日期")),
                 QStringList{QStringLiteral("2024-03-04")});
        QCOMPARE(shop::column(w.DBGridEh2, QStringLiteral("客户名称")), QStringList{QStringLiteral("李四")});
        QCOMPARE(shop::column(w.DBGridEh3, QStringLiteral("客户编号")), QStringList{QStringLiteral("2")});
        // The statements above store 600000 for 60.00, since amounts are kept in ten-thousandths.
        // The one unpaid entry found is 维修4.
        QCOMPARE(w.DBGridEh3->footerText(6), QStringLiteral("60.00"));
        // The boxes named the previous customer, not the machine's.
        for (QLineEdit* e : {w.Edit1, w.Edit2, w.Edit3, w.Edit4, w.Edit6})
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));

        // Blanks only: nothing happens; part of a serial: no machine.
        sdtest::typeInto(w.EditSerial, QStringLiteral("  "));
        sdtest::pressEnter(w.EditSerial);
        // The rows of the SN-S1 search are still there: a blank serial neither searches nor
        // clears.
        QCOMPARE(shop::column(w.DBGridEh2, QStringLiteral("客户名称")), QStringList{QStringLiteral("李四")});
        sdtest::typeInto(w.EditSerial, QStringLiteral("SN-S"));
        sdtest::pressEnter(w.EditSerial);
        // SN-S begins the serial of each sale in the shop, so empty grids mean that the whole
        // serial has to match. They also show that a search without a hit removes the old rows.
        QCOMPARE(shop::column(w.DBGridEh1, QStringLiteral("客户名称")), QStringList{});
        QCOMPARE(shop::column(w.DBGridEh2, QStringLiteral("客户名称")), QStringList{});
    }

    // A name search asks two things: who on file has this name, and which records carry it. For 张三
    // the first finds nobody, since customer 1 is now 张三丰, while the second finds the rows from
    // before the renaming. So the message and the filled grids belong together.
    void renamedCustomerIsFoundInRecordsOnlyByTheOldName() {
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        Tchaxun w;
        w.show();
        // Edit1 is left out because it holds the name searched for and must keep it. The others
        // get a text so that the test can see them emptied.
        for (QLineEdit* e : {w.Edit4, w.Edit2, w.Edit3, w.Edit5, w.Edit6})
            e->setText(QStringLiteral("旧内容"));
        sdtest::typeInto(w.Edit1, QStringLiteral("张三"));
        sdtest::pressEnter(w.Edit1);

        const auto shown = Dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("此客户档案信息不存在！"));
        QCOMPARE(shown[0].caption, QStringLiteral("提示"));
        QCOMPARE(shown[0].icon, Dialogs::Icon::Error);
        QCOMPARE(shown[0].buttons, Dialogs::Buttons::Ok);
        for (QLineEdit* e : {w.Edit4, w.Edit2, w.Edit3, w.Edit5, w.Edit6})
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        QCOMPARE(w.Edit1->text(), QStringLiteral("张三"));
        // Matching by part would add S2 and S6, which are stored under 张三丰.
        QCOMPARE(shop::column(w.DBGridEh1, QStringLiteral("主机序列号")),
                 QStringList{QStringLiteral("SN-S1")});
        QCOMPARE(shop::column(w.DBGridEh2, QStringLiteral("主机序列号")),
                 QStringList{QStringLiteral("SN-R1")});
        QCOMPARE(shop::column(w.DBGridEh3, QStringLiteral("主机序列号")),
                 (QStringList{QStringLiteral("SN-订购1"), QStringLiteral("SN-维修1")}));

        // Drops the message already checked, so that the next check sees just what the second
        // search shows.
        Dialogs::clearShown();
        sdtest::typeInto(w.Edit1, QStringLiteral("张三丰"));
        sdtest::pressEnter(w.Edit1);
        QVERIFY(sdtest::messages().isEmpty());
        QCOMPARE(w.Edit4->text(), QStringLiteral("1"));
        QCOMPARE(w.Edit2->text(), QStringLiteral("城关镇东街1号"));
        // Now the older rows are the ones left out: S1 and R1 belong to the same customer but
        // carry 张三, and the name search does not go through his number.
        QCOMPARE(shop::column(w.DBGridEh1, QStringLiteral("主机序列号")),
                 (QStringList{QStringLiteral("SN-S2"), QStringLiteral("SN-S6")}));
        QCOMPARE(shop::column(w.DBGridEh2, QStringLiteral("主机序列号")), QStringList{});
    }

    // Number 3 has no customer record, but the sale, repair and entries of 王五 still carry it. The
    // search must report the missing customer and list the rows all the same.
    void deletedCustomerStillListsHisRecords() {
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        Tchaxun w;
        w.show();
        w.Edit1->setText(QStringLiteral("前一位"));
        sdtest::typeInto(w.Edit4, QStringLiteral("3"));
        sdtest::pressEnter(w.Edit4);

        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("此客户档案信息不存在！")});
        QVERIFY(w.Edit1->text().isEmpty());
        QCOMPARE(w.Edit4->text(), QStringLiteral("3"));
        QCOMPARE(shop::column(w.DBGridEh1, QStringLiteral("客户名称")), QStringList{QStringLiteral("王五")});
        QCOMPARE(shop::column(w.DBGridEh2, QStringLiteral("主机序列号")),
                 QStringList{QStringLiteral("SN-R3")});
        // The shop inserts the unpaid 订购4 before the paid 维修3, so this order cannot come from the
        // order of insertion.
        QCOMPARE(shop::column(w.DBGridEh3, QStringLiteral("付款情况")),
                 (QStringList{QStringLiteral("已付款"), QStringLiteral("未付款")}));
    }

    // Each text must be refused as a whole. The last row starts with a valid 1, so reading just
    // the leading digits would let it through.
    void numberThatIsNotWholeIsRefused_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("letters") << QStringLiteral("abc");
        QTest::newRow("decimal") << QStringLiteral("1.5");
        QTest::newRow("blank before") << QStringLiteral(" 1");
        QTest::newRow("statement text") << QStringLiteral("1 or 1=1");
    }

    void numberThatIsNotWholeIsRefused() {
        QFETCH(QString, typed);
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        Tchaxun w;
        w.show();
        sdtest::typeInto(w.Edit4, typed);
        sdtest::pressEnter(w.Edit4);

        const auto shown = Dialogs::shown();
        QCOMPARE(shown.size(), 1);
        // The message quotes the input as typed, blank included: " 1" appears as "' 1'".
        QCOMPARE(shown[0].text, QStringLiteral("'") + typed + QStringLiteral("'不是有效的整数值"));
        // The caption is the application title here, not 提示 as for a customer who is not on file.
        QCOMPARE(shown[0].caption, Dialogs::kApplicationTitle);
        QCOMPARE(shown[0].icon, Dialogs::Icon::Error);
        // All three history queries are still closed, so the text was turned down before any
        // records were read.
        QVERIFY(!DM1->ADOQuery6->isOpen() && !DM1->ADOQuery7->isOpen() && !DM1->ADOQuery8->isOpen());
    }

    // Unlike a text that is no whole number, an empty box brings no message. The other boxes keep
    // their contents and the sales query stays closed.
    void emptyNumberDoesNothing() {
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        Tchaxun w;
        w.show();
        w.Edit1->setText(QStringLiteral("留着"));
        sdtest::pressEnter(w.Edit4);
        QVERIFY(sdtest::messages().isEmpty());
        QCOMPARE(w.Edit1->text(), QStringLiteral("留着"));
        QVERIFY(!DM1->ADOQuery7->isOpen());
    }

    // This search has two steps. The button lists the customers whose chosen column contains the
    // text, in a panel hidden until then; a double-click on a row loads that customer and hides
    // the panel again.
    void containsSearchThenPickLoadsThePickedCustomer() {
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        Tchaxun w;
        w.show();
        QCOMPARE(w.ComboBox1->currentText(), QStringLiteral("客户名称"));
        QCOMPARE(w.ComboBox1->count(), 5);
        QVERIFY(w.GroupBox5->isHidden());

        w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(QStringLiteral("电话")));
        sdtest::typeInto(w.Edit5, QStringLiteral("123"));
        sdtest::click(w.BitBtn7);
        QVERIFY(w.GroupBox5->isVisible());
        // 123 is part of the shared phone 5551234, so both customers match. The order counts here,
        // because the double-click below takes row 1 and expects 李四.
        QCOMPARE(shop::column(w.DBGridEh4, QStringLiteral("客户名称")),
                 (QStringList{QStringLiteral("张三丰"), QStringLiteral("李四")}));

        QTest::mouseClick(w.RadioGroup1->button(0), Qt::LeftButton);
        sdtest::doubleClickRow(w.DBGridEh4->view(), 1);
        QVERIFY(w.GroupBox5->isHidden());
        QCOMPARE(w.Edit4->text(), QStringLiteral("2"));
        QCOMPARE(w.Edit1->text(), QStringLiteral("李四"));
        QCOMPARE(w.Edit2->text(), QStringLiteral("城关镇西街2号"));
        QCOMPARE(w.Edit3->text(), shop::kSharedPhone);
        QCOMPARE(w.Edit6->text(), QStringLiteral("13900000002"));
        // The pick honours the invoice filter ("发票已开").
        QCOMPARE(sorted(shop::column(w.DBGridEh1, QStringLiteral("主机序列号"))),
                 (QStringList{QStringLiteral("SN-S3"), QStringLiteral("SN-S5"), QStringLiteral("SN-S7")}));
        QCOMPARE(shop::column(w.DBGridEh2, QStringLiteral("主机序列号")),
                 QStringList{QStringLiteral("SN-R2")});
        // 订购3, 订购5, 订购7 and 维修2, each stored with 发票 1.
        QCOMPARE(w.DBGridEh3->footerText(2), QStringLiteral("4"));
        QVERIFY(sdtest::messages().isEmpty());
    }

    // The box is editable and can hold a text that is not in its list. 备注 is a real column of
    // 客户信息, so the database itself would not object to it; the window has to turn it down, and
    // does so without a message.
    void containsSearchNeedsOneOfTheListedColumns() {
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        Tchaxun w;
        w.show();
        w.ComboBox1->setFocus();
        // With the old text selected, the first character typed replaces it.
        w.ComboBox1->lineEdit()->selectAll();
        sdtest::typeInto(w.ComboBox1, QStringLiteral("备注"), false);
        QCOMPARE(w.ComboBox1->currentText(), QStringLiteral("备注"));
        sdtest::click(w.BitBtn7);
        QVERIFY(w.GroupBox5->isHidden());
        // ADOQuery5 belongs to the contains search; closed means that no customers were looked up.
        QVERIFY(!DM1->ADOQuery5->isOpen());
        QVERIFY(sdtest::messages().isEmpty());
    }

    // A customer record may lack a number, and the history is loaded by number. Customer 1 is
    // loaded first so that rows left over from him would show up in the final checks.
    void pickOfACustomerWithoutNumberShowsNoHistory() {
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        fx.exec(QStringLiteral("insert into 客户信息 (客户名称,电话) values ('无编号客户','777')"));
        Tchaxun w;
        w.show();
        sdtest::typeInto(w.Edit4, QStringLiteral("1"));
        sdtest::pressEnter(w.Edit4);
        // S1, S2 and S6. Without rows at this point, the empty grids at the end would prove
        // nothing.
        QCOMPARE(DM1->ADOQuery7->recordCount(), 3);

        sdtest::typeInto(w.Edit5, QStringLiteral("无编号"));
        sdtest::click(w.BitBtn7);
        sdtest::doubleClickRow(w.DBGridEh4->view(), 0);
        QCOMPARE(w.Edit1->text(), QStringLiteral("无编号客户"));
        QVERIFY(w.Edit4->text().isEmpty());
        // Not the previous customer's rows under the new customer's name.
        QCOMPARE(shop::column(w.DBGridEh1, QStringLiteral("主机序列号")), QStringList{});
        QCOMPARE(shop::column(w.DBGridEh3, QStringLiteral("主机序列号")), QStringList{});
        QVERIFY(sdtest::messages().isEmpty());
    }

    // The file name is pushed once although two double-clicks follow. The first must not ask for
    // it, so that it is still waiting when the second exports.
    void exportOnDoubleClickNeedsRows() {
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        Tchaxun w;
        w.show();
        const QString target = fx.file(QStringLiteral("历史"));
        // Nothing loaded yet: the double-click does nothing at all, not even the dialog.
        Dialogs::pushFileName(target, 2);
        // An empty grid has no row to aim at, so the double-click goes to a point of the viewport,
        // the widget in which a table view receives its mouse events.
        QTest::mouseDClick(w.DBGridEh1->view()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(sdtest::messages().isEmpty());
        QVERIFY(!QFile::exists(target + QStringLiteral(".csv")));

        sdtest::typeInto(w.Edit4, QStringLiteral("1"));
        sdtest::pressEnter(w.Edit4);
        sdtest::doubleClickRow(w.DBGridEh1->view(), 0);
        const auto shown = Dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("导出数据成功！"));
        QCOMPARE(shown[0].caption, QStringLiteral("提示"));
        QCOMPARE(shown[0].icon, Dialogs::Icon::Information);
        // The name was given without an extension; the export adds .csv for the second filter of
        // the dialog.
        QFile file(target + QStringLiteral(".csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        for (const char* serial : {"SN-S1", "SN-S2", "SN-S6"})
            QVERIFY2(bytes.contains(serial), serial);
        QCOMPARE(w.SaveDialog1.filterIndex, 2);
    }
};

// A class with Q_OBJECT declared in a .cpp file needs its moc file included after the class, which
// is why that include stands at the end.
SD_TEST_MAIN(TestHistory)
#include "test_history.moc"
