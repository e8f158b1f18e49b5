// Upright capsules found apart by their plan distance: the early stop of the
// capsule pair test must never drop a contact the closest points would
// find, and where it does not stop, the contact is the one the closest
// points give, to the bit.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"
#include "resources/bodies/primitive_contacts.h"

namespace zyn::resources {

namespace {

core::Vec4 upright_end(float x, float y, float z) { return core::Vec4{x, y, z, 0.0f}; }

// The capsule pair test as it ran before the early stop: the closest points
// of the axes, then the cores' contact.
int32_t closest_points_contact(const CapsuleBody& a, const CapsuleBody& b, Contact& contact)
{
    core::Vec3 p;
    core::Vec3 q;
    closest_points_segments(a.world_end1.to_vec3(), a.world_end2.to_vec3(), b.world_end1.to_vec3(),
                            b.world_end2.to_vec3(), p, q);
    const core::Vec3 d = p - q;
    const float length = d.length();
    const float depth = a.radius + b.radius - length;
    if (depth < 0.0f)
        return 0;
    const core::Vec3 normal = length <= core::kNormalizeThreshold ? core::Vec3(0.0f, 1.0f, 0.0f) : d * (1.0f / length);
    contact = Contact{normal, q + d * (b.radius / (a.radius + b.radius)), depth};
    return 1;
}

void expect_same_bits(const core::Vec3& actual, const core::Vec3& expected)
{
    EXPECT_EQ(std::bit_cast<uint32_t>(actual.x), std::bit_cast<uint32_t>(expected.x));
    EXPECT_EQ(std::bit_cast<uint32_t>(actual.y), std::bit_cast<uint32_t>(expected.y));
    EXPECT_EQ(std::bit_cast<uint32_t>(actual.z), std::bit_cast<uint32_t>(expected.z));
}

struct Heights {
    float a_low, a_high, b_low, b_high;
};

}  // namespace

TEST(UprightCapsulesApartTest, TheEarlyStopKeepsEveryContactOfTheClosestPoints)
{
    // Places from the origin to far out in a large scene, the agents' radii
    // and some others, plan distances from well inside to well outside the
    // sum of the radii (closest around it), and axes of equal, shifted,
    // different and disjoint heights: both branches of the closest points.
    const float bases[] = {0.0f, 3.7f, -120.3f, 731.9f, 4000.1f};
    const float radii[][2] = {{0.4f, 0.4f}, {0.3f, 0.45f}, {0.0f, 0.0f}, {0.4f, 0.0f}};
    const float factors[] = {0.5f,      0.999f,   0.99999f, 0.999999f, 1.0f, 1.0000001f,
                             1.000001f, 1.00001f, 1.0001f,  1.001f,    1.1f, 2.0f};
    const Heights heights[] = {{0.3f, 1.7f, 0.3f, 1.7f}, {0.3f, 1.7f, 0.8f, 2.2f},   {0.3f, 1.7f, 0.2f, 2.1f},
                               {0.3f, 1.7f, 2.0f, 3.5f}, {1.7f, 0.3f, 0.25f, 1.65f}, {0.3f, 1.7f, 1.0f, 1.0f}};
    constexpr int32_t kAngles = 17;
    constexpr float kAngleStep = 0.37f;
    int32_t stopped = 0;
    for (const float base : bases) {
        for (const auto& radius : radii) {
            for (const Heights& h : heights) {
                for (int32_t turn = 0; turn < kAngles; ++turn) {
                    for (const float factor : factors) {
                        const float angle = kAngleStep * static_cast<float>(turn);
                        const float reach = std::max(radius[0] + radius[1], 0.01f) * factor;
                        const float ax = base;
                        const float ay = base * 0.7f;
                        const float bx = ax + reach * std::cos(angle);
                        const float by = ay + reach * std::sin(angle);
                        const CapsuleBody a(radius[0], upright_end(ax, ay, base + h.a_low),
                                            upright_end(ax, ay, base + h.a_high));
                        const CapsuleBody b(radius[1], upright_end(bx, by, base + h.b_low),
                                            upright_end(bx, by, base + h.b_high));
                        SCOPED_TRACE(testing::Message()
                                     << "base " << base << " radii " << radius[0] << ", " << radius[1] << " heights "
                                     << h.b_low << " angle " << angle << " factor " << factor);
                        Contact expected;
                        const int32_t expected_count = closest_points_contact(a, b, expected);
                        if (vertical_capsules_apart(a, b)) {
                            ++stopped;
                            EXPECT_EQ(expected_count, 0);
                        }
                        // Through the dispatch of any two bodies, and straight to
                        // the capsule pair test as the agents' contacts call it.
                        Contact contact;
                        ASSERT_EQ(collide_bodies(a, b, 1, &contact, false), expected_count);
                        Contact direct;
                        int32_t direct_count = 0;
                        ContactSink sink{1, &direct, direct_count};
                        collide_capsule_capsule(a, b, sink);
                        ASSERT_EQ(direct_count, expected_count);
                        if (expected_count == 0)
                            continue;
                        for (const Contact* found : {&contact, &direct}) {
                            expect_same_bits(found->normal, expected.normal);
                            expect_same_bits(found->point, expected.point);
                            EXPECT_EQ(std::bit_cast<uint32_t>(found->depth), std::bit_cast<uint32_t>(expected.depth));
                        }
                    }
                }
            }
        }
    }
    // The table reaches the pairs the stop is for.
    EXPECT_GT(stopped, 0);
}

TEST(UprightCapsulesApartTest, OnlyUprightAxesClearlyApartAreStopped)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        core::Vec4 a1, a2, b1, b2;
        bool apart;
    };
    const Case cases[] = {
        {"upright, a metre apart", upright_end(0, 0, 0), upright_end(0, 0, 1.8f), upright_end(1, 0, 0),
         upright_end(1, 0, 1.8f), true},
        {"upright, touching", upright_end(0, 0, 0), upright_end(0, 0, 1.8f), upright_end(0.7f, 0, 0),
         upright_end(0.7f, 0, 1.8f), false},
        {"first axis leaning", upright_end(0, 0, 0), upright_end(0.001f, 0, 1.8f), upright_end(3, 0, 0),
         upright_end(3, 0, 1.8f), false},
        {"second axis leaning", upright_end(0, 0, 0), upright_end(0, 0, 1.8f), upright_end(3, 0, 0),
         upright_end(3, 0.001f, 1.8f), false},
        {"first axis a point", upright_end(0, 0, 1), upright_end(0, 0, 1), upright_end(3, 0, 0),
         upright_end(3, 0, 1.8f), false},
        {"a NaN end", upright_end(kNaN, 0, 0), upright_end(kNaN, 0, 1.8f), upright_end(3, 0, 0),
         upright_end(3, 0, 1.8f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CapsuleBody a(0.4f, c.a1, c.a2);
        const CapsuleBody b(0.4f, c.b1, c.b2);
        EXPECT_EQ(vertical_capsules_apart(a, b), c.apart);
    }
}

}  // namespace zyn::resources
