#include "widgets/QtThreads.h"

#include "common/FailureText.h"

#include <QAccessible>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <pthread.h>

namespace sd {

namespace {

// Image parts need little stack; a small one leaves the address space to the data.
constexpr unsigned kPoolStackSize = 512 * 1024;
// A pool thread that does not report within this long never started.
constexpr int kStartTimeoutMs = 30000;

// A thread of that stack size (0: the default) starts now. Its stack, once joined, is kept by the C
// library for the next thread of that size: Qt's.
bool threadCanStart(unsigned stackSize) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return false;
    if (stackSize > 0)
        pthread_attr_setstacksize(&attr, stackSize);
    pthread_t thread;
    const int rc = pthread_create(
        &thread, &attr, [](void*) -> void* { return nullptr; }, nullptr);
    pthread_attr_destroy(&attr);
    if (rc != 0)
        return false;
    pthread_join(thread, nullptr);
    return true;
}

bool cannotStart() {
    const QString text = QStringLiteral("内存不足，程序无法启动！请关闭其他程序后重试。");
    logFailure(text, QStringLiteral("no thread can be started"));
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    return false;
}

} // namespace

bool startQtThreads(int poolThreads) {
    if (!threadCanStart(0))
        return cannotStart();
    QAccessible::isActive();

    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    pool->setStackSize(kPoolStackSize);
    const int wanted = std::clamp(QThread::idealThreadCount(), 1, std::max(1, poolThreads));
    struct Gate {
        QSemaphore started;
        QSemaphore release;
    };
    // Shared with the tasks: a task outlives this function when its thread is slow to start.
    const auto gate = std::make_shared<Gate>();
    int running = 0;
    while (running < wanted && threadCanStart(kPoolStackSize)) {
        // Every earlier thread holds its task, so the pool must start a new one for this.
        pool->setMaxThreadCount(running + 1);
        pool->start([gate] {
            gate->started.release();
            gate->release.acquire();
        });
        if (!gate->started.tryAcquire(1, kStartTimeoutMs))
            break;
        ++running;
    }
    gate->release.release(wanted);
    if (running == 0)
        return cannotStart();
    pool->setMaxThreadCount(running);
    return true;
}

} // namespace sd
