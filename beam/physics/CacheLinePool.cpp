#include "physics/CacheLinePool.h"

#include <array>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace trakona {

namespace {

// Blocks of up to this many lines are pooled.
constexpr std::size_t kPooledLines = 4;
// Lines carved at a time into blocks of one size.
constexpr std::size_t kChunkLines = 1024;
// Free blocks a thread moves to or from the shared lists at a time. One thread may free many
// blocks another took (the main thread deletes the decay products the workers made); a thread
// keeps at most twice this many of a size.
constexpr std::size_t kBatch = 256;

struct alignas(kCacheLine) Line {
    unsigned char bytes[kCacheLine];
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
    std::vector<std::unique_ptr<Line[]>> chunks;
    std::array<FreeList, kPooledLines> spare;
};

Shared& shared() {
    static Shared* s = new Shared; // outlives every thread's lists
    return *s;
}

// A thread's free blocks by size (lines − 1), handed back when the thread ends.
struct ThreadLists {
    std::array<FreeList, kPooledLines> lists;

    ~ThreadLists() {
        Shared& s = shared();
        std::lock_guard lock(s.mutex);
        for (std::size_t i = 0; i < kPooledLines; ++i)
            lists[i].move(s.spare[i], lists[i].count);
    }
};
thread_local ThreadLists own;

void refill(FreeList& list, std::size_t lines) {
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    FreeList& spare = s.spare[lines - 1];
    if (spare.head) {
        spare.move(list, kBatch);
        return;
    }
    s.chunks.push_back(std::make_unique<Line[]>(kChunkLines));
    Line* chunk = s.chunks.back().get();
    for (std::size_t i = 0; i + lines <= kChunkLines; i += lines)
        list.push(reinterpret_cast<FreeBlock*>(chunk + i));
}

} // namespace

void* takeCacheLines(std::size_t lines) {
    if (lines == 0) lines = 1;
    if (lines > kPooledLines) return ::operator new(lines * kCacheLine, std::align_val_t(kCacheLine));
    FreeList& list = own.lists[lines - 1];
    if (!list.head) refill(list, lines);
    return list.pop();
}

void releaseCacheLines(void* block, std::size_t lines) noexcept {
    if (!block) return;
    if (lines == 0) lines = 1;
    if (lines > kPooledLines) {
        ::operator delete(block, std::align_val_t(kCacheLine));
        return;
    }
    FreeList& list = own.lists[lines - 1];
    list.push(static_cast<FreeBlock*>(block));
    if (list.count > 2 * kBatch) {
        Shared& s = shared();
        std::lock_guard lock(s.mutex);
        list.move(s.spare[lines - 1], kBatch);
    }
}

} // namespace trakona
