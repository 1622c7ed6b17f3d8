/*
 * Checks that a file being replaced is either completely new or exactly the old one, whatever
 * stops the writing. The tests go from the settings window and the grid export down to the writers
 * and writeFileAtomically. Most follow one pattern: put known old bytes in place, make the writing
 * fail through a size limit, a write budget or a killed child process, then compare the bytes and
 * list the folder for leftovers. Where the same export is repeated without the limit, it shows
 * that the limit alone caused the failure.
 */
#include "common/FileUtil.h"
#include "common/Gbk.h"
#include "common/ProgramFolder.h"
#include "gui/reports/ExportGridToFile.h"
#include "gui/reports/export/ExportWriters.h"
#include "gui/settings/Tdayinshezhi.h"
#include "reports/ExportTestGrid.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sd;

namespace {

// A file that cannot be opened reads as empty, so a target that has vanished fails the comparison
// with its old content.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeRaw(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Everything in `folder` except the failure log.
QStringList filesIn(const QString& folder) {
    // Hidden files are listed too, so that a leftover temporary file with a leading dot is
    // noticed.
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    files.removeAll(QStringLiteral("servicedesk.log"));
    return files;
}

} // namespace

class TestFileReplacement : public QObject {
    Q_OBJECT
private slots:
    void settingsSaveOnAFullDiskKeepsTheFile() {
        sdtest::ProgramFolderFixture fx;
        const QByteArray settings =
            toGbk(QStringLiteral("[数据库]\r\n密码=自定的密码\r\n[程序参数]\r\n打印端口=lpt1\r\n"
                                 "店铺名称=红星电脑\r\n广告语=\r\n背景=\r\n小票尾=谢谢\r\n"));
        writeRaw(settingsFilePath(), settings);
        Tdayinshezhi w;
        w.show();
        sdtest::typeInto(w.Edit1, QStringLiteral("红星电脑城东分店"));
        {
            // The limit is the size of the old file. The longer shop name adds four characters,
            // eight bytes in GBK, so the new content runs out of room only near its end, when most
            // of it has been written. The limit ends with the block, before the results are read.
            sdtest::DiskFull full(settings.size());
            sdtest::click(w.BitBtn1);
        }
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("保存失败！")});
        QCOMPARE(readAll(settingsFilePath()), settings);
        QCOMPARE(filesIn(fx.path()), QStringList{QStringLiteral("myini.ini")});
    }

    void exportOverAnExistingFileOnAFullDiskKeepsTheFile() {
        sdtest::ProgramFolderFixture fx;
        exporttest::addTwoSales(fx);
        auto grid = exporttest::makeSaleGrid(fx);
        Dialogs::FileDialog dialog = makeExportSaveDialog();
        const QString target = fx.file(QStringLiteral("sales.txt"));
        // 19 bytes repeated 200 times make 3800, far above the limit of 64 below, so a target that
        // was emptied or overwritten in place could not come out unchanged.
        const QByteArray old = QByteArray("an earlier export\r\n").repeated(200);
        writeRaw(target, old);
        // Queued before the export asks for a name, in place of a user's answer.
        Dialogs::pushFileName(target, 1);
        {
            sdtest::DiskFull full(64);
            ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), nullptr, ExportMessage::A, nullptr);
        }
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Error);
        QVERIFY2(Dialogs::shown()[0].text.startsWith(QStringLiteral("无法写入文件“")),
                 qPrintable(Dialogs::shown()[0].text));
        QCOMPARE(readAll(target), old);
        QCOMPARE(filesIn(fx.path()), QStringList{QStringLiteral("sales.txt")});
    }

    // Row count and limit belong together: they decide at which stage the writing fails. Changing
    // one of them can move the failure to another stage while the test still passes.
    void xlsxExportOnAFullDiskKeepsTheFile_data() {
        QTest::addColumn<int>("sales");
        QTest::addColumn<qint64>("limit");
        // Nothing fits.
        QTest::newRow("tiny") << 2 << qint64(64);
        // The packed file would fit, the library's temporary sheet does not: it must not be
        // taken for whole.
        QTest::newRow("temporary sheet cut") << 3000 << qint64(96 * 1024);
        // The sheet is cut while later rows are still being read.
        QTest::newRow("cut while reading") << 20000 << qint64(256 * 1024);
    }

    void xlsxExportOnAFullDiskKeepsTheFile() {
        QFETCH(int, sales);
        QFETCH(qint64, limit);
        sdtest::ProgramFolderFixture fx;
        // The recursion counts from 1 up to the bound value, which gives exactly `sales` rows.
        // Each row differs from the others: for i = 2 the customer is 客户2, the phone 0571-15838
        // and the price 20000.
        fx.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                               "insert into dinggou (id, 日期, 客户编号, 客户名称, 电话, 价格, 备注) "
                               "select i, '2026-05-01', i, '客户' || i, '0571-' || (i * 7919), i * 10000, "
                               "'备注 ' || i from n"),
                {sales});
        auto grid = exporttest::makeSaleGrid(fx);
        grid->setColumns(exporttest::saleColumnsWithDate());
        Dialogs::FileDialog dialog = makeExportSaveDialog();
        const QString target = fx.file(QStringLiteral("sales.xlsx"));
        const QByteArray old = QByteArray("an earlier export\r\n").repeated(200);
        writeRaw(target, old);
        Dialogs::pushFileName(target, 6);
        {
            sdtest::DiskFull full(limit);
            ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), nullptr, ExportMessage::A, nullptr);
        }
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].icon, Dialogs::Icon::Error);
        const QString text = Dialogs::shown()[0].text;
        // The message must name the file the user chose, not a temporary one, and give the lack of
        // disk space as the reason.
        QVERIFY2(text.startsWith(QStringLiteral("无法写入文件“%1”：").arg(QDir::toNativeSeparators(target))),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("磁盘空间")), qPrintable(text));
        QCOMPARE(readAll(target), old);
        QCOMPARE(filesIn(fx.path()), QStringList{QStringLiteral("sales.xlsx")});

        // With room the same export goes through.
        Dialogs::clearShown();
        // The failed export may have left the query part of the way through; the second one has to
        // begin at the first row to be whole.
        fx.dm()->ADOQuery12->first();
        Dialogs::pushFileName(target, 6);
        ExportGridToFile(grid.get(), dialog, QStringLiteral("file1"), nullptr, ExportMessage::A, nullptr);
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("导出数据成功！")});
        // An xlsx file is a zip archive, and these four bytes open its first entry. None of the
        // old text is left at the start.
        QVERIFY(readAll(target).startsWith("PK\x03\x04"));
        QCOMPARE(filesIn(fx.path()), QStringList{QStringLiteral("sales.xlsx")});
    }

    // The source hands over its rows in parts through `put`, which returns false once the writer
    // can take no more. A source that ignored this would read all 100 000 rows for a file that is
    // already lost.
    void xlsxWriterThatFailsStopsTheReading() {
        sdtest::ProgramFolderFixture fx;
        const QString target = fx.file(QStringLiteral("sales.xlsx"));
        const QByteArray old = QByteArray("an earlier export\r\n").repeated(200);
        writeRaw(target, old);
        int handed = 0;
        bool refused = false;
        QString error;
        // Starts as true, so that only a false returned by the writer can satisfy the check below.
        bool written = true;
        {
            sdtest::DiskFull full(64 * 1024);
            written = writeXlsxExportFile(
                [&](const auto& put) {
                    // 100 parts of 1 000 rows, each well over 64 KiB in the sheet.
                    for (int p = 0; p < 100 && !refused; ++p) {
                        ExportTable part;
                        part.setColumns({{QStringLiteral("备注")}, {QStringLiteral("编号")}});
                        // The footer, one cell for each of the two columns, comes with the first
                        // part only.
                        if (p == 0)
                            part.setFooter({ExportTable::Cell{ExportTable::Kind::Text, 0, 0, u"合计"},
                                            ExportTable::Cell{}});
                        for (int r = 0; r < 1000; ++r) {
                            part.addText(QStringLiteral("一行不短的备注文字 %1").arg(r));
                            // Numbers run on across the parts: row 5 of part 3 gets 3005.
                            part.addInteger(p * 1000 + r, QString::number(p * 1000 + r));
                        }
                        refused = !put(std::move(part));
                        if (!refused)
                            ++handed;
                    }
                },
                target, &error);
        }
        QVERIFY(!written);
        QVERIFY(refused);
        // The first part alone exceeds the limit, but a few more may be accepted before the
        // failure is noticed. Ten leaves room for that and is still far from the full 100.
        QVERIFY2(handed < 10, qPrintable(QString::number(handed)));
        QVERIFY2(error.contains(QStringLiteral("磁盘空间")), qPrintable(error));
        QCOMPARE(readAll(target), old);
        QCOMPARE(filesIn(fx.path()), QStringList{QStringLiteral("sales.xlsx")});
    }

    void exportKilledMidwayLeavesNoPartialFile_data() {
        // The kind travels as an int and is cast back where it is used, which spares registering
        // the enum as a column type.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("existing");
        QTest::newRow("csv, new file") << int(ExportKind::Csv) << false;
        QTest::newRow("csv over an earlier export") << int(ExportKind::Csv) << true;
        QTest::newRow("xlsx, new file") << int(ExportKind::Xlsx) << false;
        QTest::newRow("xlsx over an earlier export") << int(ExportKind::Xlsx) << true;
    }

    // The process dies while it writes (the file-size limit's SIGXFSZ, as kill -9 would): the
    // user's folder holds no file with a part of the customers in it.
    void exportKilledMidwayLeavesNoPartialFile() {
        QFETCH(int, kind);
        QFETCH(bool, existing);
        QTemporaryDir documents;
        const QString name =
            kind == int(ExportKind::Xlsx) ? QStringLiteral("客户.xlsx") : QStringLiteral("客户.csv");
        const QString target = documents.filePath(name);
        const QByteArray old = QByteArray("an earlier export\r\n").repeated(200);
        if (existing)
            writeRaw(target, old);
        ExportTable table;
        table.setColumns({{QStringLiteral("客户名称")}, {QStringLiteral("电话")}});
        // Enough rows to pass 64 KiB in either format, even packed; the size check at the end of
        // the test confirms it. The table is built before the fork, so parent and child export the
        // same data.
        for (int r = 0; r < 20000; ++r) {
            table.addText(QStringLiteral("客户%1").arg(r));
            table.addText(QStringLiteral("0571-%1").arg(r * 7919));
        }
        const pid_t child = ::fork();
        if (child == 0) {
            // If the signal were ignored, the write would merely fail with EFBIG and the writer
            // could tidy up. The default action ends the process on the spot.
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            // Only the soft limit is lowered, and only in the child; the parent can write the full
            // file later.
            limit.rlim_cur = 64 * 1024;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            writeExportFile(ExportKind(kind), table, target, nullptr, nullptr);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // A child that got through the export leaves by _exit(0) and fails this check, so the test
        // cannot pass without a real interruption.
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ, qPrintable(QString::number(status)));
        // No code of the child runs after the signal, so a partial file with a name in this folder
        // would still be listed here.
        QCOMPARE(QDir(documents.path()).entryList(QDir::Files | QDir::Hidden),
                 existing ? QStringList{name} : QStringList());
        if (existing)
            QCOMPARE(readAll(target), old);

        // Unhindered, the same export is whole and alone.
        QString error;
        QVERIFY2(writeExportFile(ExportKind(kind), table, target, nullptr, &error), qPrintable(error));
        // Proves that the complete export is larger than the child's limit.
        QVERIFY(QFileInfo(target).size() > 64 * 1024);
        QCOMPARE(QDir(documents.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }

    // The data is 100 000 bytes in blocks of 1000. A budget of 0 stops the first block; one of
    // 99999 lets 99 blocks through and falls a single byte short in the last.
    void replacementKeepsTheModeAndFailsWhole_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("none") << QString();
        QTest::newRow("first write") << QStringLiteral("budget:0");
        QTest::newRow("last write") << QStringLiteral("budget:99999");
        QTest::newRow("writer gives up") << QStringLiteral("writer");
        QTest::newRow("check refuses") << QStringLiteral("check");
    }

    void replacementKeepsTheModeAndFailsWhole() {
        QFETCH(QString, fault);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("data.bin"));
        writeRaw(target, "old");
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0600) == 0);
        const QByteArray bytes(100000, 'n');
        if (fault.startsWith(QStringLiteral("budget:")))
            setWriteBudgetForTesting(fault.section(QLatin1Char(':'), 1).toLongLong());
        QString error;
        // The first callback fills a temporary file, the second inspects it by its path before it
        // may take the target's place. Either can stop the replacement by returning false with a
        // reason.
        const bool ok = writeFileAtomically(
            target,
            [&](QIODevice& out, QString* why) {
                // The writer reports success even when its writes failed, so writeFileAtomically
                // has to notice the device's error by itself.
                for (int at = 0; at < bytes.size(); at += 1000)
                    out.write(bytes.constData() + at, 1000); // results ignored on purpose
                if (fault == QStringLiteral("writer"))
                    *why = QStringLiteral("gave up");
                return fault != QStringLiteral("writer");
            },
            &error,
            [&](const QString& temp, QString* why) {
                // Reads the file through its name, not through the open device, so the data must
                // have left the program's buffers by the time this runs.
                if (readAll(temp) != bytes)
                    *why = QStringLiteral("the copy differs");
                else if (fault == QStringLiteral("check"))
                    *why = QStringLiteral("refused");
                return why->isEmpty();
            });
        // Lifts the budget before the first check, since a failed check returns at once and would
        // leave it in force for later tests.
        setWriteBudgetForTesting(-1);
        // Only the row without a fault may succeed. Mode and folder content are the same for every
        // row, whether the target was replaced or kept.
        QCOMPARE(ok, fault.isEmpty());
        QCOMPARE(readAll(target), fault.isEmpty() ? bytes : QByteArray("old"));
        QCOMPARE(fileMode(target), 0600);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("data.bin")});
        // The reason must be the full disk, not the "the copy differs" that the check would give
        // for a file cut short.
        if (fault.startsWith(QStringLiteral("budget:")))
            QVERIFY2(error.contains(QStringLiteral("No space left")), qPrintable(error));
    }
};

SD_TEST_MAIN(TestFileReplacement)
#include "test_filereplacement.moc"
