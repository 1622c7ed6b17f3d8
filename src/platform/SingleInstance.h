#pragma once

#include <QString>

#include <cstdint>

namespace sd::platform {

// A system-wide named lock that goes away with the process, also after a crash. On Linux a file in
// the temp folder held with flock, so it only tells apart copies that share a temp folder; on
// Windows a named mutex of the session.
class SingleInstance {
public:
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False only when another holder of the same name is running. A lock that cannot be made at
    // all (another account's file, unreadable) proves nothing: true, without holding.
    bool acquire();
    bool isHeld() const { return m_handle != kNone; }

private:
    static constexpr std::intptr_t kNone = -1;
    QString m_name;
    std::intptr_t m_handle = kNone;
};

} // namespace sd::platform
