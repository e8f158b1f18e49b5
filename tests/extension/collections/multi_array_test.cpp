// The array object: its validity rule, elements, reshaping and pushing and
// popping, with new elements of each kind.

#include "extension/collections/multi_array.h"

#include <gtest/gtest.h>

#include <vector>

namespace zyn::extension {

namespace {

// Checks the int, string and position arrays through construction, indexing, resizing, pushing,
// popping and copying. This helper flattens an int array in visiting order, with the last
// dimension running fastest, so a test can compare shape and contents separately. A refused
// operation is expected to report failure and leave the dimensions alone, and whatever is pushed,
// popped or copied must share no elements with its source.
std::vector<int32_t> values_of(const IntArray& array)
{
    std::vector<int32_t> values;
    array.for_each_element([&](int32_t value) { values.push_back(value); });
    return values;
}

TEST(MultiArrayTest, ValidityOfSizes)
{
    struct Case {
        std::vector<int32_t> sizes;
        bool valid;
    };
    // Zero is allowed only as the first size. The bound is not on the product alone: {1 << 21}
    // passes while {1 << 21, 1}, with as many elements, fails, which fits counting the entries of
    // every level. {65536, 65536, 65536} would wrap to 0 in 32-bit multiplication and must still
    // be refused.
    const Case cases[] = {
        {{0}, true},       {{0, 2}, true},        {{4, 1, 3}, true},
        {{}, false},       {{3, 0}, false},       {{-1}, false},
        {{2, -3}, false},  {{1 << 20, 2}, false},  // past the entry bound
        {{1 << 21}, true}, {{1 << 21, 1}, false}, {{65536, 65536, 65536}, false},
    };
    for (const Case& c : cases) {
        const IntArray array(c.sizes);
        EXPECT_EQ(array.is_valid(), c.valid) << ::testing::PrintToString(c.sizes);
        // An array built from bad sizes exists but reports no dimensions.
        EXPECT_EQ(array.dimension_count(), c.valid ? static_cast<int32_t>(c.sizes.size()) : 0);
    }
    const IntArray cube(std::vector<int32_t>{2, 3, 4});
    EXPECT_EQ(cube.dimension_size(2), 4);
    EXPECT_EQ(cube.dimension_size(3), -1);
    EXPECT_EQ(cube.dimension_size(5), -1);
    EXPECT_EQ(cube.dimension_size(-1), -1);
    EXPECT_TRUE(cube.has_subarrays());
    // The sizes are valid, so the null result comes from 3 not being an element kind.
    EXPECT_EQ(make_array(3, std::vector<int32_t>{1}), nullptr);
}

TEST(MultiArrayTest, NewElementsAndIndexPaths)
{
    IntArray ints(std::vector<int32_t>{2, 3});
    EXPECT_EQ(values_of(ints), std::vector<int32_t>(6, 0));
    const int32_t path[] = {1, 2};
    EXPECT_TRUE(ints.set(path, 7));
    EXPECT_EQ(*ints.element(path), 7);
    // An index equal to the size, a negative one, and paths with too few or too many indices all
    // give null. {0} would name a row, not an element.
    for (const std::vector<int32_t>& bad : std::vector<std::vector<int32_t>>{{2, 0}, {0, 3}, {-1, 0}, {0}, {0, 0, 0}})
        EXPECT_EQ(ints.element(bad), nullptr) << ::testing::PrintToString(bad);
    EXPECT_TRUE(ints.fill(4));
    EXPECT_EQ(values_of(ints), std::vector<int32_t>(6, 4));

    PositionArray positions(std::vector<int32_t>{2});
    const int32_t first[] = {0};
    EXPECT_TRUE(positions.element(first)->equals(core::kIdentityPosition)) << "new positions are identity frames";
    StringArray strings(std::vector<int32_t>{1});
    EXPECT_TRUE(strings.element(first)->empty());
}

TEST(MultiArrayTest, ResizeKeepsValuesAndBuildsNewEntries)
{
    IntArray array(std::vector<int32_t>{2, 3});
    int32_t value = 1;
    array.for_each_element([&](int32_t& element) { element = value++; });
    // Values keep their index path, not their flat offset: rows 1 2 3 and 4 5 6 each gain a 0 at
    // the end, so 4 moves from the fourth place to the fifth.
    ASSERT_TRUE(array.resize(1, 4));
    EXPECT_EQ(array.dimensions(), (std::vector<int32_t>{2, 4}));
    EXPECT_EQ(values_of(array), (std::vector<int32_t>{1, 2, 3, 0, 4, 5, 6, 0}));
    ASSERT_TRUE(array.resize(0, 1));
    EXPECT_EQ(values_of(array), (std::vector<int32_t>{1, 2, 3, 0}));
    // Growing again does not bring back 4 5 6: the dropped row is gone and new rows start as
    // zeros.
    ASSERT_TRUE(array.resize(0, 3));
    EXPECT_EQ(values_of(array), (std::vector<int32_t>{1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    EXPECT_FALSE(array.resize(2, 1));
    EXPECT_FALSE(array.resize(-1, 1));
    // A size of 0 is refused here even for the first dimension, although an array may be
    // constructed with it.
    EXPECT_FALSE(array.resize(0, 0));
    // With rows of four, 1 << 30 rows make 2^32 elements, which is 0 in 32 bits, so the bound has
    // to be checked without wrapping.
    EXPECT_FALSE(array.resize(0, 1 << 30)) << "past the entry bound";
    EXPECT_EQ(array.dimensions(), (std::vector<int32_t>{3, 4}));

    PositionArray positions(std::vector<int32_t>{1, 1});
    ASSERT_TRUE(positions.resize(1, 2));
    const int32_t grown[] = {0, 1};
    EXPECT_TRUE(positions.element(grown)->equals(core::kIdentityPosition));
}

TEST(MultiArrayTest, PushAndPopElementsAndSubArrays)
{
    IntArray list(std::vector<int32_t>{0});
    ASSERT_TRUE(list.is_valid());
    // An empty pop gives no value at all, so it cannot be confused with a stored 0.
    EXPECT_FALSE(list.pop_element().has_value());
    EXPECT_TRUE(list.push_element(5));
    EXPECT_TRUE(list.push_element(6));
    EXPECT_EQ(list.dimensions(), std::vector<int32_t>{2});
    EXPECT_EQ(list.pop_element(), 6);
    // One element is still in the list, so null here is due to the single dimension and not to
    // emptiness.
    EXPECT_EQ(list.pop_array(), nullptr) << "a one-dimensional array has no sub-arrays";

    IntArray rows(std::vector<int32_t>{0, 3});
    IntArray row(std::vector<int32_t>{3});
    EXPECT_TRUE(row.fill(9));
    EXPECT_FALSE(rows.push_element(1));
    ASSERT_TRUE(rows.push_array(row));
    EXPECT_EQ(rows.dimensions(), (std::vector<int32_t>{1, 3}));
    // A pushed array must match the shape below the first dimension and the element kind: these
    // three fail on the size, the kind and the number of dimensions.
    EXPECT_FALSE(rows.push_array(IntArray(std::vector<int32_t>{4})));
    EXPECT_FALSE(rows.push_array(StringArray(std::vector<int32_t>{3})));
    EXPECT_FALSE(rows.push_array(IntArray(std::vector<int32_t>{1, 3})));
    EXPECT_TRUE(row.fill(0));
    EXPECT_EQ(values_of(rows), std::vector<int32_t>(3, 9)) << "the pushed row is a copy";

    const std::unique_ptr<MultiArray> popped = rows.pop_array();
    ASSERT_NE(popped, nullptr);
    EXPECT_EQ(popped->dimensions(), std::vector<int32_t>{3});
    // The cast is valid because a sub-array has the element kind of the array it came from, here
    // int.
    EXPECT_EQ(values_of(static_cast<IntArray&>(*popped)), std::vector<int32_t>(3, 9));
    // Popping the last row keeps the row length of 3, so the array stays valid and can take rows
    // again.
    EXPECT_EQ(rows.dimensions(), (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(rows.pop_array(), nullptr);

    const std::unique_ptr<MultiArray> copy = popped->copy();
    EXPECT_TRUE(static_cast<IntArray&>(*popped).fill(1));
    EXPECT_EQ(values_of(static_cast<IntArray&>(*copy)), std::vector<int32_t>(3, 9)) << "a deep copy";
}

}  // namespace

}  // namespace zyn::extension
