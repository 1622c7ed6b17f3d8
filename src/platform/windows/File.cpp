/*
 * Offers file operations in POSIX style on top of the CRT and Win32: open files travel as CRT
 * descriptors, and osHandle() yields the Win32 handle where a Win32 call does the work. The CRT
 * calls set errno themselves, while Win32 failures meant for the caller are turned into errno by
 * setErrnoFromLastError(), which has to run before another call replaces the thread's last error.
 * Status queries by descriptor and by path meet in handleStatus() and fill(). Operations with no
 * counterpart here return a fixed answer that lets callers choose another way.
 */
#include "platform/File.h"

#include "platform/windows/Native.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace sd::platform {

namespace windows {
// Several Win32 codes share one errno value, so the exact cause is lost here: a sharing violation
// and a lock violation both come out as EBUSY. A code not listed becomes EIO.
int errnoFromWin32(DWORD error) {
    switch (error) {
    case ERROR_SUCCESS:
        return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_CANT_RESOLVE_FILENAME:
        return ELOOP;
    // ERROR_INVALID_FUNCTION is what a file system or driver commonly answers to a request it does
    // not implement, hence the same value as for ERROR_NOT_SUPPORTED.
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
        return ENOSYS;
    default:
        return EIO;
    }
}
} // namespace windows

using windows::setErrnoFromLastError;
using windows::widePath;

namespace {
// The handle is borrowed: the descriptor owns it and closeFile() closes both, so the result must
// not go to CloseHandle().
HANDLE osHandle(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// GetFileAttributesW describes the link itself, not its target. INVALID_FILE_ATTRIBUTES has all
// bits set, so without the first test a missing path would pass for a reparse point.
bool isReparsePoint(const QString& path) {
    const DWORD attributes = ::GetFileAttributesW(widePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

void fill(const BY_HANDLE_FILE_INFORMATION& info, FileStatus* status) {
    status->folder = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    status->regular = !status->folder;
    status->symlink = false;
    status->ownedByUser = true;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    status->size = (qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    status->mode = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0400 : 0600;
}

bool handleStatus(HANDLE handle, FileStatus* status) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) {
        setErrnoFromLastError();
        return false;
    }
    // A pipe or console has no file information: not a regular file.
    fill(info, status);
    return true;
}
} // namespace

// Of mode, just the owner's write bit counts, and just when the file is created: 0600 makes a
// writable file, 0400 one with the read-only attribute.
int openFile(const QString& path, int flags, int mode) {
    if ((flags & OpenNoFollow) && isReparsePoint(path)) {
        errno = ELOOP;
        return -1;
    }
    // _O_BINARY stops the CRT from translating line ends and from taking Ctrl+Z as end of file.
    // _O_NOINHERIT keeps the descriptor out of child processes.
    int f = _O_BINARY | _O_NOINHERIT;
    // OpenReadWrite is compared as a whole mask, so a flag that shares one of its bits does not
    // select _O_RDWR. With neither kind of writing asked for, the file opens for reading.
    f |= (flags & OpenReadWrite) == OpenReadWrite ? _O_RDWR : (flags & OpenWrite) ? _O_WRONLY : _O_RDONLY;
    if (flags & OpenCreate)
        f |= _O_CREAT;
    if (flags & OpenExclusive)
        f |= _O_EXCL;
    if (flags & OpenAppend)
        f |= _O_APPEND;
    // Read and write sharing, as SQLite and Qt open files: the lock files carry the locks.
    return ::_wopen(widePath(path).c_str(), f, (mode & 0200) ? (_S_IREAD | _S_IWRITE) : _S_IREAD);
}

int closeFile(int fd) {
    return ::_close(fd);
}

// _read takes a 32-bit count and returns an int, so one call asks for at most 1 GiB. A caller
// wanting 3 GiB has to loop on the returned count.
qint64 readFile(int fd, void* buffer, qint64 size) {
    return ::_read(fd, buffer, static_cast<unsigned>(qMin<qint64>(size, 1 << 30)));
}

// Capped like readFile(), so a large block may be written in part, and the caller must go on from
// the returned count.
qint64 writeFile(int fd, const void* data, qint64 size) {
    return ::_write(fd, data, static_cast<unsigned>(qMin<qint64>(size, 1 << 30)));
}

// The OVERLAPPED structure carries the start position for this one read. On a synchronous handle
// Windows also moves the file position past the bytes read, so a later readFile() continues from
// there.
qint64 readFileAt(int fd, void* buffer, qint64 size, qint64 offset) {
    OVERLAPPED at{};
    // The offset is split into two 32-bit halves: 5368709120 (5 GiB) becomes OffsetHigh 1 and
    // Offset 1073741824.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    if (!::ReadFile(osHandle(fd), buffer, static_cast<DWORD>(qMin<qint64>(size, 1 << 30)), &read, &at)) {
        // With an explicit offset, a read starting at or past the end fails with this code instead
        // of succeeding with no bytes. It is turned into the 0 that readFile() gives there.
        if (::GetLastError() == ERROR_HANDLE_EOF)
            return 0;
        setErrnoFromLastError();
        return -1;
    }
    return read;
}

// The descriptor must be open for writing: FlushFileBuffers denies access on a read-only handle,
// which is reported as EACCES.
bool syncFile(int fd) {
    if (::FlushFileBuffers(osHandle(fd)))
        return true;
    setErrnoFromLastError();
    return false;
}

void startWriteback(int, qint64, qint64) {
    // Windows writes a file's cached pages behind on its own; FlushFileBuffers waits for the rest.
}

bool fileStatus(int fd, FileStatus* status) {
    return handleStatus(osHandle(fd), status);
}

bool pathStatus(const QString& path, FileStatus* status, bool followLinks) {
    // Without FILE_FLAG_BACKUP_SEMANTICS CreateFileW cannot open a folder.
    // FILE_FLAG_OPEN_REPARSE_POINT opens the link itself, so size and attributes are then the
    // link's.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    const HANDLE handle = ::CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        setErrnoFromLastError();
        return false;
    }
    const bool ok = handleStatus(handle, status);
    // Set after handleStatus(), because fill() resets symlink to false. When links are followed it
    // stays false, as the status is the target's.
    if (ok && !followLinks)
        status->symlink = isReparsePoint(path);
    ::CloseHandle(handle);
    return ok;
}

// The per-user folders (%APPDATA%, the program folder of a portable copy) are the account's own:
// there are no permission bits to set or take away.
bool setFileMode(int, int) {
    return true;
}

bool setPathMode(const QString&, int) {
    return true;
}

// A file opened by openFile() is not shared for deletion, so replaceFile() fails on it until it is
// closed.
bool replacesOpenFiles() {
    return false;
}

bool othersMayAccess(const QString&) {
    return false;
}

bool restrictToOwner(const QString&, int*, int*) {
    return false;
}

bool restrictToOwner(int) {
    return false;
}

// The null security attributes let the new folder inherit its parent's permissions. A file of the
// same name also gives ERROR_ALREADY_EXISTS, so the status check decides whether the name really
// is a folder.
bool makePrivateFolder(const QString& path) {
    if (::CreateDirectoryW(widePath(path).c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS) {
        FileStatus st;
        return pathStatus(path, &st) && st.folder;
    }
    setErrnoFromLastError();
    return false;
}

bool removeFile(const QString& path) {
    if (::DeleteFileW(widePath(path).c_str()))
        return true;
    setErrnoFromLastError();
    return false;
}

// Copying is not allowed in the flags, so a move to another volume fails with EXDEV instead of
// turning into a slow copy that could stop halfway.
bool replaceFile(const QString& from, const QString& to) {
    if (::MoveFileExW(widePath(from).c_str(), widePath(to).c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    setErrnoFromLastError();
    return false;
}

// Without MOVEFILE_REPLACE_EXISTING an existing target makes the move itself fail with EEXIST, so
// no separate check beforehand is needed.
bool renameWithoutReplacing(const QString& from, const QString& to) {
    if (::MoveFileExW(widePath(from).c_str(), widePath(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return true;
    setErrnoFromLastError();
    return false;
}

// CreateHardLinkW takes the new name first, the reverse of this function's order.
bool linkFile(const QString& existing, const QString& to) {
    if (::CreateHardLinkW(widePath(to).c_str(), widePath(existing).c_str(), nullptr))
        return true;
    setErrnoFromLastError();
    return false;
}

namespace {
// Opens through links, so a link and its target yield the same identity. A failure leaves errno as
// it was.
bool fileId(const QString& path, BY_HANDLE_FILE_INFORMATION* info) {
    const HANDLE handle = ::CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = ::GetFileInformationByHandle(handle, info);
    ::CloseHandle(handle);
    return ok;
}
} // namespace

// A file index is unique just within its volume, hence the serial number too. False also covers a
// path that cannot be opened.
bool sameFile(const QString& a, const QString& b) {
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    return fileId(a, &first) && fileId(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

bool syncFolder(const QString&) {
    // A folder cannot be flushed; the renames went through MOVEFILE_WRITE_THROUGH.
    return true;
}

int createUnnamedFile(const QString&) {
    errno = 0; // none here: the caller makes a named temporary file
    return -1;
}

QString unnamedFilePath(int) {
    return {};
}

bool nameUnnamedFile(int, const QString&) {
    errno = ENOSYS;
    return false;
}

// *readable is written on failure alone, so the caller sets it to true first. A missing folder
// counts as readable and empty. The names come without the folder, in the file system's order.
QStringList folderEntries(const QString& folder, bool* readable) {
    QStringList names;
    WIN32_FIND_DATAW found{};
    const HANDLE find =
        ::FindFirstFileW(widePath(QDir(folder).filePath(QStringLiteral("*"))).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            *readable = false;
        return names;
    }
    do {
        const QString name = QString::fromWCharArray(found.cFileName);
        if (name != QStringLiteral(".") && name != QStringLiteral(".."))
            names << name;
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    return names;
}

bool folderWritable(const QString& folder) {
    // The folder's ACL decides, and Program Files may also be redirected: a file made and gone is
    // the one sure answer.
    const QString probe = QDir(folder).filePath(QStringLiteral(".servicedesk-write-probe"));
    // OPEN_ALWAYS accepts a probe that already exists, and FILE_FLAG_DELETE_ON_CLOSE removes it
    // with the handle, even if the process ends early.
    const HANDLE handle = ::CreateFileW(widePath(probe).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(handle);
    return true;
}

// Expects an errno value, not a Win32 error code.
QString errorText(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// For interfaces that take a path in the local 8-bit encoding, the 8.3 short form usually survives
// the conversion where the long name would lose characters. It needs an existing file on a volume
// with short names; otherwise the long path is converted.
QByteArray nativeNarrowPath(const QString& path) {
    const std::wstring wide = widePath(path);
    const DWORD length = ::GetShortPathNameW(wide.c_str(), nullptr, 0);
    std::wstring shortPath(length, L'\0');
    if (length == 0 || ::GetShortPathNameW(wide.c_str(), shortPath.data(), length) == 0)
        return QDir::toNativeSeparators(path).toLocal8Bit();
    // The first call's length included the terminating zero, which must not stay in the string.
    shortPath.resize(wcslen(shortPath.c_str()));
    return QString::fromStdWString(shortPath).toLocal8Bit();
}

// The text changes when the file is replaced, resized or written with a new time stamp. It is
// empty if the file cannot be queried.
QString fileIdentity(int fd) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(osHandle(fd), &info))
        return {};
    const quint64 index = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    const quint64 size = (quint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // Ticks of 51234567 split into 5 seconds and 1234567 remaining ticks, which times 100 are
    // 123456700 nanoseconds.
    const quint64 written =
        (quint64(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
    // The last-write time in 100 ns ticks since 1601, as seconds and nanoseconds.
    return QStringLiteral("%1 %2 %3 %4.%5")
        .arg(info.dwVolumeSerialNumber)
        .arg(index)
        .arg(size)
        .arg(written / 10000000)
        .arg((written % 10000000) * 100);
}

} // namespace sd::platform
