#include "common/FailureText.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"
#include "widgets/QtThreads.h"

#include <QFile>
#include <QImage>
#include <QSemaphore>

#include <memory>
#include <thread>

using namespace sd;

class TestQtThreads : public QObject {
    Q_OBJECT
private slots:
    // Before the pool was ever used: no thread at all can start.
    void noThreadAtAllIsToldNotWaitedFor() {
        sdtest::ProgramFolderFixture fx(false);
        bool started = true;
        {
            sdtest::AddressSpaceLimit full;
            started = startQtThreads();
        }
        QVERIFY(!started);
        QFile log(failureLogPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll())
                    .contains(QStringLiteral("内存不足，程序无法启动！请关闭其他程序后重试。")));
    }

    // Qt scales a large picture in parts on its pool and waits for them all. Once the threads are
    // started, a used-up address space no longer stops it.
    void largePictureScalesWhenNoThreadCanStart() {
        QVERIFY(startQtThreads());
        const auto picture = std::make_shared<QImage>(1600, 1200, QImage::Format_RGB32);
        picture->fill(Qt::darkCyan);
        const auto go = std::make_shared<QSemaphore>();
        const auto done = std::make_shared<QSemaphore>();
        const auto scaled = std::make_shared<QImage>();
        // Scaled on a thread of its own, watched from here: a scaling that waits for good fails
        // the test instead of hanging it.
        std::thread scaling([=] {
            go->acquire();
            *scaled = picture->scaled(400, 300, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            done->release();
        });
        bool finished = false;
        {
            sdtest::AddressSpaceLimit full;
            QVERIFY_THROWS_EXCEPTION(std::system_error, std::thread([] {}).join());
            go->release();
            finished = done->tryAcquire(1, 60000);
        }
        if (!finished) {
            scaling.detach();
            QFAIL("the scaling waits for a thread that never started");
        }
        scaling.join();
        QCOMPARE(scaled->size(), QSize(400, 300));
        QCOMPARE(scaled->pixelColor(200, 150), QColor(Qt::darkCyan));
    }
};

SD_TEST_MAIN(TestQtThreads)
#include "test_qtthreads.moc"
