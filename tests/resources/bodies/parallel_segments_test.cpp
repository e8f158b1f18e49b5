// The closest points of parallel segments (two men standing side by side)
// come from a frame along the first segment that the pair test builds from
// its vectors itself; they must be, to the bit, the points the frame built
// by Rotation::orthonormalize gave, over upright pairs, parallel and
// nearly parallel ones in every direction, short and degenerate segments,
// and a second segment starting on the first one's line.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "core/math/rotation.h"
#include "resources/bodies/body_contacts.h"

namespace zyn::resources {

namespace {

// closest_points_segments as it was written with a Rotation's orthonormalize.
void closest_points_by_rotation(const core::Vec3& a1, const core::Vec3& a2, const core::Vec3& b1, const core::Vec3& b2,
                                core::Vec3& p, core::Vec3& q)
{
    const core::Vec3 d1 = a2 - a1;
    const core::Vec3 d2 = b2 - b1;
    const core::Vec3 r = a1 - b1;
    const float A = d1.dot(d2);
    const float B = r.dot(d1);
    const float C = r.dot(d2);
    const float E = d2.length_squared();
    const float D = d1.length_squared() * E - A * A;
    if (D >= 1e-6f) {
        const float s = std::clamp((A * C - E * B) / D, 0.0f, 1.0f);
        const float t = (s * A + C) / E;
        if (t >= 0.0f && t <= 1.0f) {
            p = a1 + d1 * s;
            q = b1 + d2 * t;
            return;
        }
        q = t < 0.0f ? b1 : b2;
        core::Vec3 u = d1;
        const float length = u.normalize();
        p = a1 + u * std::clamp(u.dot(q - a1), 0.0f, length);
        return;
    }
    if (d1.length_squared() < 1e-12f) {
        p = a1;
        q = E > 0.0f ? b1 + d2 * std::clamp(C / E, 0.0f, 1.0f) : b1;
        return;
    }
    core::Rotation frame;
    frame.f = core::Vec4{d1.x, d1.y, d1.z, 0.0f};
    frame.u = core::Vec4{b1.x - a1.x, b1.y - a1.y, b1.z - a1.z, 0.0f};
    frame.orthonormalize();
    const core::Vec3 forward = frame.f.to_vec3();
    const core::Vec3 up = frame.u.to_vec3();
    const float tb1 = forward.dot(b1 - a1);
    const float tb2 = forward.dot(b2 - a1);
    const core::Vec3& b_min = tb1 <= tb2 ? b1 : b2;
    const core::Vec3& b_max = tb1 <= tb2 ? b2 : b1;
    if (d1.length() < std::min(tb1, tb2)) {
        p = a2;
        q = b_min;
    } else if (std::max(tb1, tb2) < 0.0f) {
        p = a1;
        q = b_max;
    } else if (std::min(tb1, tb2) > 0.0f || std::max(tb1, tb2) <= d1.length()) {
        q = std::min(tb1, tb2) > 0.0f ? b_min : b_max;
        p = q - up * up.dot(b1 - a1);
    } else {
        p = a1;
        q = b_min + (b_max - b_min) * (-std::min(tb1, tb2) / (std::max(tb1, tb2) - std::min(tb1, tb2)));
    }
}

bool same_bits(const core::Vec3& a, const core::Vec3& b)
{
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

struct Segments {
    core::Vec3 a1, a2, b1, b2;
};

void expect_same_points(const Segments& s, const std::string& what)
{
    core::Vec3 p;
    core::Vec3 q;
    core::Vec3 p0;
    core::Vec3 q0;
    closest_points_segments(s.a1, s.a2, s.b1, s.b2, p, q);
    closest_points_by_rotation(s.a1, s.a2, s.b1, s.b2, p0, q0);
    EXPECT_TRUE(same_bits(p, p0) && same_bits(q, q0))
        << what << ": (" << p.x << ", " << p.y << ", " << p.z << ") (" << q.x << ", " << q.y << ", " << q.z
        << ") against (" << p0.x << ", " << p0.y << ", " << p0.z << ") (" << q0.x << ", " << q0.y << ", " << q0.z
        << ")";
}

}  // namespace

TEST(ParallelSegmentsTest, ClosestPointsOfParallelSegmentsAreThoseOfTheOrthonormalizedFrame)
{
    const Segments cases[] = {
        {{0, 0, 0.3f}, {0, 0, 1.5f}, {0.5f, 0.2f, 0.3f}, {0.5f, 0.2f, 1.5f}},    // two men side by side
        {{0, 0, 0.3f}, {0, 0, 1.5f}, {-0.4f, 0, 0.2f}, {-0.4f, 0, 1.4f}},        // on one axis of the plan
        {{0, 0, 0.3f}, {0, 0, 1.5f}, {0, 0, 0.3f}, {0, 0, 1.5f}},                // one inside the other
        {{0, 0, 0.3f}, {0, 0, 1.5f}, {0, 0, 2.0f}, {0, 0, 3.0f}},                // stacked on one line
        {{0, 0, 1.5f}, {0, 0, 0.3f}, {0.3f, -0.3f, 2.5f}, {0.3f, -0.3f, 1.6f}},  // downwards, b above
        {{0, 0, 0.3f}, {0, 0, 1.5f}, {0.3f, 0.3f, -2.0f}, {0.3f, 0.3f, -1.0f}},  // b below
        {{0, 0, 0}, {4, 0, 0}, {1, 1, 0}, {3, 1, 0}},                            // level, overlapping
        {{0, 0, 0}, {1, 0, 0}, {3, 1, 0}, {2, 1, 0}},                            // level, b ahead
        {{0, 0, 0}, {1, 1, 1}, {0.2f, 0, 0}, {1.2f, 1, 1}},                      // slanting
        {{0, 0, 0}, {1e-6f, 0, 0}, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 1e-6f}},        // both too short
        {{1, 2, 3}, {1, 2, 3}, {1, 2, 4}, {1, 2, 5}},                            // a point
        {{-512.3f, 871.9f, 12.1f}, {-512.3f, 871.9f, 13.3f}, {-512.0f, 872.3f, 12.0f}, {-512.0f, 872.3f, 13.2f}},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        expect_same_points(cases[i], "case " + std::to_string(i));

    // Men standing around one another at battle coordinates, and nearly
    // parallel pairs in every direction.
    std::mt19937 random(20261221u);
    std::uniform_real_distribution<float> plan(-900.0f, 900.0f);
    std::uniform_real_distribution<float> near(-1.0f, 1.0f);
    std::uniform_real_distribution<float> height(0.5f, 1.3f);
    for (int32_t i = 0; i < 20000; ++i) {
        const float x = plan(random);
        const float y = plan(random);
        const float z = near(random) * 30.0f;
        const float h = height(random);
        const float bx = x + near(random);
        const float by = y + near(random);
        const float bz = z + near(random) * 0.3f;
        expect_same_points({{x, y, z}, {x, y, z + h}, {bx, by, bz}, {bx, by, bz + h}}, "upright " + std::to_string(i));
        const core::Vec3 d{near(random), near(random), near(random)};
        const core::Vec3 tilt{near(random) * 1e-4f, near(random) * 1e-4f, near(random) * 1e-4f};
        const core::Vec3 a1{x, y, z};
        const core::Vec3 b1{bx, by, bz};
        expect_same_points({a1, a1 + d, b1, b1 + d + tilt}, "nearly parallel " + std::to_string(i));
        if (::testing::Test::HasFailure())
            break;
    }
}

}  // namespace zyn::resources
