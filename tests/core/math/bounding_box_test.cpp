/*
 * Checks how a bounding box starts, is emptied and grows by other boxes placed through a frame. A
 * reset box has its minimum at FLT_MAX and its maximum at -FLT_MAX, so the first corner added
 * replaces both. A newly constructed box is instead the single point at the origin and counts as
 * not empty, which is why the growing tests call reset() first.
 */
#include "core/math/bounding_box.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "core/math/math_constants.h"
#include "core/math/position.h"
#include "expect_vec.h"

namespace zyn::core {

namespace {

BoundingBox unit_box()
{
    BoundingBox box;
    box.min = {0, 0, 0, 0};
    box.max = {1, 1, 1, 0};
    return box;
}

}  // namespace

TEST(BoundingBox, ConstructedZeroAndResetEmpty)
{
    const BoundingBox fresh;
    EXPECT_EQ(fresh.min.to_vec3(), Vec3(0, 0, 0));
    EXPECT_EQ(fresh.max.to_vec3(), Vec3(0, 0, 0));
    EXPECT_EQ(fresh.radius, 0.0f);
    EXPECT_FALSE(fresh.is_empty());

    BoundingBox box = unit_box();
    box.center = {0.5f, 0.5f, 0.5f, 0};
    box.radius = 0.87f;
    box.reset();
    EXPECT_TRUE(box.is_empty());
    EXPECT_EQ(box.min, (Vec4{FLT_MAX, FLT_MAX, FLT_MAX, 0}));
    EXPECT_EQ(box.max, (Vec4{-FLT_MAX, -FLT_MAX, -FLT_MAX, 0}));
    EXPECT_EQ(box.center.to_vec3(), Vec3(0, 0, 0));
    EXPECT_EQ(box.radius, 0.0f);
}

TEST(BoundingBox, AddingAnEmptyBoxChangesNothing)
{
    BoundingBox empty;
    empty.reset();
    BoundingBox box = unit_box();
    // Taken as ordinary corners, the empty box's FLT_MAX values would stretch the unit box across
    // the whole range, so it must be skipped.
    box.add_transformed_box(empty, kIdentityPosition);
    EXPECT_EQ(box.min.to_vec3(), Vec3(0, 0, 0));
    EXPECT_EQ(box.max.to_vec3(), Vec3(1, 1, 1));

    BoundingBox still_empty;
    still_empty.reset();
    still_empty.add_transformed_box(empty, kIdentityPosition);
    EXPECT_TRUE(still_empty.is_empty());
}

TEST(BoundingBox, GrowsByTheCornersOfTransformedBoxes)
{
    Position turned;
    // The quarter turn takes x to y and y to -x, so the unit box covers x from -1 to 0; moving it
    // by 10 gives 9 to 10.
    turned.rotate_z(kHalfPi);
    turned.origin = {10, 0, 0, 0};
    Position scaled;
    scaled.s = {2, 0, 0, 0};
    scaled.origin = {0, 0, -3, 0};

    struct Case {
        const char* name;
        Position frame;
        Vec3 min, max;
    };
    const Case cases[] = {
        {"identity", kIdentityPosition, {0, 0, 0}, {1, 1, 1}},
        {"quarter turn and moved", turned, {9, 0, 0}, {10, 1, 1}},
        {"stretched along x and moved down", scaled, {0, 0, -3}, {2, 1, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoundingBox box;
        box.reset();
        box.add_transformed_box(unit_box(), c.frame);
        expect_row_near(box.min, c.min);
        expect_row_near(box.max, c.max);
    }

    // Growing is cumulative: the union of both.
    BoundingBox box;
    box.reset();
    box.add_transformed_box(unit_box(), kIdentityPosition);
    // The result spans x from 0 to 10, including the gap between the two boxes.
    box.add_transformed_box(unit_box(), turned);
    expect_row_near(box.min, {0, 0, 0});
    expect_row_near(box.max, {10, 1, 1});
}

}  // namespace zyn::core
