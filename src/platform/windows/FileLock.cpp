#include "platform/FileLock.h"

#include "platform/File.h"
#include "platform/windows/Native.h"

#include <cerrno>
#include <io.h>

namespace sd::platform {

int openLockFile(const QString& path) {
    int fd = openFile(path, OpenReadWrite | OpenCreate);
    if (fd < 0)
        fd = openFile(path, OpenRead);
    return fd;
}

LockAttempt tryLockFile(int fd) {
    // Windows locks are mandatory: the lock file holds no data, so locking its first byte keeps
    // nobody from reading anything.
    OVERLAPPED at{};
    if (::LockFileEx(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)),
                     LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
        return LockAttempt::Locked;
    const DWORD error = ::GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING)
        return LockAttempt::Busy;
    errno = windows::errnoFromWin32(error);
    return LockAttempt::Failed;
}

void markFileInUse(int) {
    // Its holder keeps the file open, and an open file cannot be removed: nothing to add, and a
    // lock on it would stop SQLite writing there.
}

bool isAbandonedOwnFile(const QString& path) {
    FileStatus st;
    // The removal itself fails while a running compaction holds the file open.
    return pathStatus(path, &st, false) && st.regular && !st.symlink;
}

} // namespace sd::platform
