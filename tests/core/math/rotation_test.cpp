/*
 * Tests turning, repairing and composing a frame whose rows s, f and u are its axes seen from the
 * parent. Local turns go about the frame's own axes and parent turns about the parent's, a
 * difference that shows just when the frame is already tilted. Repeated turns and blends can spoil
 * the axes, so the repair functions are tested on deliberately bad rows, including ones that have
 * no proper answer.
 */
#include "core/math/math_constants.h"
#include "core/math/rotation.h"

#include <gtest/gtest.h>

#include "core/math/position.h"
#include "expect_vec.h"

namespace zyn::core {

namespace {

// A frame turned away from every axis, so that local and parent turns differ.
Rotation tilted_rotation()
{
    Rotation r;
    r.rotate_z(0.7f);
    r.rotate_x(-0.4f);
    r.rotate_y(1.1f);
    return r;
}

// Unit lengths and right angles would also accept a mirrored frame; the cross product at the end
// rules that out.
void expect_orthonormal(const Rotation& r)
{
    const Vec3 s = r.s.to_vec3();
    const Vec3 f = r.f.to_vec3();
    const Vec3 u = r.u.to_vec3();
    EXPECT_NEAR(s.length(), 1.0f, 1e-5f);
    EXPECT_NEAR(f.length(), 1.0f, 1e-5f);
    EXPECT_NEAR(u.length(), 1.0f, 1e-5f);
    EXPECT_NEAR(s.dot(f), 0.0f, 1e-5f);
    EXPECT_NEAR(s.dot(u), 0.0f, 1e-5f);
    EXPECT_NEAR(f.dot(u), 0.0f, 1e-5f);
    expect_vec3_near(s.cross(f), u);  // right-handed
}

}  // namespace

TEST(Rotation, QuarterTurnsOfTheIdentity)
{
    struct Case {
        const char* name;
        void (Rotation::*turn)(float);
        Vec3 s, f, u;
    };
    // On the identity the frame's axes and the parent's coincide, so both kinds of turn share
    // their expected rows. The signs fix the direction: a quarter turn about z carries s to where
    // f was, and f to the opposite of the old s.
    const Case cases[] = {
        {"rotate_z", &Rotation::rotate_z, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
        {"rotate_parent_z", &Rotation::rotate_parent_z, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
        {"rotate_x", &Rotation::rotate_x, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {"rotate_parent_x", &Rotation::rotate_parent_x, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {"rotate_y", &Rotation::rotate_y, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {"rotate_parent_y", &Rotation::rotate_parent_y, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rotation r;
        (r.*c.turn)(kPi / 2);
        expect_row_near(r.s, c.s);
        expect_row_near(r.f, c.f);
        expect_row_near(r.u, c.u);
    }
}

TEST(Rotation, LocalTurnsKeepTheirOwnAxisAndParentTurnsKeepTheParentComponent)
{
    struct Case {
        const char* name;
        void (Rotation::*turn)(float);
        int kept_row;        // local turn: this row stays as it is; -1 for parent turns
        int kept_component;  // parent turn: this component of every row stays; -1 for local turns
    };
    // A local turn mixes the two other rows and leaves its own row alone. A parent turn mixes two
    // components within each row, so rotate_parent_y must keep the y of s, f and u.
    const Case cases[] = {
        {"rotate_x", &Rotation::rotate_x, 0, -1},
        {"rotate_y", &Rotation::rotate_y, 1, -1},
        {"rotate_z", &Rotation::rotate_z, 2, -1},
        {"rotate_parent_x", &Rotation::rotate_parent_x, -1, 0},
        {"rotate_parent_y", &Rotation::rotate_parent_y, -1, 1},
        {"rotate_parent_z", &Rotation::rotate_parent_z, -1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rotation before = tilted_rotation();
        Rotation r = before;
        (r.*c.turn)(0.9f);
        expect_orthonormal(r);
        const Vec4* rows_before[] = {&before.s, &before.f, &before.u};
        const Vec4* rows_after[] = {&r.s, &r.f, &r.u};
        if (c.kept_row >= 0) {
            // The kept row takes no part in the arithmetic, so it has to match exactly, without a
            // tolerance.
            EXPECT_EQ(rows_after[c.kept_row]->to_vec3(), rows_before[c.kept_row]->to_vec3());
        }
        for (int i = 0; c.kept_component >= 0 && i < 3; ++i) {
            // Indexing from x relies on the components of a row lying next to each other in memory
            // in the order x, y, z.
            const float* b = &rows_before[i]->x;
            const float* a = &rows_after[i]->x;
            EXPECT_FLOAT_EQ(a[c.kept_component], b[c.kept_component]);
        }
    }
}

TEST(Rotation, OrthonormalizeKeepsTheForwardDirection)
{
    Rotation r;
    // The old s is replaced, not corrected: f normalised is (0, 1, 0), its cross product with u is
    // (1, 0, 0), and u then follows from s and f. Straightening the old s against f would have
    // given (0.707, 0, 0.707).
    r.s = {5, 5, 5, 0};
    r.f = {0, 2, 0, 0};
    r.u = {0, 0.1f, 1, 0};
    r.orthonormalize();
    expect_row_near(r.f, {0, 1, 0});
    expect_row_near(r.s, {1, 0, 0});
    expect_row_near(r.u, {0, 0, 1});

    Rotation skewed;
    skewed.s = {1, 0.3f, 0, 0};
    skewed.f = {0.2f, 3, 0.5f, 0};
    skewed.u = {0.1f, 0.4f, 2, 0};
    const Vec3 forward = skewed.f.to_vec3().normalized();
    skewed.orthonormalize();
    expect_orthonormal(skewed);
    expect_row_near(skewed.f, forward);
}

TEST(Rotation, RebuildEachAxisFromTheOtherTwo)
{
    struct Case {
        const char* name;
        void (Rotation::*rebuild)();
        int row;
        Vec3 expected;
    };
    // The positive unit axes also fix the operand order of the cross product, since swapping the
    // operands would negate the result. The overwritten row holds junk to prove that it is not
    // read, and the factor 4 on the two others makes their product 16 long before normalising.
    const Case cases[] = {
        {"rebuild_s", &Rotation::rebuild_s, 0, {1, 0, 0}},
        {"rebuild_f", &Rotation::rebuild_f, 1, {0, 1, 0}},
        {"rebuild_u", &Rotation::rebuild_u, 2, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rotation r;
        Vec4* rows[] = {&r.s, &r.f, &r.u};
        *rows[c.row] = {7, -3, 2, 0};
        // The other two scaled: the rebuilt axis is normalised all the same.
        for (int i = 0; i < 3; ++i)
            if (i != c.row)
                *rows[i] = *rows[i] * 4.0f;
        (r.*c.rebuild)();
        expect_row_near(*rows[c.row], c.expected);
    }
}

TEST(Rotation, RebuildFromParallelAxesFallsBackToUnitY)
{
    Rotation r;
    // Parallel axes have a zero cross product, which has no direction to normalise. The result is
    // then a fixed unit vector, not one derived from f and u, and the frame is still not a valid
    // rotation.
    r.f = {0, 0, 1, 0};
    r.u = {0, 0, 2, 0};
    r.rebuild_s();
    EXPECT_EQ(r.s.to_vec3(), Vec3(0, 1, 0));
}

TEST(Rotation, NormalizeAxesScalesEachRowToUnitLength)
{
    Rotation r;
    r.s = {2, 0, 0, 0};
    // A row of zero length becomes (0, 1, 0) instead of dividing by zero, while (0, 3, 4) has
    // length 5 and becomes (0, 0.6, 0.8). The rows are not made perpendicular: here f and u end
    // with a dot product of 0.6.
    r.f = {0, 0, 0, 0};
    r.u = {0, 3, 4, 0};
    r.normalize_axes();
    expect_row_near(r.s, {1, 0, 0});
    expect_row_near(r.f, {0, 1, 0});
    expect_row_near(r.u, {0, 0.6f, 0.8f});
}

TEST(Rotation, MultiplyComposesTurns)
{
    // Turns about one axis add up, 0.3 + 0.5 = 0.8, in either order, so this part cannot reveal
    // swapped operands; the tilted frame below does.
    Rotation a;
    a.rotate_z(0.3f);
    Rotation b;
    b.rotate_z(0.5f);
    Rotation both;
    both.rotate_z(0.8f);
    const Position product = a.multiply(b);
    expect_row_near(product.s, both.s.to_vec3());
    expect_row_near(product.f, both.f.to_vec3());
    expect_row_near(product.u, both.u.to_vec3());
    EXPECT_EQ(product.origin.to_vec3(), Vec3(0, 0, 0));

    // A local turn of a frame is the frame times the turn of the identity.
    const Rotation tilted = tilted_rotation();
    Rotation turned = tilted;
    turned.rotate_x(0.6f);
    Rotation turn;
    turn.rotate_x(0.6f);
    // The frame goes on the left and the turn on the right; the other way round would turn the
    // frame about the parent's x axis.
    const Position composed = tilted.multiply(turn);
    expect_row_near(composed.s, turned.s.to_vec3());
    expect_row_near(composed.f, turned.f.to_vec3());
    expect_row_near(composed.u, turned.u.to_vec3());
}

TEST(Rotation, CopyAndToPosition)
{
    const Rotation tilted = tilted_rotation();
    Position p;
    // A non-zero origin set beforehand shows that copying a rotation replaces the axes and leaves
    // the position alone, whereas to_position starts from a zero origin.
    p.origin = {1, 2, 3, 0};
    p.copy_from(tilted);
    EXPECT_EQ(p.s, tilted.s);
    EXPECT_EQ(p.origin.to_vec3(), Vec3(1, 2, 3));
    const Position q = tilted.to_position();
    EXPECT_EQ(q.u, tilted.u);
    EXPECT_EQ(q.origin.to_vec3(), Vec3(0, 0, 0));

    Rotation r = tilted;
    r.set_identity();
    EXPECT_EQ(r.s, kIdentityRotation.s);
    EXPECT_EQ(r.f, kIdentityRotation.f);
    EXPECT_EQ(r.u, kIdentityRotation.u);
}

}  // namespace zyn::core
