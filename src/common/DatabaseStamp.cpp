#include "common/DatabaseStamp.h"

#include "common/FileUtil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sd {

QString databaseStampPath(const QString& path) {
    const QFileInfo file(path);
    return file.absoluteDir().filePath(QLatin1Char('.') + file.fileName() + QStringLiteral(".stamp"));
}

QString databaseFileStamp(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st {};
    // SQLCipher encrypts page 1 afresh at every commit: its hash moves even where the clock is coarse.
    QByteArray head(1024, '\0');
    const ssize_t read =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::pread(fd, head.data(), head.size(), 0) : -1;
    ::close(fd);
    if (read < 0)
        return {};
    head.truncate(read);
    return QStringLiteral("%1 %2 %3 %4.%5 ")
               .arg(st.st_dev)
               .arg(st.st_ino)
               .arg(st.st_size)
               .arg(st.st_mtim.tv_sec)
               .arg(st.st_mtim.tv_nsec) +
           QString::fromLatin1(QCryptographicHash::hash(head, QCryptographicHash::Sha256).toHex());
}

void recordDatabaseStamp(const QString& path) {
    const QString stamp = databaseFileStamp(path);
    if (stamp.isEmpty() || !writeFileAtomically(databaseStampPath(path), stamp.toUtf8()))
        QFile::remove(databaseStampPath(path));
}

bool databaseStampMatches(const QString& path) {
    QFile file(databaseStampPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString stamp = databaseFileStamp(path);
    return !stamp.isEmpty() && QString::fromUtf8(file.readAll()) == stamp;
}

} // namespace sd
