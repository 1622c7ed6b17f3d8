/*
 * Holds a named lock as an exclusive flock on a file in the temp folder; the lock lasts as long as
 * m_fd stays open, so closing the descriptor releases it.
 */
#include "common/SingleInstance.h"

#include "common/DatabaseLock.h"

#include <QDir>

#include <cerrno>

#include <sys/file.h>
#include <unistd.h>

namespace sd {

SingleInstance::SingleInstance(const QString& name)
    : m_path(QDir::temp().filePath(name + QStringLiteral(".lock"))) {}

SingleInstance::~SingleInstance() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SingleInstance::acquire() {
    if (m_fd >= 0)
        return true;
    const int fd = openLockFile(m_path);
    if (fd < 0)
        return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is read before close, which may overwrite it.
        const bool running = errno == EWOULDBLOCK;
        ::close(fd);
        return !running;
    }
    m_fd = fd;
    return true;
}

} // namespace sd
