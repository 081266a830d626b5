// The line-pair pool: aligned blocks of whole line pairs that never overlap, reused after release
// (lowest address first), also when another thread releases them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "physics/CacheLinePool.h"

namespace trakona {
namespace {

struct Block {
    unsigned char* at;
    std::size_t pairs;
};

// Takes blocks of 1 to 6 pairs (pooled and not), fills each with its own byte.
std::vector<Block> takeMany(std::size_t count, unsigned char fill) {
    std::vector<Block> blocks;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t pairs = 1 + i % 6;
        auto* at = static_cast<unsigned char*>(takeLinePairs(pairs));
        std::memset(at, fill, pairs * kLinePair);
        blocks.push_back({at, pairs});
    }
    return blocks;
}

void expectAlignedAndApart(std::vector<Block> blocks) {
    for (const Block& b : blocks)
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.at) % kLinePair, 0u);
    std::sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) { return a.at < b.at; });
    for (std::size_t i = 1; i < blocks.size(); ++i)
        ASSERT_LE(blocks[i - 1].at + blocks[i - 1].pairs * kLinePair, blocks[i].at);
}

TEST(CacheLinePool, BlocksAreWholeAlignedPairsThatNeverOverlap) {
    // more blocks than one thread keeps, so that blocks go through the shared lists
    std::vector<Block> mine = takeMany(3000, 1), theirs;
    std::thread([&] { theirs = takeMany(3000, 2); }).join();
    for (const Block& b : mine)
        ASSERT_TRUE(std::all_of(b.at, b.at + b.pairs * kLinePair, [](unsigned char c) { return c == 1; }));
    std::vector<Block> all = mine;
    all.insert(all.end(), theirs.begin(), theirs.end());
    expectAlignedAndApart(all);

    // released by the other thread, then taken again: still apart from the blocks in use
    std::thread([&] {
        for (const Block& b : mine)
            releaseLinePairs(b.at, b.pairs);
    }).join();
    std::vector<Block> again = takeMany(3000, 3);
    again.insert(again.end(), theirs.begin(), theirs.end());
    expectAlignedAndApart(again);
    for (const Block& b : again)
        releaseLinePairs(b.at, b.pairs);
}

TEST(CacheLinePool, FreedBlocksAreTakenAgainInAddressOrder) {
    // a beam built after a run gets its lists in address order, whatever order the run freed them in
    std::vector<void*> blocks;
    for (int i = 0; i < 300; ++i)
        blocks.push_back(takeLinePairs(1));
    std::vector<void*> shuffled = blocks;
    for (std::size_t i = 0; i < shuffled.size(); ++i)
        std::swap(shuffled[i], shuffled[(i * 7919) % shuffled.size()]);
    for (void* b : shuffled)
        releaseLinePairs(b, 1);
    std::vector<void*> again;
    for (std::size_t i = 0; i < blocks.size(); ++i)
        again.push_back(takeLinePairs(1));
    EXPECT_TRUE(std::is_sorted(again.begin(), again.end(), std::less<>()));
    for (void* b : again)
        releaseLinePairs(b, 1);
}

TEST(CacheLinePool, AVectorKeepsItsElementsThroughGrowthAndCopies) {
    std::vector<int, CacheLineAllocator<int>> v;
    for (int i = 0; i < 100; ++i)
        v.push_back(i);
    auto copy = v;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(copy.data()) % kLinePair, 0u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(copy[static_cast<std::size_t>(i)], i);
}

} // namespace
} // namespace trakona
