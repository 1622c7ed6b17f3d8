/*
 * Holds the lock through an open descriptor. m_fd is set only after the lock was obtained and is
 * -1 otherwise, so it alone tells whether the lock is held. acquire closes its descriptor on each
 * failed attempt; release and the destructor give the lock up by closing it.
 */
#include "common/DatabaseLock.h"

#include "platform/File.h"
#include "platform/FileLock.h"

#include <cerrno>

namespace sd {

int openLockFile(const QString& path) {
    return platform::openLockFile(path);
}

DatabaseLock::DatabaseLock(const QString& databasePath) : m_path(lockFilePath(databasePath)) {}

DatabaseLock::~DatabaseLock() {
    release();
}

void DatabaseLock::release() {
    if (m_fd >= 0)
        platform::closeFile(m_fd);
    // Lets release run again, as the destructor does after an explicit call, without closing a
    // number that may by then belong to another file.
    m_fd = -1;
}

QString DatabaseLock::lockFilePath(const QString& databasePath) {
    return databasePath + QStringLiteral(".lock");
}

DatabaseLock::Result DatabaseLock::acquire(QString* error) {
    // Opening again would overwrite m_fd and lose the descriptor that holds the lock.
    if (m_fd >= 0)
        return Result::Acquired;
    const int fd = platform::openLockFile(m_path);
    if (fd < 0) {
        if (error)
            *error =
                QStringLiteral("cannot open the lock file %1: %2").arg(m_path, platform::errorText(errno));
        return Result::Unavailable;
    }
    const platform::LockAttempt attempt = platform::tryLockFile(fd);
    if (attempt != platform::LockAttempt::Locked) {
        // Saved before closeFile, which may change errno.
        const int code = errno;
        platform::closeFile(fd);
        if (attempt == platform::LockAttempt::Busy) {
            if (error)
                *error =
                    QStringLiteral("database is locked: another servicedesk or dbcompact is using it (%1)")
                        .arg(m_path);
            return Result::InUse;
        }
        if (error)
            *error = QStringLiteral("cannot lock %1: %2").arg(m_path, platform::errorText(code));
        return Result::Unavailable;
    }
    m_fd = fd;
    return Result::Acquired;
}

} // namespace sd
