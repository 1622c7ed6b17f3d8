#include "common/DatabaseStamp.h"
#include "common/FailureText.h"
#include "common/IsolatedChild.h"
#include "common/ProgramFolder.h"
#include "db/DatabasePassword.h"
#include "db/ShopSchema.h"
#include "gui/app/TMAIN.h"
#include "support/DamagedFiles.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include "platform/File.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace sd;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString kCrashed =
    QStringLiteral("读取文件的进程异常终止（信号11）：文件已损坏，或读取所需的内存超过了限制");

// Puts a damaged file of `kind` where the database was, the program being shut.
bool damageDatabase(const QString& kind) {
    const QString path = databasePath();
    if (kind == QStringLiteral("pagesize"))
        return sdtest::writeForeignPageSizeFile(path, databasePassword());
    return sdtest::writeSchemaTypeMismatchFile(path, databasePassword(), QStringLiteral("维修项目"), kind);
}

} // namespace

// A database the program did not leave there is read in a child before the program opens it.
class TestForeignFile : public QObject {
    Q_OBJECT
private slots:
    void startRefusesADamagedDatabaseWithItsCause_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cause");
        QTest::newRow("a page size the codec does not use") << QStringLiteral("pagesize") << kCrashed;
        QTest::newRow("a table's schema row naming a view")
            << QStringLiteral("view") << QStringLiteral("数据库结构不正确（“维修项目”不是数据表）");
    }

    void startRefusesADamagedDatabaseWithItsCause() {
        QFETCH(QString, kind);
        QFETCH(QString, cause);
        sdtest::ProgramFolderFixture fx(false);
        QVERIFY(damageDatabase(kind));
        const QByteArray damaged = readAll(databasePath());
        TMAIN main;
        QVERIFY(!main.FormCreate());
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("无法连接到指定的数据库！请重试！")});
        QVERIFY2(Dialogs::shown().last().detail == cause ||
                     sdtest::namesChildCause(Dialogs::shown().last().detail, cause),
                 qPrintable(Dialogs::shown().last().detail));
        QVERIFY(!DM1->ADOConnection1.isOpen());
        QCOMPARE(readAll(databasePath()), damaged);
    }

    // The built program itself: it says why and waits at its message instead of dying.
    void realProgramLivesOnAFileThatCrashesSQLite() {
        sdtest::ProgramFolderFixture fx(false);
        const QString program = fx.file(QStringLiteral("servicedesk" SD_EXECUTABLE_SUFFIX));
        QVERIFY(QFile::copy(QStringLiteral(SD_BINARY_DIR "/servicedesk" SD_EXECUTABLE_SUFFIX), program));
        QVERIFY(damageDatabase(QStringLiteral("pagesize")));
        QTemporaryDir temp;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(program, {});
        QVERIFY(process.waitForStarted());
        // The message box logs what it shows: the connection failure with the child's cause.
        const QString log = fx.file(QFileInfo(failureLogPath()).fileName());
        QTRY_VERIFY_WITH_TIMEOUT(sdtest::namesChildCause(QString::fromUtf8(readAll(log)), kCrashed), 30000);
        QVERIFY(QString::fromUtf8(readAll(log)).contains(QStringLiteral("无法连接到指定的数据库！请重试！")));
        QCOMPARE(process.state(), QProcess::Running);
        process.kill();
        QVERIFY(process.waitForFinished(30000));
    }

    // Last: it replaces the check's job for the rest of this process.
    void theFileTheProgramLastClosedOpensWithoutAChild() {
        if (sdtest::runsOnWindows())
            QSKIP(
                "a job registered once main() runs never reaches a Windows child, the program started again: "
                "the Linux run covers the stamp");
        sdtest::ProgramFolderFixture fx;
        fx.dm()->disconnectDatabase();
        QVERIFY(databaseStampMatches(databasePath()));
        // From here a child that ran would refuse every file.
        registerChildJob(kShopDatabaseCheckJob, [](const QStringList&, int fd) {
            const QByteArray text = QStringLiteral("子进程拒绝").toUtf8();
            return platform::writeFile(fd, text.constData(), text.size()) == text.size() ? 1 : 2;
        });
        QString error;
        QVERIFY2(fx.dm()->connectDatabase(&error), qPrintable(error));
        fx.dm()->disconnectDatabase();
        QVERIFY2(fx.dm()->connectDatabase(&error), qPrintable(error));
        fx.dm()->disconnectDatabase();

        // The same file touched by something else: now the child reads it first.
        QFile touched(databasePath());
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(QDateTime::fromSecsSinceEpoch(1), QFileDevice::FileModificationTime));
        touched.close();
        QVERIFY(!databaseStampMatches(databasePath()));
        QVERIFY(!fx.dm()->connectDatabase(&error));
        QCOMPARE(error, QStringLiteral("子进程拒绝"));
        // No stamp at all, as after a crash of the program: the same.
        QFile::remove(databaseStampPath(databasePath()));
        QVERIFY(!fx.dm()->connectDatabase(&error));
        QCOMPARE(error, QStringLiteral("子进程拒绝"));
    }
};

SD_TEST_MAIN(TestForeignFile)
#include "test_foreignfile.moc"
