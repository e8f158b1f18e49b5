#include "core/math/triangle_intersection.h"

#include <gtest/gtest.h>

#include "expect_vec.h"

namespace zyn::core {

namespace {

struct Triangle {
    Vec3 a, b, c;
};

// Sentinels show which outputs were written.
TriangleIntersection untouched()
{
    TriangleIntersection out;
    out.coplanar = -1;
    out.p1 = {99, 99, 99};
    out.p2 = {99, 99, 99};
    return out;
}

int32_t intersect(const Triangle& v, const Triangle& u, TriangleIntersection& out)
{
    return intersect_triangles(v.a, v.b, v.c, u.a, u.b, u.c, out);
}

// The end points match the expected ones in either order.
void expect_segment(const TriangleIntersection& out, const Vec3& e1, const Vec3& e2)
{
    const bool same_order = (out.p1 - e1).length() < 1e-4f && (out.p2 - e2).length() < 1e-4f;
    const bool swapped = (out.p1 - e2).length() < 1e-4f && (out.p2 - e1).length() < 1e-4f;
    EXPECT_TRUE(same_order || swapped) << "p1 " << out.p1.x << "," << out.p1.y << "," << out.p1.z << " p2 " << out.p2.x
                                       << "," << out.p2.y << "," << out.p2.z;
}

const Triangle kFloor{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};  // in z = 0

}  // namespace

TEST(TriangleIntersection, SeparatedTrianglesWriteNothing)
{
    struct Case {
        const char* name;
        Triangle u;
    };
    const Case cases[] = {
        {"wholly above the floor's plane", {{0, 0, 1}, {1, 0, 2}, {0, 1, 3}}},
        {"wholly below", {{0, 0, -1}, {1, 0, -1}, {0, 1, -2}}},
        // Crosses the floor's plane, but the floor lies wholly on one side of its own.
        {"standing beside it", {{10, 0, -1}, {10, 0, 1}, {10, 4, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TriangleIntersection out = untouched();
        EXPECT_EQ(intersect(kFloor, c.u, out), 0);
        EXPECT_EQ(out.coplanar, -1);
        EXPECT_EQ(out.p1, Vec3(99, 99, 99));
    }
}

TEST(TriangleIntersection, CrossingTrianglesGiveTheSegmentOnBoth)
{
    struct Case {
        const char* name;
        Triangle v, u;
        Vec3 e1, e2;
    };
    const Case cases[] = {
        // Through the floor's interior: the segment is the wall's cut.
        {"wall through the interior",
         kFloor,
         {{0.5f, 1, -1}, {0.5f, 1, 1}, {2.5f, 1, 0.5f}},
         {0.5f, 1, 0},
         {1.8333333f, 1, 0}},
        // Across the floor's hypotenuse: one end from each triangle.
        {"wall across an edge", kFloor, {{1, 1, -1}, {1, 1, 1}, {5, 1, 0.5f}}, {1, 1, 0}, {3, 1, 0}},
        {"same, triangles swapped", {{1, 1, -1}, {1, 1, 1}, {5, 1, 0.5f}}, kFloor, {1, 1, 0}, {3, 1, 0}},
        // The wall wider than the floor: both ends from the floor.
        {"wall spanning the floor", kFloor, {{-2, 1, -1}, {-2, 1, 1}, {8, 1, 0.5f}}, {0, 1, 0}, {3, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TriangleIntersection out = untouched();
        ASSERT_EQ(intersect(c.v, c.u, out), 1);
        EXPECT_EQ(out.coplanar, 0);
        expect_segment(out, c.e1, c.e2);
        // The segment runs along the line where the two planes meet.
        const Vec3 n1 = (c.v.b - c.v.a).cross(c.v.c - c.v.a);
        const Vec3 n2 = (c.u.b - c.u.a).cross(c.u.c - c.u.a);
        EXPECT_NEAR((out.p2 - out.p1).cross(n1.cross(n2)).length(), 0.0f, 1e-3f);
    }
}

TEST(TriangleIntersection, CoplanarTrianglesSetTheFlag)
{
    struct Case {
        const char* name;
        Triangle v, u;
        int32_t result;
    };
    const Case cases[] = {
        {"overlapping edges", kFloor, {{1, 1, 0}, {5, 1, 0}, {1, 5, 0}}, 1},
        {"one inside the other, no edges crossing", kFloor, {{0.5f, 0.5f, 0}, {1, 0.5f, 0}, {0.5f, 1, 0}}, 1},
        {"the other inside the first", {{0.5f, 0.5f, 0}, {1, 0.5f, 0}, {0.5f, 1, 0}}, kFloor, 1},
        {"apart in the same plane", kFloor, {{5, 5, 0}, {6, 5, 0}, {5, 6, 0}}, 0},
        // In the plane x = 3: projected onto (y, z).
        {"overlapping in a wall", {{3, 0, 0}, {3, 4, 0}, {3, 0, 4}}, {{3, 1, 1}, {3, 5, 1}, {3, 1, 5}}, 1},
        {"apart in a wall", {{3, 0, 0}, {3, 1, 0}, {3, 0, 1}}, {{3, 5, 5}, {3, 6, 5}, {3, 5, 6}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TriangleIntersection out = untouched();
        EXPECT_EQ(intersect(c.v, c.u, out), c.result);
        EXPECT_EQ(out.coplanar, 1);
        EXPECT_EQ(out.p1, Vec3(99, 99, 99));  // no segment for coplanar triangles
    }
}

TEST(TriangleIntersection, PlaneValuesBelowEpsilonCountAsInThePlane)
{
    struct Case {
        float height;
        int32_t result;
    };
    // A triangle with one vertex just above the interior of a floor whose
    // normal has length 1, so that the plane value is the height.
    const Triangle floor{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Case cases[] = {
        {5e-7f, 1},  // counts as touching
        {5e-6f, 0},  // clearly above
    };
    for (const Case& c : cases) {
        TriangleIntersection out = untouched();
        const Triangle u{{0.25f, 0.25f, c.height}, {0.25f, 0.1f, 2}, {0.4f, 0.25f, 2}};
        EXPECT_EQ(intersect(floor, u, out), c.result) << c.height;
    }
}

TEST(TriangleIntersection, IntervalsTouchingAtOneEndIntersect)
{
    // The floor's interval on the line y = 0, z = 0 ends at x = 2; the wall's begins there.
    const Triangle floor{{0, -1, 0}, {0, 1, 0}, {2, 0, 0}};
    TriangleIntersection out = untouched();
    EXPECT_EQ(intersect(floor, {{2, 0, -1}, {2, 0, 1}, {4, 0, 0.5f}}, out), 1);
    EXPECT_EQ(out.coplanar, 0);
    expect_vec3_near(out.p1, {2, 0, 0});
    expect_vec3_near(out.p2, {2, 0, 0});

    TriangleIntersection apart = untouched();
    EXPECT_EQ(intersect(floor, {{2.01f, 0, -1}, {2.01f, 0, 1}, {4, 0, 0.5f}}, apart), 0);
}

TEST(TriangleIntersection, IntervalOfATriangleCutByAPlane)
{
    // Triangle with vertex 2 alone on its side: ends on edges 2-0 and 2-1.
    TriangleInterval interval;
    const Vec3 a0(0, 0, -1), a1(2, 0, -1), a2(1, 0, 1);
    EXPECT_EQ(compute_triangle_interval(a0, a1, a2, 0, 2, 1, -1, -1, 1, 1, -1, interval), 0);
    EXPECT_FLOAT_EQ(interval.end0, 0.5f);
    EXPECT_FLOAT_EQ(interval.end1, 1.5f);
    expect_vec3_near(interval.point0, {0.5f, 0, 0});
    expect_vec3_near(interval.point1, {1.5f, 0, 0});

    TriangleInterval coplanar;
    coplanar.end0 = 42;
    EXPECT_EQ(compute_triangle_interval(a0, a1, a2, 0, 2, 1, 0, 0, 0, 0, 0, coplanar), 1);
    EXPECT_EQ(coplanar.end0, 42);
}

}  // namespace zyn::core
