/*
 * Implements locks between processes with flock, which belongs to the open file and ends when its
 * last descriptor is closed. A file marked by markFileInUse is therefore not abandoned while its
 * holder lives.
 */
#include "platform/FileLock.h"

#include "platform/File.h"

#include <cerrno>
#include <sys/file.h>
#include <unistd.h>

namespace sd::platform {

int openLockFile(const QString& path) {
    int fd = openFile(path, OpenReadWrite | OpenCreate | OpenExclusive, 0644);
    if (fd >= 0) {
        setFileMode(fd, 0644); // whatever the umask, so that other accounts can take the lock too
        return fd;
    }
    fd = openFile(path, OpenReadWrite);
    if (fd < 0)
        fd = openFile(path, OpenRead);
    // A read-only descriptor is enough for flock, which serves accounts that may not write the
    // file.
    return fd;
}

LockAttempt tryLockFile(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return LockAttempt::Locked;
    return errno == EWOULDBLOCK ? LockAttempt::Busy : LockAttempt::Failed;
}

void markFileInUse(int fd) {
    ::flock(fd, LOCK_EX | LOCK_NB);
}

bool isAbandonedOwnFile(const QString& path) {
    // Non-blocking, so that opening a FIFO cannot hang before its type is checked.
    const int fd = openFile(path, OpenRead | OpenNonBlocking | OpenNoFollow);
    if (fd < 0)
        return false;
    FileStatus st;
    const bool abandoned =
        fileStatus(fd, &st) && st.regular && st.ownedByUser && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return abandoned;
}

} // namespace sd::platform
