/*
 * Wraps the Linux file calls behind QString paths and plain descriptors. A failed system call
 * shows as false, -1 or an empty value, and errno tells the cause; syncFolder and
 * createUnnamedFile set errno by hand to keep that meaning. Both restrictToOwner functions look at
 * type, owner and mode before they take rights away. A file can also be written without a name:
 * createUnnamedFile opens it and nameUnnamedFile links it to a path while the descriptor is still
 * open.
 */
#include "platform/File.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sd::platform {

namespace {
QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

void fill(const struct stat& st, FileStatus* status) {
    status->regular = S_ISREG(st.st_mode);
    status->folder = S_ISDIR(st.st_mode);
    status->symlink = S_ISLNK(st.st_mode);
    status->ownedByUser = st.st_uid == ::geteuid();
    status->size = st.st_size;
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
    status->mode = static_cast<int>(st.st_mode & 07777);
}
} // namespace

int openFile(const QString& path, int flags, int mode) {
    int f = O_CLOEXEC | O_NOCTTY;
    // The read-write mask must match in full, as a part of its bits is not enough; with no write
    // flag at all the file is opened for reading.
    f |= (flags & OpenReadWrite) == OpenReadWrite ? O_RDWR : (flags & OpenWrite) ? O_WRONLY : O_RDONLY;
    if (flags & OpenCreate)
        f |= O_CREAT;
    if (flags & OpenExclusive)
        f |= O_EXCL;
    if (flags & OpenAppend)
        f |= O_APPEND;
    if (flags & OpenNonBlocking)
        f |= O_NONBLOCK;
    if (flags & OpenNoFollow)
        f |= O_NOFOLLOW;
    return ::open(native(path).constData(), f, static_cast<mode_t>(mode));
}

int closeFile(int fd) {
    return ::close(fd);
}

// One call to read: it may return fewer bytes than asked for, 0 at the end of the file and -1 on
// an error.
qint64 readFile(int fd, void* buffer, qint64 size) {
    return ::read(fd, buffer, static_cast<size_t>(size));
}

qint64 writeFile(int fd, const void* data, qint64 size) {
    return ::write(fd, data, static_cast<size_t>(size));
}

// Leaves the descriptor's own file position where it was, unlike readFile.
qint64 readFileAt(int fd, void* buffer, qint64 size, qint64 offset) {
    return ::pread(fd, buffer, static_cast<size_t>(size), static_cast<off_t>(offset));
}

bool syncFile(int fd) {
    return ::fsync(fd) == 0;
}

// Starts writing the dirty pages of the range without waiting for them. It does not make the data
// durable, so syncFile is still needed. A size of 0 means up to the end of the file.
void startWriteback(int fd, qint64 offset, qint64 size) {
    // Only a hint: a failure here shows again, and is reported, at the fsync.
    ::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
}

bool fileStatus(int fd, FileStatus* status) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    fill(st, status);
    return true;
}

bool pathStatus(const QString& path, FileStatus* status, bool followLinks) {
    struct stat st {};
    const QByteArray name = native(path);
    if ((followLinks ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0)
        return false;
    fill(st, status);
    return true;
}

bool setFileMode(int fd, int mode) {
    return ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
}

bool setPathMode(const QString& path, int mode) {
    return ::chmod(native(path).constData(), static_cast<mode_t>(mode)) == 0;
}

// Returns true only when the mode was changed, so false also covers a path that is private already
// or belongs to another user. The mask 07700 clears the rights of group and others: 0644 becomes
// 0600 and 0755 becomes 0700. The outputs are filled only once a change is about to be tried.
bool restrictToOwner(const QString& path, int* before, int* after) {
    FileStatus st;
    if (!pathStatus(path, &st) || !(st.regular || st.folder) || !st.ownedByUser || (st.mode & 077) == 0)
        return false;
    if (before)
        *before = st.mode;
    if (after)
        *after = st.mode & 07700;
    return setPathMode(path, st.mode & 07700);
}

bool replacesOpenFiles() {
    return true;
}

bool othersMayAccess(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & 077) != 0;
}

// Works on the descriptor, so the file that was checked is the one changed even if its path is
// renamed meanwhile. Unlike the path version it takes no folders.
bool restrictToOwner(int fd) {
    FileStatus st;
    if (!fileStatus(fd, &st) || !st.regular || !st.ownedByUser || (st.mode & 077) == 0)
        return false;
    return setFileMode(fd, st.mode & 07700);
}

bool makePrivateFolder(const QString& path) {
    if (::mkdir(native(path).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    FileStatus st;
    // EEXIST is also reported when a file has that name, so the type has to be checked.
    if (!pathStatus(path, &st) || !st.folder)
        return false;
    // The result is not used because false is the normal answer for a folder that is already 0700.
    restrictToOwner(path);
    return true;
}

bool removeFile(const QString& path) {
    return ::unlink(native(path).constData()) == 0;
}

// rename swaps the target in one step, so a reader sees either the old file or the new one. Both
// paths must be on the same file system.
bool replaceFile(const QString& from, const QString& to) {
    return ::rename(native(from).constData(), native(to).constData()) == 0;
}

bool renameWithoutReplacing(const QString& from, const QString& to) {
    const QByteArray source = native(from);
    const QByteArray target = native(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // File systems that cannot rename so: a second name, then the first one goes.
    if (errno == EINVAL || errno == ENOSYS) {
        // link refuses an existing target, so the promise not to replace anything holds here too.
        if (::link(source.constData(), target.constData()) == 0) {
            ::unlink(source.constData());
            return true;
        }
    }
    return false;
}

bool linkFile(const QString& existing, const QString& to) {
    return ::link(native(existing).constData(), native(to).constData()) == 0;
}

bool sameFile(const QString& a, const QString& b) {
    struct stat first {
    }, second{};
    return ::stat(native(a).constData(), &first) == 0 && ::stat(native(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool syncFolder(const QString& folder) {
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Some file systems cannot sync a folder at all; that is no failure of ours.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    // close may overwrite errno, and the caller needs the one from fsync.
    const int code = errno;
    ::close(fd);
    errno = code;
    return ok;
}

// Returns -1 with errno 0 when unnamed files are not available here, so the caller can choose
// another way, and -1 with errno set for a real error.
int createUnnamedFile(const QString& folder) {
    errno = 0;
#ifdef O_TMPFILE
    // It gets its name through /proc; without /proc the work would be lost at the end.
    if (::access("/proc/self/fd", X_OK) != 0) {
        errno = 0;
        return -1;
    }
    const int fd = ::open(native(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0)
        return fd;
    // A kernel or file system without O_TMPFILE answers with one of these codes.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
        errno = 0;
#else
    Q_UNUSED(folder);
#endif
    return -1;
}

QString unnamedFilePath(int fd) {
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

bool nameUnnamedFile(int fd, const QString& path) {
    // The /proc entry is a symbolic link to the open file, so without AT_SYMLINK_FOLLOW the link
    // itself would be the source. An existing path makes the call fail.
    return ::linkat(AT_FDCWD, native(unnamedFilePath(fd)).constData(), AT_FDCWD, native(path).constData(),
                    AT_SYMLINK_FOLLOW) == 0;
}

QStringList folderEntries(const QString& folder, bool* readable) {
    QStringList names;
    DIR* dir = ::opendir(native(folder).constData());
    if (!dir) {
        // A missing folder counts as an empty one. The flag is never set to true here, so the
        // caller must do that beforehand.
        if (errno != ENOENT)
            *readable = false;
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QStringLiteral(".") && name != QStringLiteral(".."))
            names << name;
    }
    ::closedir(dir);
    return names;
}

bool folderWritable(const QString& folder) {
    return ::access(native(folder).constData(), W_OK | X_OK) == 0;
}

QString errorText(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

QByteArray nativeNarrowPath(const QString& path) {
    return QFile::encodeName(path);
}

QString fileIdentity(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {};
    // Replacing the file or writing to it changes this text. The nanoseconds are not padded, so
    // the last part is two numbers and not a decimal fraction.
    return QStringLiteral("%1 %2 %3 %4.%5")
        .arg(st.st_dev)
        .arg(st.st_ino)
        .arg(st.st_size)
        .arg(st.st_mtim.tv_sec)
        .arg(st.st_mtim.tv_nsec);
}

} // namespace sd::platform
