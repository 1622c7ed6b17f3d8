#pragma once

#include <QString>

namespace sd {

// Whether a database file is still the one this program last left: the file's device, inode, size,
// modification time to the nanosecond and a hash of its first page, kept in a hidden file beside
// it. A file put there by anything else (copied in, restored by hand, written by another program)
// differs and is read in a child process before the program opens it.
QString databaseFileStamp(const QString& path); // empty when the file cannot be read
// The file's identity, size and modification time and a hash of its first `headBytes`; empty
// when it is no regular file or cannot be read.
// Whether a file changed is told by the file alone: its identity (device and inode, or volume and
// index: a restore or compaction puts a new file in place), size, modification time and a hash of
// its first `headBytes`. SQLCipher encrypts page 1 afresh with a new IV at every commit, so that
// hash moves with every write even where the file system's clock is too coarse.
QString fileChangeStamp(const QString& path, int headBytes = 4096);
// Records the file as it is now; a stamp that cannot be written only costs the next open its check.
void recordDatabaseStamp(const QString& path);
bool databaseStampMatches(const QString& path);
// The hidden file beside `path` that holds its stamp.
QString databaseStampPath(const QString& path);

} // namespace sd
