#include "campaign/factions/relation_color.h"

#include "core/math/color.h"

namespace zyn::campaign {

namespace {

constexpr float kNeutralBand = 0.0001f;
constexpr float kHostileRed = 0.95f;
constexpr float kHostileFade = 0.65f;  // green and blue at relation 0-
// Friendly channels blend from the first value at 0+ to the second at 1.
constexpr float kFriendlyRedNear = 0.75f;
constexpr float kFriendlyRedFar = 0.5f;
constexpr float kFriendlyGreenNear = 0.95f;
constexpr float kFriendlyGreenFar = 1.0f;
constexpr float kFriendlyBlueNear = 0.65f;
constexpr float kFriendlyBlueFar = 0.2f;
// The dim form: x * kDimScale + kDimFloor, blue scaled again by kDimBlue.
constexpr float kDimScale = 0.65f;
constexpr float kDimFloor = 0.2f;
constexpr float kDimBlue = 0.7f;

float blend(float near, float far, float r) { return far * r + near * (1.0f - r); }

}  // namespace

uint32_t get_relation_color(float relation, bool bright)
{
    core::Color colour(1.0f, 1.0f, 1.0f, 1.0f);
    if (relation < -kNeutralBand) {
        colour.r = kHostileRed;
        colour.g = colour.b = (1.0f + relation) * kHostileFade;
    } else if (relation > kNeutralBand) {
        colour.r = blend(kFriendlyRedNear, kFriendlyRedFar, relation);
        colour.g = blend(kFriendlyGreenNear, kFriendlyGreenFar, relation);
        colour.b = blend(kFriendlyBlueNear, kFriendlyBlueFar, relation);
    }
    if (!bright) {
        colour.r = colour.r * kDimScale + kDimFloor;
        colour.g = colour.g * kDimScale + kDimFloor;
        colour.b = colour.b * kDimScale * kDimBlue + kDimFloor;
    }
    return colour.to_argb();
}

}  // namespace zyn::campaign
