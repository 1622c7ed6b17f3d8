#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace sd {

// Code that reads a file the program did not write (libmdb, an old SQLite over a crafted page)
// may crash, loop or eat memory. Such work runs as a named job in a child process: whatever it
// does costs the child, and the parent gets its output and a verdict within the limits.
//
// A job is a function registered once under a name. It gets its arguments and a file descriptor
// to write its results to, and returns the child's exit code (0: finished). Naming jobs, rather
// than passing a closure, lets a system without fork() start the program again as the child.

using ChildJob = std::function<int(const QStringList& args, int outputFd)>;

// Registers `job` under `name` before the first run; later registrations of a name replace it.
void registerChildJob(const QString& name, ChildJob job);

struct ChildLimits {
    int timeLimitMs = 30000;      // the whole run, from the start to the child's end
    int idleLimitMs = 30000;      // without any output
    qint64 memoryLimitBytes = 0;  // address space the child may add to what it starts with; 0: none
    qint64 outputLimitBytes = -1; // more output than this is a refusal; -1: no limit
};

enum class ChildOutcome {
    Finished,    // exit code 0
    Failed,      // another exit code (the job's own refusal)
    Crashed,     // ended by a signal (a fault)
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
    int signal = 0;
    QString systemError; // why the child could not be made

    bool finished() const { return outcome == ChildOutcome::Finished; }
    // A Chinese sentence for a message's detail: what happened to the reader.
    QString cause() const;
};

// Runs job `name` with `args` in a child process and hands its output to `consume` chunk by chunk
// as it arrives (return false to stop the child). The calling thread waits, ticking ProgressPump.
ChildResult runChildJob(const QString& name, const QStringList& args,
                        const std::function<bool(const char* data, qsizetype size)>& consume,
                        const ChildLimits& limits = {});

} // namespace sd
