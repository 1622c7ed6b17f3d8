#pragma once

#include "platform/ChildProcess.h"

namespace sd {

// Code that reads a file the program did not write (libmdb, an old SQLite over a crafted page)
// may crash, loop or eat memory. Such work runs as a named job in a child process: whatever it
// does costs the child, and the parent gets its output and a verdict within the limits.
//
// A job is a function registered once under a name. It gets its arguments and a file descriptor
// to write its results to, and returns the child's exit code (0: finished). Naming jobs, rather
// than passing a closure, lets a system without fork() start the program again as the child.

// Registers `job` under `name` before the first run; later registrations of a name replace it.
void registerChildJob(const QString& name, ChildJob job);

// Runs job `name` with `args` in a child process and hands its output to `consume` chunk by chunk
// as it arrives (return false to stop the child). The calling thread waits, ticking ProgressPump.
ChildResult runChildJob(const QString& name, const QStringList& args,
                        const std::function<bool(const char* data, qsizetype size)>& consume,
                        const ChildLimits& limits = {});

// Where the system has no fork() the program starts itself again as the child: call first in
// main(), before anything else. Runs the job asked for and ends the process; else returns.
void runChildJobIfAsked(int argc, char** argv);

} // namespace sd
