// labels: backends
#include "gui/reports/ExportGridToFile.h"
#include "gui/reports/export/ExportWriters.h"

#include "common/Gbk.h"
#include "core/data/Query.h"
#include "gui/masterdata/Tkehu.h"
#include "gui/reports/GridSnapshot.h"
#include "gui/reports/Tchaxun.h"
#include "gui/reports/Thuizong.h"
#include "gui/reports/Tjiaokuanjilu.h"
#include "gui/reports/Tyiri.h"
#include "reports/ExportTestGrid.h"
#include "support/TestMain.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTableView>
#include <QtEndian>
#include <bit>
#include <system_error>
#include <thread>

using namespace sd;
using namespace exporttest;

namespace {

// What the text export of the two sales must contain, kept in Unicode and converted when compared.
// Cells are parted by tabs and rows by CR LF; a null cell stays empty but keeps its tab, and no
// break follows the footer.
const QString kText = QStringLiteral("客户编号\t客户名称\t电话\t价格\t发票\t备注\r\n"
                                     "1\t他说\"好\"\t0571 8888 1234\t12345.00\t是\t\r\n"
                                     "2\t张三\t\t0.50\t否\t配 键盘 鼠标\r\n"
                                     "\t合计次数\t2\t12345.50\t\t");
// The same table as CSV: the separator is a semicolon, each cell is quoted even when empty, and a
// quote inside a value is doubled, so 他说"好" becomes "他说""好""".
const QString kCsv = QStringLiteral("\"客户编号\";\"客户名称\";\"电话\";\"价格\";\"发票\";\"备注\"\r\n"
                                    "\"1\";\"他说\"\"好\"\"\";\"0571 8888 1234\";\"12345.00\";\"是\";\"\"\r\n"
                                    "\"2\";\"张三\";\"\";\"0.50\";\"否\";\"配 键盘 鼠标\"\r\n"
                                    "\"\";\"合计次数\";\"2\";\"12345.50\";\"\";\"\"");

// One record of a BIFF stream.
struct Record {
    // The record number that tells what the payload holds. records() also uses 0xFFFF here as a
    // marker of its own for a stream that does not divide up evenly.
    quint16 type;
    QByteArray data;
    // Offsets count from the start of the payload, after the four header bytes, and the caller
    // must keep them inside it. BIFF stores numbers in little-endian order, so they are converted
    // and not simply cast.
    quint16 u16(int at) const { return qFromLittleEndian<quint16>(data.constData() + at); }
    quint32 u32(int at) const { return qFromLittleEndian<quint32>(data.constData() + at); }
    double f64(int at) const {
        return std::bit_cast<double>(qFromLittleEndian<quint64>(data.constData() + at));
    }
};

// Cuts a BIFF stream into records. Each begins with a two-byte type and a two-byte payload length:
// the bytes 09 08 08 00 mean type 0x0809 with 8 bytes to follow, so the next record starts 12
// bytes further on.
QList<Record> records(const QByteArray& bytes) {
    QList<Record> out;
    int at = 0;
    // Four bytes must be left for a complete header. A shorter rest ends the loop and is noticed
    // below.
    while (at + 4 <= bytes.size()) {
        quint16 type = qFromLittleEndian<quint16>(bytes.constData() + at);
        quint16 length = qFromLittleEndian<quint16>(bytes.constData() + at + 2);
        out << Record{type, bytes.mid(at + 4, length)};
        at += 4 + length;
    }
    // A whole stream ends exactly at its last record. If bytes are left over, or the last length
    // points past the end, the position differs from the size and the marker record makes the
    // tests' check of the final record fail.
    if (at != bytes.size())
        out << Record{0xFFFF, {}}; // trailing garbage
    return out;
}

// "R" RK integer, "N" number, "B" blank, "L" label, with the value as text.
QString describe(const Record& r) {
    // The cell records share their first six bytes, two each for row, column and format, so the
    // value starts at offset 6. A type outside the four cases comes out as "?" and its hex number,
    // which shows up in the failed comparison.
    switch (r.type) {
    case 0x027E: {
        quint32 rk = r.u32(6);
        // The two low bits of an RK value tell its kind: bit 1 marks an integer and bit 0 a value
        // to be divided by 100. Plain integers, the one kind expected here, thus end in binary 10.
        if ((rk & 3) != 2)
            return QStringLiteral("R?");
        // The integer sits above the two flag bits, so 1 is stored as 6 and 6 >> 2 gives 1 again.
        // The cast to a signed type comes before the shift so that negative numbers keep their
        // sign.
        return QStringLiteral("R") + QString::number(static_cast<qint32>(rk) >> 2);
    }
    case 0x0203:
        // Fifteen significant digits show an amount such as 12345.4999 as written, without the
        // noise of its binary form.
        return QStringLiteral("N") + QString::number(r.f64(6), 'g', 15);
    case 0x0201:
        return QStringLiteral("B");
    case 0x0204:
        // Offset 6 holds the text's length in bytes, not characters, and the text follows at
        // offset 8. Bytes that cannot be decoded give a visible "<bad>" instead of an empty label.
        return QStringLiteral("L") + fromGbk(r.data.mid(8, r.u16(6))).value_or(QStringLiteral("<bad>"));
    default:
        return QStringLiteral("?") + QString::number(r.type, 16);
    }
}

// A cell of an XLSX sheet as "<type>:<value>|<number format>[|bold]": type "n" number, "s" text.
class XlsxSheet {
public:
    // Reads both parts once, so that the many cell lookups of a test need not unzip the file
    // again.
    explicit XlsxSheet(const QString& path)
        : sheet(QString::fromUtf8(unzipped(path, QStringLiteral("xl/worksheets/sheet1.xml")))),
          styles(QString::fromUtf8(unzipped(path, QStringLiteral("xl/styles.xml")))) {}

    // Looks a cell up by its reference and joins its kind, its value and the format its style
    // leads to. A cell the sheet does not contain gives "none", which is how the tests recognise a
    // null value.
    QString cell(const QString& ref) const {
        // The closing quote after the reference keeps A1 from matching A10. The pattern accepts a
        // self-closed cell as well as one with a body, and the lazy body stops at the first
        // closing tag, so it cannot run into the next cell.
        const auto m =
            QRegularExpression(QStringLiteral("<c r=\"%1\"([^>]*?)(/>|>(.*?)</c>)").arg(ref)).match(sheet);
        if (!m.hasMatch())
            return QStringLiteral("none");
        const QString attributes = m.captured(1);
        const QString body = m.captured(3);
        QString out;
        if (attributes.contains(QStringLiteral("t=\"inlineStr\"")))
            out = QStringLiteral("s:") +
                  QRegularExpression(QStringLiteral("<t[^>]*>(.*)</t>")).match(body).captured(1);
        else
            out = QStringLiteral("n:") +
                  QRegularExpression(QStringLiteral("<v>(.*)</v>")).match(body).captured(1);
        // The style attribute is an index into the cell formats. It is optional in the sheet
        // format, and a cell without it uses format 0.
        const auto s = QRegularExpression(QStringLiteral("s=\"(\\d+)\"")).match(attributes);
        return out + QLatin1Char('|') + format(s.hasMatch() ? s.captured(1).toInt() : 0);
    }

    QString sheet;
    QString styles;

private:
    // Follows a cell's style index through styles.xml: to the entry in cellXfs, from there to its
    // number format and font. The result is the format code, with "|bold" added when the font is
    // bold.
    QString format(int xf) const {
        // The search is confined to cellXfs because a style sheet can hold xf elements in other
        // lists too, and the index counts from the start of this one. The dot has to match line
        // breaks in case the XML is written on several lines.
        const QString cellXfs = QRegularExpression(QStringLiteral("<cellXfs[^>]*>(.*)</cellXfs>"),
                                                   QRegularExpression::DotMatchesEverythingOption)
                                    .match(styles)
                                    .captured(1);
        QStringList xfs;
        for (auto it = QRegularExpression(QStringLiteral("<xf [^>]*")).globalMatch(cellXfs); it.hasNext();)
            xfs << it.next().captured(0);
        // value() returns an empty string for an index outside the list. No number is then found,
        // and the format falls back to id 0, General.
        const QString x = xfs.value(xf);
        const int numFmt =
            QRegularExpression(QStringLiteral("numFmtId=\"(\\d+)\"")).match(x).captured(1).toInt();
        const int font = QRegularExpression(QStringLiteral("fontId=\"(\\d+)\"")).match(x).captured(1).toInt();
        // Ids 0 and 2 are built into the format and need no entry in the file, so their codes are
        // given here. A custom id such as that of yyyy-mm-dd is looked up among the declared
        // numFmt elements.
        QString code =
            numFmt == 0   ? QStringLiteral("General")
            : numFmt == 2 ? QStringLiteral("0.00")
                          : QRegularExpression(
                                QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"([^\"]*)\"").arg(numFmt))
                                .match(styles)
                                .captured(1);
        // The position in this list is the font id, so each font is collected in file order,
        // whether or not it is bold.
        QStringList fonts;
        for (auto it = QRegularExpression(QStringLiteral("<font>(.*?)</font>"),
                                          QRegularExpression::DotMatchesEverythingOption)
                           .globalMatch(styles);
             it.hasNext();)
            fonts << it.next().captured(1);
        if (fonts.value(font).contains(QStringLiteral("<b/>")))
            code += QStringLiteral("|bold");
        return code;
    }
};

struct Export {
    sdtest::ProgramFolderFixture& fx;
    QString file(const QString& name) const { return QDir(fx.path()).filePath(name); }
};

} // namespace

// The tests mostly follow one path: records go into the fixture, a grid and a save dialog are
// made, the dialog's answer is queued, ExportGridToFile runs, and the file on disk and the boxes
// shown are examined. The answer has to be queued before the call because the dialog is asked
// during it. Filter numbers count from 1: text, CSV, HTM, RTF, XLS, XLSX.
class TestExport : public QObject {
    Q_OBJECT
private slots:
    void textAndCsvFilesAreExactGbk() {
        sdtest::ProgramFolderFixture fx;
        addTwoSales(fx);
        auto grid = makeSaleGrid(fx);
        Dialogs::FileDialog dialog = makeExportSaveDialog();
        const QString base = QDir(fx.path()).filePath(QStringLiteral("report"));

        Dialogs::pushFileName(base, 1);
        ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), nullptr, ExportMessage::A, nullptr);
        const QByteArray text = readAll(base + QStringLiteral(".txt"));
        QCOMPARE(text, toGbk(kText));
        // The literal bytes check the encoding by themselves. The comparison above uses toGbk on
        // the expected side, so a mistake in that function could otherwise go unnoticed.
        QVERIFY(text.contains("\xD5\xC5\xC8\xFD")); // 张三 in code page 936

        // Puts the query back on its first record before the same grid is exported a second time.
        fx.dm()->ADOQuery12->first();
        Dialogs::pushFileName(base, 2);
        ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), nullptr, ExportMessage::A, nullptr);
        QCOMPARE(readAll(base + QStringLiteral(".csv")), toGbk(kCsv));

        const auto shown = Dialogs::shown();
        QCOMPARE(shown.size(), 2);
        for (const auto& s : shown) {
            QCOMPARE(s.caption, QStringLiteral("提示"));
            QCOMPARE(s.text, QStringLiteral("导出数据成功！"));
            QCOMPARE(s.icon, Dialogs::Icon::Information);
            QCOMPARE(s.buttons, Dialogs::Buttons::Ok);
        }
    }

    // Takes the file apart record by record: first the workbook globals, then the single sheet.
    // The third sale is chosen for its edges: 900000000 lies above 536870911, the largest integer
    // an RK value holds, and a price of -1 is the smallest negative amount, one ten-thousandth.
    void xlsIsABareBiffStreamWithTypedCells() {
        sdtest::ProgramFolderFixture fx;
        addTwoSales(fx);
        // A customer number beyond what an RK cell holds.
        addSale(fx, 900000000, QStringLiteral("大"), QVariant(), -1, 0, QVariant());
        auto grid = makeSaleGrid(fx);
        Dialogs::FileDialog dialog = makeExportSaveDialog();
        const QString path = QDir(fx.path()).filePath(QStringLiteral("r.xls"));
        Dialogs::pushFileName(path);
        // ExportMessage::B differs from A in wording alone: 倒出 instead of 导出 in the text, and a
        // caption with an exclamation mark.
        ExportGridToFile(grid.get(), dialog, QStringLiteral("file2"), nullptr, ExportMessage::B, nullptr);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].caption, QStringLiteral("提示！"));
        QCOMPARE(Dialogs::shown()[0].text, QStringLiteral("倒出数据成功！"));
        QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Information);

        const QByteArray bytes = readAll(path);
        const QList<Record> recs = records(bytes);
        // Guards the fixed indexes used next; on a truncated stream recs[1] might not exist.
        QVERIFY(recs.size() > 3);
        // The globals: code page, fonts, cell formats and the one sheet, whose BOF they point to.
        QCOMPARE(recs.first().type, quint16(0x0809));
        // The second field of a BOF record names the kind of substream it opens: 0x0005 for the
        // workbook globals and 0x0010 for a worksheet.
        QCOMPARE(recs.first().u16(2), quint16(0x0005));
        QCOMPARE(recs[1].type, quint16(0x0042));
        QCOMPARE(recs[1].u16(0), quint16(936));
        QList<Record> xfs;
        int i = 2;
        quint32 sheetAt = 0;
        // Walks the globals up to their EOF record, 0x000A. The XF records are kept in file order
        // because cells refer to them by position, and the BOUNDSHEET record, 0x0085, begins with
        // the byte offset of the sheet.
        for (; i < recs.size() && recs[i].type != 0x000A; ++i) {
            if (recs[i].type == 0x00E0)
                xfs << recs[i];
            if (recs[i].type == 0x0085)
                sheetAt = recs[i].u32(0);
        }
        // Steps over the EOF of the globals; the sheet's own BOF must follow directly.
        ++i;
        QCOMPARE(recs[i].type, quint16(0x0809));
        QCOMPARE(recs[i].u16(2), quint16(0x0010)); // worksheet
        // Looks at the raw file at the recorded offset, since a reader finds the sheet through it
        // and not by walking the records. The length 6 is passed because the literal contains a
        // zero byte, at which it would otherwise end.
        QCOMPARE(bytes.mid(sheetAt, 6), QByteArray("\x09\x08\x08\x00\x00\x05", 6));
        // The stream must close with the sheet's EOF. This also catches leftover bytes, for which
        // records() appends a record of another type.
        QCOMPARE(recs.last().type, quint16(0x000A));
        ++i;
        QStringList cells;
        // Positions in the cells list, six to a row: 9 is row 1, column 3, the first price, and
        // 15, 21 and 27 lie beneath it down to the footer.
        QSet<int> moneyCells;
        int expectedRow = 0, expectedColumn = 0;
        // Cells must come row by row without a gap, so a null value has to be written as a blank
        // record rather than left out. The last record is the EOF and stays out of the loop.
        for (; i < recs.size() - 1; ++i) {
            QCOMPARE(recs[i].u16(0), quint16(expectedRow));
            QCOMPARE(recs[i].u16(2), quint16(expectedColumn));
            // Offset 4 of a cell record is the index of its XF. The check after it is needed
            // before that index is used on the list.
            const int xf = recs[i].u16(4);
            QVERIFY(xf < xfs.size());
            QCOMPARE(xfs[xf].u16(4) & 0x0004, 0); // a cell XF, not a style
            if (xfs[xf].u16(2) == 2)              // "0.00"
                moneyCells << cells.size();
            if (++expectedColumn == 6) {
                expectedColumn = 0;
                ++expectedRow;
            }
            // Appended last, because the money check above takes cells.size() as the position of
            // the current cell.
            cells << describe(recs[i]);
        }
        // One title row, three records and the footer make five complete rows of six cells.
        QCOMPARE(expectedRow, 5);
        // The prices and their sum show two decimals; the count in the footer does not.
        QCOMPARE(moneyCells, (QSet<int>{9, 15, 21, 27}));
        // Prices are stored in ten-thousandths: 123450000 is 12345, 5000 is 0.5 and -1 is -0.0001.
        // Their sum, 123454999, must therefore appear as 12345.4999 and not rounded to the two
        // decimals it is displayed with.
        const QStringList expected = {
            QStringLiteral("L客户编号"), QStringLiteral("L客户名称"), QStringLiteral("L电话"),
            QStringLiteral("L价格"), QStringLiteral("L发票"), QStringLiteral("L备注"),
            // records: whole numbers RK, money NUMBER, null BLANK, yes/no as shown
            QStringLiteral("R1"), QStringLiteral("L他说\"好\""), QStringLiteral("L0571 8888 1234"),
            QStringLiteral("N12345"), QStringLiteral("L是"), QStringLiteral("B"), QStringLiteral("R2"),
            QStringLiteral("L张三"), QStringLiteral("B"), QStringLiteral("N0.5"), QStringLiteral("L否"),
            QStringLiteral("L配 键盘 鼠标"), QStringLiteral("N900000000"), QStringLiteral("L大"),
            QStringLiteral("B"), QStringLiteral("N-0.0001"), QStringLiteral("L否"), QStringLiteral("B"),
            // footer: static text LABEL, count and sum NUMBER
            QStringLiteral("B"), QStringLiteral("L合计次数"), QStringLiteral("N3"),
            QStringLiteral("N12345.4999"), QStringLiteral("B"), QStringLiteral("B")};
        QCOMPARE(cells, expected);
    }

    // A name keeps its form if it already ends in the letters of the chosen kind, in whatever case
    // and even without a dot, as "myxls" shows. Otherwise the lower-case extension is added to the
    // full name: "report.csv" saved as XLS becomes "report.csv.xls". The filter decides the
    // format, and the start column proves it by the first bytes of the file.
    void fileNameFollowsTheFilterEntry_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("bare name, CSV") << "report" << 2 << "report.csv" << QByteArray("\"");
        QTest::newRow("upper case, XLS") << "REPORT.XLS" << 5 << "REPORT.XLS" << QByteArray("\x09\x08", 2);
        QTest::newRow("csv name, XLS") << "report.csv" << 5 << "report.csv.xls" << QByteArray("\x09\x08", 2);
        QTest::newRow("html name, HTM") << "report.html" << 3 << "report.html.htm" << QByteArray("<!DOCTYPE");
        QTest::newRow("ends in xls, no dot") << "myxls" << 5 << "myxls" << QByteArray("\x09\x08", 2);
        QTest::newRow("mixed case rtf") << "a.Rtf" << 4 << "a.Rtf" << QByteArray("{\\rtf1");
        QTest::newRow("text") << "t" << 1 << "t.txt" << QByteArray("\xBF\xCD"); // 客
        QTest::newRow("bare name, XLSX") << "report" << 6 << "report.xlsx" << QByteArray("PK\x03\x04");
        QTest::newRow("xls name, XLSX") << "report.xls" << 6 << "report.xls.xlsx" << QByteArray("PK\x03\x04");
        QTest::newRow("upper case, XLSX") << "R.XLSX" << 6 << "R.XLSX" << QByteArray("PK\x03\x04");
        QTest::newRow("xlsx name, XLS") << "r.xlsx" << 5 << "r.xlsx.xls" << QByteArray("\x09\x08", 2);
    }

    void fileNameFollowsTheFilterEntry() {
        QFETCH(QString, chosen);
        QFETCH(int, filter);
        QFETCH(QString, written);
        QFETCH(QByteArray, start);
        sdtest::ProgramFolderFixture fx;
        addTwoSales(fx);
        auto grid = makeSaleGrid(fx);
        Dialogs::FileDialog dialog = makeExportSaveDialog();
        const QDir dir(fx.path());
        Dialogs::pushFileName(dir.filePath(chosen), filter);
        ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), nullptr, ExportMessage::A, nullptr);
        // The file is read under the expected name and its first bytes compared, so a right name
        // on the wrong format fails too.
        QVERIFY(readAll(dir.filePath(written)).startsWith(start));
        QCOMPARE(dialog.fileName, dir.filePath(written));
        QCOMPARE(dialog.filterIndex, filter); // kept for the next export
        // Where the name was completed, nothing may be left under the shorter name the user chose.
        if (written != chosen)
            QVERIFY(!QFile::exists(dir.filePath(chosen)));
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("导出数据成功！")});
    }

    // The query passed as the fourth argument guards the export: it is refused without a dialog or
    // a message when the query is closed, empty or already at its end. The stages below share one
    // query and build on the state the previous one left.
    void guardStopsOnEmptyClosedOrExhaustedQuery() {
        sdtest::ProgramFolderFixture fx;
        Query* q = fx.dm()->ADOQuery12;
        auto grid = makeSaleGrid(fx, false);
        Dialogs::FileDialog dialog = makeExportSaveDialog();
        const QString path = QDir(fx.path()).filePath(QStringLiteral("g.xls"));
        // The marker name shows whether the dialog was used: a refused attempt leaves "untouched"
        // in place, a completed one replaces it with the path.
        auto exportGuarded = [&] {
            dialog.fileName = QStringLiteral("untouched");
            Dialogs::pushFileName(path);
            ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), q, ExportMessage::A, nullptr);
        };

        exportGuarded(); // never opened
        QCOMPARE(dialog.fileName, QStringLiteral("untouched"));
        // Opening the table before any sale is added gives the second refusal, an open query
        // without rows.
        QVERIFY(q->openTable({QStringLiteral("dinggou")}));
        exportGuarded(); // open, no rows
        QCOMPARE(dialog.fileName, QStringLiteral("untouched"));
        QVERIFY(!QFile::exists(path));
        QVERIFY(sdtest::messages().isEmpty());

        // Queued answers from the refused attempts are still waiting; drop them.
        Dialogs::setTestMode(true);
        addTwoSales(fx);
        addSale(fx, 3, QStringLiteral("王五"), QVariant(), 1, 0, QVariant());
        // Opened again to take in the new rows, sorted by customer number so that the three sales
        // stand at rows 0, 1 and 2.
        QVERIFY(q->openTable({QStringLiteral("dinggou"), {}, {}, QStringLiteral("客户编号")}));
        // Starts in the middle on purpose: row 1 is neither the first record nor the end, so the
        // guard lets the export through.
        q->setCurrentRow(1);
        exportGuarded();
        QCOMPARE(dialog.fileName, path);
        QVERIFY(QFile::exists(path));
        // Every row was read, the last is current and the query stands at its end.
        QCOMPARE(q->currentRow(), 2);
        QVERIFY(q->eof());
        grid->show(); // a grid takes up the query's current row when it is seen
        QCOMPARE(grid->view()->currentIndex().row(), 2);
        QCOMPARE(sdtest::messages().size(), 1);

        // The export before has left the query at its end, so a repeated attempt is refused until
        // something moves it.
        exportGuarded(); // the same last row again: nothing
        QCOMPARE(dialog.fileName, QStringLiteral("untouched"));
        QCOMPARE(sdtest::messages().size(), 1);

        // Resets the dialog's test state, dropping the answer left by the refused attempt and the
        // message counted before. The final comparison can then expect exactly one.
        Dialogs::setTestMode(true);
        QFile::remove(path);
        // Choosing a row in the view moves the query off its end, and that alone makes it
        // exportable again. The old file was removed, so its return proves that a new one was
        // written.
        grid->view()->setCurrentIndex(grid->view()->model()->index(0, 1)); // the user picks another row
        exportGuarded();
        QVERIFY(QFile::exists(path));
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("导出数据成功！")});
    }

    // With no guard passed, a query without rows is exported all the same. A closed query and an
    // open, empty one must give the same file: titles, then a footer with the count 0 and the sum
    // 0.00.
    void unguardedEmptyOrNeverOpenedQueryWritesTitlesAndFooter() {
        sdtest::ProgramFolderFixture fx;
        auto grid = makeSaleGrid(fx, false);
        Dialogs::FileDialog dialog = makeExportSaveDialog();
        const QString path = QDir(fx.path()).filePath(QStringLiteral("empty"));
        const QByteArray expected = toGbk(QStringLiteral("客户编号\t客户名称\t电话\t价格\t发票\t备注\r\n"
                                                         "\t合计次数\t0\t0.00\t\t"));
        Dialogs::pushFileName(path, 1);
        ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), nullptr, ExportMessage::B, nullptr);
        QCOMPARE(readAll(path + QStringLiteral(".txt")), expected);

        // Without removing the first file, the second comparison would pass even if the second
        // export wrote nothing.
        QFile::remove(path + QStringLiteral(".txt"));
        QVERIFY(fx.dm()->ADOQuery12->openTable({QStringLiteral("dinggou")}));
        Dialogs::pushFileName(path, 1);
        ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), nullptr, ExportMessage::B, nullptr);
        QCOMPARE(readAll(path + QStringLiteral(".txt")), expected);
        QCOMPARE(sdtest::messages(),
                 (QStringList{QStringLiteral("倒出数据成功！"), QStringLiteral("倒出数据成功！")}));
    }

    void gridWithoutFooterEndsWithTheLastRecord() {
        sdtest::ProgramFolderFixture fx;
        addTwoSales(fx);
        auto grid = makeSaleGrid(fx);
        // Keeps the first two columns and takes the footer from the second, so no column has one.
        // The footer row must then be missing altogether, not written as empty cells, and the file
        // ends with the last record without a break.
        QList<GridColumn> columns = saleColumns().mid(0, 2);
        columns[1].footer = GridColumn::Footer::None;
        grid->setColumns(columns);
        Dialogs::FileDialog dialog = makeExportSaveDialog();
        const QString path = QDir(fx.path()).filePath(QStringLiteral("n.csv"));
        Dialogs::pushFileName(path, 2);
        ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), nullptr, ExportMessage::A, nullptr);
        QCOMPARE(
            readAll(path),
            toGbk(QStringLiteral("\"客户编号\";\"客户名称\"\r\n\"1\";\"他说\"\"好\"\"\"\r\n\"2\";\"张三\"")));
    }

    // Covers three ways to end without a file: the user cancels, the folder does not exist, or a
    // folder stands in the file's place. Cancelling is silent, the two failures show an error box,
    // and none of them may report success.
    void cancelOrUnwritableTargetWritesNothingAndClaimsNothing() {
        sdtest::ProgramFolderFixture fx;
        addTwoSales(fx);
        auto grid = makeSaleGrid(fx);
        Dialogs::FileDialog dialog = makeExportSaveDialog();
        // Taken after the fixture and its records are in place, so that a later difference can
        // only come from the exports.
        const QStringList before = QDir(fx.path()).entryList(QDir::Files);

        Dialogs::pushFileCancel();
        ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), nullptr, ExportMessage::A, nullptr);
        QVERIFY(Dialogs::shown().isEmpty());
        QCOMPARE(QDir(fx.path()).entryList(QDir::Files), before);

        const QString missing = QDir(fx.path()).filePath(QStringLiteral("no/such/folder/out"));
        // Filter 2 adds .csv before the file is opened, which is why the message names the
        // completed path and not the one chosen.
        Dialogs::pushFileName(missing, 2);
        ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), nullptr, ExportMessage::A, nullptr);
        QCOMPARE(Dialogs::shown().size(), 1);
        const Dialogs::Shown box = Dialogs::shown()[0];
        QCOMPARE(box.caption, Dialogs::kApplicationTitle);
        QCOMPARE(box.icon, Dialogs::Icon::Error);
        QCOMPARE(box.buttons, Dialogs::Buttons::Ok);
        // The cause in Chinese, the system's own words as detail.
        QCOMPARE(box.text, QStringLiteral("无法写入文件“%1”：文件或文件夹不存在")
                               .arg(QDir::toNativeSeparators(missing + QStringLiteral(".csv"))));
        QVERIFY2(box.detail.contains(QStringLiteral("No such file or directory")), qPrintable(box.detail));
        QVERIFY(!QFile::exists(missing + QStringLiteral(".csv")));

        // A folder standing where the file should go: the error box, and no stray temporary file.
        Dialogs::clearShown();
        // The directory is listed through the same object afterwards, and the filter QDir::Files
        // leaves out the folder made here. A temporary file that had been left behind would still
        // show.
        const QDir dir(fx.path());
        dir.mkdir(QStringLiteral("taken.xls"));
        Dialogs::pushFileName(dir.filePath(QStringLiteral("taken.xls")), 5);
        ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), nullptr, ExportMessage::A, nullptr);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Error);
        QStringList files = dir.entryList(QDir::Files);
        files.removeAll(QStringLiteral("servicedesk.log")); // the failure is logged
        QCOMPARE(files, before);
    }

    // The name chosen, "report", is free, but adding the extension leads to "report.xls", which
    // exists. The user has not agreed to replace that file, so the export itself must ask before
    // writing.
    void lengthenedNameAsksBeforeReplacingAnotherFile() {
        sdtest::ProgramFolderFixture fx;
        addTwoSales(fx);
        auto grid = makeSaleGrid(fx);
        Dialogs::FileDialog dialog = makeExportSaveDialog();
        const QString base = QDir(fx.path()).filePath(QStringLiteral("report"));
        QFile old(base + QStringLiteral(".xls"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("keep me");
        // Closing writes out the buffered text. Without it the later comparison could find an
        // empty file.
        old.close();

        Dialogs::pushFileName(base, 5);
        // The answer to the question is queued beside the file name, as both are asked for during
        // one export.
        Dialogs::pushAnswer(Dialogs::Result::No);
        ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), nullptr, ExportMessage::A, nullptr);
        // After No the old content is untouched, and the question stays the only box: neither a
        // success message nor an error follows.
        QCOMPARE(readAll(base + QStringLiteral(".xls")), QByteArray("keep me"));
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Warning);
        QCOMPARE(Dialogs::shown()[0].buttons, Dialogs::Buttons::YesNo);
        QVERIFY(Dialogs::shown()[0].text.contains(QStringLiteral("report.xls 已存在")));

        Dialogs::clearShown();
        Dialogs::pushFileName(base, 5);
        Dialogs::pushAnswer(Dialogs::Result::Yes);
        ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), nullptr, ExportMessage::A, nullptr);
        // The BIFF signature shows that the old text was replaced and not kept or appended to.
        QVERIFY(readAll(base + QStringLiteral(".xls")).startsWith("\x09\x08"));
        QCOMPARE(sdtest::lastMessage(), QStringLiteral("导出数据成功！"));
    }

    // An XLS sheet ends at row 65536, so this table is one line too long. The export must refuse
    // it as a whole and name the limit, rather than write a shortened file.
    void xlsRefusesMoreRowsThanASheetHolds() {
        sdtest::ProgramFolderFixture fx;
        // 65 535 records + title + footer = 65 537 lines.
        fx.exec(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 65535) "
            "insert into dinggou (id, 客户编号, 客户名称, 价格) select i, i, 'x', 10000 from n"));
        auto grid = makeSaleGrid(fx);
        Query* q = fx.dm()->ADOQuery12;
        Dialogs::FileDialog dialog = makeExportSaveDialog();
        const QString path = QDir(fx.path()).filePath(QStringLiteral("big.xls"));
        Dialogs::pushFileName(path, 5);
        ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), q, ExportMessage::A, nullptr);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Error);
        QCOMPARE(Dialogs::shown()[0].text,
                 QStringLiteral("XLS文件最多只能保存65536行，这个表格连同标题行和合计行共有65537行，"
                                "无法导出为XLS文件。请选择文本、CSV、HTLM或RTF格式导出。\n"
                                "要得到电子表格，请选择“Excel 2007 (*.XLSX)”。"));
        // The refusal comes before the query is moved. It still stands at its first row, so the
        // guard allows the user to choose another format at once.
        QCOMPARE(q->currentRow(), 0);

        // The same rows as text are fine.
        Dialogs::clearShown();
        Dialogs::pushFileName(path, 1);
        ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), q, ExportMessage::A, nullptr);
        // 65537 lines have 65536 breaks between them, as none follows the last. The chosen name
        // ended in .xls, so the text went to "big.xls.txt".
        QCOMPARE(readAll(path + QStringLiteral(".txt")).count("\r\n"), 65536);
        QCOMPARE(sdtest::lastMessage(), QStringLiteral("导出数据成功！"));
    }

    void xlsxHoldsTypedCellsInUnicode() {
        sdtest::ProgramFolderFixture fx;
        addTwoSales(fx);
        // The values are picked to lie outside GBK: ® has no code there, and the emoji needs two
        // UTF-16 units. XLSX must hold both unchanged.
        addSale(fx, 3, QStringLiteral("新星®电脑"), QVariant(), 10000, 0, QStringLiteral("笑\U0001F600"));
        // Puts plain text into a date column, to show that a value which is no date is exported as
        // it stands instead of being dropped.
        fx.exec(QStringLiteral("update dinggou set 日期 = '不是日期' where id = 2"));
        auto grid = makeSaleGrid(fx);
        grid->setColumns(saleColumnsWithDate());
        Dialogs::FileDialog dialog = makeExportSaveDialog();
        const QString base = QDir(fx.path()).filePath(QStringLiteral("report"));
        Dialogs::pushFileName(base, 6);
        ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), nullptr, ExportMessage::A, nullptr);
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("导出数据成功！")});
        QCOMPARE(dialog.fileName, base + QStringLiteral(".xlsx"));
        QCOMPARE(dialog.filterIndex, 6);

        const XlsxSheet x(base + QStringLiteral(".xlsx"));
        QVERIFY2(
            x.sheet.contains(QStringLiteral("<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" "
                                            "state=\"frozen\"/>")),
            qPrintable(x.sheet.left(2000)));
        // A spreadsheet stores a date as the number of days since 1899-12-30. For 2026-05-01 that
        // is 46143, shown as a date through the cell's number format.
        const int may1 = static_cast<int>(QDate(1899, 12, 30).daysTo(QDate(2026, 5, 1)));
        const QList<QPair<QString, QString>> expected = {
            {QStringLiteral("A1"), QStringLiteral("s:客户编号|General|bold")},
            {QStringLiteral("D1"), QStringLiteral("s:价格|General|bold")},
            {QStringLiteral("G1"), QStringLiteral("s:日期|General|bold")},
            {QStringLiteral("A2"), QStringLiteral("n:1|General")},
            {QStringLiteral("B2"), QStringLiteral("s:他说\"好\"|General")},
            {QStringLiteral("C2"), QStringLiteral("s:0571 8888 1234|General")},
            {QStringLiteral("D2"), QStringLiteral("n:12345|0.00")},
            {QStringLiteral("E2"), QStringLiteral("s:是|General")},
            {QStringLiteral("F2"), QStringLiteral("none")}, // null
            {QStringLiteral("G2"), QStringLiteral("n:%1|yyyy-mm-dd").arg(may1)},
            {QStringLiteral("D3"), QStringLiteral("n:0.5|0.00")},
            {QStringLiteral("G3"), QStringLiteral("s:不是日期|General")}, // not a date: kept as text
            {QStringLiteral("B4"), QStringLiteral("s:新星®电脑|General")},
            {QStringLiteral("F4"), QStringLiteral("s:笑\U0001F600|General")},
            // footer: static text, count without decimals, sum as money
            {QStringLiteral("A5"), QStringLiteral("none")},
            {QStringLiteral("B5"), QStringLiteral("s:合计次数|General")},
            {QStringLiteral("C5"), QStringLiteral("n:3|General")},
            {QStringLiteral("D5"), QStringLiteral("n:12346.5|0.00")},
            {QStringLiteral("G5"), QStringLiteral("none")},
        };
        // The reference is the row in the sheet, one higher than the record because of the title:
        // D4 is the third price. The three prices 12345, 0.5 and 1 add up to the 12346.5 expected
        // in D5.
        for (const auto& [ref, value] : expected)
            QCOMPARE(x.cell(ref), value);
        // Title, three records and footer fill rows 1 to 5, so a sixth row would be a stray one.
        QVERIFY(x.sheet.contains(QStringLiteral("<row r=\"5\"")));
        QVERIFY(!x.sheet.contains(QStringLiteral("<row r=\"6\"")));
        // Columns as wide as their texts (a Chinese character takes two digits), plus a margin.
        const QString cols = QRegularExpression(QStringLiteral("<cols>.*</cols>")).match(x.sheet).captured(0);
        // Worked out for column 1: 客户编号 has four wide characters, which count as 8, and the margin
        // brings it to 10 and a fraction. Column 2 has 新星®电脑, 4 × 2 + 1 = 9, giving 11. The
        // fraction is left open, as the pattern stops at the decimal point.
        for (const char* col :
             {"<col min=\"1\" max=\"1\" width=\"10.", "<col min=\"2\" max=\"2\" width=\"11.",
              "<col min=\"3\" max=\"3\" width=\"16.", "<col min=\"7\" max=\"7\" width=\"12."})
            QVERIFY2(cols.contains(QString::fromUtf8(col)), qPrintable(cols));
    }

    void xlsxIsNotBoundByTheXlsRowLimit() {
        sdtest::ProgramFolderFixture fx;
        // 65 535 records + title + footer = 65 537 lines: too many for XLS, fine for XLSX.
        fx.exec(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 65535) "
            "insert into dinggou (id, 客户编号, 客户名称, 价格) select i, i, 'x', 10000 from n"));
        auto grid = makeSaleGrid(fx);
        Dialogs::FileDialog dialog = makeExportSaveDialog();
        const QString path = QDir(fx.path()).filePath(QStringLiteral("big.xlsx"));
        Dialogs::pushFileName(path, 6);
        ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), fx.dm()->ADOQuery12, ExportMessage::A,
                         nullptr);
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("导出数据成功！")});
        const XlsxSheet x(path);
        // The title takes row 1, so record 65535 stands in row 65536 and the footer in 65537, the
        // first row an XLS sheet could not hold. A price of 10000 is 1.00, so the sum equals the
        // count.
        QCOMPARE(x.cell(QStringLiteral("A65536")), QStringLiteral("n:65535|General"));
        QCOMPARE(x.cell(QStringLiteral("C65537")), QStringLiteral("n:65535|General"));
        QCOMPARE(x.cell(QStringLiteral("D65537")), QStringLiteral("n:65535|0.00"));
    }

    // Writes one grid three ways, as a whole, in parts, and in parts without a second thread, and
    // requires the same sheet each time. Where the parts are cut must therefore never show in
    // widths, formats or footer sums.
    void xlsxWrittenInPartsEqualsTheWholeTable() {
        sdtest::ProgramFolderFixture fx;
        // Prices only from the 1 500th record on: the sum beneath is money all the same. The longest
        // name within the first 1 000 lines sets its column's width, a longer one after them does not.
        fx.exec(
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 2500) "
                           "insert into dinggou (id, 日期, 客户编号, 客户名称, 电话, 价格, 发票, 备注) "
                           "select i, '2026-05-01', i, case i when 999 then '宽宽宽宽宽宽宽宽宽宽宽宽' "
                           "when 1000 then '更宽更宽更宽更宽更宽更宽更宽更宽更宽更宽更宽更宽更宽更宽更宽' "
                           "else '客户' || i end, "
                           "'0571-' || i, case when i >= 1500 then i * 100 end, i % 2, "
                           "case when i % 3 = 0 then '备注 ' || i end from n"));
        auto grid = makeSaleGrid(fx);
        grid->setColumns(saleColumnsWithDate());
        const QDir dir(fx.path());
        QString error;
        // The reference file: the grid is copied into one table in memory and handed over
        // complete.
        QVERIFY2(writeXlsxExport(snapshotGrid(*grid, false), dir.filePath(QStringLiteral("whole.xlsx")),
                                 fx.path(), &error),
                 qPrintable(error));
        QList<int> partRows;
        QVERIFY2(writeXlsxExport(
                     [&](const auto& put) {
                         // The first part is 999 records long, which together with the title line
                         // makes the 1000 lines used to measure column widths. Later parts hold up
                         // to 300 records.
                         snapshotGridInParts(*grid, false, kXlsxWidthSampleLines - 1, 300,
                                             [&](ExportTable&& part) {
                                                 partRows << part.rowCount();
                                                 // The writer's answer is handed back to the
                                                 // producer, so this test only listens in on the
                                                 // parts. The row count has to be noted before the
                                                 // part is moved away.
                                                 return put(std::move(part));
                                             });
                     },
                     dir.filePath(QStringLiteral("parts.xlsx")), fx.path(), &error),
                 qPrintable(error));
        // 999 + 5 × 300 + 1 = 2500 records. The last part holds a single one, which covers a
        // remainder far smaller than the part size.
        QCOMPARE(partRows, (QList<int>{999, 300, 300, 300, 300, 300, 1}));
        // No thread to be had for the writer: the same file, written on this thread.
        {
            sdtest::AddressSpaceLimit full;
            // Proves first that no thread can be started under the limit; otherwise the export
            // below would pass without taking the path meant here. The join is there for the case
            // that one does start, since destroying a running std::thread would end the program.
            QVERIFY_THROWS_EXCEPTION(std::system_error, std::thread([] {}).join());
            QVERIFY2(writeXlsxExport(
                         [&](const auto& put) {
                             snapshotGridInParts(*grid, false, kXlsxWidthSampleLines - 1, 300, put);
                         },
                         dir.filePath(QStringLiteral("here.xlsx")), fx.path(), &error),
                     qPrintable(error));
        }
        // Read back after the block has closed, when the limit on memory no longer applies to
        // unzipping.
        QCOMPARE(XlsxSheet(dir.filePath(QStringLiteral("here.xlsx"))).sheet,
                 XlsxSheet(dir.filePath(QStringLiteral("whole.xlsx"))).sheet);

        const XlsxSheet whole(dir.filePath(QStringLiteral("whole.xlsx")));
        const XlsxSheet parts(dir.filePath(QStringLiteral("parts.xlsx")));
        // An empty sheet on both sides would compare as equal, so the reference has to be seen to
        // hold something first.
        QVERIFY(!whole.sheet.isEmpty());
        QCOMPARE(parts.sheet, whole.sheet);
        QCOMPARE(parts.styles, whole.styles);
        // The rows are picked at the seams. B1000 is the last record of the first part, A1301 lies
        // inside a later one, and D1500 and D1501 stand on either side of the first price: record
        // 1500 costs 150000 ten-thousandths, 15. The sum is half of (1500 + 2500) × 1001, or
        // 2002000, divided by 100: 20020.
        for (const auto& [ref, value] : QList<QPair<QString, QString>>{
                 {QStringLiteral("B1000"), QStringLiteral("s:宽宽宽宽宽宽宽宽宽宽宽宽|General")},
                 {QStringLiteral("A1301"), QStringLiteral("n:1300|General")},
                 {QStringLiteral("D1500"), QStringLiteral("none")},
                 {QStringLiteral("D1501"), QStringLiteral("n:15|0.00")},
                 {QStringLiteral("A2501"), QStringLiteral("n:2500|General")},
                 {QStringLiteral("B2502"), QStringLiteral("s:合计次数|General")},
                 {QStringLiteral("C2502"), QStringLiteral("n:2500|General")},
                 {QStringLiteral("D2502"), QStringLiteral("n:%1|0.00").arg((1500 + 2500) * 1001 / 2 / 100.0)},
             })
            QCOMPARE(parts.cell(ref), value);
        QVERIFY(!parts.sheet.contains(QStringLiteral("<row r=\"2503\"")));
        QVERIFY2(parts.sheet.contains(QStringLiteral("<col min=\"2\" max=\"2\" width=\"26.")),
                 qPrintable(parts.sheet.left(1000)));
    }

    // The same refusal at the limit of XLSX, 1048576 rows. Here the message offers no larger
    // spreadsheet format, only the kinds that know no such limit.
    void xlsxRefusesMoreRowsThanASheetHolds() {
        sdtest::ProgramFolderFixture fx;
        // 1 048 575 records + title + footer = 1 048 577 lines.
        fx.exec(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1048575) "
            "insert into dinggou (id, 客户编号) select i, i from n"));
        auto grid = makeSaleGrid(fx);
        Query* q = fx.dm()->ADOQuery12;
        Dialogs::FileDialog dialog = makeExportSaveDialog();
        const QString path = QDir(fx.path()).filePath(QStringLiteral("huge.xlsx"));
        Dialogs::pushFileName(path, 6);
        ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), q, ExportMessage::A, nullptr);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Error);
        QCOMPARE(Dialogs::shown()[0].text,
                 QStringLiteral("XLSX文件最多只能保存1048576行，这个表格连同标题行和合计行共有1048577行，"
                                "无法导出为XLSX文件。请选择文本、CSV、HTLM或RTF格式导出。"));
        // As with XLS, the query has not been moved by the refused export.
        QCOMPARE(q->currentRow(), 0);
    }

    // Compares the dialogs of five windows with one filter string. The position of an entry is its
    // filter number, which the export uses to choose the format, so a window with another order
    // would write the wrong kind of file.
    void everyExportDialogOffersXlsxAsSixthKind() {
        sdtest::ProgramFolderFixture fx;
        Tkehu kehu;
        Tchaxun chaxun;
        Tjiaokuanjilu jiaokuanjilu;
        Tyiri yiri;
        Thuizong huizong;
        const QString expected =
            QStringLiteral("文本|*.TXT|CSV|*.CSV|HTLM|*.HTM|RTF|*.RTF|XLS|*.XLS|Excel 2007 (*.XLSX)|*.XLSX");
        // The loop takes pointers to the windows' own dialogs, so what is checked is what each
        // constructor has set up.
        for (const Dialogs::FileDialog* d :
             {&kehu.SaveDialog1, &chaxun.SaveDialog1, &jiaokuanjilu.SaveDialog1, &yiri.SaveDialog2,
              &huizong.SaveDialog2}) {
            QCOMPARE(d->filter, expected);
            QCOMPARE(d->filterIndex, 5); // XLS stays the proposed kind
        }
        // What the file dialog lists: each kind's pattern once.
        QCOMPARE(Dialogs::nameFilters(expected),
                 (QStringList{QStringLiteral("文本 (*.TXT)"), QStringLiteral("CSV (*.CSV)"),
                              QStringLiteral("HTLM (*.HTM)"), QStringLiteral("RTF (*.RTF)"),
                              QStringLiteral("XLS (*.XLS)"), QStringLiteral("Excel 2007 (*.XLSX)")}));
    }

    void htmlAndRtfDeclareTheirEncoding() {
        sdtest::ProgramFolderFixture fx;
        addTwoSales(fx);
        auto grid = makeSaleGrid(fx);
        Dialogs::FileDialog dialog = makeExportSaveDialog();
        const QString base = QDir(fx.path()).filePath(QStringLiteral("page"));
        Dialogs::pushFileName(base, 3);
        ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), nullptr, ExportMessage::A, nullptr);
        const QByteArray html = readAll(base + QStringLiteral(".htm"));
        QVERIFY(html.startsWith("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">"));
        QVERIFY(html.contains("<TITLE>DBGridEh1</TITLE>"));
        QVERIFY(html.contains("charset=gbk"));
        // The quotes of the value must be written as entities, while the Chinese text around them
        // stays in GBK bytes, matching the charset declared in the page.
        QVERIFY(html.contains(toGbk(QStringLiteral("他说&quot;好&quot;"))));

        fx.dm()->ADOQuery12->first();
        Dialogs::pushFileName(base, 4);
        ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), nullptr, ExportMessage::A, nullptr);
        const QByteArray rtf = readAll(base + QStringLiteral(".rtf"));
        // The header names code page 936 for the escaped bytes, and font charset 134 selects a
        // font for simplified Chinese. The text is readable only if both agree with the bytes.
        QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg936"));
        QVERIFY(rtf.contains("\\fcharset134"));
        QVERIFY(rtf.contains("\\'d5\\'c5\\'c8\\'fd")); // 张三
        // RTF is a 7-bit format, so Chinese text may appear only as escapes. The cast matters:
        // where char is signed, a byte above 0x7F would be negative and pass the comparison.
        for (char c : rtf)
            QVERIFY(static_cast<unsigned char>(c) < 0x80);
    }

    // Exports a record with ® and an emoji in the five older formats. Text and CSV switch to
    // GB18030, HTML uses entities and RTF Unicode escapes; XLS alone loses the characters and has
    // to say so.
    void charactersOutsideGbkSurviveOrAreCounted() {
        sdtest::ProgramFolderFixture fx;
        addSale(fx, 1, QStringLiteral("新星®电脑"), QVariant(), 10000, 0, QStringLiteral("笑\U0001F600"));
        auto grid = makeSaleGrid(fx);
        grid->setColumns(saleColumns().mid(0, 2) << saleColumns()[5]); // 客户编号, 客户名称, 备注
        Dialogs::FileDialog dialog = makeExportSaveDialog();
        const QString base = QDir(fx.path()).filePath(QStringLiteral("u"));
        // One base name serves all five rounds because each filter adds its own extension. The
        // query is rewound each time, so that each round starts from the first record.
        for (int filter = 1; filter <= 5; ++filter) {
            fx.dm()->ADOQuery12->first();
            Dialogs::pushFileName(base, filter);
            ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), nullptr, ExportMessage::B, nullptr);
        }
        // GB18030: GBK bytes where GBK can, four bytes for ® and the emoji.
        const QByteArray record = toGbk(QStringLiteral("1\t新星")) + "\x81\x30\x85\x33" +
                                  toGbk(QStringLiteral("电脑\t笑")) + "\x94\x39\xFC\x36";
        QCOMPARE(readAll(base + QStringLiteral(".txt")),
                 toGbk(QStringLiteral("客户编号\t客户名称\t备注\r\n")) + record +
                     toGbk(QStringLiteral("\r\n\t合计次数\t")));
        // The CSV record is made from the text one by turning each tab into quote, semicolon,
        // quote. This is sound on the encoded bytes because a tab byte never forms part of a
        // multi-byte GB18030 character.
        QByteArray csvRecord = record;
        csvRecord.replace('\t', "\";\"");
        QCOMPARE(readAll(base + QStringLiteral(".csv")),
                 toGbk(QStringLiteral("\"客户编号\";\"客户名称\";\"备注\"\r\n\"")) + csvRecord +
                     toGbk(QStringLiteral("\"\r\n\"\";\"合计次数\";\"\"")));
        const QByteArray html = readAll(base + QStringLiteral(".htm"));
        QVERIFY(html.contains(toGbk(QStringLiteral("新星&reg;电脑"))));
        // The emoji becomes a single entity with its full code point, 0x1F600 = 128512, not two
        // halves.
        QVERIFY(html.contains(toGbk(QStringLiteral("笑&#128512;"))));
        const QByteArray rtf = readAll(base + QStringLiteral(".rtf"));
        QVERIFY(rtf.contains("\\'d0\\'c2\\'d0\\'c7\\u174?\\'b5\\'e7\\'c4\\'d4\\cell"));
        // RTF takes Unicode as signed 16-bit numbers. The emoji is the pair D83D DE00, that is
        // 55357 and 56832, and less 65536 each they become -10179 and -8704. The "?" after each is
        // what a reader without Unicode support shows.
        QVERIFY(rtf.contains("\\'d0\\'a6\\u-10179?\\u-8704?\\cell"));
        QVERIFY(rtf.contains("\\uc1"));

        QVERIFY(readAll(base + QStringLiteral(".xls")).contains(toGbk(QStringLiteral("新星?电脑"))));
        const QStringList texts = sdtest::messages();
        QCOMPARE(texts.size(), 5);
        // The boxes come in filter order, so the first four belong to the formats that kept the
        // characters and carry no warning.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(texts[i], QStringLiteral("倒出数据成功！"));
        // Cells are counted, not characters: one in the name and one in the remark make 2.
        QCOMPARE(texts[4], QStringLiteral("倒出数据成功！\n有2个单元格含有无法保存的字符，已替换为“?”。"));
    }

    // In the text format a tab or a line break inside a value would read as a new cell or row, so
    // each turns into one space. CR LF counts as a single break: the remark with three kinds of
    // break gets three spaces, not four.
    void textTurnsBreaksAndTabsInsideAValueIntoSpaces() {
        sdtest::ProgramFolderFixture fx;
        addSale(fx, 1, QStringLiteral("甲\t乙"), QVariant(), 10000, 0, QStringLiteral("一\r\n二\n三\r四"));
        auto grid = makeSaleGrid(fx);
        grid->setColumns(saleColumns().mid(0, 2) << saleColumns()[5]);
        Dialogs::FileDialog dialog = makeExportSaveDialog();
        const QString base = QDir(fx.path()).filePath(QStringLiteral("t"));
        Dialogs::pushFileName(base, 1);
        ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), nullptr, ExportMessage::A, nullptr);
        fx.dm()->ADOQuery12->first();
        Dialogs::pushFileName(base, 2);
        ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), nullptr, ExportMessage::A, nullptr);
        QCOMPARE(readAll(base + QStringLiteral(".txt")),
                 toGbk(QStringLiteral("客户编号\t客户名称\t备注\r\n1\t甲 乙\t一 二 三 四\r\n\t合计次数\t")));
        // Inside quotes a CSV cell may hold them as they are.
        QCOMPARE(readAll(base + QStringLiteral(".csv")),
                 toGbk(QStringLiteral("\"客户编号\";\"客户名称\";\"备注\"\r\n"
                                      "\"1\";\"甲\t乙\";\"一\r\n二\n三\r四\"\r\n\"\";\"合计次数\";\"\"")));
    }

    void moneyIsRightAlignedInHtmlAndRtf() {
        sdtest::ProgramFolderFixture fx;
        addTwoSales(fx);
        auto grid = makeSaleGrid(fx);
        QList<GridColumn> columns = saleColumns();
        // Asks for a centred price column to show that amounts are right-aligned whatever the
        // column says.
        columns[3].alignment = Qt::AlignCenter; // 价格, as a window might define it
        grid->setColumns(columns);
        Dialogs::FileDialog dialog = makeExportSaveDialog();
        const QString base = QDir(fx.path()).filePath(QStringLiteral("m"));
        Dialogs::pushFileName(base, 3);
        ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), nullptr, ExportMessage::A, nullptr);
        fx.dm()->ADOQuery12->first();
        Dialogs::pushFileName(base, 4);
        ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), nullptr, ExportMessage::A, nullptr);
        const QByteArray html = readAll(base + QStringLiteral(".htm"));
        // Two prices and their sum are looked for, so the rule has to hold in the footer as well
        // as in the records.
        for (const char* amount : {"12345.00", "0.50", "12345.50"})
            QVERIFY2(html.contains(QByteArray(QByteArray("<TD ALIGN=RIGHT NOWRAP>") + amount + "</TD>")),
                     amount);
        QVERIFY(html.contains("<TD ALIGN=CENTER NOWRAP>1</TD>")); // other columns as the grid has them
        const QByteArray rtf = readAll(base + QStringLiteral(".rtf"));
        for (const char* amount : {"12345.00", "0.50", "12345.50"})
            QVERIFY2(rtf.contains(QByteArray(QByteArray("\\qr ") + amount + "\\cell")), amount);
    }

    // At 15 twips to a pixel the five columns take 7500, 11250 and 22500 twips. The second is
    // still below the 11906 of the portrait page but no longer fits between its margins; the third
    // is wider than even the 16838 of the landscape page and has to shrink.
    void rtfTableFitsTheA4Page_data() {
        QTest::addColumn<int>("columnWidth"); // five columns of this many screen pixels
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<bool>("scaled");
        QTest::newRow("narrow: portrait as on screen") << 100 << false << false;
        QTest::newRow("wider than portrait: landscape") << 150 << true << false;
        QTest::newRow("wider than landscape: scaled") << 300 << true << true;
    }

    void rtfTableFitsTheA4Page() {
        QFETCH(int, columnWidth);
        QFETCH(bool, landscape);
        QFETCH(bool, scaled);
        // The table is built directly, without a grid or database, because layout depends only on
        // column widths and font size.
        ExportTable table;
        table.fontPointSize = 9;
        table.setColumns(QList<ExportTable::Column>(
            5, ExportTable::Column{QStringLiteral("列"), Qt::AlignLeft, columnWidth}));
        // Fills one row of five money cells. The number is the amount in ten-thousandths,
        // 12345.6789, and the text beside it is the form shown, rounded to two decimals.
        for (int c = 0; c < 5; ++c)
            table.addMoney(123456789, u"12345.68");
        const QString rtf = QString::fromLatin1(writeExport(ExportKind::Rtf, table));
        // Returns the number after the first occurrence of a control word. Digits must follow the
        // word directly, so a longer word that merely starts the same is not matched. A missing
        // word gives -1, which fails the checks for positive values below.
        auto control = [&rtf](const QString& word) {
            const auto m = QRegularExpression(QStringLiteral("\\\\%1(-?\\d+)").arg(word)).match(rtf);
            return m.hasMatch() ? m.captured(1).toInt() : -1;
        };
        const int paperWidth = control(QStringLiteral("paperw"));
        const int paperHeight = control(QStringLiteral("paperh"));
        // The shorter and the longer side are checked apart from the orientation, which is then
        // read from which of the two is the width.
        QCOMPARE(std::min(paperWidth, paperHeight), 11906); // A4
        QCOMPARE(std::max(paperWidth, paperHeight), 16838);
        QCOMPARE(paperWidth > paperHeight, landscape);
        QCOMPARE(rtf.contains(QStringLiteral("\\landscape")), landscape);
        QVERIFY(control(QStringLiteral("margt")) > 0 && control(QStringLiteral("margb")) > 0);
        const int printable =
            paperWidth - control(QStringLiteral("margl")) - control(QStringLiteral("margr"));
        QVERIFY(control(QStringLiteral("margl")) > 0 && control(QStringLiteral("margr")) > 0);
        // Each \cellx gives the position of a cell's right edge, not its width, so the largest one
        // is the width of the table.
        int tableWidth = 0;
        auto it = QRegularExpression(QStringLiteral("\\\\cellx(\\d+)")).globalMatch(rtf);
        while (it.hasNext())
            tableWidth = std::max(tableWidth, it.next().captured(1).toInt());
        QVERIFY2(tableWidth <= printable,
                 qPrintable(QStringLiteral("%1 > %2").arg(tableWidth).arg(printable)));
        // A screen pixel is 15 twips, so five columns of 100 pixels come to 7500 unscaled.
        // Anything less means the table was shrunk, which may happen only in the widest case.
        QCOMPARE(tableWidth < 5 * columnWidth * 15, scaled);
        // The font shrinks with the columns, so cells keep their lines.
        QCOMPARE(control(QStringLiteral("fs")) < 18, scaled);
        // RTF gives font sizes in half points: the 9 points set above are 18, and the lower bound
        // of 12 keeps scaled text at 6 points or more.
        QVERIFY(control(QStringLiteral("fs")) >= 12);
    }
};

// Provides main for this program. The moc output is included last because the Q_OBJECT class it
// belongs to must already be defined.
SD_TEST_MAIN(TestExport)
#include "test_export.moc"
