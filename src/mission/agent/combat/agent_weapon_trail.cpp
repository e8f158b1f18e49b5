// The trail of a swung melee weapon: shown while a swing's release sweeps
// through the air (not a thrust, not a blade that jumped since the last
// frame, nor at frame rates too low for a streak to read as one), at the
// blade's last frame, fading as the swing plays out.

#include <algorithm>
#include <cmath>

#include "config/battle_settings.h"
#include "mission/agent/agent.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/agent/wielded_items.h"
#include "resources/meshes/meta_mesh.h"

namespace zyn::mission {

namespace {

constexpr float kLongestTrailedLength = 240.0f;  // metres: an item longer than this is no blade
constexpr uint64_t kItemFlagNoTrail = 0x80000ull << 32;
constexpr float kCentimetres = 100.0f;
constexpr float kLongestTrailFrame = 0.028f;  // seconds: slower frames draw no trail
constexpr float kFarthestBladeStep = 2.0f;    // metres the blade may move between two samples
constexpr int32_t kThrustDirection = 0;
constexpr int32_t kReleasePhase = 1;
constexpr int32_t kTrailsWithoutFade = 1;
constexpr float kLeastFade = 0.5f;
constexpr float kFadeAlpha = 240.0f;
constexpr uint32_t kColourBits = 0x00FFFFFFu;

bool has_meshes(const resources::MetaMesh& mesh) { return mesh.get_mesh(0, 0) != nullptr; }

float blade_step(const AttackState& attack)
{
    const core::Vec4 step = attack.blade_frame().origin - attack.previous_blade_frame().origin;
    return std::sqrt(step.dot3(step));
}

}  // namespace

void Agent::update_weapon_trail(float dt)
{
    // Hidden first whatever follows: a trail never outlives the swing, or
    // the weapon, that drew it.
    weapon_trail.shown = false;
    weapon_trail.argb = kTrailWhite;
    // The agent's own state first: most agents are not releasing a swing
    // this frame, and the weapon's kind and meshes are cold by the time
    // their turn comes. Every check only returns, so their order gives the
    // same trail.
    const int32_t trails = config::settings::battle.iWeaponTrails;
    const bool swept = attack.attack_phase == kAttackReleasing && attack.blade_frame().origin.x != kMissingBladeFrame &&
                       attack.previous_blade_frame().origin.x != kMissingBladeFrame;
    if (trails == 0 || !swept || dt >= kLongestTrailFrame || script_flag != 0 || !is_alive())
        return;
    const ActionChannel& upper = channels[kUpperChannel];
    const ActionPhase release = decode_attack_action(upper.action);
    if (release.phase != kReleasePhase || release.direction == kThrustDirection ||
        blade_step(attack) >= kFarthestBladeStep)
        return;
    const script::ItemKind* weapon = wielded_kind(*this, 0);
    const int32_t slot = wielded[0];
    resources::MetaMesh* mesh = slot >= 0 && slot < kWeaponSlotCount ? item_meshes[static_cast<size_t>(slot)] : nullptr;
    if (!weapon || static_cast<float>(weapon->weapon_length) / kCentimetres >= kLongestTrailedLength ||
        weapon->has_flag(kItemFlagNoTrail) || !mesh || !has_meshes(*mesh))
        return;
    weapon_trail.shown = true;
    weapon_trail.frame = attack.blade_frame();
    if (trails != kTrailsWithoutFade) {
        const float alpha = std::min(std::max(1.0f - upper.progress, kLeastFade) * kFadeAlpha, 255.0f);
        weapon_trail.argb = (static_cast<uint32_t>(alpha) << 24) | kColourBits;
    }
}

}  // namespace zyn::mission
