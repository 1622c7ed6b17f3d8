#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace sd {

// Arrays of millions of elements (a result's rowids, a sort's keys and order) live in pages of
// their own that go back to the system when freed. From the heap, a sort's freed buffers stayed
// with the process: the heap keeps freed blocks of that size once it has handed one back, and each
// sort of a large list left the process some 25 MB larger.
namespace large_arrays {
constexpr std::size_t kOwnPagesFrom = std::size_t(1) << 20; // bytes
void* allocate(std::size_t bytes);
void release(void* p, std::size_t bytes);
} // namespace large_arrays

template <typename T> struct LargeArrayAllocator {
    using value_type = T;

    LargeArrayAllocator() = default;
    template <typename U> LargeArrayAllocator(const LargeArrayAllocator<U>&) {}

    T* allocate(std::size_t n) { return static_cast<T*>(large_arrays::allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { large_arrays::release(p, n * sizeof(T)); }

    template <typename U> bool operator==(const LargeArrayAllocator<U>&) const { return true; }
};

template <typename T> using LargeArray = std::vector<T, LargeArrayAllocator<T>>;

} // namespace sd
