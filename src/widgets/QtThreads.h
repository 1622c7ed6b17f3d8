#pragma once

namespace sd {

// Qt starts threads of its own on first use and waits for each to run: its session-bus thread
// (accessibility asks for the bus at the first widget text) and the thread pool that scales and
// converts a large image in parts. A thread that cannot start (the address space is used up)
// leaves that wait unanswered, and the program hangs for good. So both are started here, before
// the first window, each only after a thread of the same stack size was seen to start; the pool's
// threads never expire and the pool never starts another. At most `poolThreads` of them.
// False when not one thread can start: then no window may be shown, and the Chinese message
// goes to the log and the standard error instead.
bool startQtThreads(int poolThreads = 4);

} // namespace sd
