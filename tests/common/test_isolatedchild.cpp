// links: data
#include "common/IsolatedChild.h"
#include "common/Progress.h"
#include "platform/File.h"
#include "support/DataSupport.h"
#include "support/TestMain.h"

#include <QTest>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace sd;

namespace {
void writeText(int fd, const QByteArray& text) {
    qsizetype done = 0;
    while (done < text.size()) {
        const qint64 n = platform::writeFile(fd, text.constData() + done, text.size() - done);
        if (n <= 0)
            return;
        done += n;
    }
}

// Registered before main(): where the child is this program started again, it finds them there too.
const bool registered = [] {
    registerChildJob(QStringLiteral("echo"), [](const QStringList& args, int fd) {
        writeText(fd, args.join(QLatin1Char('|')).toUtf8());
        return 0;
    });
    registerChildJob(QStringLiteral("refuse"), [](const QStringList&, int) { return 7; });
    // Says why on stderr only, as a runtime or a library does.
    registerChildJob(QStringLiteral("complain"), [](const QStringList&, int) {
        std::fputs("no such table: 客户信息\n", stderr);
        std::fflush(stderr);
        return 3;
    });
    // Far more on stderr than a pipe holds, then its result.
    registerChildJob(QStringLiteral("chatter"), [](const QStringList&, int fd) {
        const std::string line(1023, 'w');
        for (int i = 0; i < 1024; ++i)
            std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
        writeText(fd, "done");
        return 0;
    });
    registerChildJob(QStringLiteral("crash"), [](const QStringList&, int) {
        std::raise(SIGSEGV);
        return 0;
    });
    registerChildJob(QStringLiteral("spin"), [](const QStringList& args, int fd) {
        // Keeps making progress, so only the whole-run limit can end it.
        for (;;) {
            if (args.value(0) == QStringLiteral("talk"))
                writeText(fd, "x");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    });
    registerChildJob(QStringLiteral("eat"), [](const QStringList&, int fd) {
        std::vector<std::vector<char>> held;
        for (int i = 0; i < 4096; ++i) {
            held.emplace_back(1 << 20, char(i));
            std::memset(held.back().data(), i, held.back().size());
        }
        writeText(fd, "survived");
        return 0;
    });
    registerChildJob(QStringLiteral("tick"), [](const QStringList&, int) {
        ProgressPump::tick();
        return 0;
    });
    registerChildJob(QStringLiteral("flood"), [](const QStringList&, int fd) {
        const QByteArray block(1 << 16, 'y');
        for (int i = 0; i < 1024; ++i)
            writeText(fd, block);
        return 0;
    });
    return true;
}();
} // namespace

class TestIsolatedChild : public QObject {
    Q_OBJECT

private slots:
    void outcomes_data() {
        QTest::addColumn<QByteArray>("job");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QByteArray>("output");
        QTest::newRow("finished") << QByteArray("echo")
                                  << QStringList{QStringLiteral("客户"), QStringLiteral("a b")}
                                  << int(ChildOutcome::Finished) << QStringLiteral("客户|a b").toUtf8();
        QTest::newRow("refused") << QByteArray("refuse") << QStringList{} << int(ChildOutcome::Failed)
                                 << QByteArray();
        QTest::newRow("crash") << QByteArray("crash") << QStringList{} << int(ChildOutcome::Crashed)
                               << QByteArray();
        QTest::newRow("quiet loop") << QByteArray("spin") << QStringList{} << int(ChildOutcome::Idle)
                                    << QByteArray();
        QTest::newRow("busy loop") << QByteArray("spin") << QStringList{QStringLiteral("talk")}
                                   << int(ChildOutcome::TimedOut) << QByteArray();
        QTest::newRow("memory") << QByteArray("eat") << QStringList{} << int(ChildOutcome::MemoryLimit)
                                << QByteArray();
        QTest::newRow("output") << QByteArray("flood") << QStringList{} << int(ChildOutcome::OutputLimit)
                                << QByteArray();
        QTest::newRow("unknown job") << QByteArray("none") << QStringList{} << int(ChildOutcome::NotStarted)
                                     << QByteArray();
    }

    void outcomes() {
        (void)registered;
        QFETCH(QByteArray, job);
        QFETCH(QStringList, args);
        QFETCH(int, outcome);
        QFETCH(QByteArray, output);
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer reserves terabytes of address space up front: a limit on it means nothing.
        if (outcome == int(ChildOutcome::MemoryLimit))
            QSKIP("an address space limit under AddressSanitizer");
#endif
        if (outcome == int(ChildOutcome::MemoryLimit) && sdtest::runsUnderWine())
            QSKIP("wine does not enforce a Job Object's memory limit: the Linux run and Windows itself cover "
                  "it");
        ChildLimits limits;
        // Each limit is tested alone: on a loaded machine a child that talks every 20 ms, or fills its
        // memory, may still fall quiet for half a second.
        limits.timeLimitMs = outcome == int(ChildOutcome::TimedOut) ? 1500 : 60000;
        limits.idleLimitMs = outcome == int(ChildOutcome::Idle) ? 500 : 60000;
        limits.memoryLimitBytes = qint64(256) << 20;
        limits.outputLimitBytes = qint64(1) << 20;
        QByteArray got;
        const ChildResult result = runChildJob(
            QString::fromLatin1(job), args,
            [&got](const char* data, qsizetype size) {
                got.append(data, size);
                return true;
            },
            limits);
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(result.finished(), outcome == int(ChildOutcome::Finished));
        if (outcome == int(ChildOutcome::Finished))
            QCOMPARE(got, output);
        else
            QVERIFY(!result.cause().isEmpty());
    }

    // The parent's window pump (a busy dialog painting) never runs in the child: Qt's painting
    // threads are not there, and the child would wait for them until its time ran out.
    void theParentsWindowPumpStaysInTheParent() {
        const pid_t parent = ::getpid();
        int pumped = 0;
        ProgressPump pump(
            [parent, &pumped] {
                if (::getpid() != parent)
                    ::_exit(99);
                ++pumped;
            },
            0);
        const ChildResult result = runChildJob(QStringLiteral("tick"), {}, {});
        QCOMPARE(result.outcome, ChildOutcome::Finished);
        ProgressPump::tick();
        QVERIFY(pumped > 0); // the pump itself still runs here
    }

    // A child that fails without a word on its output still says why: its stderr reaches the
    // message. One that talks a lot there is neither stalled nor kept whole.
    void theChildsStderrReachesTheParent_data() {
        QTest::addColumn<QByteArray>("job");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("cause");
        QTest::newRow("failed") << QByteArray("complain") << int(ChildOutcome::Failed) << QByteArray()
                                << QStringLiteral("读取时发现文件无法使用（代码3：no such table: 客户信息）");
        QTest::newRow("finished") << QByteArray("chatter") << int(ChildOutcome::Finished)
                                  << QByteArray("done") << QString();
    }

    void theChildsStderrReachesTheParent() {
        QFETCH(QByteArray, job);
        QFETCH(int, outcome);
        QFETCH(QByteArray, output);
        QFETCH(QString, cause);
        QByteArray got;
        ChildLimits limits;
        limits.idleLimitMs = 5000;
        const ChildResult result = runChildJob(
            QString::fromLatin1(job), {},
            [&got](const char* data, qsizetype size) {
                got.append(data, size);
                return true;
            },
            limits);
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(got, output);
        QCOMPARE(result.cause(), cause);
        QVERIFY(!result.errorOutput.isEmpty());
        QVERIFY(result.errorOutput.size() <= platform::kChildErrorOutputBytes);
    }

    void consumerStops() {
        int chunks = 0;
        const ChildResult result = runChildJob(QStringLiteral("flood"), {},
                                               [&chunks](const char*, qsizetype) { return ++chunks < 2; });
        QCOMPARE(result.outcome, ChildOutcome::Stopped);
        QCOMPARE(chunks, 2);
    }
};

SD_TEST_GUILESS_MAIN(TestIsolatedChild)
#include "test_isolatedchild.moc"
