/*
 * Holds a lock file in the temporary folder for the object's lifetime, so that a second instance
 * can notice the first.
 */
#include "platform/SingleInstance.h"

#include "platform/FileLock.h"

#include <QDir>

#include <unistd.h>

namespace sd::platform {

SingleInstance::SingleInstance(const QString& name)
    : m_name(QDir::temp().filePath(name + QStringLiteral(".lock"))) {}

SingleInstance::~SingleInstance() {
    if (m_handle != kNone)
        ::close(static_cast<int>(m_handle));
}

bool SingleInstance::acquire() {
    if (m_handle != kNone)
        return true;
    const int fd = openLockFile(m_name);
    // Only a lock held elsewhere stops the program; failing to open or lock the file does not.
    if (fd < 0)
        return true;
    const LockAttempt attempt = tryLockFile(fd);
    if (attempt != LockAttempt::Locked) {
        ::close(fd);
        return attempt != LockAttempt::Busy;
    }
    m_handle = fd;
    return true;
}

} // namespace sd::platform
