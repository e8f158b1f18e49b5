// The small numeric rules of the AI's aiming and fighting: how long an
// archer aims, how much a fighter misjudges, how high a missile is aimed,
// which accuracy reaches how far, the firing arcs of riders' attacks and
// how much a friend near the line of fire counts.

#include <algorithm>
#include <array>
#include <cmath>

#include "mission/ai/ai_decisions.h"

namespace zyn::mission {

namespace {

constexpr float kAimDistanceOffset = 70.0f;
constexpr float kAimDistanceScale = 100.0f;
constexpr float kMinAimFactor = 0.7f;
constexpr float kMaxAimFactor = 1.2f;
constexpr float kAimLevelOffset = 35.0f;
constexpr float kAimBase = 2.5f;
constexpr float kThrownAimFactor = 0.5f;

constexpr float kErrorCentre = 0.9f;
constexpr float kErrorSpreadPerReduce = 0.15f;

constexpr float kLiftDistanceFactor = 5.1f;
constexpr float kLiftSpeedPower = 1.95f;
constexpr float kLiftDownFactor = 0.2f;

struct AccuracyRange {
    int32_t accuracy;  // at most this accurate...
    float distance;    // ...shoots no farther
};
constexpr std::array<AccuracyRange, 4> kAccuracyRanges = {{{69, 40.0f}, {74, 55.0f}, {79, 70.0f}, {89, 82.0f}}};

constexpr std::array<FiringArc, 12> kFiringArcs = {{
    {0.0f, 0.0f},
    {-0.5f, 3.1416f},
    {-1.3f, 2.8f},
    {-1.5f, 2.5f},
    {-3.0f, 1.0f},
    {-2.0f, 2.0f},
    {-1.5f, 2.4f},
    {-2.0f, 2.0f},
    {-2.0f, 2.0f},
    {-0.65f, 0.75f},
    {-1.3f, 3.0f},
    {-2.0f, 2.0f},
}};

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

}  // namespace

float ranged_aim_time(int32_t level, float horizontal_distance, bool thrown, float draw)
{
    const float factor =
        std::clamp((horizontal_distance + kAimDistanceOffset) / kAimDistanceScale, kMinAimFactor, kMaxAimFactor);
    const float time = factor * kAimLevelOffset * (kAimBase + draw) / (static_cast<float>(level) + kAimLevelOffset);
    return thrown ? time * kThrownAimFactor : time;
}

float melee_error_factor(int32_t reduce_ai, float draw)
{
    return kErrorCentre + kErrorSpreadPerReduce * static_cast<float>(reduce_ai + 1) * (draw - 0.5f);
}

float ballistic_lift(float z, float distance, float missile_speed)
{
    return ballistic_lift_for(missile_speed).at(z, distance);
}

BallisticLift ballistic_lift_for(float missile_speed)
{
    return {missile_speed, missile_speed * missile_speed, std::pow(missile_speed, kLiftSpeedPower)};
}

float BallisticLift::at(float z, float distance) const
{
    const float drop = kLiftDistanceFactor * distance / speed_power;
    if (z > 0.0f)
        return std::min(z / speed_squared + drop, 1.0f);
    return std::clamp(kLiftDownFactor * z / speed_squared + drop, 0.0f, 1.0f);
}

bool is_accuracy_too_poor(int32_t accuracy, float distance)
{
    for (const AccuracyRange& range : kAccuracyRanges)
        if (accuracy <= range.accuracy && distance > range.distance)
            return true;
    return false;
}

FiringArc firing_arc(int32_t arc_class)
{
    if (arc_class < 0 || arc_class >= static_cast<int32_t>(kFiringArcs.size()))
        return FiringArc{};
    return kFiringArcs[static_cast<size_t>(arc_class)];
}

float friend_in_line_weight(float cosine, float speed, float friend_distance, float target_distance)
{
    if (cosine <= kFriendConeCosine)
        return 0.0f;
    float off_line = std::sqrt(std::max(0.0f, 1.0f - cosine * cosine)) -
                     (kFriendSpeedWidth * speed + kFriendBaseWidth) / (friend_distance + kFriendDistanceOffset);
    off_line = std::max(off_line, 0.0f);
    if (friend_distance > target_distance)
        off_line *= (friend_distance - target_distance + kBeyondTargetOffset) * kBeyondTargetFactor / kBeyondTargetOffset;
    float closeness = (kClearWidth - off_line) / kClearWidth;
    if (closeness < kNegligible)
        closeness = 0.0f;
    const float weight = closeness * closeness * closeness;
    return weight > kCountedWeight ? weight : 0.0f;
}

// A friend weighs only while the sine of the angle between his lifted
// direction and the aim, less his width 0.4 (speed + 1) / (B + 0.2), stays
// under 0.0337 (beyond the target the offset only grows). The sine is at
// least the vertical part of the cross product of the two unit vectors,
// |aim.x offset.y - aim.y offset.x| / (B n), where n <= 1.0051 is the
// length of his lifted direction before normalising. So he stands within
// n (0.0337 B + 0.4 (speed + 1)) of the line across it, horizontally. Sums
// of absolute values stand in for the distance B and the speed (never
// smaller), so the test never passes over a friend who weighs.
bool may_weigh_against_shot(const core::Vec3& aim, const core::Vec4& offset, const core::Vec4& velocity)
{
    const float across = std::abs(aim.x * offset.y - aim.y * offset.x);
    const float distance_bound = std::abs(offset.x) + std::abs(offset.y) + std::abs(offset.z);
    const float speed_bound = std::abs(velocity.x) + std::abs(velocity.y) + std::abs(velocity.z);
    return across <= kWeighingMargin * (kWeighingSine * distance_bound + kFriendSpeedWidth * speed_bound + kFriendBaseWidth);
}

}  // namespace zyn::mission
