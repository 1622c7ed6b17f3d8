/*
 * Splits array memory by size between the heap and page regions.
 */
#include "db/LargeArrays.h"

#include "platform/PageRegion.h"

namespace sd::large_arrays {

void* allocate(std::size_t bytes) {
    if (bytes < kOwnPagesFrom)
        return ::operator new(bytes);
    void* p = platform::reservePageRegion(bytes, false);
    if (!p)
        throw std::bad_alloc();
    return p;
}

// `bytes` must repeat the allocation's count: 1048575 goes to the heap, 1048576 to pages.
void release(void* p, std::size_t bytes) {
    if (!p)
        return;
    if (bytes < kOwnPagesFrom)
        ::operator delete(p);
    else
        platform::releasePageRegion(p, bytes);
}

} // namespace sd::large_arrays
