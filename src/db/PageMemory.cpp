#include "db/PageMemory.h"

#include "platform/PageRegion.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>

namespace sd {

namespace {

// SQLite's page cache asks for each page as one allocation of the page and its headers. Handed
// SQLite a region for them (SQLITE_CONFIG_PAGECACHE), it writes a free-list link into every slot
// at start, so the whole region is resident in every process from the first open (82 MB, dbcompact
// included). Here a slot is first written when it is handed out: a fresh process still gets its
// pages from memory faulted in 2 MiB at a time, not 4 KiB by 4 KiB from the heap (the first list of
// 2 000 000 account entries at 2× read some 80 000 pages and took 1.1–1.4 s on its first click from
// the heap against 0.6–0.8 s on the second).
struct Region {
    char* start = nullptr;
    char* end = nullptr;
    char* unused = nullptr; // slots from here on were never handed out
    int slot = 0;           // the size of one slot, SQLite's rounded allocation of a page
    struct Free {
        Free* next;
    };
    Free* free = nullptr;
    std::size_t inUse = 0;
    std::mutex mutex;
    sqlite3_mem_methods heap{};

    bool owns(const void* p) const { return p >= start && p < end; }
};

Region g_region;

void* take() {
    std::lock_guard lock(g_region.mutex);
    if (Region::Free* f = g_region.free) {
        g_region.free = f->next;
        ++g_region.inUse;
        return f;
    }
    if (g_region.unused + g_region.slot <= g_region.end) {
        void* p = g_region.unused;
        g_region.unused += g_region.slot;
        ++g_region.inUse;
        return p;
    }
    return nullptr;
}

void* allocate(int size) {
    if (size == g_region.slot) {
        if (void* p = take())
            return p;
    }
    return g_region.heap.xMalloc(size);
}

void release(void* p) {
    if (!g_region.owns(p)) {
        g_region.heap.xFree(p);
        return;
    }
    std::lock_guard lock(g_region.mutex);
    auto* f = static_cast<Region::Free*>(p);
    f->next = g_region.free;
    g_region.free = f;
    --g_region.inUse;
}

int sizeOf(void* p) {
    return g_region.owns(p) ? g_region.slot : g_region.heap.xSize(p);
}

void* reallocate(void* p, int size) {
    if (!g_region.owns(p))
        return g_region.heap.xRealloc(p, size);
    if (size == g_region.slot)
        return p;
    void* moved = allocate(size);
    if (!moved)
        return nullptr;
    std::memcpy(moved, p, static_cast<size_t>(size < g_region.slot ? size : g_region.slot));
    release(p);
    return moved;
}

int roundUp(int size) {
    return g_region.heap.xRoundup(size);
}

int init(void* data) {
    return g_region.heap.xInit(data);
}

void shutdown(void* data) {
    g_region.heap.xShutdown(data);
}

} // namespace

PageMemoryUse pageMemoryUse() {
    std::lock_guard lock(g_region.mutex);
    if (!g_region.slot)
        return {};
    const auto slot = static_cast<std::size_t>(g_region.slot);
    return {g_region.inUse, static_cast<std::size_t>(g_region.unused - g_region.start) / slot,
            static_cast<std::size_t>(g_region.end - g_region.start) / slot};
}

void reservePageMemory(std::size_t pageSize, std::size_t pages) {
    static std::once_flag once;
    std::call_once(once, [pageSize, pages] {
        int header = 0;
        if (sqlite3_config(SQLITE_CONFIG_PCACHE_HDRSZ, &header) != SQLITE_OK ||
            sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_region.heap) != SQLITE_OK)
            return;
        const int slot = g_region.heap.xRoundup(static_cast<int>(pageSize) + header);
        const std::size_t size = static_cast<std::size_t>(slot) * pages;
        void* region = platform::reservePageRegion(size);
        if (!region)
            return;
        g_region.start = static_cast<char*>(region);
        g_region.end = g_region.start + size;
        g_region.unused = g_region.start;
        g_region.slot = slot;
        const sqlite3_mem_methods methods = {allocate, release, reallocate, sizeOf,
                                             roundUp,  init,    shutdown,   g_region.heap.pAppData};
        if (sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) != SQLITE_OK) {
            platform::releasePageRegion(region, size);
            g_region.start = g_region.end = g_region.unused = nullptr;
            g_region.slot = 0;
        }
    });
}

} // namespace sd
