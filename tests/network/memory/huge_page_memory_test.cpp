// The huge-page blocks of the view columns: every block is aligned, holds
// all its bytes without touching another's, and comes back for reuse; the
// vectors on them keep what they hold as they grow.

#include "network/memory/huge_page_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace zyn::network {

namespace {

struct Block {
    uint8_t* bytes;
    size_t size;
    uint8_t fill;
};

// Every byte of each block still holds its block's fill.
void expect_blocks_intact(const std::vector<Block>& blocks)
{
    for (const Block& block : blocks) {
        size_t wrong = 0;
        for (size_t i = 0; i < block.size; ++i)
            wrong += block.bytes[i] != block.fill ? 1 : 0;
        EXPECT_EQ(wrong, 0u) << "block of " << block.size << " bytes, fill " << int{block.fill};
    }
}

TEST(HugePageMemoryTest, BlocksAreAlignedAndKeepTheirBytesApart)
{
    // Below, at and past a cache line and a small page, a view column's
    // size, one past a power of two, and one larger than a whole region.
    const size_t sizes[] = {1, 63, 64, 65, 4096, 4097, 29 * 256 * 4, 232, 1 << 20, (1 << 20) + 1, 20 << 20};
    std::vector<Block> blocks;
    for (int round = 0; round < 2; ++round) {
        for (size_t size : sizes) {
            auto* bytes = static_cast<uint8_t*>(allocate_huge_page_block(size));
            ASSERT_NE(bytes, nullptr) << size;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % 64, 0u) << size;
            const auto fill = static_cast<uint8_t>(blocks.size() + 1);
            std::memset(bytes, fill, size);
            blocks.push_back(Block{bytes, size, fill});
        }
        expect_blocks_intact(blocks);
        // Give back every other block, then take the same sizes again: the
        // blocks handed out anew must not lie over the ones still held.
        std::vector<Block> kept;
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (i % 2 == 0)
                free_huge_page_block(blocks[i].bytes, blocks[i].size);
            else
                kept.push_back(blocks[i]);
        }
        blocks = kept;
    }
    expect_blocks_intact(blocks);
    for (const Block& block : blocks)
        free_huge_page_block(block.bytes, block.size);
    free_huge_page_block(nullptr, 16);  // as operator delete takes nullptr
}

TEST(HugePageMemoryTest, VectorsKeepTheirValuesAsTheyGrowAndShrink)
{
    HugePageVector<uint32_t> grown;
    std::vector<uint32_t> plain;
    for (uint32_t i = 0; i < 100000; ++i) {
        grown.push_back(i * 2654435761u);
        plain.push_back(i * 2654435761u);
    }
    ASSERT_EQ(grown.size(), plain.size());
    EXPECT_TRUE(std::equal(grown.begin(), grown.end(), plain.begin()));
    grown.resize(10);
    grown.shrink_to_fit();
    HugePageVector<uint32_t> copy = grown;
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), plain.begin(), plain.begin() + 10));
    HugePageVector<uint64_t> wide(3, ~uint64_t{0});
    wide.resize(1000, 7);
    EXPECT_EQ(wide[2], ~uint64_t{0});
    EXPECT_EQ(wide[999], 7u);
}

TEST(HugePageMemoryTest, ThreadsTakeAndGiveBackBlocksAtOnce)
{
    // The threaded send grows views on task threads: blocks taken at once
    // are distinct and stay whole.
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    std::vector<std::thread> threads;
    std::vector<int> wrong(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &wrong]() {
            std::vector<Block> held;
            for (int round = 0; round < kRounds; ++round) {
                const size_t size = 64u << (round % 8);
                auto* bytes = static_cast<uint8_t*>(allocate_huge_page_block(size));
                const auto fill = static_cast<uint8_t>(16 * t + round % 16 + 1);
                std::memset(bytes, fill, size);
                held.push_back(Block{bytes, size, fill});
                if (round % 3 == 2) {
                    const Block gone = held.front();
                    held.erase(held.begin());
                    for (size_t i = 0; i < gone.size; ++i)
                        wrong[static_cast<size_t>(t)] += gone.bytes[i] != gone.fill ? 1 : 0;
                    free_huge_page_block(gone.bytes, gone.size);
                }
            }
            for (const Block& block : held) {
                for (size_t i = 0; i < block.size; ++i)
                    wrong[static_cast<size_t>(t)] += block.bytes[i] != block.fill ? 1 : 0;
                free_huge_page_block(block.bytes, block.size);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(wrong[static_cast<size_t>(t)], 0) << "thread " << t;
}

}  // namespace

}  // namespace zyn::network
