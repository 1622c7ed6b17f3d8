#include "platform/ChildProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <windows.h>

#include <csignal>
#include <fcntl.h>
#include <io.h>
#include <new>
#include <optional>
#include <string>

namespace sd::platform {

namespace {

const wchar_t kChildSwitch[] = L"--sd-child";
// What the program itself takes before the job's work begins: the limit is on top of it.
constexpr qint64 kChildBaseBytes = qint64(64) * 1024 * 1024;
// An exception code ends a process with that code; STATUS_NO_MEMORY is a memory limit.
constexpr DWORD kStatusNoMemory = 0xC0000017;
// A job's own exit codes are 0…255: a fault signal of the C runtime (raise, abort) ends the child
// with this plus the signal, where msvcrt would end it with 3, which a job may also return.
constexpr DWORD kSignalExitBase = 0x100;

void endBySignal(int sig) {
    ::TerminateProcess(::GetCurrentProcess(), kSignalExitBase + DWORD(sig));
}

QString lastErrorText() {
    wchar_t* text = nullptr;
    const DWORD error = ::GetLastError();
    ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                         FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const QString result =
        text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("error %1").arg(error);
    ::LocalFree(text);
    return result;
}

// The arguments go on the child's stdin, never its command line: one of them may be the key.
QByteArray packArguments(const QStringList& args) {
    QByteArray out;
    auto put = [&out](quint32 n) { out.append(reinterpret_cast<const char*>(&n), 4); };
    put(quint32(args.size()));
    for (const QString& arg : args) {
        const QByteArray bytes = arg.toUtf8();
        put(quint32(bytes.size()));
        out += bytes;
    }
    return out;
}

std::optional<QStringList> unpackArguments(const QByteArray& in) {
    qsizetype pos = 0;
    auto get = [&](quint32* n) {
        if (in.size() - pos < 4)
            return false;
        std::memcpy(n, in.constData() + pos, 4);
        pos += 4;
        return true;
    };
    quint32 count = 0;
    if (!get(&count))
        return std::nullopt;
    QStringList args;
    for (quint32 i = 0; i < count; ++i) {
        quint32 n = 0;
        if (!get(&n) || in.size() - pos < qsizetype(n))
            return std::nullopt;
        args << QString::fromUtf8(in.constData() + pos, n);
        pos += n;
    }
    return args;
}

std::wstring quoted(const std::wstring& arg) {
    // The program's path and a job name: no quotes or trailing backslashes to escape.
    return L"\"" + arg + L"\"";
}

struct Handle {
    HANDLE h = nullptr;
    Handle() = default;
    explicit Handle(HANDLE value) : h(value) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    void reset() {
        if (h && h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
        h = nullptr;
    }
};

// Reads a chunk of what waits on the child's stderr, if any; past the kept start, it is dropped.
// False at its end; `*more` whether anything was read.
bool readErrorOutput(HANDLE pipe, QByteArray* kept, bool* more) {
    *more = false;
    DWORD available = 0;
    if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr))
        return false;
    if (available == 0)
        return true;
    char chunk[4096];
    DWORD n = 0;
    if (!::ReadFile(pipe, chunk, std::min<DWORD>(available, sizeof chunk), &n, nullptr) || n == 0)
        return false;
    kept->append(chunk, std::min<qsizetype>(n, kChildErrorOutputBytes - kept->size()));
    *more = true;
    return true;
}

} // namespace

ChildResult runChildProcess(const QString& name, const ChildJob&, const QStringList& args,
                            const std::function<bool(const char* data, qsizetype size)>& consume,
                            const ChildLimits& limits, const ChildHooks& hooks) {
    ChildResult result;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle outRead, outWrite, inRead, inWrite, errRead, errWrite;
    if (!::CreatePipe(&outRead.h, &outWrite.h, &inherit, 0) ||
        !::CreatePipe(&inRead.h, &inWrite.h, &inherit, 0) ||
        !::CreatePipe(&errRead.h, &errWrite.h, &inherit, 0)) {
        result.systemError = lastErrorText();
        return result;
    }
    // Only the child's ends are inherited.
    ::SetHandleInformation(outRead.h, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(inWrite.h, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(errRead.h, HANDLE_FLAG_INHERIT, 0);

    Handle job(::CreateJobObjectW(nullptr, nullptr));
    if (!job.h) {
        result.systemError = lastErrorText();
        return result;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
    info.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    if (limits.memoryLimitBytes > 0) {
        info.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
        info.ProcessMemoryLimit = SIZE_T(kChildBaseBytes + limits.memoryLimitBytes);
    }
    ::SetInformationJobObject(job.h, JobObjectExtendedLimitInformation, &info, sizeof info);

    wchar_t program[32768];
    const DWORD length = ::GetModuleFileNameW(nullptr, program, DWORD(std::size(program)));
    std::wstring commandLine =
        quoted(std::wstring(program, length)) + L" " + kChildSwitch + L" " + quoted(name.toStdWString());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead.h;
    startup.hStdOutput = outWrite.h;
    startup.hStdError = errWrite.h;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program, commandLine.data(), nullptr, nullptr, TRUE,
                          CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process)) {
        result.systemError = lastErrorText();
        return result;
    }
    Handle processHandle(process.hProcess), thread(process.hThread);
    ::AssignProcessToJobObject(job.h, process.hProcess);
    ::ResumeThread(process.hThread);
    outWrite.reset();
    inRead.reset();
    errWrite.reset();
    QByteArray errorOutput;
    bool errorOpen = true;
    const QByteArray packed = packArguments(args);
    DWORD sent = 0;
    ::WriteFile(inWrite.h, packed.constData(), DWORD(packed.size()), &sent, nullptr);
    inWrite.reset();

    // Short slices keep the window's progress alive while the child is quiet.
    constexpr DWORD kSliceMs = 20;
    QElapsedTimer total;
    total.start();
    QElapsedTimer idle;
    idle.start();
    qint64 written = 0;
    std::optional<ChildOutcome> verdict;
    static thread_local char buffer[1 << 16];
    for (;;) {
        if (hooks.tick)
            hooks.tick();
        // stderr is read as it comes, a chunk a turn: a child stuck on a full stderr pipe would
        // look idle, and one that never stops writing there must not keep the limits from counting.
        bool more = false;
        if (errorOpen)
            errorOpen = readErrorOutput(errRead.h, &errorOutput, &more);
        DWORD available = 0;
        if (!::PeekNamedPipe(outRead.h, nullptr, 0, nullptr, &available, nullptr))
            break; // the child closed its end: it ended
        if (available > 0) {
            DWORD n = 0;
            if (!::ReadFile(outRead.h, buffer, DWORD(std::min<qsizetype>(available, sizeof buffer)), &n,
                            nullptr) ||
                n == 0)
                break;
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
            continue;
        }
        if (total.elapsed() > limits.timeLimitMs) {
            verdict = ChildOutcome::TimedOut;
            break;
        }
        if (idle.elapsed() > limits.idleLimitMs) {
            verdict = ChildOutcome::Idle;
            break;
        }
        if (!more)
            ::WaitForSingleObject(process.hProcess, kSliceMs);
    }
    if (verdict)
        ::TerminateProcess(process.hProcess, 1);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    // The child has ended: what is left in the pipe is all there is.
    for (bool more = true; errorOpen && more;)
        errorOpen = readErrorOutput(errRead.h, &errorOutput, &more);
    result.errorOutput = QString::fromUtf8(errorOutput).trimmed();
    if (verdict) {
        result.outcome = *verdict;
        return result;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    if (code == kStatusNoMemory) {
        result.outcome = ChildOutcome::MemoryLimit;
    } else if (code > kSignalExitBase && code < 2 * kSignalExitBase) {
        result.outcome = ChildOutcome::Crashed;
        result.signal = int(code - kSignalExitBase);
    } else if (code >= 0xC0000000) {
        result.outcome = ChildOutcome::Crashed;
        result.signal = int(code);
    } else {
        result.exitCode = int(code);
        result.outcome = code == 0                       ? ChildOutcome::Finished
                         : code == kChildOutOfMemoryExit ? ChildOutcome::MemoryLimit
                                                         : ChildOutcome::Failed;
    }
    return result;
}

QString requestedChildJob(int, char**) {
    // The wide command line: argv of a MinGW program is in the ANSI code page.
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    QString name;
    if (argv && argc >= 3 && std::wstring(argv[1]) == kChildSwitch)
        name = QString::fromWCharArray(argv[2]);
    ::LocalFree(argv);
    return name;
}

void serveChildJob(const ChildJob& job) {
    // A crash is expected of a damaged file: no error box, the parent gives its own message.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGILL})
        std::signal(sig, endBySignal);
    ::_setmode(0, _O_BINARY);
    ::_setmode(1, _O_BINARY);
    QByteArray packed;
    char chunk[4096];
    for (;;) {
        const int n = ::_read(0, chunk, sizeof chunk);
        if (n <= 0)
            break;
        packed.append(chunk, n);
    }
    const std::optional<QStringList> args = unpackArguments(packed);
    int code = kChildExceptionExit;
    try {
        if (job && args)
            code = job(*args, 1) & 0xFF;
    } catch (const std::bad_alloc&) {
        code = kChildOutOfMemoryExit;
    } catch (...) {
        code = kChildExceptionExit;
    }
    ::_exit(code);
}

} // namespace sd::platform
