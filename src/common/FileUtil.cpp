#include "common/FileUtil.h"
#include "common/Progress.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "platform/File.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace sd {

namespace {

// Bytes writeAll() may still write, shared by all files. A negative value means no limit, and 0
// fails like a full disk. With 10 left, a write of 16 bytes puts 10 in the file and then fails
// with ENOSPC.
std::atomic<qint64> g_writeBudget{-1};

QString errnoText(int code) {
    return platform::errorText(code);
}

QString describe(const QString& what, const QString& path, int code) {
    return what + QStringLiteral(" ") + QDir::toNativeSeparators(path) + QStringLiteral(": ") +
           errnoText(code);
}

// Every byte or an error: a short write is never taken as done.
bool writeAll(int fd, const char* data, qint64 size, int* code) {
    while (size > 0) {
        size_t chunk = static_cast<size_t>(size);
        const qint64 budget = g_writeBudget.load();
        if (budget == 0) {
            *code = ENOSPC;
            return false;
        }
        if (budget > 0)
            chunk = static_cast<size_t>(qMin<qint64>(budget, size));
        const qint64 n = platform::writeFile(fd, data, static_cast<qint64>(chunk));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *code = errno;
            return false;
        }
        if (n == 0) {
            *code = ENOSPC;
            return false;
        }
        if (budget > 0)
            g_writeBudget.fetch_sub(n);
        data += n;
        size -= n;
    }
    return true;
}

// Hands the writer a device whose every write goes straight to the file and is checked; one
// failed write marks the whole file as failed, also when the writer ignores the result.
class CheckedFile : public QIODevice {
public:
    explicit CheckedFile(int fd) : m_fd(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    // Sequential, so a writer cannot seek back and has to produce its output from start to end.
    bool isSequential() const override { return true; }
    int failure() const { return m_failure; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (m_failure)
            return -1;
        int code = 0;
        if (!writeAll(m_fd, data, size, &code)) {
            m_failure = code;
            setErrorString(errnoText(code));
            return -1;
        }
        // Written behind while the rest is still coming: a backup of a large database otherwise
        // waited for all of it at the fsync, after the copy and its checks were done.
        m_written += size;
        if (m_written - m_handedToDisk >= kWritebackStep) {
            platform::startWriteback(m_fd, m_handedToDisk, m_written - m_handedToDisk);
            m_handedToDisk = m_written;
        }
        return size;
    }

private:
    static constexpr qint64 kWritebackStep = qint64(8) << 20;
    int m_fd;
    int m_failure = 0;
    qint64 m_written = 0;
    qint64 m_handedToDisk = 0;
};

// The blocks of a copy on their way to a BlockWatch on threads of their own: reading and writing
// go on while the watchers look at earlier blocks, so a copy takes about as long as the slower of
// the two. The first block is watched before any other (it holds what the rest are judged by).
// Without a watch, one buffer and no thread.
class BlockPipe {
public:
    static constexpr qint64 kBlockSize = qint64(1) << 20;

    explicit BlockPipe(const BlockWatch& watch) : m_watch(watch) {
        const int count = watch ? kBuffers : 1;
        m_buffers.resize(count);
        for (int i = 0; i < count; ++i) {
            m_buffers[i].data.resize(kBlockSize);
            m_free.push_back(i);
        }
        if (watch) {
            for (int i = 0; i < kWatchers; ++i)
                m_threads.emplace_back([this] { run(); });
        }
    }
    ~BlockPipe() { finish(); }
    BlockPipe(const BlockPipe&) = delete;
    BlockPipe& operator=(const BlockPipe&) = delete;

    // The buffer to read the next block into; waits while every buffer is still being watched.
    std::vector<char>& next() {
        std::unique_lock lock(m_mutex);
        if (m_current < 0) {
            m_changed.wait(lock, [this] { return !m_free.empty(); });
            m_current = m_free.back();
            m_free.pop_back();
        }
        return m_buffers[m_current].data;
    }
    // The buffer next() gave holds `size` bytes; it stays unchanged until it has been watched.
    void hand(qint64 size) {
        if (!m_watch)
            return;
        {
            std::lock_guard lock(m_mutex);
            Buffer& b = m_buffers[m_current];
            b.offset = m_offset;
            b.size = size;
            m_offset += size;
            m_queue.push_back(m_current);
            m_current = -1;
        }
        m_changed.notify_all();
    }
    // Waits until every block handed has been watched.
    void finish() {
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_changed.notify_all();
        for (std::thread& t : m_threads)
            t.join();
        m_threads.clear();
    }

private:
    static constexpr int kBuffers = 6;
    static constexpr int kWatchers = 2;

    struct Buffer {
        std::vector<char> data;
        qint64 offset = 0;
        qint64 size = 0;
    };

    void run() {
        for (;;) {
            int index = -1;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] {
                    return (!m_queue.empty() && (m_firstWatched || m_buffers[m_queue.front()].offset == 0)) ||
                           (m_closed && m_queue.empty());
                });
                if (m_queue.empty())
                    return;
                index = m_queue.front();
                m_queue.pop_front();
            }
            const Buffer& b = m_buffers[index];
            m_watch(b.offset, b.data.data(), b.size);
            {
                std::lock_guard lock(m_mutex);
                m_firstWatched = true;
                m_free.push_back(index);
            }
            m_changed.notify_all();
        }
    }

    BlockWatch m_watch;
    std::vector<Buffer> m_buffers;
    std::vector<int> m_free;
    std::deque<int> m_queue;
    int m_current = -1; // the buffer being read into, not yet handed
    qint64 m_offset = 0;
    bool m_firstWatched = false;
    bool m_closed = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::thread> m_threads;
};

// Follows a symbolic link, because a rename onto the link itself would replace the link and leave
// the file it points to unchanged.
QString resolvedTarget(const QString& target) {
    const QFileInfo info(target);
    if (info.isSymLink())
        return info.symLinkTarget();
    return info.absoluteFilePath();
}

// The random part of "<name>.XXXXXX.new": six of these, as QTemporaryFile also makes them (a subset)
// for the conversions. The start-up cleanup knows a leftover by exactly this.
constexpr char kTempAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kTempRandomLength = 6;

QString tempNameBeside(const QString& target) {
    QString suffix;
    for (int i = 0; i < kTempRandomLength; ++i)
        suffix +=
            QLatin1Char(kTempAlphabet[QRandomGenerator::global()->bounded(int(sizeof kTempAlphabet) - 1)]);
    return target + QLatin1Char('.') + suffix + QStringLiteral(".new");
}

// A new, empty file beside `target`; the kernel applies the umask to 0666.
int createTempFile(const QString& target, QString* path, int* code) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *path = tempNameBeside(target);
        const int fd =
            platform::openFile(*path, platform::OpenWrite | platform::OpenCreate | platform::OpenExclusive);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST) {
            *code = errno;
            return -1;
        }
    }
    *code = EEXIST;
    return -1;
}

// A file without a name in `folder`, -1 where the system offers none (then `code` is 0) or on a
// real failure.
int createUnnamedFile(const QString& folder, int* code) {
    const int fd = platform::createUnnamedFile(folder);
    *code = fd < 0 ? errno : 0;
    return fd;
}

// Gives the finished unnamed file a temporary name beside `target`, in `path`.
bool linkUnnamedFile(int fd, const QString& target, QString* path, int* code) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *path = tempNameBeside(target);
        if (platform::nameUnnamedFile(fd, *path))
            return true;
        if (errno != EEXIST) {
            *code = errno;
            return false;
        }
    }
    *code = EEXIST;
    return false;
}

} // namespace

bool isRegularFile(const QString& path) {
    platform::FileStatus st;
    return platform::pathStatus(path, &st) && st.regular;
}

int fileMode(const QString& path) {
    platform::FileStatus st;
    if (!platform::pathStatus(path, &st) || !st.regular)
        return -1;
    return st.mode;
}

bool syncFolder(const QString& folder, QString* error) {
    const bool ok = platform::syncFolder(folder);
    if (!ok && error)
        *error = describe(QStringLiteral("cannot sync"), folder, errno);
    return ok;
}

void removeStaleTempFiles(const QString& folder, const QString& namePattern) {
    // Exactly what the program makes: "<name>.XXXXXX.new", a restore's conversion inside one
    // ("<name>.XXXXXX.new.XXXXXX.new"), the SQLite journal of either, and a backup's "<name>.link.new".
    const QString random = QStringLiteral("\\.[A-Za-z0-9]{%1}\\.new").arg(kTempRandomLength);
    const QRegularExpression leftover(
        QStringLiteral("\\A(?:%1)(?:(?:%2){1,2}(?:-journal)?|\\.link\\.new)\\z")
            .arg(QRegularExpression::wildcardToRegularExpression(
                     namePattern, QRegularExpression::UnanchoredWildcardConversion),
                 random));
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList({namePattern + QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (leftover.match(name).hasMatch())
            QFile::remove(dir.filePath(name));
    }
}

void setWriteBudgetForTesting(qint64 bytes) {
    g_writeBudget = bytes;
}

namespace {

// Fills a new temporary file beside the target through `fill` (given the open file and its path),
// then fsyncs, checks and renames it over the target. An `unnamed` file has no name until then.
bool replaceFile(const QString& target,
                 const std::function<bool(int fd, const QString& tempPath, int* code, QString* error)>& fill,
                 QString* error, const FileCheck& check, int mode, bool unnamed = false) {
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const QString finalPath = resolvedTarget(target);
    platform::FileStatus existing;
    if (platform::pathStatus(finalPath, &existing)) {
        if (!existing.regular)
            return fail(QDir::toNativeSeparators(finalPath) + QStringLiteral(": not a regular file"));
        if (mode < 0)
            mode = existing.mode;
    }

    QString tempPath;
    int code = 0;
    int fd = unnamed ? createUnnamedFile(QFileInfo(finalPath).absolutePath(), &code) : -1;
    const bool madeUnnamed = fd >= 0;
    bool named = !madeUnnamed;
    if (fd >= 0)
        tempPath = platform::unnamedFilePath(fd);
    else if (code == 0)
        fd = createTempFile(finalPath, &tempPath, &code);
    if (fd < 0)
        return fail(describe(QStringLiteral("cannot create a file beside"), finalPath, code));
    auto discard = [&](const QString& text) {
        if (named)
            platform::removeFile(tempPath);
        return fail(text);
    };

    bool ok = mode < 0 || platform::setFileMode(fd, mode);
    if (!ok)
        code = errno;
    QString writeError;
    if (ok)
        ok = fill(fd, tempPath, &code, &writeError);
    if (ok && !platform::syncFile(fd)) {
        ok = false;
        code = errno;
    }
    // The unnamed file is checked and linked in while it is open, its only handle.
    if (ok && !named) {
        if (check && !check(tempPath, &writeError)) {
            platform::closeFile(fd);
            return fail(writeError);
        }
        ok = linkUnnamedFile(fd, finalPath, &tempPath, &code);
        named = ok;
    }
    if (platform::closeFile(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (!ok)
        return discard(!writeError.isEmpty()
                           ? writeError
                           : describe(QStringLiteral("cannot write"), finalPath, code ? code : EIO));
    if (!madeUnnamed && check && !check(tempPath, &writeError))
        return discard(writeError);
    if (!platform::replaceFile(tempPath, finalPath))
        return discard(describe(QStringLiteral("cannot replace"), finalPath, errno));
    return syncFolder(QFileInfo(finalPath).absolutePath(), error);
}

bool writeThroughDevice(const QString& target, const std::function<bool(QIODevice&, QString*)>& writer,
                        QString* error, const FileCheck& check, int mode, bool unnamed) {
    return replaceFile(
        target,
        [&writer](int fd, const QString&, int* code, QString* writeError) {
            CheckedFile device(fd);
            const bool ok = writer(device, writeError) && device.failure() == 0;
            if (device.failure() != 0) {
                *code = device.failure();
                writeError->clear();
            }
            return ok;
        },
        error, check, mode, unnamed);
}

bool writeThroughPath(const QString& target,
                      const std::function<bool(const QString& tempPath, QString*)>& writer, QString* error,
                      const FileCheck& check, int mode, bool unnamed) {
    // The writer opens the file by its path; the descriptor kept here syncs the same file.
    return replaceFile(
        target,
        [&writer](int, const QString& tempPath, int*, QString* writeError) {
            return writer(tempPath, writeError);
        },
        error, check, mode, unnamed);
}

} // namespace

bool writeFileAtomically(const QString& target, const std::function<bool(QIODevice&, QString*)>& writer,
                         QString* error, const FileCheck& check, int mode) {
    return writeThroughDevice(target, writer, error, check, mode, false);
}

bool writeFileAtomicallyAt(const QString& target,
                           const std::function<bool(const QString& tempPath, QString*)>& writer,
                           QString* error, const FileCheck& check, int mode) {
    return writeThroughPath(target, writer, error, check, mode, false);
}

bool writeDocumentAtomically(const QString& target, const std::function<bool(QIODevice&, QString*)>& writer,
                             QString* error) {
    return writeThroughDevice(target, writer, error, {}, -1, true);
}

bool writeDocumentAtomicallyAt(const QString& target,
                               const std::function<bool(const QString& tempPath, QString*)>& writer,
                               QString* error) {
    return writeThroughPath(target, writer, error, {}, -1, true);
}

bool writeFileAtomically(const QString& target, const QByteArray& bytes, QString* error, int mode) {
    return writeFileAtomically(
        target, [&bytes](QIODevice& out, QString*) { return out.write(bytes) == bytes.size(); }, error, {},
        mode);
}

constexpr qint64 kWritePiece = 64 * 1024;

bool copyFileAtomically(const QString& source, const QString& target, QString* error, const FileCheck& check,
                        int mode, const BlockWatch& watch) {
    // Non-blocking, so that a FIFO given as source is refused instead of waiting for a writer.
    const int in = platform::openFile(source, platform::OpenRead | platform::OpenNonBlocking);
    if (in < 0) {
        if (error)
            *error = describe(QStringLiteral("cannot open"), source, errno);
        return false;
    }
    platform::FileStatus st;
    if (!platform::fileStatus(in, &st) || !st.regular) {
        platform::closeFile(in);
        if (error)
            *error = QDir::toNativeSeparators(source) + QStringLiteral(": not a regular file");
        return false;
    }
    if (mode < 0 && fileMode(resolvedTarget(target)) < 0)
        mode = st.mode;
    BlockPipe pipe(watch);
    const bool ok = writeFileAtomically(
        target,
        [in, &source, &pipe](QIODevice& out, QString* err) {
            for (;;) {
                std::vector<char>& buffer = pipe.next();
                const qint64 n = platform::readFile(in, buffer.data(), static_cast<qint64>(buffer.size()));
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    *err = describe(QStringLiteral("cannot read"), source, errno);
                    return false;
                }
                if (n == 0)
                    return true;
                pipe.hand(n);
                // A copy of a large database takes seconds: the busy window keeps painting.
                for (qint64 at = 0; at < n; at += kWritePiece) {
                    const qint64 piece = qMin(kWritePiece, n - at);
                    if (out.write(buffer.data() + at, piece) != piece)
                        return false;
                    ProgressPump::tick();
                }
            }
        },
        error,
        [&pipe, &check](const QString& temp, QString* why) {
            // The watcher has seen every block before the copy is judged.
            pipe.finish();
            return !check || check(temp, why);
        },
        mode);
    platform::closeFile(in);
    return ok;
}

} // namespace sd
