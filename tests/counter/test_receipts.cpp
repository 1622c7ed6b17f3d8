// labels: backends
#include "common/IniFile.h"
#include "core/counter/Receipt.h"
#include "core/security/CurrentOperator.h"
#include "gui/print/ReceiptSlip.h"
#include "gui/print/SlipLayout.h"
#include "gui/print/SlipPrinting.h"
#include "gui/reports/PrintPreviewWindow.h"
#include "gui/reports/Tchaxun.h"
#include "gui/transactions/PaymentRadioGroup.h"
#include "gui/transactions/Tdinggou.h"
#include "gui/transactions/Tdingxiugai.h"
#include "gui/transactions/Tweixiu.h"
#include "gui/transactions/Tweixiugai.h"
#include "support/TestMain.h"
#include "transactions/test_lookup_shop.h"

#include <QDateEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTreeWidget>

using namespace sd;
using namespace entrytest;
using namespace Qt::StringLiterals;

namespace {

// The text of a PDF without its blanks and line breaks: a wrapped value reads as one word.
QString pdfText(const QString& pdf) {
    // The final "-" sends the text to standard output. Because all blanks are removed, the parts a
    // test looks for must be written without any, even where the value was typed with one.
    return sdtest::programOutput(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s})
        .remove(QRegularExpression(u"\\s+"_s));
}

// The parts `text` lacks, for a failure message; empty when it holds them all.
QString missingFrom(const QString& text, const QStringList& parts) {
    // Returning the missing parts as text lets a test compare with an empty string, so a failure
    // lists every part that is absent together with what was printed.
    QStringList missing;
    for (const QString& part : parts) {
        if (!text.contains(part))
            missing << part;
    }
    return missing.isEmpty() ? QString() : missing.join(u", "_s) + u" not in "_s + text;
}

// QVERIFY leaves only this helper when a write fails; the calling test is marked as failed but
// runs on.
void setShop(const QString& name, const QString& slogan, const QString& footer) {
    const IniFile ini = settingsFile();
    QVERIFY(ini.writeString(kProgramSection, u"店铺名称"_s, name));
    QVERIFY(ini.writeString(kProgramSection, u"广告语"_s, slogan));
    QVERIFY(ini.writeString(kProgramSection, u"小票尾"_s, footer));
}

// The print preview `owner` opened, printed to a PDF the way its print button does; its text.
QString printPreview(QWidget* owner, const QString& pdf) {
    // The preview is looked up as a child of the window that opened it, so each window must own
    // its preview for this to find it.
    auto* preview = owner->findChild<PrintPreviewWindow*>();
    if (!preview) {
        qWarning("no print preview");
        return {};
    }
    // The Qt Test macros contain a plain `return;`, which does not compile in a function returning
    // a value, hence the lambdas. A failure is recorded, but it leaves only the lambda and the
    // printing continues.
    [&] { QTRY_VERIFY(preview->previewWidget()->pageCount() > 0 && !preview->isBuilding()); }();
    [&] { QCOMPARE(preview->windowTitle(), u"打印预览"_s); }();
    preview->printer()->setOutputFormat(QPrinter::PdfFormat);
    preview->printer()->setOutputFileName(pdf);
    preview->printNow();
    // Deleted at once, not just closed: otherwise the next call for the same owner could find this
    // preview again instead of the new one.
    delete preview;
    return pdfText(pdf);
}

// Clicks the middle of the row's first cell instead of setting the selection in code, so the
// window reacts as it does to a user. The row must exist and be in view.
void selectRow(DBGrid* grid, int row) {
    QTableView* view = grid->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(row, 0)).center());
}

// Compares the ids as text, so it serves both numeric record ids such as 6 and account entry ids
// such as 订购5. It gives -1 when no row matches, and callers do not check for that.
int rowOf(DBGrid* grid, const QVariant& id) {
    Query* q = grid->query();
    for (int r = 0; r < q->recordCount(); ++r) {
        if (q->value(r, q->columnIndex(u"id"_s)).toString() == id.toString())
            return r;
    }
    return -1;
}

// Gives an amount in its database form for inserts and updates. As the parse result is
// dereferenced unchecked, only well-formed amounts may be passed.
QVariant yuan(const char* amount) {
    return Money::parse(QString::fromLatin1(amount))->toVariant();
}

// Writes a sale the way the program keeps it, as two rows: the record under its number and the
// account entry under 订购 plus that number, which holds the payment state. Model and serial contain
// the id, so id 6 gives 型号6 and SN-S6 and a printed receipt shows which sale it came from.
void addSale(sdtest::ProgramFolderFixture& fx, qint64 id, const Customer& c, const char* price,
             const QString& state) {
    fx.exec(u"insert into dinggou (id,日期,客户编号,客户名称,电话,手机,地址,订购型号,主机序列号,价格,利润,"
            "发票,发票号码,经手人) values (?,'2024-03-05',?,?,?,?,?,?,?,?,0,0,'','0001')"_s,
            {id, c.number, c.name, c.phone, c.mobile, c.address, u"型号%1"_s.arg(id), u"SN-S%1"_s.arg(id),
             yuan(price)});
    fx.exec(u"insert into 帐款明细 (id,日期,客户编号,客户名称,主机序列号,应付金额,付款情况,发票,经手人) "
            "values (?,'2024-03-05',?,?,?,?,?,0,'0001')"_s,
            {u"订购%1"_s.arg(id), c.number, c.name, u"SN-S%1"_s.arg(id), yuan(price), state});
}

// The counterpart for repairs, with the account entry under 维修 plus the number. A sale and a
// repair may therefore share an id without their entries colliding. The items are stored as one
// text separated by blanks; the receipt prints them as 主机、键盘.
void addRepair(sdtest::ProgramFolderFixture& fx, qint64 id, const Customer& c, const char* fee,
               const QString& state) {
    fx.exec(u"insert into 维修记录 (id,日期,客户编号,客户名称,电话,手机,地址,维修项目,主机序列号,维修费,利润,"
            "发票,发票号码,经手人) values (?,'2024-03-06',?,?,?,?,?,'  主机  键盘',?,?,0,0,'','0001')"_s,
            {id, c.number, c.name, c.phone, c.mobile, c.address, u"SN-R%1"_s.arg(id), yuan(fee)});
    fx.exec(u"insert into 帐款明细 (id,日期,客户编号,客户名称,主机序列号,应付金额,付款情况,发票,经手人) "
            "values (?,'2024-03-06',?,?,?,?,?,0,'0001')"_s,
            {u"维修%1"_s.arg(id), c.number, c.name, u"SN-R%1"_s.arg(id), yuan(fee), state});
}

} // namespace

// Checks the receipts for sales and repairs: from the entry windows after a save, from the
// correction windows and from the history. Most tests fill a fixture database, press BtnReceipt,
// print the resulting preview to a PDF and look for the expected text in it. The later tests go
// below the windows and check the slip layout and the reading of entry ids directly.
class TestReceipts : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and data row. It removes any handler for shown messages as well as the
    // messages themselves, and signs in as 0001, whose number and name the sale receipt is
    // expected to show.
    void init() {
        Dialogs::clearShown();
        Dialogs::setOnShown({});
        CurrentOperator().Number = u"0001"_s;
    }

    void saleReceiptPrintsWhatTheSaveStored() {
        SD_SKIP_WITHOUT_LINUX_TOOL("pdftotext");
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        addCustomer(fx, kZhao);
        setShop(u"诚信电脑城"_s, u"装机维修一条龙"_s, u"保修一年，凭单保修"_s);
        Tdinggou w;
        QVERIFY(showActive(&w));
        QVERIFY(!w.BtnReceipt->isEnabled());
        QCOMPARE(w.BtnReceipt->text(), u"打印单据"_s);

        typeText(w.Edit7, u"7"_s);
        enterAtFocus();
        // Finding a customer is not enough; the button is tied to a saved record, and there is
        // none yet.
        QVERIFY(!w.BtnReceipt->isEnabled());
        typeText(w.Edit4, u"联想 T4900"_s);
        typeText(w.Edit5, u"SN-001"_s);
        typeText(w.Edit6, u"4999.5"_s);
        w.DateTimePicker1->setDate(QDate(2024, 3, 5));
        sdtest::click(w.BitBtn2);
        QCOMPARE(sdtest::messages(), QStringList{u"订购资料录入成功！"_s});
        QVERIFY(w.BtnReceipt->isEnabled());

        // What is printed is what is stored: a correction made meanwhile shows, the typed text does not.
        fx.exec(u"update dinggou set 价格=? where id=1"_s, {yuan("4888")});
        fx.exec(u"update 帐款明细 set 应付金额=? where id='订购1'"_s, {yuan("4888")});
        sdtest::click(w.BtnReceipt);
        const QString text = printPreview(&w, fx.file(u"sale.pdf"_s));
        QCOMPARE(
            missingFrom(text, QStringList{u"诚信电脑城"_s, u"装机维修一条龙"_s, u"销售单"_s, u"单号：订购1"_s,
                                          u"日期：2024-03-05"_s, u"客户名称：张三"_s, u"电话：0551-6601"_s,
                                          u"订购型号：联想T4900"_s, u"主机序列号：SN-001"_s,
                                          u"经手人：0001系统管理员"_s, u"价格：4888.00元"_s,
                                          u"付款情况：已付款"_s, u"客户签字："_s, u"保修一年，凭单保修"_s}),
            QString());
        QVERIFY(!text.contains(u"4999.50"_s));
        // A paid sale has nothing outstanding, and the line for the amount owed is left out
        // instead of printed as zero.
        QVERIFY(!text.contains(u"欠款"_s));

        // The next customer found begins a new record: the last one's receipt is no longer offered.
        typeText(w.Edit7, u"9"_s);
        enterAtFocus();
        QVERIFY(w.BitBtn2->isEnabled());
        QVERIFY(!w.BtnReceipt->isEnabled());
    }

    void repairReceiptShowsItemsAndWhatIsOwed() {
        SD_SKIP_WITHOUT_LINUX_TOOL("pdftotext");
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        setShop(u"诚信电脑城"_s, QString(), QString());
        Tweixiu w;
        QVERIFY(showActive(&w));
        QVERIFY(!w.BtnReceipt->isEnabled());
        typeText(w.Edit6, u"7"_s);
        enterAtFocus();
        typeText(w.Edit8, u"SN-NEW"_s);
        typeText(w.Edit5, u"180.25"_s);
        // With the second choice, 未付款, the whole fee is owed, which is why the receipt must show
        // 180.25 both as the fee and as 欠款.
        sdtest::click(w.RzRadioGroup2->item(1)); // 未付款
        // The items are ticked in the reverse of their list order, but the receipt is expected to
        // name 主机 before 显示器: the order of the list counts, not that of the clicks.
        for (int row : {2, 0}) {                 // 显示器, 主机
            w.ListView1->setFocus();
            w.ListView1->setCurrentItem(w.ListView1->topLevelItem(row));
            QTest::keyClick(w.ListView1, Qt::Key_Space);
        }
        sdtest::click(w.BitBtn2);
        QCOMPARE(sdtest::messages(), QStringList{u"维修资料录入成功！"_s});
        QVERIFY(w.BtnReceipt->isEnabled());

        sdtest::click(w.BtnReceipt);
        const QString text = printPreview(&w, fx.file(u"repair.pdf"_s));
        QCOMPARE(
            missingFrom(text, QStringList{u"诚信电脑城"_s, u"维修单"_s, u"单号：维修1"_s,
                                          u"维修项目：主机、显示器"_s, u"主机序列号：SN-NEW"_s,
                                          u"维修费：180.25元"_s, u"付款情况：未付款"_s, u"欠款：180.25元"_s}),
            QString());

        // Showing the window afresh begins a new record too.
        w.FormShow();
        QVERIFY(!w.BtnReceipt->isEnabled());
    }

    void correctionWindowsReprintTheSelectedRecord() {
        SD_SKIP_WITHOUT_LINUX_TOOL("pdftotext");
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        // The ids overlap on purpose: sale 5 and repair 5 both exist, and each window has one
        // record that is selected and one that must not appear.
        addSale(fx, 5, kZhang, "1200.5", u"已付款"_s);
        addSale(fx, 6, kZhang, "10", u"未付款"_s);
        addRepair(fx, 5, kZhang, "80", u"未付款"_s);
        addRepair(fx, 8, kZhang, "35.5", u"已付款"_s);

        // Each case owns its window through a unique_ptr, so the windows last until the array goes
        // out of scope at the end of the test.
        struct Case {
            std::unique_ptr<RecordCorrectionWindow> window;
            qint64 id;
            QStringList printed;
            QString other; // the entry of the record not selected
        };
        Case cases[] = {
            {std::make_unique<Tdingxiugai>(),
             6,
             {u"销售单"_s, u"单号：订购6"_s, u"订购型号：型号6"_s, u"价格：10.00元"_s, u"欠款：10.00元"_s},
             u"订购5"_s},
            {std::make_unique<Tweixiugai>(),
             8,
             {u"维修单"_s, u"单号：维修8"_s, u"维修项目：主机、键盘"_s, u"维修费：35.50元"_s,
              u"付款情况：已付款"_s},
             u"维修5"_s}};
        // Taken by reference because a Case holding a unique_ptr cannot be copied.
        for (Case& c : cases) {
            RecordCorrectionWindow* w = c.window.get();
            w->show();
            QCOMPARE(w->BtnReceipt->text(), u"打印单据"_s);
            // The row is looked up by id, since the order in which the grid lists the records is
            // not part of this test.
            selectRow(w->DBGridEh1, rowOf(w->DBGridEh1, c.id));
            sdtest::click(w->BtnReceipt);
            const QString text = printPreview(w, fx.file(u"reprint.pdf"_s));
            QCOMPARE(missingFrom(text, c.printed), QString());
            QVERIFY(!text.contains(c.other));
        }
    }

    void receiptsTakeThePaperOfThePrintSettings_data() {
        QTest::addColumn<bool>("receipt");
        QTest::newRow("A4, the shop's and the customer's copy") << false;
        QTest::newRow("receipt roll, one copy") << true;
    }

    void receiptsTakeThePaperOfThePrintSettings() {
        QFETCH(bool, receipt);
        SD_SKIP_WITHOUT_LINUX_TOOL("pdftotext");
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        addSale(fx, 5, kZhang, "1200.5", u"已付款"_s);
        // The setting is written before the receipt is asked for. The same sale is then printed on
        // either paper, so the differences below come from this key alone.
        QVERIFY(settingsFile().writeString(kProgramSection, kSlipPaperKey,
                                           receipt ? kSlipPaperReceipt : kSlipPaperA4));
        Tdingxiugai w;
        w.show();
        selectRow(w.DBGridEh1, 0);
        sdtest::click(w.BtnReceipt);
        const QString pdf = fx.file(u"paper.pdf"_s);
        const QString text = printPreview(&w, pdf);
        // A4 holds the shop's and the customer's copy, so the entry number appears twice. The
        // receipt roll has one copy, without the 客户联 mark.
        QCOMPARE(text.count(u"单号：订购5"_s), receipt ? 1 : 2);
        QCOMPARE(text.contains(u"销售单（客户联）"_s), !receipt);
        // pdfinfo reports points, 72 to the inch: 80 mm is 226.8, shown as 227, and 397
        // corresponds to a page 140 mm long. A4 is 595 x 842.
        const QString info = sdtest::programOutput(u"pdfinfo"_s, {pdf});
        // 80 mm wide, or A4, on one page either way.
        QVERIFY2(info.contains(QRegularExpression(receipt ? u"Page size:\\s+227 x 397 pts"_s
                                                          : u"Page size:\\s+595 x 842 pts"_s)),
                 qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(u"Pages:\\s+1\\n"_s)), qPrintable(info));
    }

    void recordDeletedSinceListedIsToldNotPrinted() {
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        addSale(fx, 5, kZhang, "1200.5", u"已付款"_s);
        Tdingxiugai w;
        w.show();
        selectRow(w.DBGridEh1, 0);
        // Another workstation deletes it.
        fx.exec(u"delete from dinggou where id=5"_s);
        // The grid still shows the row, so the window can notice the deletion only by reading the
        // record again when the button is pressed.
        sdtest::click(w.BtnReceipt);
        QCOMPARE(sdtest::messages(), QStringList{u"该记录已不存在，无法打印单据！"_s});
        QCOMPARE(lastShown().icon, Dialogs::Icon::Error);
        // The message replaces the preview; an empty receipt must not be opened behind it.
        QVERIFY(!w.findChild<PrintPreviewWindow*>());
    }

    void historyReprintsTheRecordOfTheGridLastChosen() {
        SD_SKIP_WITHOUT_LINUX_TOOL("pdftotext");
        sdtest::ProgramFolderFixture fx;
        addCustomer(fx, kZhang);
        addSale(fx, 5, kZhang, "1200.5", u"已付款"_s);
        addRepair(fx, 5, kZhang, "80", u"未付款"_s);
        Tchaxun w;
        QVERIFY(showActive(&w));
        // The refusal without a selection adds the only message of this test. The count of 1 at
        // the end shows that the two later prints went through without any.
        sdtest::click(w.BtnReceipt); // nothing chosen yet
        QCOMPARE(sdtest::messages(), QStringList{u"请先在表格中选中要打印单据的销售或维修记录！"_s});
        sdtest::typeInto(w.Edit4, u"7"_s);
        sdtest::pressEnter(w.Edit4);

        // Sale 5 and repair 5 share a number: the grid chosen decides which one prints.
        selectRow(w.DBGridEh2, 0);
        sdtest::click(w.BtnReceipt);
        QString text = printPreview(&w, fx.file(u"history.pdf"_s));
        QVERIFY2(text.contains(u"单号：维修5"_s) && text.contains(u"维修费：80.00元"_s), qPrintable(text));

        // An account entry prints the sale or repair it belongs to.
        selectRow(w.DBGridEh3, rowOf(w.DBGridEh3, u"订购5"_s));
        sdtest::click(w.BtnReceipt);
        text = printPreview(&w, fx.file(u"history.pdf"_s));
        QVERIFY2(text.contains(u"单号：订购5"_s) && text.contains(u"价格：1200.50元"_s), qPrintable(text));
        QCOMPARE(sdtest::messages().size(), 1);
    }

    void narrowPageKeepsEverythingInsideItsWidth() {
        SD_SKIP_WITHOUT_LINUX_TOOL("pdftotext");
        sdtest::ProgramFolderFixture fx;
        // Filled by hand instead of read from a database, to get values far wider than the paper:
        // a long company name and address, and a serial without any blank at which it could be
        // wrapped.
        Receipt r;
        r.kind = RecordKind::Repair;
        r.entryId = u"维修123"_s;
        r.date = u"2024-03-06"_s;
        r.customerNumber = u"7"_s;
        r.customerName = u"合肥市蜀山区长江西路创新科技有限责任公司"_s;
        r.address = u"安徽省合肥市蜀山区长江西路六百号创新大厦十九楼"_s;
        r.repairItems = {u"主机"_s, u"显示器"_s, u"键盘"_s};
        r.serial = u"SN-ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"_s;
        r.amount = *Money::parse(u"9999999.99"_s);
        r.paymentState = u"未付款"_s;
        // The amount owed equals the fee, so the longest amount has to fit on two lines of the
        // slip.
        r.amountDue = r.amount;
        r.operatorNumber = u"0001"_s;
        const QString pdf = fx.file(u"narrow.pdf"_s);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QSizeF(58, 200), QPageSize::Millimeter, u"58mm"_s));
        // Called after the paper size has been set on the printer, the same order as in the copies
        // test below.
        applySlipPageLayout(&printer);
        QCOMPARE(
            paintSlips(&printer, receiptSlip(r, {u"诚信电脑城"_s, u"装机维修"_s, u"欢迎您再次光临！"_s})), 1);

        const QString text = pdfText(pdf);
        QCOMPARE(missingFrom(
                     text, QStringList{r.customerName, r.address, r.serial, u"维修123"_s, u"9999999.99元"_s}),
                 QString());
        // Every word stands inside the page, its 3 mm margins on either side.
        const QString boxes = sdtest::programOutput(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
        // 58 mm is about 164.4 points and the 3 mm margin about 8.5. With half a point of
        // tolerance, words must lie between roughly 8.0 and 156.4.
        const qreal pageWidth = 58 / 25.4 * 72;
        int words = 0;
        // Captures the left and right edges from the word boxes that pdftotext -bbox writes; the
        // vertical positions are matched but not used.
        static const QRegularExpression word(
            u"<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\""_s);
        for (auto it = word.globalMatch(boxes); it.hasNext(); ++words) {
            const QRegularExpressionMatch m = it.next();
            QVERIFY2(m.captured(1).toDouble() >= 3 / 25.4 * 72 - 0.5, qPrintable(m.captured(0)));
            QVERIFY2(m.captured(2).toDouble() <= pageWidth - 3 / 25.4 * 72 + 0.5, qPrintable(m.captured(0)));
        }
        // Without this the loop would also pass if the pattern matched nothing at all.
        QVERIFY(words > 10);
    }

    void copiesShareAPageWhileTheyFit() {
        SD_SKIP_WITHOUT_LINUX_TOOL("pdftotext");
        sdtest::ProgramFolderFixture fx;
        Slip slip;
        slip.shopName = u"诚信电脑城"_s;
        slip.title = u"接修单"_s;
        for (int i = 0; i < 8; ++i)
            slip.rows.append({u"项目%1"_s.arg(i), u"内容%1"_s.arg(i)});
        slip.signatures = {u"客户签字"_s};
        // Paints two copies on the given paper and returns the number of pages used. The file name
        // is the same for each call, so the text is read before the next call overwrites it.
        auto pages = [&](const QPageSize& paper, QString* text) {
            const QString pdf = fx.file(u"copies.pdf"_s);
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageSize(paper);
            applySlipPageLayout(&printer);
            const int painted = paintSlips(&printer, slip, 2);
            *text = sdtest::programOutput(u"pdftotext"_s, {pdf, u"-"_s});
            return painted;
        };
        QString text;
        // The shop's and the customer's copy on one sheet.
        QCOMPARE(pages(QPageSize(QPageSize::A4), &text), 1);
        QCOMPARE(text.count(u"诚信电脑城"_s), 2);
        // pdftotext ends each page with a form feed, so a single one means a single page.
        QCOMPARE(text.count(u"\f"_s), 1);
        // A short receipt page takes one copy a page, each whole.
        QCOMPARE(pages(QPageSize(QSizeF(80, 90), QPageSize::Millimeter, u"80mm"_s), &text), 2);
        const QStringList printed = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(printed.size(), 2);
        for (const QString& page : printed)
            QVERIFY2(page.contains(u"诚信电脑城"_s) && page.contains(u"内容7"_s), qPrintable(page));
    }

    void codePictureStandsBesideTheTitle() {
        Slip slip;
        slip.shopName = u"诚信电脑城"_s;
        slip.title = u"接修单"_s;
        slip.code = QImage(21, 21, QImage::Format_Mono);
        slip.code.fill(0); // all black
        QImage page(600, 400, QImage::Format_RGB32);
        page.setDotsPerMeterX(3780); // 96 dpi
        page.setDotsPerMeterY(3780);
        page.fill(Qt::white);
        // The layout takes its resolution from the image, so the dots per metre must be set before
        // this. At 96 dpi the 24 mm code is 90.7 pixels wide, and `side` becomes 90.
        const SlipLayout layout(slip, &page, page.width());
        QPainter painter(&page);
        layout.paint(painter, QPointF(0, 0));
        // The painter must have finished with the image before its pixels are read.
        painter.end();
        QVERIFY(layout.pieceHeight(0) >= layout.mm(24) - 1); // the title block holds the whole code
        const int side = int(layout.mm(24));
        // Black all over its square at the right edge, and square: sharp, not stretched.
        QCOMPARE(page.pixelColor(page.width() - side / 2, int(layout.pieceHeight(0) / 2)), QColor(Qt::black));
        // With the page 600 pixels wide, this reads x = 512, just inside the code's left edge, and
        // the next check x = 506, just outside it. A picture that was blurred in scaling or drawn
        // too wide would fail one of them.
        QCOMPARE(page.pixelColor(page.width() - side + 2, int(layout.pieceHeight(0) / 2)), QColor(Qt::black));
        QCOMPARE(page.pixelColor(page.width() - side - 4, int(layout.pieceHeight(0) / 2)), QColor(Qt::white));
    }

    // A `kind` of -1 stands for an id that must not be recognised; `number` is not compared in
    // that case.
    void entryIdsNameTheirRecords_data() {
        QTest::addColumn<QString>("entryId");
        QTest::addColumn<int>("kind"); // -1: none
        QTest::addColumn<qint64>("number");
        QTest::newRow("sale") << u"订购17"_s << int(RecordKind::Sale) << qint64(17);
        QTest::newRow("repair") << u"维修5"_s << int(RecordKind::Repair) << qint64(5);
        QTest::newRow("no digits") << u"订购"_s << -1 << qint64(0);
        // A number parser would accept the sign, and perhaps the blank and the leading zero of the
        // next rows. They are refused so that a record has one spelling of its id: 订购5 is sale 5,
        // while 订购05 is nothing.
        QTest::newRow("sign") << u"维修-5"_s << -1 << qint64(0);
        QTest::newRow("blank") << u"维修 5"_s << -1 << qint64(0);
        QTest::newRow("leading zero") << u"订购05"_s << -1 << qint64(0);
        QTest::newRow("other prefix") << u"补收5"_s << -1 << qint64(0);
    }

    void entryIdsNameTheirRecords() {
        QFETCH(QString, entryId);
        QFETCH(int, kind);
        QFETCH(qint64, number);
        const auto record = recordOfEntryId(entryId);
        // Checked first, since `record` may be read only when it holds a value.
        QCOMPARE(record.has_value(), kind >= 0);
        if (record) {
            QCOMPARE(int(record->first), kind);
            QCOMPARE(record->second, number);
        }
    }
};

// Supplies the entry point that runs this class. The moc include after it belongs here because the
// Q_OBJECT class is defined in this .cpp file and not in a header.
SD_TEST_MAIN(TestReceipts)
#include "test_receipts.moc"
