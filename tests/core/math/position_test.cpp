/*
 * Tests frames made of three axis rows, s, f and u, and an origin. A local point becomes a global
 * one as x times s plus y times f plus z times u plus the origin, and the other operations are
 * checked against that rule: composing frames, going back to local, inverting and converting to a
 * matrix. Going back has two variants; the general one is also tested with scaled and skewed axes,
 * the other with orthonormal frames.
 */
#include "core/math/position.h"

#include <gtest/gtest.h>

#include <cmath>

#include "expect_vec.h"

namespace zyn::core {

namespace {

// The order of the turns matters: the second one goes about the s axis as the first has left it.
// The origin is set afterwards as a plain position and is not turned.
Position make_frame(float turn_z, float turn_x, const Vec3& origin)
{
    Position p;
    p.rotate_z(turn_z);
    p.rotate_x(turn_x);
    p.origin = origin.to_vec4();
    return p;
}

// Compares x, y and z of the four rows and leaves w out, since operations may fill w differently.
void expect_position_near(const Position& actual, const Position& expected, float tolerance = 1e-4f)
{
    expect_row_near(actual.s, expected.s.to_vec3(), tolerance);
    expect_row_near(actual.f, expected.f.to_vec3(), tolerance);
    expect_row_near(actual.u, expected.u.to_vec3(), tolerance);
    expect_row_near(actual.origin, expected.origin.to_vec3(), tolerance);
}

}  // namespace

TEST(Position, IdentityConstant)
{
    EXPECT_EQ(kIdentityPosition.s, (Vec4{1, 0, 0, 0}));
    EXPECT_EQ(kIdentityPosition.f, (Vec4{0, 1, 0, 0}));
    EXPECT_EQ(kIdentityPosition.u, (Vec4{0, 0, 1, 0}));
    EXPECT_EQ(kIdentityPosition.origin, (Vec4{0, 0, 0, 0}));

    // Starting from a turned and moved frame shows that the reset covers the axes as well as the
    // origin.
    Position p = make_frame(1.0f, 2.0f, {3, 4, 5});
    p.set_identity();
    EXPECT_TRUE(p.equals(kIdentityPosition));
}

TEST(Position, TransformPointAddsTheOriginToTheTurnedPoint)
{
    const Position p = make_frame(std::acos(-1.0f) / 2, 0.0f, {10, 20, 30});
    // s = (0, 1, 0), f = (-1, 0, 0): local (1, 2, 3) -> (-2, 1, 3) + origin.
    expect_vec3_near(p.transform_point({1, 2, 3}), {8, 21, 33});
}

TEST(Position, ToLocalUndoesToGlobal)
{
    const Position frames[] = {
        kIdentityPosition,
        make_frame(0.7f, -0.3f, {5, -2, 1}),
        make_frame(-2.5f, 1.9f, {-100, 0.5f, 42}),
    };
    const Position children[] = {
        make_frame(0.2f, 0.1f, {1, 2, 3}),
        make_frame(3.0f, -1.0f, {-4, 0, 0.25f}),
    };
    for (const Position& frame : frames) {
        for (const Position& child : children) {
            const Position global = frame.transform_to_global(child);
            // These frames are orthonormal, so both variants must give the child back.
            expect_position_near(frame.transform_to_local(global), child);
            expect_position_near(frame.transform_to_local_general(global), child);
            // The global frame maps points like the two frames one after the other.
            expect_vec3_near(global.transform_point({1, -2, 0.5f}),
                             frame.transform_point(child.transform_point({1, -2, 0.5f})), 1e-4f);
        }
    }
}

TEST(Position, GeneralToLocalUndoesToGlobalForScaledAndSkewedFrames)
{
    // Scaling the axes by 2, 0.5 and 3 gives determinant 3, and the skewed frame below has 1.92;
    // both differ from 0, so an exact inverse exists.
    Position scaled = make_frame(0.4f, 1.2f, {3, -1, 2});
    scaled.s = scaled.s * 2.0f;
    scaled.f = scaled.f * 0.5f;
    scaled.u = scaled.u * 3.0f;
    Position skewed;
    skewed.s = {1, 0.5f, 0, 0};
    skewed.f = {0.2f, 1, 0.3f, 0};
    skewed.u = {0, -0.4f, 2, 0};
    skewed.origin = {-7, 8, 9, 0};

    const Position child = make_frame(2.0f, -0.7f, {1, 2, 3});
    for (const Position& frame : {scaled, skewed}) {
        const Position global = frame.transform_to_global(child);
        expect_position_near(frame.transform_to_local_general(global), child);
    }
}

TEST(Position, InverseRotationTimesTheMatrixIsTheIdentity)
{
    Position m;
    m.s = {2, 1, 0, 0};
    m.f = {0.5f, 3, -1, 0};
    m.u = {1, 0, 4, 0};
    m.origin = {9, 8, 7, 0};
    const Position n = m.inverse_rotation();
    // The origin is copied as it is, so the result inverts the axes but is not the inverse of the
    // whole transform.
    EXPECT_EQ(n.origin, m.origin);
    // Rows of M expressed through N give the unit axes.
    const Position product = n.multiply(m);
    expect_row_near(product.s, {1, 0, 0});
    expect_row_near(product.f, {0, 1, 0});
    expect_row_near(product.u, {0, 0, 1});
}

TEST(Position, InverseOfASingularMatrixIsTheUndividedAdjugate)
{
    Position m;
    m.s = {1, 2, 3, 0};
    m.f = {1, 2, 3, 0};  // equal rows: determinant 0
    m.u = {0, 1, 4, 0};
    m.origin = {1, 1, 1, 0};
    // With determinant 0 the division is left out and the cofactors come back raw: the first entry
    // is 2 * 4 - 3 * 1 = 5. A caller gets finite numbers but no inverse.
    const Position n = m.inverse_rotation();
    EXPECT_EQ(n.s.to_vec3(), Vec3(5, -5, 0));
    EXPECT_EQ(n.f.to_vec3(), Vec3(-4, 4, 0));
    EXPECT_EQ(n.u.to_vec3(), Vec3(1, -1, 0));
    EXPECT_EQ(n.origin.to_vec3(), Vec3(1, 1, 1));
}

TEST(Position, ToMatrixMapsPointsAsRowVectors)
{
    const Position p = make_frame(0.9f, -0.2f, {4, 5, 6});
    const Matrix4 m = p.to_matrix();
    EXPECT_EQ(m.m[0][3], 0.0f);
    EXPECT_EQ(m.m[1][3], 0.0f);
    EXPECT_EQ(m.m[2][3], 0.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
    // The fourth component is 1 so that the matrix row holding the origin is added; with 0 the
    // vector would be turned but not moved.
    const float in[4] = {1.5f, -2, 0.5f, 1};
    float out[4] = {};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            out[col] += in[row] * m.m[row][col];
    expect_vec3_near({out[0], out[1], out[2]}, p.transform_point({1.5f, -2, 0.5f}));
    EXPECT_FLOAT_EQ(out[3], 1.0f);
}

TEST(Position, AssignSetsEveryWToOneAndEqualsIgnoresW)
{
    const Position source = make_frame(0.3f, 0.6f, {1, 2, 3});
    Position p;
    p.assign(source);
    for (const Vec4* row : {&p.s, &p.f, &p.u, &p.origin})
        EXPECT_EQ(row->w, 1.0f);
    EXPECT_TRUE(p.equals(source));
    EXPECT_FALSE(p.differs(source));

    Position moved = source;
    // Near 3 neighbouring floats lie about 2.4e-7 apart, so this moves z by some four steps, and
    // equals must already notice it.
    moved.origin.z += 1e-6f;
    EXPECT_FALSE(moved.equals(source));
    EXPECT_TRUE(moved.differs(source));
}

}  // namespace zyn::core
