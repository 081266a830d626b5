#include "physics/CacheLinePool.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace trakona {

namespace {

// Blocks of up to this many pairs are pooled.
constexpr std::size_t kPooledPairs = 4;
// Pairs carved at a time into blocks of one size.
constexpr std::size_t kChunkPairs = 512;
// Free blocks a thread moves to or from the shared lists at a time. One thread may free many
// blocks another took (the main thread deletes the decay products the workers made); a thread
// keeps at most twice this many of a size.
constexpr std::size_t kBatch = 256;

struct alignas(kLinePair) Pair {
    unsigned char bytes[kLinePair];
};

// Free blocks of one size, the lowest address taken first: a beam built in particle order gets
// its particles' lists in address order, whatever order earlier runs freed them in, so each
// tracking thread's share keeps to its own stretch of memory. (Lists of the two threads' particles
// interleaved block by block made two threads use up to a quarter more CPU time: the cores'
// prefetchers fetch beyond a line's neighbour.)
struct FreeList {
    std::vector<void*> heap; // a min-heap of addresses

    bool empty() const { return heap.empty(); }
    std::size_t size() const { return heap.size(); }
    void push(void* b) {
        heap.push_back(b);
        std::push_heap(heap.begin(), heap.end(), std::greater<>());
    }
    void* pop() {
        std::pop_heap(heap.begin(), heap.end(), std::greater<>());
        void* b = heap.back();
        heap.pop_back();
        return b;
    }
    // Moves the n lowest blocks (at most all) to `to`.
    void moveLowest(FreeList& to, std::size_t n) {
        while (n-- > 0 && !heap.empty())
            to.push(pop());
    }
    // Moves n blocks (at most all) to `to`: the heap's last entries, so that the rest stays a heap.
    void move(FreeList& to, std::size_t n) {
        n = std::min(n, heap.size());
        for (std::size_t i = heap.size() - n; i < heap.size(); ++i)
            to.push(heap[i]);
        heap.resize(heap.size() - n);
    }
};

// The chunks, kept for the life of the program (freed blocks are reused, never returned), and
// the blocks that threads handed back.
struct Shared {
    std::mutex mutex;
    std::vector<std::unique_ptr<Pair[]>> chunks;
    std::array<FreeList, kPooledPairs> spare;
};

Shared& shared() {
    static Shared* s = new Shared; // outlives every thread's lists
    return *s;
}

// Set once the thread's lists are gone: blocks released later (by objects destroyed at thread or
// program exit) go to the shared lists.
thread_local bool ownListsGone = false;

// A thread's free blocks by size (pairs − 1), handed back when the thread ends.
struct ThreadLists {
    std::array<FreeList, kPooledPairs> lists;

    ~ThreadLists() {
        Shared& s = shared();
        std::lock_guard lock(s.mutex);
        for (std::size_t i = 0; i < kPooledPairs; ++i)
            lists[i].move(s.spare[i], lists[i].size());
        ownListsGone = true;
    }
};
thread_local ThreadLists own;

// Carves a new chunk into the shared free blocks of that size (the caller holds the lock).
void carveChunk(Shared& s, std::size_t pairs) {
    s.chunks.push_back(std::make_unique<Pair[]>(kChunkPairs));
    Pair* chunk = s.chunks.back().get();
    for (std::size_t i = 0; i + pairs <= kChunkPairs; i += pairs)
        s.spare[pairs - 1].push(chunk + i);
}

void refill(FreeList& list, std::size_t pairs) {
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    if (s.spare[pairs - 1].empty()) carveChunk(s, pairs);
    s.spare[pairs - 1].moveLowest(list, kBatch);
}

} // namespace

void* takeLinePairs(std::size_t pairs) {
    if (pairs == 0) pairs = 1;
    if (pairs > kPooledPairs) return ::operator new(pairs * kLinePair, std::align_val_t(kLinePair));
    if (ownListsGone) {
        Shared& s = shared();
        std::lock_guard lock(s.mutex);
        if (s.spare[pairs - 1].empty()) carveChunk(s, pairs);
        return s.spare[pairs - 1].pop();
    }
    FreeList& list = own.lists[pairs - 1];
    if (list.empty()) refill(list, pairs);
    return list.pop();
}

void releaseLinePairs(void* block, std::size_t pairs) noexcept {
    if (!block) return;
    if (pairs == 0) pairs = 1;
    if (pairs > kPooledPairs) {
        ::operator delete(block, std::align_val_t(kLinePair));
        return;
    }
    if (ownListsGone) {
        Shared& s = shared();
        std::lock_guard lock(s.mutex);
        s.spare[pairs - 1].push(block);
        return;
    }
    FreeList& list = own.lists[pairs - 1];
    list.push(block);
    if (list.size() > 2 * kBatch) {
        Shared& s = shared();
        std::lock_guard lock(s.mutex);
        list.move(s.spare[pairs - 1], kBatch);
    }
}

} // namespace trakona
