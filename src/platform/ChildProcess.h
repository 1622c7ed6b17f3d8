#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The child process that runs a job: on Linux a fork of the caller, on Windows the same program
// started again with "--sd-child <job>", its arguments on its stdin (a key never shows on a command
// line), its memory capped by a Job Object.
namespace sd {

using ChildJob = std::function<int(const QStringList& args, int outputFd)>;

struct ChildLimits {
    int timeLimitMs = 30000;      // the whole run, from the start to the child's end
    int idleLimitMs = 30000;      // without any output
    qint64 memoryLimitBytes = 0;  // memory the child may add to what it starts with; 0: none
    qint64 outputLimitBytes = -1; // more output than this is a refusal; -1: no limit
};

enum class ChildOutcome {
    Finished,    // exit code 0
    Failed,      // another exit code (the job's own refusal)
    Crashed,     // ended by a signal or an exception (a fault)
    MemoryLimit, // needed more memory than it may have
    TimedOut,    // the whole run took longer than its limit
    Idle,        // no output for longer than the idle limit
    OutputLimit, // wrote more than it may
    Stopped,     // the caller's consumer asked to stop
    NotStarted,  // the child process could not be made
};

struct ChildResult {
    ChildOutcome outcome = ChildOutcome::NotStarted;
    int exitCode = -1;
    int signal = 0;      // the signal, or on Windows the exception code that ended it
    QString systemError; // why the child could not be made
    // The start of what the child wrote on its standard error: the runtime's or a library's own
    // words when it failed without saying why on its output.
    QString errorOutput;

    bool finished() const { return outcome == ChildOutcome::Finished; }
    // A Chinese sentence for a message's detail: what happened to the reader.
    QString cause() const;
};

namespace platform {

// The exit codes of a job that ran out of memory or threw.
constexpr int kChildOutOfMemoryExit = 124;
constexpr int kChildExceptionExit = 125;
// How much of the child's standard error is kept; the rest is read and dropped.
constexpr qsizetype kChildErrorOutputBytes = 4096;

struct ChildHooks {
    std::function<void()> tick;    // called at least every 100 ms while the parent waits
    std::function<void()> inChild; // called first in a forked child
};

// Runs `job` (registered as `name`) in a child process; see runChildJob().
ChildResult runChildProcess(const QString& name, const ChildJob& job, const QStringList& args,
                            const std::function<bool(const char* data, qsizetype size)>& consume,
                            const ChildLimits& limits, const ChildHooks& hooks);

// The job name when this process was started as a child ("--sd-child <job>"), else empty.
QString requestedChildJob(int argc, char** argv);
// Runs `job` as the child asked for and ends the process with its exit code.
[[noreturn]] void serveChildJob(const ChildJob& job);

} // namespace platform
} // namespace sd
