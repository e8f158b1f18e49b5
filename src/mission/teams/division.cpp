/*
 * Puts a division back to fresh orders, steps its spacing level within limits and stores the order
 * target from which its facing is worked out.
 */
#include "mission/teams/division.h"

#include "config/campaign_settings.h"
#include "core/tasks/game_clock.h"

namespace zyn::mission {

namespace {

constexpr core::Vec4 kUnsetTarget{20.0f, 20.0f, 20.0f, 0.0f};
// Squared length 0.000001 is under the 0.5 that face_divisions takes as unset, so the first enemy
// pull sets the facing outright instead of blending; normalized, it gives +y.
constexpr core::Vec4 kResetFacing{0.0f, 0.001f, 0.0f, 0.0f};
constexpr int32_t kResetSpacing = 4;
constexpr int32_t kResetRows = 2;
constexpr int32_t kMinSpacing = 1;
constexpr int32_t kMinAdvancedSpacing = 3;
constexpr int32_t kMaxSpacing = 6;

}  // namespace

void Division::reset()
{
    commander = 0;
    movement_order = kMoveCharge;
    riding_order = 0;
    weapon_order = 0;
    free_fire = 1;
    for (core::Timer& timer : volley_timers)
        timer.reset();
    fire_order = 0;
    last_commander = 0;
    target_position = kUnsetTarget;
    target_direction = core::Vec4{};
    target_nav_face = nullptr;
    facing = kResetFacing;
    member_count = 0;
    spacing = kResetSpacing;
    rows = kResetRows;
    member_centroid = kUnsetTarget;
    centroid_valid = false;
    link = -1;
    formation_offset = 0.0f;
}

void Division::change_spacing(int32_t delta)
{
    const int32_t minimum = config::settings::battle_ai.bUseAdvancedFormation ? kMinAdvancedSpacing : kMinSpacing;
    spacing += delta;
    // With advanced formations, 4 and delta -2 give 2, raised to 3; even delta 0 lifts a level
    // below the minimum.
    if (spacing < minimum)
        spacing = minimum;
    else if (spacing > kMaxSpacing)
        spacing = kMaxSpacing;
}

void Division::set_order_target(const scene::NavFace* nav_face, const core::Vec4& position, const core::Vec4& direction)
{
    // Kept as a bare pointer, not owned; null when the mission has no scene.
    target_nav_face = nav_face;
    target_position = position;
    target_direction = direction;
}

}  // namespace zyn::mission
