// labels: backends
#include "gui/reports/PrintDBGridEh.h"
#include "gui/reports/PrintPreviewWindow.h"
#include "gui/reports/Tjiaokuanjilu.h"
#include "support/TestMain.h"
#include "test_history_shop.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace sd;

namespace {

// Works on a copy and returns it. Used for the searches by number, where the tests leave the order
// of the payments open.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

} // namespace

// Exercises the Tjiaokuanjilu window, where one grid, DBGridEh1, shows payments from
// DM1->ADOQuery9 whichever way they were asked for: by customer number, by name, by picking a
// customer, all of them, or by period. Since these ways share one query, the tests also check what
// a refused or empty request leaves behind. In the grid's footer the count stands at index 2 and
// the total at index 6.
class TestPayments : public QObject {
    Q_OBJECT
private slots:
    void numberSearchListsTheCustomersPayments() {
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        Tjiaokuanjilu w;
        w.show();
        sdtest::typeInto(w.Edit4, QStringLiteral("2"));
        sdtest::pressEnter(w.Edit4);

        QVERIFY(sdtest::messages().isEmpty());
        QCOMPARE(w.Edit1->text(), QStringLiteral("李四"));
        QCOMPARE(w.Edit2->text(), QStringLiteral("城关镇西街2号"));
        QCOMPARE(w.Edit3->text(), shop::kSharedPhone);
        QCOMPARE(w.Edit6->text(), QStringLiteral("13900000002"));
        QCOMPARE(sorted(shop::column(w.DBGridEh1, QStringLiteral("主机序列号"))),
                 (QStringList{QStringLiteral("SN-R2"), QStringLiteral("SN-S3")}));
        // Nine columns. The total is 4200 + 35.50 = 4235.50, the payments for SN-S3 and SN-R2.
        QCOMPARE(shop::footers(w.DBGridEh1), (QStringList{{},
                                                          QStringLiteral("合计次数"),
                                                          QStringLiteral("2"),
                                                          {},
                                                          {},
                                                          QStringLiteral("合计金额"),
                                                          QStringLiteral("4235.50"),
                                                          {},
                                                          {}}));
    }

    // 王五 is no longer on file, so his name brings the message, yet his payment is still listed
    // because the record carries the name. The number and mobile set beforehand belong to nobody
    // here and must be gone afterwards.
    void paymentsOfADeletedCustomerAreFoundByName() {
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        Tjiaokuanjilu w;
        w.show();
        w.Edit4->setText(QStringLiteral("9"));
        w.Edit6->setText(QStringLiteral("139"));
        sdtest::typeInto(w.Edit1, QStringLiteral("王五"));
        sdtest::pressEnter(w.Edit1);

        const auto shown = Dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("此客户档案信息不存在！"));
        QCOMPARE(shown[0].caption, QStringLiteral("提示"));
        QCOMPARE(shown[0].icon, Dialogs::Icon::Error);
        QVERIFY(w.Edit4->text().isEmpty());
        QVERIFY(w.Edit6->text().isEmpty());
        QCOMPARE(shop::column(w.DBGridEh1, QStringLiteral("金额")), QStringList{QStringLiteral("80.00")});
        QCOMPARE(w.DBGridEh1->footerText(6), QStringLiteral("80.00"));
    }

    // Listing everything belongs to no customer, so the boxes are emptied, except for Edit6, which
    // keeps its text. The contains search runs first so that there is an open panel for the button
    // to close.
    void allPaymentsByDateEmptyTheBoxesButTheMobile() {
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        Tjiaokuanjilu w;
        w.show();
        sdtest::typeInto(w.Edit5, QStringLiteral("城关"));
        w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(QStringLiteral("地址")));
        sdtest::click(w.BitBtn7);
        QVERIFY(w.GroupBox5->isVisible());
        // Edit5 is not in this list because it already holds the search text 城关.
        for (QLineEdit* e : {w.Edit1, w.Edit2, w.Edit3, w.Edit4, w.Edit6})
            e->setText(QStringLiteral("x"));

        sdtest::click(w.BitBtn3);
        // The column is compared unsorted on purpose: the shop inserts the payment of 03-06 first,
        // so the dates show that the list is put in order.
        QCOMPARE(shop::column(w.DBGridEh1, QStringLiteral("日期")),
                 (QStringList{QStringLiteral("2024-03-04"), QStringLiteral("2024-03-05"),
                              QStringLiteral("2024-03-05"), QStringLiteral("2024-03-06"),
                              QStringLiteral("2024-03-07")}));
        // The deleted customer's payment is among them; the total covers every payment.
        QVERIFY(shop::column(w.DBGridEh1, QStringLiteral("客户名称")).contains(QStringLiteral("王五")));
        QCOMPARE(w.DBGridEh1->footerText(2), QStringLiteral("5"));
        // 3500.50 + 4200 + 80 + 35.50 + 123.45 = 7939.45.
        QCOMPARE(w.DBGridEh1->footerText(6), QStringLiteral("7939.45"));
        // Edit5 takes the place of Edit6 in this list; the search text is cleared along with the
        // boxes.
        for (QLineEdit* e : {w.Edit1, w.Edit2, w.Edit3, w.Edit4, w.Edit5})
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        QCOMPARE(w.Edit6->text(), QStringLiteral("x"));
        QVERIFY(w.GroupBox5->isHidden());
    }

    // Picks twice in one window: first a customer with a number, then one without. The second pick
    // has nothing to search payments by, so it fills the boxes and leaves the query alone.
    void pickLoadsByNumberAndAPickWithoutNumberLoadsNothing() {
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        // Gives no 客户编号, so this customer has no number to load payments with.
        fx.exec(QStringLiteral("insert into 客户信息 (客户名称,电话) values ('无编号客户','777')"));
        Tjiaokuanjilu w;
        w.show();
        w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(QStringLiteral("客户编号")));
        sdtest::typeInto(w.Edit5, QStringLiteral("1"));
        sdtest::click(w.BitBtn7);
        QCOMPARE(shop::column(w.DBGridEh4, QStringLiteral("客户名称")),
                 QStringList{QStringLiteral("张三丰")});
        sdtest::doubleClickRow(w.DBGridEh4->view(), 0);
        QCOMPARE(w.Edit4->text(), QStringLiteral("1"));
        QVERIFY(w.GroupBox5->isHidden());
        // By number: the payment made under the old name counts too.
        QCOMPARE(sorted(shop::column(w.DBGridEh1, QStringLiteral("客户名称"))),
                 (QStringList{QStringLiteral("张三"), QStringLiteral("张三丰")}));

        w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(QStringLiteral("客户名称")));
        sdtest::typeInto(w.Edit5, QStringLiteral("无编号"));
        sdtest::click(w.BitBtn7);
        sdtest::doubleClickRow(w.DBGridEh4->view(), 0);
        QCOMPARE(w.Edit1->text(), QStringLiteral("无编号客户"));
        QVERIFY(w.Edit4->text().isEmpty());
        QVERIFY(w.GroupBox5->isHidden());
        // Still the two payments of customer 1. This differs from Tchaxun, where the same pick
        // empties the grids.
        QCOMPARE(DM1->ADOQuery9->recordCount(), 2); // left as it was
        QVERIFY(sdtest::messages().isEmpty());
    }

    // The text must be a whole number from end to end; the 2 before the semicolon is not enough.
    // The refusal comes before the payment query is opened.
    void notAWholeNumberIsRefused() {
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        Tjiaokuanjilu w;
        w.show();
        sdtest::typeInto(w.Edit4, QStringLiteral("2;"));
        sdtest::pressEnter(w.Edit4);
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("'2;'不是有效的整数值")});
        QCOMPARE(Dialogs::shown()[0].caption, Dialogs::kApplicationTitle);
        QVERIFY(!DM1->ADOQuery9->isOpen());
    }

    // Covers a query that is open but has no rows, unlike one that was not opened at all. Customer
    // 8 is on file without payments, so the search succeeds silently and the double-click has
    // nothing to export.
    void exportNeedsPayments() {
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        fx.exec(QStringLiteral("insert into 客户信息 (客户编号,客户名称) values (8,'没交过钱')"));
        Tjiaokuanjilu w;
        w.show();
        const QString target = fx.file(QStringLiteral("交款"));
        // Pushed once for both double-clicks: the first must leave it unused for the second.
        Dialogs::pushFileName(target, 1);
        sdtest::typeInto(w.Edit4, QStringLiteral("8"));
        sdtest::pressEnter(w.Edit4);
        QVERIFY(DM1->ADOQuery9->isOpen());
        QCOMPARE(DM1->ADOQuery9->recordCount(), 0);
        QTest::mouseDClick(w.DBGridEh1->view()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(sdtest::messages().isEmpty());

        sdtest::click(w.BitBtn3);
        sdtest::doubleClickRow(w.DBGridEh1->view(), 1);
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("导出数据成功！")});
        QFile file(target + QStringLiteral(".txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // No single payment is 7939.45, so finding it in the file means that the footer total was
        // exported with the rows.
        QVERIFY(file.readAll().contains("7939.45"));
    }

    // Follows one period through listing, export and print, then asks for a reversed one. The
    // payments of 03-04 and 03-06 lie on the two limits and must be listed.
    void periodListsEveryCustomersPaymentsBothDaysIncluded() {
        sdtest::ProgramFolderFixture fx;
        shop::fill(fx);
        Tjiaokuanjilu w;
        w.show();
        const QDate today = QDate::currentDate();
        // The period starts out as the current month up to today.
        QCOMPARE(w.DateFrom->date(), QDate(today.year(), today.month(), 1));
        QCOMPARE(w.DateTo->date(), today);

        // A name left in the box must not narrow the period: 李四 alone would give two rows instead
        // of four. The box is emptied by the search.
        w.Edit1->setText(QStringLiteral("李四"));
        shop::pickDate(w.DateFrom, shop::kDay1);
        shop::pickDate(w.DateTo, shop::kDay3);
        sdtest::click(w.BtnPeriod);
        QVERIFY(sdtest::messages().isEmpty());
        QCOMPARE(shop::column(w.DBGridEh1, QStringLiteral("日期")),
                 (QStringList{QStringLiteral("2024-03-04"), QStringLiteral("2024-03-05"),
                              QStringLiteral("2024-03-05"), QStringLiteral("2024-03-06")}));
        // 3500.50 + 4200 + 80 + 35.50 = 7816.00.
        QCOMPARE(shop::footers(w.DBGridEh1), (QStringList{{},
                                                          QStringLiteral("合计次数"),
                                                          QStringLiteral("4"),
                                                          {},
                                                          {},
                                                          QStringLiteral("合计金额"),
                                                          QStringLiteral("7816.00"),
                                                          {},
                                                          {}}));
        QVERIFY(w.Edit1->text().isEmpty());

        // Export and print take what the grid shows.
        const QString target = fx.file(QStringLiteral("期间交款"));
        Dialogs::pushFileName(target, 1);
        sdtest::doubleClickRow(w.DBGridEh1->view(), 0);
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("导出数据成功！")});
        QFile file(target + QStringLiteral(".txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray exported = file.readAll();
        // 123.45 is the payment of 03-07, outside the period. Its absence shows that the export
        // takes the rows of the grid and not the whole table.
        QVERIFY(exported.contains("7816.00") && !exported.contains("123.45"));
        sdtest::click(w.BtnPrint);
        // The preview is created as a child of the window, so it can be found there by type.
        auto* preview = w.findChild<PrintPreviewWindow*>();
        QVERIFY(preview);
        // The pages are built while the event loop runs. QTRY_VERIFY keeps processing events until
        // the condition holds or its time is up; a plain QVERIFY could look too early.
        QTRY_VERIFY(preview->previewWidget()->pageCount() > 0 && !preview->isBuilding());
        QCOMPARE(w.PrintDBGridEh1->title(), QStringLiteral("客户交款记录（2024-03-04至2024-03-06）"));
        // Deleting the preview also removes it from the window's children, so the last part runs
        // without it.
        delete preview;

        // The wrong way round: refused, the grid stays.
        Dialogs::clearShown();
        // 03-07 as the first day, against 03-06 still standing in DateTo.
        shop::pickDate(w.DateFrom, shop::kDay3.addDays(1));
        sdtest::click(w.BtnPeriod);
        const auto shown = Dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("起始日期不能晚于终止日期！"));
        QCOMPARE(shown[0].caption, QStringLiteral("提示"));
        QCOMPARE(shown[0].icon, Dialogs::Icon::Error);
        // The four payments of the last valid period: the dates are compared before the query is
        // touched.
        QCOMPARE(DM1->ADOQuery9->recordCount(), 4);
    }
};

SD_TEST_MAIN(TestPayments)
#include "test_payments.moc"
