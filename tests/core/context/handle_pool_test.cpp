// The handle pool: handles come out of fresh groups of 16 from the top, a
// released handle is the next one handed out, and a tag never finds an
// object registered under another.

#include "core/context/handle_pool.h"

#include <gtest/gtest.h>

#include <vector>

namespace zyn::core {

namespace {

TEST(HandlePoolTest, HandsOutEachGroupOfSixteenFromTheTop)
{
    HandlePool pool;
    const HandleTypeTag tag = pool.add_type_name("dictionary");
    // Forty objects need three groups, 16 + 16 + 8, which is why 48 slots exist afterwards.
    int objects[40] = {};
    std::vector<int32_t> handles;
    for (int& object : objects)
        handles.push_back(pool.allocate(tag, &object));
    // The first group covers handles 0 to 15 and is handed out as 15, 14 and so on down to 0. The
    // next one starts at 31 and ends at 16.
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(handles[static_cast<size_t>(i)], 15 - i);
    EXPECT_EQ(handles[16], 31);
    EXPECT_EQ(handles[31], 16);
    EXPECT_EQ(handles[32], 47);
    EXPECT_EQ(pool.slot_count(), 48);
    // Handles from the first group must still find their objects after the pool has grown twice
    // more.
    for (size_t i = 0; i < handles.size(); ++i)
        EXPECT_EQ(pool.get(tag, handles[i]), &objects[i]);

    // Slots 32 to 39 are still unused here, yet the released handle goes out before them.
    pool.release(tag, 5);
    int again = 0;
    EXPECT_EQ(pool.allocate(tag, &again), 5) << "a released handle is the next one handed out";
    EXPECT_EQ(pool.get(tag, 5), &again);
}

TEST(HandlePoolTest, TagsRangesAndFreeSlotsAreChecked)
{
    HandlePool pool;
    const HandleTypeTag dictionaries = pool.add_type_name("dictionary");
    const HandleTypeTag arrays = pool.add_type_name("array");
    EXPECT_NE(dictionaries, arrays);
    int dictionary = 0;
    // The first handle is 15, so slot 3, looked up below, has not been handed out.
    const int32_t handle = pool.allocate(dictionaries, &dictionary);

    EXPECT_EQ(pool.get(arrays, handle), nullptr);
    pool.release(arrays, handle);
    EXPECT_EQ(pool.get(dictionaries, handle), &dictionary) << "a release with another tag leaves it live";

    // One below the range, one just past its end and one far beyond it.
    for (int32_t bad : {-1, pool.slot_count(), 1 << 30})
        EXPECT_EQ(pool.get(dictionaries, bad), nullptr) << bad;
    EXPECT_EQ(pool.get(dictionaries, 3), nullptr) << "a free slot";
    EXPECT_EQ(pool.get(nullptr, 3), nullptr) << "the empty tag of a free slot finds nothing";

    // If the second release put the slot on the free list again, the two allocations below would
    // both receive the same handle.
    pool.release(dictionaries, handle);
    pool.release(dictionaries, handle);
    pool.release(nullptr, 7);
    int first = 0, second = 0;
    EXPECT_EQ(pool.allocate(dictionaries, &first), handle);
    EXPECT_NE(pool.allocate(dictionaries, &second), handle) << "a second release changed nothing";

    // Live handles are dropped too, as the two allocated above were not released.
    pool.clear();
    EXPECT_EQ(pool.slot_count(), 0);
}

}  // namespace

}  // namespace zyn::core
