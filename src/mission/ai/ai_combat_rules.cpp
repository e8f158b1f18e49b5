// The small numeric rules of the AI's aiming and fighting: how long an
// archer aims, how much a fighter misjudges, which accuracy reaches how far
// and the firing arcs of riders' attacks. The rules of a shot's line (the
// lift, a friend's weight against the shot) are inline in ai_shot_rules.h.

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

}  // namespace

float ranged_aim_time(int32_t level, float horizontal_distance, bool thrown, float draw)
{
    const float factor = std::clamp((horizontal_distance + kAimDistanceOffset) / kAimDistanceScale, kMinAimFactor,
                                    kMaxAimFactor);
    const float time = factor * kAimLevelOffset * (kAimBase + draw) / (static_cast<float>(level) + kAimLevelOffset);
    return thrown ? time * kThrownAimFactor : time;
}

float melee_error_factor(int32_t reduce_ai, float draw)
{
    return kErrorCentre + kErrorSpreadPerReduce * static_cast<float>(reduce_ai + 1) * (draw - 0.5f);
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

}  // namespace zyn::mission
