#pragma once

#include <QString>

namespace sd {

// A system-wide named lock: a file in the temp folder held with an OS lock, so it goes away
// with the process, also after a crash.
class SingleInstance {
public:
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another holder of the same name is running.
    bool acquire();
    bool isHeld() const { return m_fd >= 0; }

private:
    QString m_path;
    int m_fd = -1;
};

inline const QString kSingleInstanceName = QStringLiteral("zerevirorozaduvirizuzararurud");

} // namespace sd
