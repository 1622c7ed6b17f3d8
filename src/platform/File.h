#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// File primitives that differ between the systems. Descriptors are C runtime file descriptors on
// both (on Windows from _wopen, so read/write of the runtime take them); failures set errno.
namespace sd::platform {

enum OpenFlag : int {
    OpenRead = 0x1,
    OpenWrite = 0x2,
    OpenReadWrite = OpenRead | OpenWrite,
    OpenCreate = 0x4,
    OpenExclusive = 0x8, // with OpenCreate: fails with EEXIST when the name is taken
    OpenAppend = 0x10,
    // A FIFO or device given as a file must not block the open (no effect on Windows, where
    // neither can be opened by a path of the shop's folders).
    OpenNonBlocking = 0x20,
    OpenNoFollow = 0x40, // a symbolic link as the last part fails the open
};

// Never inherited by a child process; not a controlling terminal. `mode` applies to a new file.
int openFile(const QString& path, int flags, int mode = 0666);
int closeFile(int fd);
qint64 readFile(int fd, void* buffer, qint64 size);
qint64 writeFile(int fd, const void* data, qint64 size);
// Reads at `offset` without moving the file position.
qint64 readFileAt(int fd, void* buffer, qint64 size, qint64 offset);
// The file's content and size reach the disk.
bool syncFile(int fd);
// Starts writing that part of the file to the disk and returns without waiting, so that the
// syncFile at the end of a long write has little left to wait for; nothing where the system
// offers no such call.
void startWriteback(int fd, qint64 offset, qint64 size);

struct FileStatus {
    bool regular = false;
    bool folder = false;
    bool symlink = false;    // only from pathStatus(…, false)
    bool ownedByUser = true; // owned by the account the program runs as
    qint64 size = 0;
    int mode = 0; // permission bits; 0600 or 0644 on Windows
};
bool fileStatus(int fd, FileStatus* status);
bool pathStatus(const QString& path, FileStatus* status, bool followLinks = true);

// Permission bits; Windows has none to set (the per-user folders are private already): true.
bool setFileMode(int fd, int mode);
bool setPathMode(const QString& path, int mode);
// Takes group and other access off a file or folder the user owns, as it is; the bits it had
// and has in `before` and `after`. False when there was nothing to take or it failed.
bool restrictToOwner(const QString& path, int* before = nullptr, int* after = nullptr);
// Whether group and others may reach a file by its permission bits (never on Windows, which has none).
bool othersMayAccess(const QString& path);
bool restrictToOwner(int fd);
// A folder only its owner can enter; true also when it exists.
bool makePrivateFolder(const QString& path);

bool removeFile(const QString& path);
// Renames over an existing `to`; on Windows with write-through, so the rename is on disk when it returns.
bool replaceFile(const QString& from, const QString& to);
// Whether a file may be renamed over while it is open (POSIX: yes; Windows: no, its holder must
// close it first).
bool replacesOpenFiles();
// Renames unless `to` exists (EEXIST then).
bool renameWithoutReplacing(const QString& from, const QString& to);
// A second name for a file (EEXIST when `to` exists).
bool linkFile(const QString& existing, const QString& to);
// Whether two paths name one file.
bool sameFile(const QString& a, const QString& b);
// Makes the renames in `folder` survive a crash (Windows: nothing to do, MoveFileEx wrote through).
bool syncFolder(const QString& folder);

// A file without a name in `folder`, -1 where the system offers none (then errno is 0) or on a
// real failure. It gets a name with nameUnnamedFile(); unnamedFilePath() opens it meanwhile.
int createUnnamedFile(const QString& folder);
QString unnamedFilePath(int fd);
bool nameUnnamedFile(int fd, const QString& path);

// The names in `folder` but "." and ".."; a missing folder has none, one that cannot be read
// clears `readable`.
QStringList folderEntries(const QString& folder, bool* readable);
// Whether this account can make files in `folder`.
bool folderWritable(const QString& folder);

// The text of an errno value.
QString errorText(int code);
// A path for a library that takes a narrow `char*` path and opens it with the C runtime: on
// Windows the short (8.3) form of the path, which is ASCII, where the file system has one.
QByteArray nativeNarrowPath(const QString& path);
// "device inode size seconds.nanoseconds" of the open file: a new file in place, a write or a
// resize changes it. Empty when it cannot be had.
QString fileIdentity(int fd);

} // namespace sd::platform
