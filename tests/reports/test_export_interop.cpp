// labels: interop
#include "gui/reports/ExportGridToFile.h"

#include "reports/ExportTestGrid.h"
#include "support/TestMain.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace sd;
using namespace exporttest;

namespace {

// Converts `file` with LibreOffice into `outDir`; a private profile keeps parallel runs apart.
void convert(const QString& file, const QString& outDir, const QStringList& filterArgs) {
    // The program is looked up on the PATH at each call. Since QVERIFY2 returns from the function
    // it stands in, a failure in this helper ends the helper alone, and the calling test runs on
    // until it asks QTest::currentTestFailed().
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    QVERIFY2(!soffice.isEmpty(), "LibreOffice (soffice) is not installed");
    // Declared before the process and so destroyed after it. On a timeout QProcess's destructor
    // kills soffice first, and the profile folder is removed once nothing uses it.
    QTemporaryDir profile(QDir::temp().filePath(QStringLiteral("lo-export-XXXXXX")));
    QStringList args{QStringLiteral("-env:UserInstallation=") +
                         QUrl::fromLocalFile(profile.path()).toString(),
                     QStringLiteral("--headless"), QStringLiteral("--norestore")};
    // LibreOffice names its result after the input with the new extension, so report.xls turns
    // into report.csv inside outDir. Two inputs with the same base name and target format
    // therefore need different output folders.
    args << filterArgs << QStringLiteral("--outdir") << outDir << file;
    QProcess p;
    p.start(soffice, args);
    // The limit is in milliseconds, three minutes. The wait also returns false when the program
    // could not be started, so that case ends here too.
    QVERIFY2(p.waitForFinished(180000), "LibreOffice did not finish");
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
}

// Reads a converted file as UTF-8, the encoding the conversions are expected to write.
QString readUtf8(const QString& path) {
    QString text = QString::fromUtf8(readAll(path));
    // A byte order mark left at the start would become part of the first cell, and the first title
    // would no longer compare equal.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// LibreOffice's CSV: cells with a leading '=' mark when they were quoted (text), so that
// numbers are told from texts.
QList<QStringList> parseCsv(const QString& text) {
    // One pass over the characters with two flags: inQuotes says whether commas and line ends are
    // plain content, quoted remembers until the cell ends that it had quotes. For example, the
    // line "a""b",5 gives the cells =a"b and 5.
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false, inQuotes = false;
    auto endCell = [&] {
        // An empty cell without quotes stays empty, while an empty quoted one becomes a lone '='.
        // Both the text and the flag are reset here, or the next cell would inherit the mark.
        row << (quoted ? QStringLiteral("=") + cell : cell);
        cell.clear();
        quoted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar ch = text[i];
        if (inQuotes) {
            // A doubled quote inside quotes stands for one quote character. This test must come
            // before the one for a closing quote, and the extra step of i passes over the second
            // of the pair, which would otherwise close the cell.
            if (ch == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                cell += ch;
                ++i;
            } else if (ch == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                cell += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            inQuotes = quoted = true;
        } else if (ch == QLatin1Char(',')) {
            endCell();
        } else if (ch == QLatin1Char('\n')) {
            // A line end closes the cell as well as the row, so an empty last column still counts
            // as a cell. The '\r' of a CRLF pair is dropped further down, which makes both kinds
            // of line end give the same rows.
            endCell();
            rows << row;
            row.clear();
        } else if (ch != QLatin1Char('\r')) {
            cell += ch;
        }
    }
    // Picks up a last line that has no line end. After a final '\n' both are empty, so no extra
    // blank row is added.
    if (!cell.isEmpty() || !row.isEmpty()) {
        endCell();
        rows << row;
    }
    return rows;
}

// parseCsv relies on commas between cells and quotes around texts but not numbers, and readUtf8 on
// UTF-8, so this string has to change together with them.
const QString kCsvFilter = QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1");

} // namespace

// Each slot builds its own fixture, grid and dialog, writes its reports into the fixture's folder
// and compares what LibreOffice makes of them with a table spelled out in full.
class TestExportInterop : public QObject {
    Q_OBJECT
private slots:
    void libreOfficeReadsWhatWasWritten() {
        SD_SKIP_WITHOUT_LINUX_TOOL("LibreOffice");
        sdtest::ProgramFolderFixture fx;
        // The third sale has a null phone, which is expected as an empty cell. Its price goes in
        // as 10000 and is expected back as 1.00, and its 0 as 否.
        addTwoSales(fx);
        // Characters GBK lacks: kept in the page and the document, '?' in the sheet.
        addSale(fx, 3, QStringLiteral("新星®电脑"), QVariant(), 10000, 0, QStringLiteral("笑\U0001F600"));
        auto grid = makeSaleGrid(fx);
        Dialogs::FileDialog dialog = makeExportSaveDialog();
        const QDir dir(fx.path());
        for (int filter : {3, 4, 5}) {
            // Back to the first record before each export, so that the three formats start from
            // the same position.
            fx.dm()->ADOQuery12->first();
            // The name is pushed before the export that consumes it, and without an extension: the
            // conversions below look for report.xls, report.htm and report.rtf.
            Dialogs::pushFileName(dir.filePath(QStringLiteral("report")), filter);
            ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), nullptr, ExportMessage::A, nullptr);
        }
        QCOMPARE(sdtest::messages().size(), 3);

        const QString out = dir.filePath(QStringLiteral("converted"));
        // The sheet and the page both convert to report.csv, hence a subfolder for each format.
        convert(dir.filePath(QStringLiteral("report.xls")), out + QStringLiteral("/xls"),
                {QStringLiteral("--convert-to"), kCsvFilter});
        // Without the input filter LibreOffice opens HTML as a text document, which cannot be
        // saved as CSV.
        convert(dir.filePath(QStringLiteral("report.htm")), out + QStringLiteral("/htm"),
                {QStringLiteral("--infilter=HTML (StarCalc)"), QStringLiteral("--convert-to"), kCsvFilter});
        convert(dir.filePath(QStringLiteral("report.rtf")), out + QStringLiteral("/rtf"),
                {QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8")});

        if (QTest::currentTestFailed())
            return;

        // The sheet: titles, texts and labels as text; whole numbers, money, count and sum as
        // numbers, money and its sum shown with two decimals.
        const QList<QStringList> xls = parseCsv(readUtf8(out + QStringLiteral("/xls/report.csv")));
        // The emoji takes two UTF-16 units but is expected as a single '?'. In the last row the
        // count 3 stands under the phone column, and the sum is 12345 + 0.5 + 1 = 12346.50.
        // QString() compares equal to an empty cell.
        const QList<QStringList> expectedXls = {
            {QStringLiteral("=客户编号"), QStringLiteral("=客户名称"), QStringLiteral("=电话"),
             QStringLiteral("=价格"), QStringLiteral("=发票"), QStringLiteral("=备注")},
            {QStringLiteral("1"), QStringLiteral("=他说\"好\""), QStringLiteral("=0571 8888 1234"),
             QStringLiteral("12345.00"), QStringLiteral("=是"), QString()},
            {QStringLiteral("2"), QStringLiteral("=张三"), QString(), QStringLiteral("0.50"),
             QStringLiteral("=否"), QStringLiteral("=配 键盘 鼠标")},
            {QStringLiteral("3"), QStringLiteral("=新星?电脑"), QString(), QStringLiteral("1.00"),
             QStringLiteral("=否"), QStringLiteral("=笑?")},
            {QString(), QStringLiteral("=合计次数"), QStringLiteral("3"), QStringLiteral("12346.50"),
             QString(), QString()}};
        QCOMPARE(xls, expectedXls);

        // The page's table, cell by cell (LibreOffice reads the shown money texts as numbers).
        QList<QStringList> htm = parseCsv(readUtf8(out + QStringLiteral("/htm/report.csv")));
        // Takes off the text mark, so this comparison looks at the content of a cell and not at
        // whether it was quoted.
        for (QStringList& row : htm) {
            for (QString& cell : row) {
                if (cell.startsWith(QLatin1Char('=')))
                    cell.remove(0, 1);
                // Non-breaking spaces inside the text go as well, and a cell made of nothing else
                // ends up empty.
                cell = cell.trimmed().remove(QChar(0xA0));
            }
        }
        const QList<QStringList> expectedHtm = {
            {QStringLiteral("客户编号"), QStringLiteral("客户名称"), QStringLiteral("电话"),
             QStringLiteral("价格"), QStringLiteral("发票"), QStringLiteral("备注")},
            {QStringLiteral("1"), QStringLiteral("他说\"好\""), QStringLiteral("0571 8888 1234"),
             QStringLiteral("12345"), QStringLiteral("是"), QString()},
            {QStringLiteral("2"), QStringLiteral("张三"), QString(), QStringLiteral("0.5"),
             QStringLiteral("否"), QStringLiteral("配 键盘 鼠标")},
            {QStringLiteral("3"), QStringLiteral("新星®电脑"), QString(), QStringLiteral("1"),
             QStringLiteral("否"), QStringLiteral("笑\U0001F600")},
            {QString(), QStringLiteral("合计次数"), QStringLiteral("3"), QStringLiteral("12346.5"), QString(),
             QString()}};
        QCOMPARE(htm, expectedHtm);

        // The document's table as text: one cell a line, row after row.
        QStringList rtf = readUtf8(out + QStringLiteral("/rtf/report.txt")).split(QLatin1Char('\n'));
        for (QString& line : rtf)
            line = line.trimmed();
        // Blank lines are cut from the end alone. Those in between stand for empty cells, such as
        // the missing phone of sale 2, and hold the later lines in place. Five rows of six cells
        // make 30 lines, less the two empty ones closing the total row: 28 expected.
        while (!rtf.isEmpty() && rtf.last().isEmpty())
            rtf.removeLast();
        // (empty cells at the very end are indistinguishable from the closing paragraph)
        const QStringList expectedRtf = {QStringLiteral("客户编号"),
                                         QStringLiteral("客户名称"),
                                         QStringLiteral("电话"),
                                         QStringLiteral("价格"),
                                         QStringLiteral("发票"),
                                         QStringLiteral("备注"),
                                         QStringLiteral("1"),
                                         QStringLiteral("他说\"好\""),
                                         QStringLiteral("0571 8888 1234"),
                                         QStringLiteral("12345.00"),
                                         QStringLiteral("是"),
                                         QString(),
                                         QStringLiteral("2"),
                                         QStringLiteral("张三"),
                                         QString(),
                                         QStringLiteral("0.50"),
                                         QStringLiteral("否"),
                                         QStringLiteral("配 键盘 鼠标"),
                                         QStringLiteral("3"),
                                         QStringLiteral("新星®电脑"),
                                         QString(),
                                         QStringLiteral("1.00"),
                                         QStringLiteral("否"),
                                         QStringLiteral("笑\U0001F600"),
                                         QString(),
                                         QStringLiteral("合计次数"),
                                         QStringLiteral("3"),
                                         QStringLiteral("12346.50")};
        QCOMPARE(rtf, expectedRtf);
    }

    void libreOfficeReadsTheXlsx() {
        SD_SKIP_WITHOUT_LINUX_TOOL("LibreOffice");
        sdtest::ProgramFolderFixture fx;
        addTwoSales(fx);
        addSale(fx, 3, QStringLiteral("新星®电脑"), QVariant(), 10000, 0, QStringLiteral("笑\U0001F600"));
        auto grid = makeSaleGrid(fx);
        // Set before the export, this adds the date as a seventh column, so the total row below
        // also gains an empty cell.
        grid->setColumns(saleColumnsWithDate());
        Dialogs::FileDialog dialog = makeExportSaveDialog();
        const QDir dir(fx.path());
        Dialogs::pushFileName(dir.filePath(QStringLiteral("report")), 6);
        ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), nullptr, ExportMessage::A, nullptr);
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("导出数据成功！")});

        const QString out = dir.filePath(QStringLiteral("converted"));
        convert(dir.filePath(QStringLiteral("report.xlsx")), out,
                {QStringLiteral("--convert-to"), kCsvFilter});
        // A failed conversion has returned only from convert(), so the test must stop itself
        // before reading a file that may not exist.
        if (QTest::currentTestFailed())
            return;
        // Every character kept; numbers as numbers, money with two decimals, dates as dates.
        const QList<QStringList> xlsx = parseCsv(readUtf8(out + QStringLiteral("/report.csv")));
        // The dates carry no '=', which shows that they were stored as values and not as texts.
        // Unlike in the .xls sheet, ® and the emoji are expected unchanged.
        const QList<QStringList> expected = {
            {QStringLiteral("=客户编号"), QStringLiteral("=客户名称"), QStringLiteral("=电话"),
             QStringLiteral("=价格"), QStringLiteral("=发票"), QStringLiteral("=备注"),
             QStringLiteral("=日期")},
            {QStringLiteral("1"), QStringLiteral("=他说\"好\""), QStringLiteral("=0571 8888 1234"),
             QStringLiteral("12345.00"), QStringLiteral("=是"), QString(), QStringLiteral("2026-05-01")},
            {QStringLiteral("2"), QStringLiteral("=张三"), QString(), QStringLiteral("0.50"),
             QStringLiteral("=否"), QStringLiteral("=配 键盘 鼠标"), QStringLiteral("2026-05-01")},
            {QStringLiteral("3"), QStringLiteral("=新星®电脑"), QString(), QStringLiteral("1.00"),
             QStringLiteral("=否"), QStringLiteral("=笑\U0001F600"), QStringLiteral("2026-05-01")},
            {QString(), QStringLiteral("=合计次数"), QStringLiteral("3"), QStringLiteral("12346.50"),
             QString(), QString(), QString()}};
        QCOMPARE(xlsx, expected);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc file is included at the end, where
// the full definition is known.
SD_TEST_MAIN(TestExportInterop)
#include "test_export_interop.moc"
