// The fixtures that lean on POSIX limits, threads and FIFOs; the Linux build only (tests/CMakeLists.txt).
#include "support/DataSupport.h"

#include <QFile>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace sdtest {

DiskFull::DiskFull(qint64 bytes) {
    // The default action of SIGXFSZ ends the process, so it is ignored before the limit drops. It
    // stays ignored afterwards.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    m_soft = limit.rlim_cur;
    // Only the soft limit is lowered, so the destructor can raise it again without privileges.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        qFatal("cannot lower RLIMIT_FSIZE");
}

namespace {
// VmSize is given in kB: "VmSize:   12345 kB" yields 12345 * 1024 = 12641280 bytes.
qint64 mappedBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/status");
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    qFatal("no VmSize in /proc/self/status");
}
} // namespace

namespace {
size_t defaultStackSize() {
    pthread_attr_t attr;
    size_t stack = 0;
    if (pthread_getattr_default_np(&attr) != 0 || pthread_attr_getstacksize(&attr, &stack) != 0)
        qFatal("cannot read the default stack size");
    pthread_attr_destroy(&attr);
    return stack;
}

void setDefaultStackSize(size_t stack) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, stack) != 0 ||
        pthread_setattr_default_np(&attr) != 0)
        qFatal("cannot set the default stack size");
    pthread_attr_destroy(&attr);
}
} // namespace

// With a default stack of 8 MiB, new threads ask for 16 MiB while the limit leaves 4 MiB to map.
// The mapped size is read just before the limit is set, so that earlier growth is counted.
AddressSpaceLimit::AddressSpaceLimit() : m_stack(defaultStackSize()) {
    setDefaultStackSize(2 * m_stack);
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    m_soft = limit.rlim_cur;
    limit.rlim_cur = static_cast<rlim_t>(mappedBytes() + static_cast<qint64>(m_stack / 2));
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        qFatal("cannot lower RLIMIT_AS");
}

AddressSpaceLimit::~AddressSpaceLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = static_cast<rlim_t>(m_soft);
    setrlimit(RLIMIT_AS, &limit);
    setDefaultStackSize(m_stack);
}

DiskFull::~DiskFull() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(m_soft);
    setrlimit(RLIMIT_FSIZE, &limit);
}

// Owned by the watchdog and its thread together. The thread must be joined before the last
// reference goes, because destroying a joinable std::thread terminates the program.
struct FifoWatchdog::State {
    std::atomic<bool> done{false};
    std::atomic<bool> fired{false};
    std::thread thread;
};

FifoWatchdog::FifoWatchdog(const QString& fifo) : m_state(std::make_shared<State>()) {
    const QByteArray path = QFile::encodeName(fifo);
    m_state->thread = std::thread([state = m_state, path] {
        // 50 waits of 100 ms give the program five seconds to finish by itself; `done` is checked
        // between them so that the destructor need not wait that long.
        for (int i = 0; i < 50 && !state->done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Succeeds only while a reader has the FIFO open, that is while the program blocks on it.
        while (!state->done) {
            // Without O_NONBLOCK this open would wait for a reader, and the destructor's join
            // could hang.
            const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                // Set before the close, which gives the blocked reader its end of file; the test
                // can then already see it.
                state->fired = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
}

FifoWatchdog::~FifoWatchdog() {
    m_state->done = true;
    m_state->thread.join();
}

bool FifoWatchdog::fired() {
    return m_state->fired;
}

} // namespace sdtest
