#pragma once

#include <QString>

namespace sd {

// A system-wide named lock: a file in the temp folder held with an OS lock, so it goes away
// with the process, also after a crash. It only tells copies that share a temp folder apart;
// the lock on the database (DatabaseLock) is what keeps two programs off one database.
class SingleInstance {
public:
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False only when another holder of the same name is running. A lock file that cannot be
    // opened at all (another account's, unreadable) proves nothing: true, without holding.
    bool acquire();
    bool isHeld() const { return m_fd >= 0; }

private:
    QString m_path;
    int m_fd = -1;
};

inline const QString kSingleInstanceName = QStringLiteral("zerevirorozaduvirizuzararurud");

} // namespace sd
