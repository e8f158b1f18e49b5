// The element pool of the navigation searches.

#include "core/context/free_list_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace zyn::core {

namespace {

struct Node {
    Node* next;  // the pool's link while free
    int32_t value;
};

TEST(FreeListPoolTest, GrowsByChunksInOrderAndReusesGivenBackChains)
{
    FreeListPool pool(4);
    EXPECT_EQ(pool.chunk_count(), 0);
    Node* taken[5];
    for (Node*& node : taken) {
        node = static_cast<Node*>(pool.take(sizeof(Node)));
        EXPECT_EQ(node->value, 0);  // cleared
        node->value = 7;
    }
    EXPECT_EQ(pool.chunk_count(), 2);
    EXPECT_EQ(taken[1], taken[0] + 1);  // threaded in order
    EXPECT_EQ(taken[3], taken[0] + 3);

    // Give back taken[1] -> taken[2]; they come back first, in chain order.
    taken[1]->next = taken[2];
    pool.give_back(taken[1], taken[2]);
    EXPECT_EQ(pool.take(sizeof(Node)), taken[1]);
    EXPECT_EQ(pool.take(sizeof(Node)), taken[2]);
    EXPECT_EQ(pool.take(sizeof(Node)), taken[4] + 1);  // then the rest of the second chunk
    EXPECT_EQ(pool.chunk_count(), 2);

    pool.release_all();
    EXPECT_EQ(pool.chunk_count(), 0);
    Node* again = static_cast<Node*>(pool.take(sizeof(Node)));
    EXPECT_EQ(again->value, 0);
    EXPECT_EQ(pool.chunk_count(), 1);
}

TEST(FreeListPoolTest, ResetFreesEveryElementChunkByChunkWithoutAllocating)
{
    FreeListPool pool(2);
    Node* first = static_cast<Node*>(pool.take(sizeof(Node)));
    static_cast<void>(pool.take(sizeof(Node)));
    Node* third = static_cast<Node*>(pool.take(sizeof(Node)));
    ASSERT_EQ(pool.chunk_count(), 2);
    pool.reset(sizeof(Node));
    std::set<void*> seen;
    for (int32_t i = 0; i < 4; ++i)
        seen.insert(pool.take(sizeof(Node)));
    EXPECT_EQ(pool.chunk_count(), 2);  // all four came from the two chunks
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen.count(first) == 1 && seen.count(third) == 1);
    pool.reset(sizeof(Node));
    EXPECT_EQ(pool.take(sizeof(Node)), first);  // the first chunk's elements first
}

}  // namespace

}  // namespace zyn::core
