// labels: backends
#include "gui/reports/PrintDBGridEh.h"
#include "gui/reports/PrintPreviewWindow.h"
#include "gui/reports/PrintSettingsDialog.h"

#include "core/data/Query.h"
#include "reports/ExportTestGrid.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

using namespace sd;
using namespace exporttest;

namespace {

// Gets the page count by running pdfinfo and reading its "Pages:" line. When no such line comes
// back, for instance because the tool printed nothing, the result is -1, which can't equal a real
// page count, so the comparing test fails.
int pdfPages(const QString& pdf) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(sdtest::programOutput(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The text of each page.
QStringList pdfText(const QString& pdf) {
    // The "-" sends the text to standard output instead of a file, and -layout keeps the cells of
    // a table row side by side on one line. pdftotext ends each page with a form feed, so
    // splitting there gives one string per page.
    QStringList pages = sdtest::programOutput(QStringLiteral("pdftotext"),
                                              {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    // The form feed after the last page leaves a blank tail: two pages come as "a\fb\f" and split
    // into "a", "b" and "". Dropping that one entry makes the list size equal to the page count,
    // which the tests compare.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

struct PdfWord {
    QString text;
    qreal height; // points
};

// Every word of a PDF with the height of its box (about its font size).
QList<PdfWord> pdfWords(const QString& pdf) {
    const QString xhtml = sdtest::programOutput(QStringLiteral("pdftotext"),
                                                {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Group 1 is the top edge, group 2 the bottom edge and group 3 the word. The word stays as it
    // is escaped in the XHTML, so an ampersand would read "&amp;"; the numbers looked up by the
    // tests hold no such character.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    for (auto it = word.globalMatch(xhtml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Bottom minus top, as y grows downwards here: a word from 100.0 to 107.5 is 7.5 points
        // high.
        words << PdfWord{m.captured(3), m.captured(2).toDouble() - m.captured(1).toDouble()};
    }
    return words;
}

// Inserts `count` sales in one statement: row i has id and customer number i, the name 客户i and the
// price 10000 * i. Prices are stored in ten-thousandths of a yuan, so row i prints as i.00 and the
// total can be worked out by hand. The recursion starts with row 1 unconditionally, so a count
// below 1 would still insert one row. An empty remark is stored as null.
void addSales(sdtest::ProgramFolderFixture& fx, int count, const QString& remark = QString()) {
    fx.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                           "insert into dinggou (id, 客户编号, 客户名称, 价格, 发票, 备注) "
                           "select i, i, '客户' || i, 10000 * i, 0, ? from n"),
            {count, remark.isEmpty() ? QVariant() : QVariant(remark)});
}

// Answers the next modal print settings dialog with `answer` once it is up.
void onSettingsDialog(const std::function<void(PrintSettingsDialog*)>& answer) {
    // Must be called before the click that opens the dialog: that click returns only after the
    // dialog has closed, and the timer fires inside the dialog's own event loop. The answer
    // therefore has to close the dialog, or the test would hang. A failed QVERIFY leaves just this
    // lambda, without calling the answer.
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<PrintSettingsDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        answer(dialog);
    });
}

// Prints the grid of `component` on A4 into `pdf` and returns the text of each page.
QStringList printA4(PrintDBGridEh& component, const QString& pdf) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // The file is read back while the printer object still exists, so print() has to have finished
    // the document by the time it returns.
    component.print(&printer);
    return pdfText(pdf);
}

// Lets a text be found although its cell wrapped: line breaks and the padding from -layout fall
// away, so "备注 开头" matches "备注开头".
QString withoutSpaces(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("\\s+")));
}

// The amounts printed on all pages, in fen, in the order they stand.
QList<qint64> printedAmounts(const QStringList& pages) {
    // Exactly two decimals with no digit or dot on either side, so counts, phone numbers, dates
    // and parts of longer numbers are left out: "1234.56" matches, "1.234" and "2026-05-02" don't.
    // A minus sign is not read.
    static const QRegularExpression amount(QStringLiteral("(?<![\\d.])(\\d+)\\.(\\d\\d)(?![\\d.])"));
    QList<qint64> fen;
    for (const QString& page : pages) {
        for (auto it = amount.globalMatch(page); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // Whole fen keep the sums exact where floating point could round: 1234.56 becomes 1234
            // * 100 + 56 = 123456.
            fen << m.captured(1).toLongLong() * 100 + m.captured(2).toLongLong();
        }
    }
    return fen;
}

// The amounts of the printed rows add up to the printed total, which stands last.
void verifyRowsAddUpToTotal(const QStringList& pages, int rows, const QString& total) {
    // Works for grids that print one amount per row and a single amount in the totals row; a
    // second money column would break the count below. A failed check returns from this helper,
    // not from the calling test, though the test is still marked as failed.
    QList<qint64> fen = printedAmounts(pages);
    // One amount for each row plus the total. This catches a row lost or printed twice at a page
    // break, and it also ensures that there is an element for takeLast() to remove.
    QCOMPARE(fen.size(), rows + 1);
    QVERIFY(pages.last().contains(total));
    const qint64 printedTotal = fen.takeLast();
    // Turns the fen back into text, padding them to two digits: 1005 gives "10" and ".05". Without
    // the padding it would read "10.5" and never match the footer.
    QCOMPARE(QString::number(printedTotal / 100) +
                 QStringLiteral(".%1").arg(printedTotal % 100, 2, 10, QChar(u'0')),
             total);
    qint64 sum = 0;
    for (qint64 f : fen)
        sum += f;
    QCOMPARE(sum, printedTotal);
}

// Selecting everything first makes the typed digits replace the old value instead of being
// inserted into it. The Tab moves the focus away, so the box takes the text as final before the
// dialog is confirmed.
void typeValue(QDoubleSpinBox* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}

} // namespace

// Each test builds its own fixture, grid and PrintDBGridEh, so neither rows nor print settings
// carry over to the next. Those that read a printed PDF are skipped where pdftotext is not
// available; the others look at the preview window and the settings alone.
class TestPrint : public QObject {
    Q_OBJECT
private slots:
    void previewPrintsTitleHeaderGridAndFooterOnPages() {
        SD_SKIP_WITHOUT_LINUX_TOOL("pdftotext");
        sdtest::ProgramFolderFixture fx;
        addTwoSales(fx);
        addSales(fx, 150);
        auto grid = makeSaleGrid(fx);
        // A row other than the first, so that the check after printing can tell an untouched query
        // from one that was rewound to the start.
        fx.dm()->ADOQuery12->setCurrentRow(3);
        PrintDBGridEh component(grid.get(), QStringLiteral("一日销售情况汇总"), nullptr);

        PrintPreviewWindow* window = component.Preview(nullptr);
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("打印预览"));
        QVERIFY(window->isModal());
        // The preview's own count is the yardstick: the PDF printed below must have as many pages,
        // and each footer must name this total.
        const int pages = window->previewWidget()->pageCount();
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        QCOMPARE(window->PageLabel->text(), QStringLiteral("第1页 共%1页").arg(pages));

        const QString pdf = QDir(fx.path()).filePath(QStringLiteral("out.pdf"));
        // Redirects the printer that the preview itself uses, so printNow() goes through the same
        // layout as the pages on screen but ends up in a file that can be read.
        window->printer()->setOutputFormat(QPrinter::PdfFormat);
        window->printer()->setOutputFileName(pdf);
        window->printNow();
        QCOMPARE(pdfPages(pdf), pages);
        const QStringList text = pdfText(pdf);
        QCOMPARE(text.size(), pages);
        for (int i = 0; i < pages; ++i) {
            const QString& page = text[i];
            QVERIFY2(page.contains(QRegularExpression(
                         QStringLiteral("打印日期时间:\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}"))),
                     qPrintable(page.left(300)));
            QVERIFY2(page.contains(QStringLiteral("第%1页 共%2页").arg(i + 1).arg(pages)),
                     qPrintable(page.left(300)));
            QVERIFY(page.contains(QStringLiteral("一日销售情况汇总")));
            QVERIFY(page.contains(QStringLiteral("客户名称"))); // the title row on every page
            // Compares two truth values: the totals row must be present on the last page and
            // absent from all the earlier ones.
            QCOMPARE(page.contains(QStringLiteral("合计次数")), i == pages - 1);
        }
        QVERIFY(text.first().contains(QStringLiteral("他说\"好\"")));
        QVERIFY(text.first().contains(QStringLiteral("12345.00")));
        QVERIFY(text.last().contains(QStringLiteral("客户150")));
        // The 150 generated sales add 1 + 2 + ... + 150 = 150 * 151 / 2 = 11325.00, and 12345.50 +
        // 11325.00 = 23670.50.
        QVERIFY(text.last().contains(QStringLiteral("23670.50"))); // 12345.50 + 1..150 yuan
        // Printing reads the rows without moving the query.
        QCOMPARE(fx.dm()->ADOQuery12->currentRow(), 3);
        QVERIFY(!fx.dm()->ADOQuery12->eof());
        // Preview() was given no parent here, so nothing else frees the window.
        delete window;
    }

    // One long remark wraps inside its column rather than shrinking the whole table; amounts,
    // phones and totals print whole at no less than 7 pt, also without optimal column widths.
    void longRemarkWrapsAndNumbersPrintWholeAtAReadableSize() {
        SD_SKIP_WITHOUT_LINUX_TOOL("pdftotext");
        sdtest::ProgramFolderFixture fx;
        const QString remark = QStringLiteral("客户要求加装固态硬盘并更换电源风扇，").repeated(5); // 90
        QCOMPARE(remark.size(), 90);
        // Amounts are in ten-thousandths of a yuan: 123709638900 prints as 12370963.89 and the
        // next row's 125937200 as 12593.72. Together they give the footer 12383557.61 that is
        // looked for below.
        addSale(fx, 1, QStringLiteral("王五"), QStringLiteral("13912345678"), 123709638900LL, 0, remark);
        addSale(fx, 2, QStringLiteral("赵六"), QStringLiteral("13800001111"), 125937200, 1, QString());
        auto grid = makeSaleGrid(fx);
        PrintDBGridEh component(grid.get(), QStringLiteral("销售情况汇总"), nullptr);
        for (bool optimal : {true, false}) {
            // The same component prints twice. The change goes straight into its settings, so the
            // second pass covers the grid's own column widths.
            component.settings().optimalColumnWidths = optimal;
            QPrinter printer(QPrinter::HighResolution);
            printer.setPageSize(QPageSize(QPageSize::A4));
            // The bool becomes 1 or 0 in the name, so the two passes write separate files and the
            // second can't read the first one's output.
            const QString pdf = QDir(fx.path()).filePath(QStringLiteral("remark%1.pdf").arg(optimal));
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            component.print(&printer);

            const QList<PdfWord> words = pdfWords(pdf);
            QStringList texts;
            for (const PdfWord& w : words)
                texts << w.text;
            const QString context =
                QStringLiteral("optimal %1: %2").arg(optimal).arg(texts.join(u' ').left(600));
            // Texts that must not be wrapped, cut or shrunk too far. The footers of the grid are
            // added below, as the totals are often the widest numbers in their columns.
            QStringList whole = {QStringLiteral("12370963.89"), QStringLiteral("12593.72"),
                                 QStringLiteral("13912345678"), QStringLiteral("13800001111")};
            for (int c = 0; c < grid->columns().size(); ++c) {
                if (!grid->footerText(c).isEmpty())
                    whole << grid->footerText(c);
            }
            // Makes sure the loop really picked up the price total; if the footers were empty, it
            // would add nothing and the checks below would pass without testing a total.
            QVERIFY(whole.contains(QStringLiteral("12383557.61")));
            for (const QString& number : whole) {
                // Looks for a whole word, not a part of one: a number broken over two lines or cut
                // short becomes a different word and counts as missing.
                auto it = std::find_if(words.begin(), words.end(),
                                       [&](const PdfWord& w) { return w.text == number; });
                QVERIFY2(it != words.end(), qPrintable(number + QStringLiteral(" missing; ") + context));
                // The box of a word is about one and a tenth of its font size.
                QVERIFY2(it->height >= 0.9 * 7,
                         qPrintable(number + QStringLiteral(" %1 pt high").arg(it->height)));
            }
            // The remark has no spaces, so its wrapped lines joined in order must give it back
            // exactly. In the cut case, one word must be a beginning of the remark followed by an
            // ellipsis (U+2026). The length check matters there: an ellipsis alone would leave an
            // empty beginning, which every text starts with.
            if (optimal) // wrapped, nothing dropped
                QVERIFY2(texts.join(QString()).contains(remark), qPrintable(context));
            else // at the grid's width, on one line, visibly cut
                QVERIFY2(std::any_of(texts.begin(), texts.end(),
                                     [&](const QString& t) {
                                         // as narrow as the titles and numbers of the other columns leave it
                                         return t.size() > 1 && remark.startsWith(t.chopped(1)) &&
                                                t.endsWith(QChar(0x2026));
                                     }),
                         qPrintable(context));
        }
    }

    // A remark longer than a page: every cell of its row prints where the row starts, the remark
    // goes on below the title row of the next pages, and the row after it follows the remark's end.
    void rowTallerThanAPagePrintsWholeAcrossPages() {
        SD_SKIP_WITHOUT_LINUX_TOOL("pdftotext");
        sdtest::ProgramFolderFixture fx;
        // The mark 句 occurs once in each sentence, so counting it later counts the printed
        // sentences. One sentence has 26 characters; 120 of them and the four in front make 3124,
        // enough to overflow a page.
        const QString sentence = QStringLiteral("客户反映开机无显示，检查后更换内存条并清理灰尘，句。");
        const QString remark = QStringLiteral("备注开头") + sentence.repeated(120);
        QVERIFY(remark.size() > 3000);
        addSale(fx, 1, QStringLiteral("张三"), QVariant(), 1000000, 0, QStringLiteral("配键盘"));
        addSale(fx, 2, QStringLiteral("李四"), QStringLiteral("13912345678"), 12345600, 1, remark);
        addSale(fx, 3, QStringLiteral("王五"), QVariant(), 2000000, 0, QVariant());
        // Gives every sale its own date made from its id, 2026-05-01 to 2026-05-03, so a printed
        // date shows which row it belongs to. This works for one-digit ids only.
        fx.exec(QStringLiteral("update dinggou set 日期 = '2026-05-0' || id"));
        auto grid = makeSaleGrid(fx);
        // Brings the date into the table, without which the checks for 2026-05-02 and 2026-05-03
        // could not hold.
        grid->setColumns(saleColumnsWithDate());
        PrintDBGridEh component(grid.get(), QStringLiteral("销售情况汇总"), nullptr);

        const QStringList pages = printA4(component, QDir(fx.path()).filePath(QStringLiteral("tall.pdf")));
        const int count = static_cast<int>(pages.size());
        QVERIFY2(count >= 3, qPrintable(QString::number(count)));
        for (int i = 0; i < count; ++i) {
            QVERIFY2(pages[i].contains(QStringLiteral("第%1页 共%2页").arg(i + 1).arg(count)),
                     qPrintable(pages[i].left(300)));
            QVERIFY(pages[i].contains(QStringLiteral("客户名称")));
            QCOMPARE(pages[i].contains(QStringLiteral("合计次数")), i == count - 1);
            // The name stands beside the start of the remark only. The pages on which the remark
            // goes on must leave the row's other cells blank instead of repeating them.
            QCOMPARE(pages[i].contains(QStringLiteral("李四")), i == 0);
        }
        // The row starts on the rest of the first page, below 张三.
        const QString& first = pages[0];
        QVERIFY(first.indexOf(QStringLiteral("张三")) < first.indexOf(QStringLiteral("李四")));
        for (const QString& cell : {QStringLiteral("李四"), QStringLiteral("13912345678"),
                                    QStringLiteral("1234.56"), QStringLiteral("2026-05-02")})
            QVERIFY2(first.contains(cell), qPrintable(cell + QStringLiteral(" missing: ") + first.left(600)));
        // The column may wrap in the middle of these words, so the whitespace is taken out before
        // searching.
        QVERIFY2(withoutSpaces(first).contains(QStringLiteral("备注开头客户反映")),
                 qPrintable(first.left(600)));
        QVERIFY(pages.last().contains(QStringLiteral("王五")));
        QVERIFY(pages.last().contains(QStringLiteral("2026-05-03")));
        // Every line of the remark is printed, none twice.
        QCOMPARE(withoutSpaces(pages.join(QString())).count(u'句'), 120);
        // 100.00 + 1234.56 + 200.00 = 1534.56. The tall row's amount may appear once only; printed
        // again on a later page, it would make five amounts where four are expected.
        verifyRowsAddUpToTotal(pages, 3, grid->footerText(3));
    }

    // Rows that do not fit the rest of a page move whole to the next.
    void rowsThatDoNotFitARestMoveWhole() {
        SD_SKIP_WITHOUT_LINUX_TOOL("pdftotext");
        sdtest::ProgramFolderFixture fx;
        addSales(fx, 40, QStringLiteral("备").repeated(150));
        auto grid = makeSaleGrid(fx);
        PrintDBGridEh component(grid.get(), QStringLiteral("销售情况汇总"), nullptr);
        const QStringList pages = printA4(component, QDir(fx.path()).filePath(QStringLiteral("whole.pdf")));
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        for (const QString& page : pages) {
            // Each remark is 150 times the same character, so a page holding only whole rows has a
            // multiple of 150 once the title is taken off: 1801 found means 1800, or 12 rows. A
            // split row would leave a remainder. The count must also be above zero, so no page,
            // not even the last, may consist of titles and totals alone.
            const qsizetype remarks = withoutSpaces(page).count(u'备') - 1; // less the title "备注"
            QVERIFY2(remarks > 0 && remarks % 150 == 0, qPrintable(QString::number(remarks)));
        }
        // The lookahead keeps 客户1 from also matching 客户10 to 客户19. Exactly one match each means
        // that no row is lost or repeated where pages meet.
        for (int i = 1; i <= 40; ++i)
            QCOMPARE(pages.join(QString()).count(QRegularExpression(QStringLiteral("客户%1(?!\\d)").arg(i))),
                     1);
        // The prices run from 1.00 to 40.00, so the total is 40 * 41 / 2 = 820.00.
        verifyRowsAddUpToTotal(pages, 40, grid->footerText(3));
    }

    // With no data behind the grid, printing must still give one complete page with title, column
    // titles, footer and a totals row of 0 and 0.00.
    void neverOpenedQueryPrintsAnEmptyTable() {
        SD_SKIP_WITHOUT_LINUX_TOOL("pdftotext");
        sdtest::ProgramFolderFixture fx;
        auto grid = makeSaleGrid(fx, false);
        PrintDBGridEh component(grid.get(), QStringLiteral("销售情况汇总"), nullptr);
        QPrinter printer(QPrinter::HighResolution);
        const QString pdf = QDir(fx.path()).filePath(QStringLiteral("empty.pdf"));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        component.print(&printer);
        const QStringList text = pdfText(pdf);
        QCOMPARE(text.size(), 1);
        QVERIFY(text[0].contains(QStringLiteral("第1页 共1页")));
        QVERIFY(text[0].contains(QStringLiteral("销售情况汇总")));
        QVERIFY(text[0].contains(QStringLiteral("客户编号")));
        QVERIFY(text[0].contains(QRegularExpression(QStringLiteral("合计次数\\s+0\\s+0\\.00"))));
    }

    void settingsDialogChangesTheLayoutAndCancelKeepsIt() {
        sdtest::ProgramFolderFixture fx;
        // A remark long enough that the table is wider than the page.
        addSales(fx, 150, QStringLiteral("这是一段很长的备注文字，").repeated(10));
        auto grid = makeSaleGrid(fx);
        PrintDBGridEh component(grid.get(), QStringLiteral("维修情况汇总"), nullptr);
        std::unique_ptr<PrintPreviewWindow> window(component.Preview(nullptr));
        // The count with the default settings, where the long remarks wrap over several lines; the
        // later counts are compared with it.
        const int scaledPages = window->previewWidget()->pageCount();

        // Queued before the click on SetupButton, which does not return until this answer has
        // closed the dialog. The first checks pin down the defaults a new component starts with.
        onSettingsDialog([](PrintSettingsDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("打印设置"));
            QCOMPARE(d->GroupBoxMargins->title(), QStringLiteral("页边距(&M)"));
            QCOMPARE(d->TopMargin->value(), 2.0);
            QVERIFY(d->FitToPageWidth->isChecked());
            QVERIFY(d->ScaleTable->isChecked());
            QVERIFY(d->OptimalColumnWidths->isChecked());
            QCOMPARE(d->OkButton->text(), QStringLiteral("确定(&O)"));
            QCOMPARE(d->CancelButton->text(), QStringLiteral("取消(&C)"));
            QTest::mouseClick(d->ChangeColumnWidths, Qt::LeftButton);
            // The box was checked to begin with, so this click turns the optimal widths off.
            QTest::mouseClick(d->OptimalColumnWidths, Qt::LeftButton);
            QTest::mouseClick(d->OkButton, Qt::LeftButton);
        });
        QTest::mouseClick(window->SetupButton, Qt::LeftButton);
        QCOMPARE(component.settings().fitMode, PrintDBGridEh::FitMode::ChangeColumnWidths);
        QVERIFY(!component.settings().optimalColumnWidths);
        // At the grid's own widths the remark no longer wraps but is cut to one line: fewer pages.
        const int widthPages = window->previewWidget()->pageCount();
        QVERIFY2(widthPages < scaledPages,
                 qPrintable(QStringLiteral("%1 %2").arg(widthPages).arg(scaledPages)));

        onSettingsDialog([](PrintSettingsDialog* d) {
            QVERIFY(d->ChangeColumnWidths->isChecked()); // starts from the confirmed settings
            QVERIFY(!d->OptimalColumnWidths->isChecked());
            // A top margin of 8 cm instead of 2 leaves less height for rows, so the page count
            // must rise; that shows the preview was laid out again with the new settings.
            typeValue(d->TopMargin, QStringLiteral("8"));
            QTest::mouseClick(d->StretchRows, Qt::LeftButton);
            QTest::mouseClick(d->OkButton, Qt::LeftButton);
        });
        QTest::mouseClick(window->SetupButton, Qt::LeftButton);
        QCOMPARE(component.settings().marginsCm.top(), 8.0);
        QVERIFY(component.settings().stretchRows);
        const int tallPages = window->previewWidget()->pageCount();
        QVERIFY2(tallPages > widthPages, qPrintable(QStringLiteral("%1 %2").arg(tallPages).arg(widthPages)));

        // Changes two settings and then cancels. Neither the margin of 1 nor the colour choice may
        // reach the component, and the preview must keep its page count.
        onSettingsDialog([](PrintSettingsDialog* d) {
            typeValue(d->TopMargin, QStringLiteral("1"));
            QTest::mouseClick(d->Color, Qt::LeftButton);
            QTest::mouseClick(d->CancelButton, Qt::LeftButton);
        });
        QTest::mouseClick(window->SetupButton, Qt::LeftButton);
        QCOMPARE(component.settings().marginsCm.top(), 8.0);
        QVERIFY(!component.settings().color);
        QCOMPARE(window->previewWidget()->pageCount(), tallPages);

        // A later preview of the same component starts from the kept settings.
        std::unique_ptr<PrintPreviewWindow> again(component.Preview(nullptr));
        QCOMPARE(again->previewWidget()->pageCount(), tallPages);
    }

    // The orientation chosen in the printer setup stays with the other settings for later previews.
    void printerSetupOrientationIsKept() {
        if (sdtest::runsOnWindows())
            QSKIP("Windows' page setup is the system's own dialog, which no test can click through (and "
                  "without a "
                  "printer it does not open): the Linux run covers it");
        sdtest::ProgramFolderFixture fx;
        addTwoSales(fx);
        auto grid = makeSaleGrid(fx);
        PrintDBGridEh component(grid.get(), QStringLiteral("帐款情况汇总"), nullptr);
        std::unique_ptr<PrintPreviewWindow> window(component.Preview(nullptr));
        QCOMPARE(window->printer()->pageLayout().orientation(), QPageLayout::Portrait);
        // Answers two nested modal dialogs, the settings dialog and the printer setup opened from
        // it. `confirm` decides about the outer one only; the inner one is accepted either way, so
        // the cancelled round shows that the outer Cancel also discards a choice already accepted
        // inside.
        auto chooseInPrinterSetup = [](QPageLayout::Orientation orientation, bool confirm) {
            onSettingsDialog([orientation, confirm](PrintSettingsDialog* d) {
                // Has to be queued before the click on PrinterSetup below, since that click blocks
                // until the inner dialog is closed.
                QTimer::singleShot(0, [orientation] {
                    auto* setup = qobject_cast<QPageSetupDialog*>(QApplication::activeModalWidget());
                    QVERIFY(setup);
                    const char* name = orientation == QPageLayout::Landscape ? "landscape" : "portrait";
                    // Finds the radio button by its object name within Qt's own page setup dialog,
                    // so the test does not depend on the translated caption.
                    auto* button = setup->findChild<QRadioButton*>(QString::fromLatin1(name));
                    QVERIFY(button);
                    button->click();
                    setup->accept();
                });
                QTest::mouseClick(d->PrinterSetup, Qt::LeftButton);
                QTest::mouseClick(confirm ? d->OkButton : d->CancelButton, Qt::LeftButton);
            });
        };
        chooseInPrinterSetup(QPageLayout::Landscape, true);
        QTest::mouseClick(window->SetupButton, Qt::LeftButton);
        QCOMPARE(window->printer()->pageLayout().orientation(), QPageLayout::Landscape);
        // Choosing another orientation must not replace the margins; the top one is still at its
        // default.
        QCOMPARE(component.settings().marginsCm.top(), 2.0);
        // Cancelled, the printer setup's choice changes nothing.
        chooseInPrinterSetup(QPageLayout::Portrait, false);
        QTest::mouseClick(window->SetupButton, Qt::LeftButton);
        QCOMPARE(window->printer()->pageLayout().orientation(), QPageLayout::Landscape);
        // Closes the first preview before opening another, so that the landscape setting can come
        // only from the component and not from a window still around.
        window.reset();

        std::unique_ptr<PrintPreviewWindow> again(component.Preview(nullptr));
        QCOMPARE(again->printer()->pageLayout().orientation(), QPageLayout::Landscape);
        // A new QPrinter starts in portrait, so finding landscape afterwards proves that
        // applyPageLayout() put it there.
        QPrinter printer(QPrinter::HighResolution);
        component.applyPageLayout(&printer);
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    }

    void toolbarPagesAndZooms() {
        sdtest::ProgramFolderFixture fx;
        addSales(fx, 200);
        auto grid = makeSaleGrid(fx);
        PrintDBGridEh component(grid.get(), QStringLiteral("帐款情况汇总"), nullptr);
        std::unique_ptr<PrintPreviewWindow> window(component.Preview(nullptr));
        QPrintPreviewWidget* preview = window->previewWidget();
        const int pages = preview->pageCount();
        // Two clicks on the next-page button have to end on page 3, so there must be at least that
        // many.
        QVERIFY(pages >= 3);
        QVERIFY(!window->PriorPageButton->isEnabled());
        QVERIFY(!window->StopButton->isEnabled());
        QTest::mouseClick(window->NextPageButton, Qt::LeftButton);
        QTest::mouseClick(window->NextPageButton, Qt::LeftButton);
        QCOMPARE(preview->currentPage(), 3);
        QCOMPARE(window->PageLabel->text(), QStringLiteral("第3页 共%1页").arg(pages));
        QTest::mouseClick(window->PriorPageButton, Qt::LeftButton);
        QCOMPARE(preview->currentPage(), 2);

        QStringList zoomTexts;
        for (QAction* a : window->ZoomMenu->actions())
            zoomTexts << a->text();
        // The order counts as well as the texts, because the entries are triggered by position
        // below: index 1 is 200% and must give a factor of 2.0, and the last one fits the whole
        // page into the view.
        QCOMPARE(zoomTexts,
                 (QStringList{QStringLiteral("500%"), QStringLiteral("200%"), QStringLiteral("150%"),
                              QStringLiteral("100%"), QStringLiteral("75%"), QStringLiteral("50%"),
                              QStringLiteral("25%"), QStringLiteral("10%"), QStringLiteral("页宽度"),
                              QStringLiteral("整个页面")}));
        window->ZoomMenu->actions()[1]->trigger();
        QCOMPARE(preview->zoomMode(), QPrintPreviewWidget::CustomZoom);
        QCOMPARE(preview->zoomFactor(), 2.0);
        window->ZoomMenu->actions().last()->trigger();
        QCOMPARE(preview->zoomMode(), QPrintPreviewWidget::FitInView);

        QStringList buttons;
        for (QToolButton* b :
             {window->PrintButton, window->SetupButton, window->ZoomButton, window->PriorPageButton,
              window->NextPageButton, window->StopButton, window->CloseButton})
            buttons << b->text();
        QCOMPARE(buttons,
                 (QStringList{QStringLiteral("打印"), QStringLiteral("打印设置"), QStringLiteral("缩放"),
                              QStringLiteral("上一页"), QStringLiteral("下一页"), QStringLiteral("停止"),
                              QStringLiteral("关闭")}));
        // Gives up ownership first: the window deletes itself when closed, and a unique_ptr still
        // holding it would delete it a second time. The QPointer turns null once the object is
        // gone.
        QPointer<PrintPreviewWindow> closing(window.release());
        QTest::mouseClick(closing->CloseButton, Qt::LeftButton);
        // The deletion may happen only when control is back in the event loop, so the check is
        // repeated for a while instead of being made once.
        QTRY_VERIFY(closing.isNull()); // frees itself
    }
};

SD_TEST_MAIN(TestPrint)
#include "test_print.moc"
