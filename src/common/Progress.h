#pragma once

#include <functional>
#include <memory>

namespace sd {

// Long work on the UI thread (compaction, restore, conversion) keeps a window alive through this:
// while a ProgressPump lives, `pump` is called about every 50 ms from inside the SQLite statements of
// every connection opened meanwhile (sqlcipher_export is one statement that runs for many seconds)
// and from tick(). Only on the thread that made it; one at a time (a second one does nothing).
// `pump` must not touch those connections.
class ProgressPump {
public:
    explicit ProgressPump(std::function<void()> pump, int intervalMs = 50);
    ~ProgressPump();
    ProgressPump(const ProgressPump&) = delete;
    ProgressPump& operator=(const ProgressPump&) = delete;

    // For long loops outside SQLite.
    static void tick();
    // In a forked child: the window and its threads stay with the parent, so its pump must never
    // run there (painting in the child waits for a thread that does not exist).
    static void forgetInChild();

private:
    bool m_active = false;
};

// How a write transaction waits for the write lock another workstation (or connection) holds: in
// short slices, the UI pumped between them (ProgressPump::tick), the program told once the wait
// passes a second (the windows show a busy dialog), and given up after `bound`.
struct WriteLockWait {
    static inline int boundMs = 15000; // tests shorten it
    static constexpr int kNoticeMs = 1000;
    // What it returns lives until the wait ends.
    static inline std::function<std::shared_ptr<void>()> onLongWait;
};

} // namespace sd
