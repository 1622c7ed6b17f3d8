/*
 * Makes a one-line text from a file's identity, a space and the SHA-256 of its first bytes, then
 * stores it or compares it whole with the stored one.
 */
#include "common/DatabaseStamp.h"

#include "common/FileUtil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/File.h"

namespace sd {

QString databaseStampPath(const QString& path) {
    // For example, /data/database.mdb gives /data/.database.mdb.stamp.
    const QFileInfo file(path);
    return file.absoluteDir().filePath(QLatin1Char('.') + file.fileName() + QStringLiteral(".stamp"));
}

QString fileChangeStamp(const QString& path, int headBytes) {
    const int fd = platform::openFile(path, platform::OpenRead | platform::OpenNonBlocking);
    if (fd < 0)
        return {};
    platform::FileStatus st;
    QByteArray head(headBytes, '\0');
    // Identity and bytes come through one descriptor, so they describe the same file even if a
    // rename replaces the path meanwhile.
    const QString identity =
        platform::fileStatus(fd, &st) && st.regular ? platform::fileIdentity(fd) : QString();
    const qint64 read = identity.isEmpty() ? -1 : platform::readFileAt(fd, head.data(), head.size(), 0);
    platform::closeFile(fd);
    if (read < 0)
        return {};
    // A 300-byte file read with headBytes 1024 is hashed over 300 bytes, without the zero padding.
    head.truncate(read);
    return identity + QLatin1Char(' ') +
           QString::fromLatin1(QCryptographicHash::hash(head, QCryptographicHash::Sha256).toHex());
}

QString databaseFileStamp(const QString& path) {
    // SQLCipher encrypts page 1 afresh at every commit: its hash moves even where the clock is coarse.
    return fileChangeStamp(path, 1024);
}

void recordDatabaseStamp(const QString& path) {
    const QString stamp = databaseFileStamp(path);
    // Removing the old stamp makes the next databaseStampMatches return false.
    if (stamp.isEmpty() || !writeFileAtomically(databaseStampPath(path), stamp.toUtf8()))
        QFile::remove(databaseStampPath(path));
}

bool databaseStampMatches(const QString& path) {
    QFile file(databaseStampPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString stamp = databaseFileStamp(path);
    // Without the first test an empty stamp file would match an unreadable database.
    return !stamp.isEmpty() && QString::fromUtf8(file.readAll()) == stamp;
}

} // namespace sd
