#include "physics/CacheLinePool.h"

#include <array>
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

// A free block holds the next free block of its size.
struct FreeBlock {
    FreeBlock* next;
};

struct FreeList {
    FreeBlock* head = nullptr;
    std::size_t count = 0;

    void push(FreeBlock* b) {
        b->next = head;
        head = b;
        ++count;
    }
    FreeBlock* pop() {
        FreeBlock* b = head;
        head = b->next;
        --count;
        return b;
    }
    // Moves n blocks (at most all) to `to`.
    void move(FreeList& to, std::size_t n) {
        while (n-- > 0 && head)
            to.push(pop());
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

// A thread's free blocks by size (pairs − 1), handed back when the thread ends.
struct ThreadLists {
    std::array<FreeList, kPooledPairs> lists;

    ~ThreadLists() {
        Shared& s = shared();
        std::lock_guard lock(s.mutex);
        for (std::size_t i = 0; i < kPooledPairs; ++i)
            lists[i].move(s.spare[i], lists[i].count);
    }
};
thread_local ThreadLists own;

void refill(FreeList& list, std::size_t pairs) {
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    FreeList& spare = s.spare[pairs - 1];
    if (spare.head) {
        spare.move(list, kBatch);
        return;
    }
    s.chunks.push_back(std::make_unique<Pair[]>(kChunkPairs));
    Pair* chunk = s.chunks.back().get();
    for (std::size_t i = 0; i + pairs <= kChunkPairs; i += pairs)
        list.push(reinterpret_cast<FreeBlock*>(chunk + i));
}

} // namespace

void* takeLinePairs(std::size_t pairs) {
    if (pairs == 0) pairs = 1;
    if (pairs > kPooledPairs) return ::operator new(pairs * kLinePair, std::align_val_t(kLinePair));
    FreeList& list = own.lists[pairs - 1];
    if (!list.head) refill(list, pairs);
    return list.pop();
}

void releaseLinePairs(void* block, std::size_t pairs) noexcept {
    if (!block) return;
    if (pairs == 0) pairs = 1;
    if (pairs > kPooledPairs) {
        ::operator delete(block, std::align_val_t(kLinePair));
        return;
    }
    FreeList& list = own.lists[pairs - 1];
    list.push(static_cast<FreeBlock*>(block));
    if (list.count > 2 * kBatch) {
        Shared& s = shared();
        std::lock_guard lock(s.mutex);
        list.move(s.spare[pairs - 1], kBatch);
    }
}

} // namespace trakona
