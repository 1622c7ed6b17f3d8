#include "platform/PageRegion.h"

#include <windows.h>

namespace sd::platform {

void* reservePageRegion(std::size_t size, bool) {
    // Committed pages take physical memory only when first touched; large pages would need a
    // privilege the shop's account does not have.
    return ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void releasePageRegion(void* region, std::size_t) {
    ::VirtualFree(region, 0, MEM_RELEASE);
}

} // namespace sd::platform
