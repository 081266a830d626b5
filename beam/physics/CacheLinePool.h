// Memory in whole cache-line pairs for small lists that tracking threads rewrite all the time (the
// particles' nearby lists). Blocks packed two to a line, or beside data other threads read, would
// make the threads invalidate each other's lines at every write; and a core's adjacent-line
// prefetcher fetches a line's aligned neighbour with it, so writes one line apart still interfere
// (measured: two threads 4 % slower with one-line blocks than with two-line ones). Small blocks
// come from per-thread free lists carved from large aligned chunks, which costs no more memory than
// the blocks themselves (aligned allocation from the general heap costs about twice that); larger
// ones from aligned operator new.
#pragma once

#include <cstddef>

namespace trakona {

inline constexpr std::size_t kLinePair = 128; // bytes: two cache lines, aligned

// `pairs` line pairs, aligned to a pair; release takes the same count. A block may be released by
// another thread than the one that took it.
void* takeLinePairs(std::size_t pairs);
void releaseLinePairs(void* block, std::size_t pairs) noexcept;

// A standard allocator over takeLinePairs.
template <class T> struct CacheLineAllocator {
    using value_type = T;
    CacheLineAllocator() = default;
    template <class U> CacheLineAllocator(const CacheLineAllocator<U>&) noexcept {}
    static std::size_t pairs(std::size_t n) { return (n * sizeof(T) + kLinePair - 1) / kLinePair; }
    T* allocate(std::size_t n) { return static_cast<T*>(takeLinePairs(pairs(n))); }
    void deallocate(T* p, std::size_t n) noexcept { releaseLinePairs(p, pairs(n)); }
    template <class U> bool operator==(const CacheLineAllocator<U>&) const noexcept { return true; }
};

} // namespace trakona
