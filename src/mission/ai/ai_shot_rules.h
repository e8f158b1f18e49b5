#pragma once
// The rules of a shot's line: how high a missile is aimed over a distance
// and how much a friend near the line counts against the shot. They are
// inline because an archer's choice of target applies them to every friend
// near every line it weighs, tens of thousands of times a battle frame.
// The smaller and greater of two values are taken as std::min, std::max
// and std::clamp take them (the same comparisons, the same operand kept).

#include <cmath>

#include "core/math/vec3.h"
#include "core/math/vec4.h"

namespace zyn::mission {

namespace shot_rules {

constexpr float kLiftDistanceFactor = 5.1f;
constexpr float kLiftSpeedPower = 1.95f;
constexpr float kLiftDownFactor = 0.2f;

constexpr float kFriendConeCosine = 0.2f;
constexpr float kFriendSpeedWidth = 0.4f;
constexpr float kFriendBaseWidth = 0.4f;
constexpr float kFriendDistanceOffset = 0.2f;
constexpr float kBeyondTargetOffset = 25.0f;
constexpr float kBeyondTargetFactor = 1.3f;
constexpr float kClearWidth = 0.3f;
constexpr float kNegligible = 0.01f;
constexpr float kCountedWeight = 0.7f;
// A friend's offset from the line must stay under 0.3 (1 - 0.7^(1/3)) =
// 0.0337 for his weight to count; the bound rounds it up and widens the
// whole band by a margin for the rounding of the exact test.
constexpr float kWeighingSine = 0.035f;
constexpr float kWeighingMargin = 1.05f;

inline float smaller(float a, float b) { return b < a ? b : a; }
inline float greater(float a, float b) { return a < b ? b : a; }
inline float clamped(float v, float low, float high) { return v < low ? low : (high < v ? high : v); }

}  // namespace shot_rules

// The lift for one missile speed, its power of the speed worked out once
// for the many lines a shooter weighs; at(z, distance) gives
// ballistic_lift(z, distance, speed) bit for bit.
struct BallisticLift {
    float speed = 0.0f;  // of the missile, m/s
    float speed_squared = 0.0f;
    float speed_power = 0.0f;  // speed^1.95

    // How far up a missile must be aimed over that distance: the vertical
    // part z of the unit direction to the target gives the start.
    [[nodiscard]] float at(float z, float distance) const
    {
        using namespace shot_rules;
        const float drop = kLiftDistanceFactor * distance / speed_power;
        if (z > 0.0f)
            return smaller(z / speed_squared + drop, 1.0f);
        return clamped(kLiftDownFactor * z / speed_squared + drop, 0.0f, 1.0f);
    }
};

[[nodiscard]] inline BallisticLift ballistic_lift_for(float missile_speed)
{
    return {missile_speed, missile_speed * missile_speed, std::pow(missile_speed, shot_rules::kLiftSpeedPower)};
}

// How far up a missile of that speed must be aimed over that distance.
[[nodiscard]] inline float ballistic_lift(float z, float distance, float missile_speed)
{
    return ballistic_lift_for(missile_speed).at(z, distance);
}

// How much a friend counts against a shot: 0 or the cube of its closeness
// to the line of fire (above 0.7). `cosine` is the angle between the aim and
// the friend, `speed` its speed, the distances the friend's and the target's.
[[nodiscard]] inline float friend_in_line_weight(float cosine, float speed, float friend_distance,
                                                 float target_distance)
{
    using namespace shot_rules;
    if (cosine <= kFriendConeCosine)
        return 0.0f;
    float off_line = std::sqrt(greater(0.0f, 1.0f - cosine * cosine)) -
                     (kFriendSpeedWidth * speed + kFriendBaseWidth) / (friend_distance + kFriendDistanceOffset);
    off_line = greater(off_line, 0.0f);
    if (friend_distance > target_distance)
        off_line *= (friend_distance - target_distance + kBeyondTargetOffset) * kBeyondTargetFactor /
                    kBeyondTargetOffset;
    float closeness = (kClearWidth - off_line) / kClearWidth;
    if (closeness < kNegligible)
        closeness = 0.0f;
    const float weight = closeness * closeness * closeness;
    return weight > kCountedWeight ? weight : 0.0f;
}

// Whether a friend at `offset` from the shooter, moving at `velocity`, can
// weigh against a shot along the unit `aim` at all: a quick test on his
// place across the line that says yes to every friend whose weight is
// above 0 (and to a few more), so the exact weight is computed for them
// alone.
//
// A friend weighs only while the sine of the angle between his lifted
// direction and the aim, less his width 0.4 (speed + 1) / (B + 0.2), stays
// under 0.0337 (beyond the target the offset only grows). The sine is at
// least the vertical part of the cross product of the two unit vectors,
// |aim.x offset.y - aim.y offset.x| / (B n), where n <= 1.0051 is the
// length of his lifted direction before normalising. So he stands within
// n (0.0337 B + 0.4 (speed + 1)) of the line across it, horizontally. Sums
// of absolute values stand in for the distance B and the speed (never
// smaller), so the test never passes over a friend who weighs.
[[nodiscard]] inline bool may_weigh_against_shot(const core::Vec3& aim, const core::Vec4& offset,
                                                 const core::Vec4& velocity)
{
    using namespace shot_rules;
    const float across = std::abs(aim.x * offset.y - aim.y * offset.x);
    const float distance_bound = std::abs(offset.x) + std::abs(offset.y) + std::abs(offset.z);
    const float speed_bound = std::abs(velocity.x) + std::abs(velocity.y) + std::abs(velocity.z);
    return across <=
           kWeighingMargin * (kWeighingSine * distance_bound + kFriendSpeedWidth * speed_bound + kFriendBaseWidth);
}

}  // namespace zyn::mission
