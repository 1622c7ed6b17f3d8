// links: data
#include "common/IsolatedChild.h"
#include "common/Progress.h"
#include "platform/File.h"
#include "support/TestMain.h"

#include <QTest>

#include <chrono>
#include <csignal>
#include <cstring>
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
