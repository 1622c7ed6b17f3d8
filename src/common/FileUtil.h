#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

namespace sd {

// Looks at the finished temporary file before it may replace the target (a database copy is
// opened with its key and checked); false with `error` set refuses the replacement.
using FileCheck = std::function<bool(const QString& tempPath, QString* error)>;

// The one routine that replaces a file. The content goes through checked write() calls into a new
// file "<name>.XXXXXX.new" in the target's folder, which is fsynced, checked, renamed over the
// target, and the folder fsynced. A short write, a full disk or a failed check fails the whole
// call: the temporary file is removed and the old target stays byte-identical. The new file gets
// `mode` (permission bits) when given, else the target's current mode, else 0666 less the umask.
// A symbolic link as target is followed.
bool writeFileAtomically(const QString& target, const QByteArray& bytes, QString* error = nullptr,
                         int mode = -1);
bool writeFileAtomically(const QString& target, const std::function<bool(QIODevice&, QString*)>& writer,
                         QString* error = nullptr, const FileCheck& check = {}, int mode = -1);
// The same for a writer that can only be given a path (a library that opens and closes the file
// itself): it gets the temporary file's path, and what it leaves there is fsynced and renamed.
bool writeFileAtomicallyAt(const QString& target,
                           const std::function<bool(const QString& tempPath, QString*)>& writer,
                           QString* error = nullptr, const FileCheck& check = {}, int mode = -1);
// For a file in the user's own folders, where no start-up cleans up: the content goes into an
// unnamed file in the target's folder that gets a name only when it is complete, so a run killed
// midway leaves nothing behind. Where the file system offers no unnamed file, as above.
bool writeDocumentAtomically(const QString& target, const std::function<bool(QIODevice&, QString*)>& writer,
                             QString* error = nullptr);
// The writer gets a path under /proc/self/fd when the file is unnamed.
bool writeDocumentAtomicallyAt(const QString& target,
                               const std::function<bool(const QString& tempPath, QString*)>& writer,
                               QString* error = nullptr);
// Is shown every block a copy reads with its offset in the file, on threads of their own while the
// blocks are written (so in any order, and at once, but the first block alone), before the finished
// copy is checked. Blocks are whole MiB but the last.
using BlockWatch = std::function<void(qint64 offset, const char* data, qint64 size)>;

// Copies a regular file (never a FIFO, device or folder); a new target gets the source's mode.
bool copyFileAtomically(const QString& source, const QString& target, QString* error = nullptr,
                        const FileCheck& check = {}, int mode = -1, const BlockWatch& watch = {});

// The shop's databases, backups, settings and log: the database key is known to every shop, so
// only the file's mode keeps other accounts out.
constexpr int kPrivateFileMode = 0600;

// A text that changes whenever the file is written or replaced; empty when it cannot be read.

// True for a regular file or a link to one; never opens it, so a FIFO cannot block.
bool isRegularFile(const QString& path);
// The permission bits of a regular file, -1 when there is none.
int fileMode(const QString& path);
// Makes the renames in `folder` survive a crash.
bool syncFolder(const QString& folder, QString* error = nullptr);
// Removes what a crashed replacement or conversion left in `folder`, for names matching the
// wildcard `namePattern`: exactly the temporary names made here and by the conversions
// ("<name>.XXXXXX.new", six letters or digits) and their SQLite journals, nothing that merely looks
// like one. Only while nothing else writes there.
void removeStaleTempFiles(const QString& folder, const QString& namePattern);

// Fault injection for tests: once `bytes` more bytes went through the routines above, every
// write fails as on a full disk. -1 turns it off.
void setWriteBudgetForTesting(qint64 bytes);

} // namespace sd
