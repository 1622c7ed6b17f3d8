#include "platform/ChildProcess.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sd::platform {

namespace {
// The address space the process has now, from /proc (0 when it cannot be read).
qint64 addressSpaceInUse() {
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const qint64 pages = status.readLine().split(' ').value(0).toLongLong();
    return pages * ::sysconf(_SC_PAGESIZE);
}

// Runs in the child after fork(): never returns.
[[noreturn]] void runInChild(const ChildHooks& hooks, const ChildJob& job, const QStringList& args,
                             int outputFd, int errorFd, qint64 memoryLimit, qint64 inUse) {
    // Nothing on stdout may mix with the output; stderr goes to the parent, which keeps its start
    // for the case the child fails without a word of its own.
    const int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
        ::dup2(devnull, STDIN_FILENO);
        ::dup2(devnull, STDOUT_FILENO);
    }
    ::dup2(errorFd, STDERR_FILENO);
    ::close(errorFd);
    if (hooks.inChild)
        hooks.inChild();
    // A fault ends the child at once, whatever handler the parent installed (a crash reporter).
    for (int sig : {SIGPIPE, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL})
        ::signal(sig, SIG_DFL);
    // A crash there is expected of a damaged file: no core dump of the shop's data, and no wait
    // for one to be written.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (memoryLimit > 0) {
        const rlim_t limit = static_cast<rlim_t>(inUse + memoryLimit);
        const rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_AS, &rl);
    }
    // Nothing may unwind out of here: the child would go on as a copy of the caller.
    int code = kChildExceptionExit;
    try {
        if (job)
            code = job(args, outputFd) & 0xFF;
    } catch (const std::bad_alloc&) {
        code = kChildOutOfMemoryExit;
    } catch (...) {
        code = kChildExceptionExit;
    }
    ::_exit(code);
}

// Reads what the child wrote on its stderr; false at its end. Past the kept start, it is dropped.
bool readErrorOutput(int fd, QByteArray* kept) {
    char chunk[4096];
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0)
        return errno == EINTR;
    if (n == 0)
        return false;
    kept->append(chunk, std::min<qsizetype>(n, kChildErrorOutputBytes - kept->size()));
    return true;
}
} // namespace

ChildResult runChildProcess(const QString&, const ChildJob& job, const QStringList& args,
                            const std::function<bool(const char* data, qsizetype size)>& consume,
                            const ChildLimits& limits, const ChildHooks& hooks) {
    ChildResult result;
    int fds[2];
    int errorFds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        result.systemError = QString::fromLocal8Bit(std::strerror(errno));
        return result;
    }
    if (::pipe2(errorFds, O_CLOEXEC) != 0) {
        result.systemError = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fds[0]);
        ::close(fds[1]);
        return result;
    }
    const qint64 inUse = limits.memoryLimitBytes > 0 ? addressSpaceInUse() : 0;
    const pid_t pid = ::fork();
    if (pid < 0) {
        result.systemError = QString::fromLocal8Bit(std::strerror(errno));
        for (int fd : {fds[0], fds[1], errorFds[0], errorFds[1]})
            ::close(fd);
        return result;
    }
    if (pid == 0) {
        ::close(fds[0]);
        ::close(errorFds[0]);
        runInChild(hooks, job, args, fds[1], errorFds[1], limits.memoryLimitBytes, inUse);
    }
    ::close(fds[1]);
    ::close(errorFds[1]);
    QByteArray errorOutput;
    bool errorOpen = true;

    // Short slices keep the window's progress alive while the child is quiet.
    constexpr int kSliceMs = 100;
    QElapsedTimer total;
    total.start();
    QElapsedTimer idle;
    idle.start();
    qint64 written = 0;
    std::optional<ChildOutcome> verdict;
    static thread_local char buffer[1 << 16];
    for (;;) {
        // stderr is read as it comes: a child stuck on a full stderr pipe would look idle.
        pollfd p[2] = {{fds[0], POLLIN, 0}, {errorFds[0], short(errorOpen ? POLLIN : 0), 0}};
        const int ready = ::poll(p, errorOpen ? 2 : 1, kSliceMs);
        if (hooks.tick)
            hooks.tick();
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0 && errorOpen && p[1].revents != 0)
            errorOpen = readErrorOutput(errorFds[0], &errorOutput);
        if (ready > 0 && p[0].revents != 0) {
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // the child closed its end: it ended
            idle.restart();
            written += n;
            if (limits.outputLimitBytes >= 0 && written > limits.outputLimitBytes) {
                verdict = ChildOutcome::OutputLimit;
                break;
            }
            if (consume && !consume(buffer, n)) {
                verdict = ChildOutcome::Stopped;
                break;
            }
        }
        if (total.elapsed() > limits.timeLimitMs) {
            verdict = ChildOutcome::TimedOut;
            break;
        }
        if (idle.elapsed() > limits.idleLimitMs) {
            verdict = ChildOutcome::Idle;
            break;
        }
    }
    ::close(fds[0]);
    if (verdict)
        ::kill(pid, SIGKILL);
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // The child has ended: what is left in the pipe is all there is.
    ::fcntl(errorFds[0], F_SETFL, O_NONBLOCK);
    while (errorOpen)
        errorOpen = readErrorOutput(errorFds[0], &errorOutput);
    ::close(errorFds[0]);
    result.errorOutput = QString::fromUtf8(errorOutput).trimmed();
    if (verdict) {
        result.outcome = *verdict;
        return result;
    }
    if (waited < 0) {
        // Without the child's status (SIGCHLD ignored) the job's own end record must decide.
        result.outcome = ChildOutcome::Finished;
        result.exitCode = 0;
    } else if (WIFSIGNALED(status)) {
        result.outcome = ChildOutcome::Crashed;
        result.signal = WTERMSIG(status);
    } else {
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.outcome = result.exitCode == 0                       ? ChildOutcome::Finished
                         : result.exitCode == kChildOutOfMemoryExit ? ChildOutcome::MemoryLimit
                                                                    : ChildOutcome::Failed;
    }
    return result;
}

// fork() makes the child: nothing starts the program again.
QString requestedChildJob(int, char**) {
    return {};
}

void serveChildJob(const ChildJob&) {
    ::_exit(kChildExceptionExit);
}

} // namespace sd::platform
