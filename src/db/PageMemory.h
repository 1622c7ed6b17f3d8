#pragma once

#include <cstddef>

namespace sd {

// Gives SQLite's decrypted pages of every connection one reserved region, before the first open:
// SQLite's allocations of exactly a cached page's size come from it, every other from SQLite's
// own allocator. The region takes memory only as pages are first used, in huge pages where the
// system offers them; a freed page is kept for the next. Beyond `pages`, or should SQLite already
// be running, pages come from SQLite's allocator as before. Once per process.
void reservePageMemory(std::size_t pageSize, std::size_t pages);

// The region's slots: in use now, handed out at least once (what has taken memory), and all.
struct PageMemoryUse {
    std::size_t inUse = 0;
    std::size_t touched = 0;
    std::size_t all = 0;
};
PageMemoryUse pageMemoryUse();

} // namespace sd
