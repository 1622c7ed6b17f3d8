// labels: backends
#include "common/FailureText.h"
#include "common/FileUtil.h"
#include "common/Logging.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>

using namespace sd;

namespace {

QString readLog(const QString& path) {
    QFile log(path);
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

// Leaves the rules as a developer's environment would not have set them.
struct LoggingRules {
    explicit LoggingRules(const QString& rules) { QLoggingCategory::setFilterRules(rules); }
    ~LoggingRules() { QLoggingCategory::setFilterRules(QString()); }
};

} // namespace

class TestLogging : public QObject {
    Q_OBJECT
private slots:
    void init() { ::umask(022); }

    // Past its cap the log is moved aside once: the older lines are dropped, never a third file.
    void theLogIsCappedAndMovedAsideOnce() {
        sdtest::ProgramFolderFixture fx(false);
        const QString log = failureLogPath();
        const QString older = log + QStringLiteral(".1");
        QFile::remove(log);
        const QString filler(1000, QLatin1Char('x'));
        // Two caps and a half, each line numbered: the first cap's lines go with the second move.
        const int lines = int(kLogCapBytes * 5 / 2 / filler.size());
        for (int i = 0; i < lines; ++i)
            qCWarning(lcMaintenance).noquote() << QStringLiteral("line %1 ").arg(i) + filler;

        for (const QString& path : {log, older}) {
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
            QVERIFY2(QFileInfo(path).size() <= kLogCapBytes, qPrintable(path));
            QCOMPARE(fileMode(path), kPrivateFileMode);
        }
        QVERIFY(QFileInfo(older).size() > kLogCapBytes - 2 * filler.size());
        QVERIFY(!QFileInfo::exists(log + QStringLiteral(".2")));
        const QString newest = readLog(log);
        const QString previous = readLog(older);
        QVERIFY(newest.contains(QStringLiteral(" sd.maintenance warning: line %1 ").arg(lines - 1)));
        QVERIFY(!previous.contains(QStringLiteral(": line 0 ")));
        // Every line is whole and dated, on both sides of a move.
        const QRegularExpression dated(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d sd\\.maintenance "
                           "warning: line (\\d+) x{1000}$"));
        QList<int> numbers;
        for (const QString& line : QString(previous + newest).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch m = dated.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line.left(80)));
            numbers << m.captured(1).toInt();
        }
        for (int i = 1; i < numbers.size(); ++i)
            QCOMPARE(numbers[i], numbers[i - 1] + 1);
        QCOMPARE(numbers.last(), lines - 1);
    }

    // A failure's line is as it always was; what is below a warning, and what is not the
    // program's own, stays out of the log unless asked for.
    void whatReachesTheLog() {
        sdtest::ProgramFolderFixture fx(false);
        QFile::remove(failureLogPath());
        logFailure(QStringLiteral("自动备份"), QStringLiteral("disk I/O error"));
        qCDebug(lcDb) << "not by default";
        qCInfo(lcStartup) << "not by default";
        qWarning("Qt's own, not the program's");
        qCCritical(lcServer).noquote() << QStringLiteral("连接已断开");
        const QStringList lines = readLog(failureLogPath()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d 自动备份: disk I/O error$"))
                     .match(lines[0])
                     .hasMatch(),
                 qPrintable(lines[0]));
        QVERIFY2(lines[1].endsWith(QStringLiteral(" sd.server critical: 连接已断开")), qPrintable(lines[1]));
    }

    // sd.db.debug=true shows every statement with its time; off, none.
    void aDeveloperSeesEveryStatementWithItsTime() {
        sdtest::ProgramFolderFixture fx;
        QFile::remove(failureLogPath());
        const QString sql = QStringLiteral("select count(*) from 客户信息 where 客户编号 = ?");
        fx.scalar(sql, {QStringLiteral("不记")});
        QVERIFY(!readLog(failureLogPath()).contains(QStringLiteral("客户信息")));
        {
            LoggingRules rules(QStringLiteral("sd.db.debug=true"));
            fx.scalar(sql.toUpper().replace(QStringLiteral("客户信息"), QStringLiteral("\n  客户信息")),
                      {QStringLiteral("记")});
        }
        fx.scalar(sql, {QStringLiteral("又不记")});
        const QString text = readLog(failureLogPath());
        const QRegularExpression line(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d sd\\.db debug: "
                           "(\\d+\\.\\d{3}) ms: SELECT COUNT\\(\\*\\) FROM 客户信息 "
                           "WHERE 客户编号 = \\?$"),
            QRegularExpression::MultilineOption);
        QCOMPARE(text.count(line), 1);
        QCOMPARE(text.count(QStringLiteral("客户信息")), 1);
    }
};

SD_TEST_MAIN(TestLogging)
#include "test_logging.moc"
