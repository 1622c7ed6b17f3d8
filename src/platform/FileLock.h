#pragma once

#include <QString>

// Locks that go away with their holder, also after a crash. On Windows locks are mandatory, so
// they are only ever taken on files of their own, never on one another program reads.
namespace sd::platform {

// Opens a lock file, creating it readable by every account when it is missing. A lock file that
// another account made is read-only to us, and read access is enough to lock it. -1 (errno set)
// when it can be neither created nor opened.
int openLockFile(const QString& path);

enum class LockAttempt { Locked, Busy, Failed };
// An exclusive lock on the lock file `fd`, without waiting; errno set on Failed.
LockAttempt tryLockFile(int fd);

// Marks an open work file as in use for as long as it is open, so that another run's cleanup
// leaves it alone (Windows: an open file cannot be removed anyway).
void markFileInUse(int fd);
// True for a regular file of this account, not a link, that no running program marks as in use.
bool isAbandonedOwnFile(const QString& path);

} // namespace sd::platform
