/*
 * Holds an exclusive flock on a file named after the database. acquire() opens that file, tries
 * the lock without waiting and stores the descriptor in m_fd only on success. The open descriptor
 * is the lock, so release() and the destructor give it up by closing it.
 */
#include "common/DatabaseLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sd {

int openLockFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL tells a file created here from one already present, so the fchmod below touches only
    // our own new file.
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::fchmod(fd, 0644); // whatever the umask, so that other accounts can take the lock too
        return fd;
    }
    fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    return fd;
}

DatabaseLock::DatabaseLock(const QString& databasePath) : m_path(lockFilePath(databasePath)) {}

DatabaseLock::~DatabaseLock() {
    release();
}

void DatabaseLock::release() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

QString DatabaseLock::lockFilePath(const QString& databasePath) {
    return databasePath + QStringLiteral(".lock");
}

DatabaseLock::Result DatabaseLock::acquire(QString* error) {
    // A repeated call must not open the file again: flock belongs to each open, so a second
    // descriptor would conflict with our own lock.
    if (m_fd >= 0)
        return Result::Acquired;
    const int fd = openLockFile(m_path);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("cannot open the lock file %1: %2")
                         .arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        return Result::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close() may change errno.
        const int code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK) {
            if (error)
                *error =
                    QStringLiteral("database is locked: another servicedesk or dbcompact is using it (%1)")
                        .arg(m_path);
            return Result::InUse;
        }
        if (error)
            *error =
                QStringLiteral("cannot lock %1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(code)));
        return Result::Unavailable;
    }
    m_fd = fd;
    return Result::Acquired;
}

} // namespace sd
