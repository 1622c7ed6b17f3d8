#pragma once

#include <cstddef>

namespace sd::platform {

// Zeroed read-write memory that takes physical pages only as they are touched, in huge pages where
// the system offers them and `hugePages` asks for them; nullptr when it cannot be had.
void* reservePageRegion(std::size_t size, bool hugePages = true);
void releasePageRegion(void* region, std::size_t size);

} // namespace sd::platform
