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
    void readsGbkWrittenByAnotherProgram() {
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("myini.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(toGbk(QStringLiteral("[其他]\r\n甲=乙\r\n[程序参数]\r\n店铺名称=红星电脑\r\n广告语=\r\n")));
        f.close();
        IniFile ini(path);
        QCOMPARE(ini.readString(kProgramSection, QStringLiteral("店铺名称"), QStringLiteral("默认")),
                 QStringLiteral("红星电脑"));
        // Present but empty is not missing.
        QCOMPARE(ini.readString(kProgramSection, QStringLiteral("广告语"), QStringLiteral("默认")),
                 QString());
        QCOMPARE(ini.readString(kProgramSection, QStringLiteral("背景"), QStringLiteral("默认")),
                 QStringLiteral("默认"));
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
        QCOMPARE(f.readAll(), toGbk(QStringLiteral("[程序参数]\r\n订购付款=未付款\r\n")));
    }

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
        QVERIFY(ini.writeString(kProgramSection, QStringLiteral("维修付款"), QStringLiteral("未付款")));
        QVERIFY(ini.writeString(QStringLiteral("新节"), QStringLiteral("键"), QStringLiteral("值")));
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
        QVERIFY(QDir().mkpath(path));
        IniFile ini(path);
        QString error;
        QVERIFY(!ini.writeString(kProgramSection, QStringLiteral("店铺名称"), QStringLiteral("甲"), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(ini.readString(kProgramSection, QStringLiteral("店铺名称"), QStringLiteral("默认")),
                 QStringLiteral("默认"));
    }

    void gbkRoundTrip() {
        QString text = QStringLiteral("岚微电脑公司 ABC 123 “引号”！");
        QCOMPARE(*fromGbk(toGbk(text)), text);
        QCOMPARE(toGbk(QStringLiteral("中")), QByteArray("\xD6\xD0"));
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "test_inifile.moc"
