/*
 * Reserves zero-filled private memory that gets physical pages only when touched, and returns null
 * on failure; release it with the same address and size.
 */
#include "platform/PageRegion.h"

#include <sys/mman.h>

namespace sd::platform {

void* reservePageRegion(std::size_t size, bool hugePages) {
    void* region =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (region == MAP_FAILED)
        return nullptr;
    if (hugePages)
        ::madvise(region, size, MADV_HUGEPAGE);
    return region;
}

void releasePageRegion(void* region, std::size_t size) {
    ::munmap(region, size);
}

} // namespace sd::platform
