#pragma once

#include <QString>

namespace sd {

// The lock that lets one program at a time work on a database: servicedesk holds it for its whole
// run, dbcompact while it compacts. It is an OS lock on the file "database.mdb.lock" beside
// the database, not on the database file: restore and compaction put a new database.mdb in place by
// a rename, and a lock on the old file would not cover the new one; SQLite's own locks stay apart.
// The lock goes away with its holder, also after a crash; the empty lock file stays.
class DatabaseLock {
public:
    enum class Result {
        Acquired,
        InUse,      // another holder has it
        Unavailable // the lock file can neither be created nor opened (read-only folder …)
    };

    explicit DatabaseLock(const QString& databasePath);
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    // `error` gets the raw text of InUse and Unavailable.
    Result acquire(QString* error = nullptr);
    bool isHeld() const { return m_fd >= 0; }
    void release();

    static QString lockFilePath(const QString& databasePath);

private:
    QString m_path;
    int m_fd = -1;
};

// Opens a lock file for flock, creating it readable by every account when it is missing. A lock
// file that another account made is read-only to us, and read access is enough for flock.
// -1 (errno set) when it can be neither created nor opened.
int openLockFile(const QString& path);

} // namespace sd
