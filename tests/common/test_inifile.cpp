// links: data
#include "common/Gbk.h"
#include "common/IniFile.h"
#include "support/DataSupport.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <sys/stat.h>

using namespace sd;

// Qt Test runs each private slot as a test and feeds the slot of the same name from its _data
// slot, row by row. Tests that need a file put it in a temporary folder of their own, so none
// depends on what another left behind. Most inputs and results go through QFile as raw bytes, so
// an error that IniFile makes alike in writing and reading still shows.
class TestIniFile : public QObject {
    Q_OBJECT
private slots:
    void readsGbkWrittenByAnotherProgram() {
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("myini.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(toGbk(QStringLiteral("[其他]\r\n甲=乙\r\n[程序参数]\r\n店铺名称=红星电脑\r\n广告语=\r\n")));
        // Closing flushes QFile's buffer; without it IniFile could find an empty or partial file.
        f.close();
        IniFile ini(path);
        QCOMPARE(ini.readString(kProgramSection, QStringLiteral("店铺名称"), QStringLiteral("默认")),
                 QStringLiteral("红星电脑"));
        // Present but empty is not missing.
        QCOMPARE(ini.readString(kProgramSection, QStringLiteral("广告语"), QStringLiteral("默认")),
                 QString());
        // The key is in no section of the file, so the caller's default comes back, unlike the
        // empty value above.
        QCOMPARE(ini.readString(kProgramSection, QStringLiteral("背景"), QStringLiteral("默认")),
                 QStringLiteral("默认"));
        QCOMPARE(ini.readString(QStringLiteral("其他"), QStringLiteral("甲")), QStringLiteral("乙"));
    }

    // IniFile may be made for a path where nothing exists yet. Reading does not need the file, and
    // writeString makes it with the section header and the key.
    void missingFileGivesDefaultsAndFirstWriteCreatesIt() {
        QTemporaryDir dir;
        IniFile ini(dir.filePath(QStringLiteral("myini.ini")));
        QCOMPARE(ini.readString(kProgramSection, QStringLiteral("订购付款"), QStringLiteral("已付款")),
                 QStringLiteral("已付款"));
        QVERIFY(ini.writeString(kProgramSection, QStringLiteral("订购付款"), QStringLiteral("未付款")));
        QFile f(ini.path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The whole file is compared: in an empty file the header comes first with no blank line
        // before it, and both lines end in CRLF.
        QCOMPARE(f.readAll(), toGbk(QStringLiteral("[程序参数]\r\n订购付款=未付款\r\n")));
    }

    // Three kinds of write on one file: a key that exists, a new key in an existing section and a
    // key in a new section. Comments, blank lines and foreign sections have to survive all three
    // in their old order.
    void writeKeepsOtherSectionsKeysAndOrder() {
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("myini.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(toGbk(QStringLiteral(
            "; 注释\r\n[程序参数]\r\n店铺名称=甲\r\n广告语=乙\r\n\r\n[打印]\r\n端口=lpt2\r\n")));
        f.close();
        IniFile ini(path);
        QVERIFY(ini.writeString(kProgramSection, QStringLiteral("店铺名称"), QStringLiteral("丙")));
        // A new key goes right below the last key of its section, before the blank line that parts
        // it from [打印], not after that blank line.
        QVERIFY(ini.writeString(kProgramSection, QStringLiteral("维修付款"), QStringLiteral("未付款")));
        // A new section goes to the end of the file, parted from the text before it by one blank
        // line.
        QVERIFY(ini.writeString(QStringLiteral("新节"), QStringLiteral("键"), QStringLiteral("值")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(*fromGbk(f.readAll()),
                 QStringLiteral(
                     "; 注释\r\n[程序参数]\r\n店铺名称=丙\r\n广告语=乙\r\n维修付款=未付款\r\n\r\n[打印]\r\n"
                     "端口=lpt2\r\n\r\n[新节]\r\n键=值\r\n"));
    }

    // A failed write returns false and fills the error text, and reading the same path afterwards
    // still gives the default.
    void unwritableFileFailsWithoutCrash() {
        QTemporaryDir dir;
        // A folder where the file should be: cannot be written, even as root.
        QString path = dir.filePath(QStringLiteral("myini.ini"));
        QVERIFY(QDir().mkpath(path));
        IniFile ini(path);
        QString error;
        QVERIFY(!ini.writeString(kProgramSection, QStringLiteral("店铺名称"), QStringLiteral("甲"), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(ini.readString(kProgramSection, QStringLiteral("店铺名称"), QStringLiteral("默认")),
                 QStringLiteral("默认"));
    }

    // A write may change the bytes of its own line and nothing else. Reading turns each bad byte
    // into U+FFFD, so a file rebuilt from decoded text would lose \xFF, \xFE and \x81 for good;
    // the comparison with the old bytes would catch that.
    void badBytesElsewhereAreKeptByteForByte() {
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("myini.ini"));
        // Another program's section with bytes that are no GBK, a line with LF only and a
        // last line without a break.
        const QByteArray before = "[other]\r\nnote=\xFF\xFE\r\nx=\x81\r\n" +
                                  toGbk(QStringLiteral("[程序参数]\r\n店铺名称=红星电脑\n广告语=欢迎\r\n"
                                                       "[数据库]\r\n密码=秘密"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
        f.close();
        IniFile ini(path);
        // This line ends in a bare LF. Were that not taken as a break, the value would run on into
        // the 广告语 line.
        QCOMPARE(ini.readString(kProgramSection, QStringLiteral("店铺名称")), QStringLiteral("红星电脑"));
        QCOMPARE(ini.readString(QStringLiteral("数据库"), QStringLiteral("密码")), QStringLiteral("秘密"));
        // Two bad bytes give two replacement characters, one for each, and do not make the rest of
        // the file unreadable.
        QCOMPARE(ini.readString(QStringLiteral("other"), QStringLiteral("note")),
                 QStringLiteral("\uFFFD\uFFFD"));

        QVERIFY(ini.writeString(kProgramSection, QStringLiteral("广告语"), QStringLiteral("新品")));
        // The last line has no break, so one must be added before the new key; otherwise the new
        // key would become part of the 密码 value.
        QVERIFY(ini.writeString(QStringLiteral("数据库"), QStringLiteral("类型"), QStringLiteral("文件")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The expected bytes are the old ones with one value exchanged and one line added, so the
        // bad bytes and the bare LF have to be there still.
        QByteArray expected = before;
        expected.replace(toGbk(QStringLiteral("广告语=欢迎")), toGbk(QStringLiteral("广告语=新品")));
        expected += toGbk(QStringLiteral("\r\n类型=文件\r\n"));
        QCOMPARE(f.readAll(), expected);
    }

    // toGbk would turn ® into a question mark, so the shop name comes back whole only if the file
    // is written in GB18030, whose bytes for 新星 and 电脑 are the same as in GBK.
    void charactersOutsideGbkAreKept() {
        QTemporaryDir dir;
        IniFile ini(dir.filePath(QStringLiteral("myini.ini")));
        const QString name = QStringLiteral("新星®电脑");
        QVERIFY(ini.writeString(kProgramSection, QStringLiteral("店铺名称"), name));
        QCOMPARE(ini.readString(kProgramSection, QStringLiteral("店铺名称")), name);
        QFile f(ini.path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // GBK bytes for what GBK holds, GB18030's four bytes for ®.
        QCOMPARE(f.readAll(), toGbk(QStringLiteral("[程序参数]\r\n店铺名称=新星")) + "\x81\x30\x85\x33" +
                                  toGbk(QStringLiteral("电脑\r\n")));
    }

    // The same settings saved by this program (GBK, GB18030 for ®) and by a Unicode editor. The
    // 小票尾 line alone would be valid UTF-8 in GBK too: the whole file decides.
    void everyEncodingReadsAndWritesAlike_data() {
        // A row gives the bytes put before the text and whether the text is UTF-8. Without a mark
        // the encoding has to be found from the content alone.
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<bool>("utf8");
        QTest::newRow("GBK") << QByteArray() << false;
        QTest::newRow("UTF-8") << QByteArray() << true;
        QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF") << true;
    }

    void everyEncodingReadsAndWritesAlike() {
        QFETCH(QByteArray, mark);
        QFETCH(bool, utf8);
        // The same function makes the input and the expected output, so a write that changes to
        // another encoding fails in the row concerned.
        const auto encode = [utf8](const QString& text) { return utf8 ? text.toUtf8() : toGb18030(text); };
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("myini.ini"));
        const QByteArray before =
            mark + encode(QStringLiteral("; 设置\r\n[程序参数]\r\n店铺名称=红星电脑®\r\n广告语=欢迎光临\n"
                                         "小票尾=品示\r\n[数据库]\r\n类型=PostgreSQL\r\n主机=服务器"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
        f.close();
        IniFile ini(path);
        // Reads six keys in a fixed order with "-" as default. The fourth, 维修付款, is missing at
        // first and so gives "-" until it is written below.
        const auto readAll = [&ini] {
            QStringList values;
            for (const char* key : {"店铺名称", "广告语", "小票尾", "维修付款"})
                values << ini.readString(kProgramSection, QString::fromUtf8(key), QStringLiteral("-"));
            for (const char* key : {"类型", "主机"})
                values << ini.readString(QStringLiteral("数据库"), QString::fromUtf8(key),
                                         QStringLiteral("-"));
            return values;
        };
        QCOMPARE(ini.readError(), QString());
        QCOMPARE(readAll(),
                 QStringList({QStringLiteral("红星电脑®"), QStringLiteral("欢迎光临"), QStringLiteral("品示"),
                              QStringLiteral("-"), QStringLiteral("PostgreSQL"), QStringLiteral("服务器")}));

        // © is outside GBK as well, so the new value needs four bytes in the GBK row and UTF-8 in
        // the other two.
        QVERIFY(ini.writeString(kProgramSection, QStringLiteral("广告语"), QStringLiteral("新品上市©")));
        QVERIFY(ini.writeString(kProgramSection, QStringLiteral("维修付款"), QStringLiteral("未付款")));
        QByteArray expected = before;
        // The pattern leaves out the line's break, so the bare LF after 广告语 has to outlive the
        // change of its value.
        expected.replace(encode(QStringLiteral("广告语=欢迎光临")),
                         encode(QStringLiteral("广告语=新品上市©")));
        // The new key is expected after 小票尾, the last key of its section. The file's last line
        // stays without a break, because nothing is added behind it.
        expected.replace(encode(QStringLiteral("小票尾=品示\r\n")),
                         encode(QStringLiteral("小票尾=品示\r\n维修付款=未付款\r\n")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), expected);
        f.close();
        QCOMPARE(readAll(), QStringList({QStringLiteral("红星电脑®"), QStringLiteral("新品上市©"),
                                         QStringLiteral("品示"), QStringLiteral("未付款"),
                                         QStringLiteral("PostgreSQL"), QStringLiteral("服务器")}));
    }

    // Pure ASCII is the same in GBK and UTF-8, so the old content does not settle the encoding.
    // This fixes the choice: Chinese text added to such a file is written in GBK.
    void plainAsciiIsWrittenInGbk() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("myini.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[other]\r\nport=lpt2\r\n");
        f.close();
        IniFile ini(path);
        QVERIFY(ini.writeString(kProgramSection, QStringLiteral("店铺名称"), QStringLiteral("红星电脑")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), "[other]\r\nport=lpt2\r\n" +
                                  toGbk(QStringLiteral("\r\n[程序参数]\r\n店铺名称=红星电脑\r\n")));
    }

    // A file that cannot be read is a file without keys to every reader, and no write replaces it
    // with the one key written.
    void unreadableFileIsNeverWrittenOver_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("over 1 MB") << QStringLiteral("large")
                                   << QStringLiteral("设置文件myini.ini过大（超过1 MB），无法读取");
        // The limit itself is still allowed: the empty error marks this row as one that must be
        // read normally.
        QTest::newRow("exactly 1 MB") << QStringLiteral("limit") << QString();
        QTest::newRow("folder") << QStringLiteral("folder")
                                << QStringLiteral("设置文件myini.ini不是普通文件，无法读取");
        QTest::newRow("FIFO") << QStringLiteral("fifo")
                              << QStringLiteral("设置文件myini.ini不是普通文件，无法读取");
    }

    void unreadableFileIsNeverWrittenOver() {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("myini.ini"));
        QByteArray before;
        if (kind == QStringLiteral("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QStringLiteral("fifo")) {
            // Opening a FIFO for reading normally blocks until a writer comes, so IniFile has to
            // refuse it without waiting.
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else {
            // The key stands before a long comment line, so a file of just the permitted size
            // still has a value to find.
            before = toGbk(QStringLiteral("[数据库]\r\n类型=PostgreSQL\r\n;"));
            // The text so far is 28 bytes and the closing CRLF takes 2, so kMaxSettingsFileSize -
            // 30 filler bytes reach the limit exactly. The "large" row adds one more and is over
            // by a single byte.
            before +=
                QByteArray(kMaxSettingsFileSize - before.size() - 2 + (kind == QStringLiteral("large")), 'x');
            before += "\r\n";
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        IniFile ini(path);
        QString writeError;
        {
            // The watchdog exists in the FIFO row alone and covers the reads and the write; the
            // check at the end of the block asks whether it had to step in.
            std::optional<sdtest::FifoWatchdog> watchdog;
            if (kind == QStringLiteral("fifo"))
                watchdog.emplace(path);
            QCOMPARE(ini.readError(), error);
            QCOMPARE(ini.readString(QStringLiteral("数据库"), QStringLiteral("类型"), QStringLiteral("-")),
                     error.isEmpty() ? QStringLiteral("PostgreSQL") : QStringLiteral("-"));
            // The row at the limit is not written, so its writeError stays empty and equals its
            // empty error below.
            if (!error.isEmpty())
                QVERIFY(!ini.writeString(kProgramSection, QStringLiteral("店铺名称"), QStringLiteral("甲"),
                                         &writeError));
            QVERIFY2(!watchdog || !watchdog->fired(), "blocked on the FIFO");
        }
        // A refused write gives the same message as the failed read, so the user learns why the
        // file is unusable.
        QCOMPARE(writeError, error);
        const QFileInfo info(path);
        // What stood at the path must still be there: a folder remains a folder, and for the FIFO
        // both isDir and isFile are false. A write that put a new file in its place would show
        // here.
        QCOMPARE(info.isDir(), kind == QStringLiteral("folder"));
        QCOMPARE(info.isFile(), kind == QStringLiteral("large") || kind == QStringLiteral("limit"));
        if (info.isFile()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll() == before);
        }
    }

    void gbkAndGb18030_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("gb18030");
        QTest::newRow("GBK text") << QStringLiteral("岚微电脑公司 ABC 123 “引号”！")
                                  << toGbk(QStringLiteral("岚微电脑公司 ABC 123 “引号”！"));
        // The euro sign is the single byte 0x80 here, so toGb18030 and fromGb18030 have to agree
        // on that byte in both directions.
        QTest::newRow("euro as in code page 936") << QStringLiteral("€") << QByteArray("\x80");
        QTest::newRow("registered") << QStringLiteral("a®") << QByteArray("a\x81\x30\x85\x33");
        // U+1F600 lies 62976 above U+10000. In steps of 12600, 1260 and 10 that is 4, 9, 123 and
        // 6, added to 0x90, 0x30, 0x81 and 0x30: 94 39 FC 36.
        QTest::newRow("beyond the BMP")
            << QStringLiteral("中\U0001F600") << QByteArray("\xD6\xD0\x94\x39\xFC\x36");
    }

    void gbkAndGb18030() {
        QFETCH(QString, text);
        QFETCH(QByteArray, gb18030);
        QCOMPARE(toGb18030(text), gb18030);
        QCOMPARE(fromGb18030(gb18030), text);
    }

    // toGbk puts a question mark for what GBK lacks, so text that must not be lost needs
    // toGb18030. fromGb18030 does not fail on bad input but marks it.
    void gbkStaysStrictAndGb18030ReadingLenient() {
        QCOMPARE(toGbk(QStringLiteral("中")), QByteArray("\xD6\xD0"));
        QCOMPARE(*fromGbk(toGbk(QStringLiteral("岚微“引号”"))), QStringLiteral("岚微“引号”"));
        QCOMPARE(toGbk(QStringLiteral("a®b")), QByteArray("a?b"));
        // A bad byte stands alone: the characters around it are read as ever.
        QCOMPARE(fromGb18030("\xFF" + toGbk(QStringLiteral("中")) + "\x81"),
                 QStringLiteral("\uFFFD中\uFFFD"));
    }
};

SD_TEST_GUILESS_MAIN(TestIniFile)
#include "test_inifile.moc"
