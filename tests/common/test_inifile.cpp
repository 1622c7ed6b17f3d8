/*
 * Checks that a settings file in the Chinese GBK encoding can be read and rewritten without harm
 * to text that other programs put there. The file tests lay down raw bytes with QFile, go through
 * IniFile, and then compare either the values read back or the bytes now on disk. Each of them
 * works in a temporary folder of its own, so they share no state and need no order. The last tests
 * leave files aside and check the conversion functions that the expected bytes are built with.
 */
#include "common/Gbk.h"
#include "common/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

class TestIniFile : public QObject {
    Q_OBJECT
private slots:
    // The bytes go in through QFile and not through writeString, so a mistake shared by IniFile's
    // reader and writer could not hide here.
    void readsGbkWrittenByAnotherProgram() {
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("myini.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(toGbk(QStringLiteral("[其他]\r\n甲=乙\r\n[程序参数]\r\n店铺名称=红星电脑\r\n广告语=\r\n")));
        // Closing flushes QFile's buffer; until then the text may not be on disk for IniFile to
        // find.
        f.close();
        IniFile ini(path);
        QCOMPARE(ini.readString(kProgramSection, QStringLiteral("店铺名称"), QStringLiteral("默认")),
                 QStringLiteral("红星电脑"));
        // Present but empty is not missing.
        QCOMPARE(ini.readString(kProgramSection, QStringLiteral("广告语"), QStringLiteral("默认")),
                 QString());
        // This key is nowhere in the section, so the default comes back, unlike the empty value
        // above.
        QCOMPARE(ini.readString(kProgramSection, QStringLiteral("背景"), QStringLiteral("默认")),
                 QStringLiteral("默认"));
        // The same file holds a second section in front of the program's own; its key is found by
        // section name, not by position.
        QCOMPARE(ini.readString(QStringLiteral("其他"), QStringLiteral("甲")), QStringLiteral("乙"));
    }

    void missingFileGivesDefaultsAndFirstWriteCreatesIt() {
        QTemporaryDir dir;
        IniFile ini(dir.filePath(QStringLiteral("myini.ini")));
        QCOMPARE(ini.readString(kProgramSection, QStringLiteral("订购付款"), QStringLiteral("已付款")),
                 QStringLiteral("已付款"));
        QVERIFY(ini.writeString(kProgramSection, QStringLiteral("订购付款"), QStringLiteral("未付款")));
        QFile f(ini.path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The new file starts directly with the section header: no blank line in front, and CRLF
        // after each line, the last one included.
        QCOMPARE(f.readAll(), toGbk(QStringLiteral("[程序参数]\r\n订购付款=未付款\r\n")));
    }

    // Three writes, three cases: a key that exists is changed in its place, a new key joins its
    // section, and a new section goes to the end of the file.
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
        // The new key has to land after 广告语 but before the blank line that parts the section from
        // [打印].
        QVERIFY(ini.writeString(kProgramSection, QStringLiteral("维修付款"), QStringLiteral("未付款")));
        QVERIFY(ini.writeString(QStringLiteral("新节"), QStringLiteral("键"), QStringLiteral("值")));
        // Opened again by name after the writes, so this reads what is at the path now.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(*fromGbk(f.readAll()),
                 QStringLiteral(
                     "; 注释\r\n[程序参数]\r\n店铺名称=丙\r\n广告语=乙\r\n维修付款=未付款\r\n\r\n[打印]\r\n"
                     "端口=lpt2\r\n\r\n[新节]\r\n键=值\r\n"));
    }

    void unwritableFileFailsWithoutCrash() {
        QTemporaryDir dir;
        // A folder where the file should be: cannot be written, even as root.
        QString path = dir.filePath(QStringLiteral("myini.ini"));
        // mkpath makes a folder with the very name the settings file would have.
        QVERIFY(QDir().mkpath(path));
        IniFile ini(path);
        QString error;
        QVERIFY(!ini.writeString(kProgramSection, QStringLiteral("店铺名称"), QStringLiteral("甲"), &error));
        QVERIFY(!error.isEmpty());
        // A failed write must not show up in later reads: the default comes back, not 甲.
        QCOMPARE(ini.readString(kProgramSection, QStringLiteral("店铺名称"), QStringLiteral("默认")),
                 QStringLiteral("默认"));
    }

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
        QCOMPARE(ini.readString(kProgramSection, QStringLiteral("店铺名称")), QStringLiteral("红星电脑"));
        QCOMPARE(ini.readString(QStringLiteral("数据库"), QStringLiteral("密码")), QStringLiteral("秘密"));
        // One replacement character for each bad byte, so two here; the line break after them
        // still ends the value.
        QCOMPARE(ini.readString(QStringLiteral("other"), QStringLiteral("note")),
                 QStringLiteral("\uFFFD\uFFFD"));

        QVERIFY(ini.writeString(kProgramSection, QStringLiteral("广告语"), QStringLiteral("新品")));
        QVERIFY(ini.writeString(QStringLiteral("数据库"), QStringLiteral("类型"), QStringLiteral("文件")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The expected file is derived from the original bytes, not from decoded text, because
        // decoding would already have lost FF, FE and 81. Only the one value is swapped, and the
        // line that ends in a bare LF keeps it.
        QByteArray expected = before;
        expected.replace(toGbk(QStringLiteral("广告语=欢迎")), toGbk(QStringLiteral("广告语=新品")));
        // The old last line had no break, so one is put in before the new key; the new line then
        // ends with its own.
        expected += toGbk(QStringLiteral("\r\n类型=文件\r\n"));
        QCOMPARE(f.readAll(), expected);
    }

    void charactersOutsideGbkAreKept() {
        QTemporaryDir dir;
        IniFile ini(dir.filePath(QStringLiteral("myini.ini")));
        // ® has no GBK code, so a purely GBK writer could not bring this name back.
        const QString name = QStringLiteral("新星®电脑");
        QVERIFY(ini.writeString(kProgramSection, QStringLiteral("店铺名称"), name));
        QCOMPARE(ini.readString(kProgramSection, QStringLiteral("店铺名称")), name);
        QFile f(ini.path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // GBK bytes for what GBK holds, GB18030's four bytes for ®.
        QCOMPARE(f.readAll(), toGbk(QStringLiteral("[程序参数]\r\n店铺名称=新星")) + "\x81\x30\x85\x33" +
                                  toGbk(QStringLiteral("电脑\r\n")));
    }

    // Each row is checked in both directions, so the bytes must be the one form the encoder picks
    // and also decode to the same text.
    void gbkAndGb18030_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("gb18030");
        QTest::newRow("GBK text") << QStringLiteral("岚微电脑公司 ABC 123 “引号”！")
                                  << toGbk(QStringLiteral("岚微电脑公司 ABC 123 “引号”！"));
        QTest::newRow("euro as in code page 936") << QStringLiteral("€") << QByteArray("\x80");
        // ® is U+00AE, 46 above U+0080. Three characters in between have two-byte codes, which
        // leaves index 43: third byte 81 + 4 = 85, fourth byte 30 + 3 = 33 (hex).
        QTest::newRow("registered") << QStringLiteral("a®") << QByteArray("a\x81\x30\x85\x33");
        // QString holds this character as two UTF-16 units that must be encoded as one. 1F600 -
        // 10000 (hex) is 62976 = 4 * 12600 + 9 * 1260 + 123 * 10 + 6, which gives 94 39 FC 36.
        QTest::newRow("beyond the BMP")
            << QStringLiteral("中\U0001F600") << QByteArray("\xD6\xD0\x94\x39\xFC\x36");
    }

    void gbkAndGb18030() {
        QFETCH(QString, text);
        QFETCH(QByteArray, gb18030);
        QCOMPARE(toGb18030(text), gb18030);
        QCOMPARE(fromGb18030(gb18030), text);
    }

    void gbkStaysStrictAndGb18030ReadingLenient() {
        QCOMPARE(toGbk(QStringLiteral("中")), QByteArray("\xD6\xD0"));
        QCOMPARE(*fromGbk(toGbk(QStringLiteral("岚微“引号”"))), QStringLiteral("岚微“引号”"));
        // The strict encoder puts a question mark for what GBK lacks, where toGb18030 would write
        // four bytes.
        QCOMPARE(toGbk(QStringLiteral("a®b")), QByteArray("a?b"));
        // A bad byte stands alone: the characters around it are read as ever.
        QCOMPARE(fromGb18030("\xFF" + toGbk(QStringLiteral("中")) + "\x81"),
                 QStringLiteral("\uFFFD中\uFFFD"));
    }
};

// No widgets are used, so a QCoreApplication is enough and no display is needed. The .moc is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestIniFile)
#include "test_inifile.moc"
