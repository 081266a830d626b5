// Memory in whole cache lines for small lists that tracking threads rewrite all the time (the
// particles' nearby lists). Blocks packed two to a line, or beside data other threads read, would
// make the threads invalidate each other's lines at every write. Small blocks come from per-thread
// free lists carved from large aligned chunks, which costs no more memory than the lines
// themselves (aligned allocation from the general heap costs about twice that); larger ones from
// aligned operator new.
#pragma once

#include <cstddef>

namespace trakona {

inline constexpr std::size_t kCacheLine = 64;

// A block of `lines` cache lines, aligned to a line; release takes the same count. A block may be
// released by another thread than the one that took it.
void* takeCacheLines(std::size_t lines);
void releaseCacheLines(void* block, std::size_t lines) noexcept;

// A standard allocator over takeCacheLines.
template <class T> struct CacheLineAllocator {
    using value_type = T;
    CacheLineAllocator() = default;
    template <class U> CacheLineAllocator(const CacheLineAllocator<U>&) noexcept {}
    static std::size_t lines(std::size_t n) { return (n * sizeof(T) + kCacheLine - 1) / kCacheLine; }
    T* allocate(std::size_t n) { return static_cast<T*>(takeCacheLines(lines(n))); }
    void deallocate(T* p, std::size_t n) noexcept { releaseCacheLines(p, lines(n)); }
    template <class U> bool operator==(const CacheLineAllocator<U>&) const noexcept { return true; }
};

} // namespace trakona
