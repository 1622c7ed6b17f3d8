#include "common/Progress.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QThread>

namespace sd {

namespace {

struct Current {
    std::function<void()> pump;
    Qt::HANDLE thread = nullptr;
    int intervalMs = 0;
    QElapsedTimer since;
};
Current* current = nullptr;

// Virtual machine steps between two looks at the clock: far below a millisecond of work.
constexpr int kSteps = 1000;

int onProgress(void*) {
    ProgressPump::tick();
    return 0;
}

// Every connection opened while a pump lives calls it from its statements. A connection that
// outlives the pump keeps a handler that then only returns.
int installHandler(sqlite3* db, const char**, const sqlite3_api_routines*) {
    sqlite3_progress_handler(db, kSteps, onProgress, nullptr);
    return SQLITE_OK;
}

void (*entryPoint())() {
    return reinterpret_cast<void (*)()>(installHandler);
}

} // namespace

ProgressPump::ProgressPump(std::function<void()> pump, int intervalMs) {
    if (current || !pump)
        return;
    current = new Current{std::move(pump), QThread::currentThreadId(), intervalMs, {}};
    current->since.start();
    sqlite3_auto_extension(entryPoint());
    m_active = true;
}

ProgressPump::~ProgressPump() {
    if (!m_active)
        return;
    sqlite3_cancel_auto_extension(entryPoint());
    delete current;
    current = nullptr;
}

void ProgressPump::forgetInChild() {
    if (!current)
        return;
    sqlite3_cancel_auto_extension(entryPoint());
    current = nullptr; // the parent's; the child ends without freeing it
}

void ProgressPump::tick() {
    if (!current || current->thread != QThread::currentThreadId() ||
        current->since.elapsed() < current->intervalMs)
        return;
    current->since.restart();
    current->pump();
}

} // namespace sd
