// A shot leaving an agent: the launch point at the head, the aim direction
// (turned by a rider's twist), the AI's aim error, the spread cone, and
// the launch speed that skills give a ranged weapon; and the speed factor
// of the wielded weapon that every weapon action plays at.

#include <algorithm>
#include <cmath>

#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "core/context/game_context.h"
#include "core/math/math_constants.h"
#include "core/random/random_draws.h"
#include "mission/agent/agent.h"
#include "mission/agent/agent_pending_steps.h"
#include "mission/agent/wielded_items.h"
#include "mission/mission.h"
#include "mission/mission_campaign.h"
#include "mission/missiles/missile.h"
#include "mission/network/network_players.h"
#include "scene/entities/entity.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"
#include "wire/peers/player_random_sequence.h"

namespace zyn::mission {

namespace {

// Turns an agent's stance into a launched missile and works out the speeds that skills and
// settings give its weapons. A shot passes through release_missile, which takes the launch point
// and the aim, adds an AI shooter's error, applies the random cone and hands the result to the
// mission. The error is added before the cone, because the cone step brings the direction back to
// unit length. Missile speed and weapon speed factors are computed apart from that path; they
// share the troop lookups, which give 0 for an agent without a troop.
constexpr int32_t kHeadBone = 9;
constexpr float kLaunchAboveHead = 0.15f;
using core::kTwoPi;
constexpr float kLeast = 1e-10f;
constexpr int32_t kPowerDrawSkill = 33;
constexpr int32_t kPowerThrowSkill = 34;
constexpr int32_t kHorseArcherySkill = 23;
constexpr int32_t kShieldSkill = 26;
constexpr float kBaseSpeedWithoutItem = 10.0f;
constexpr float kSpeedScale = 1.2f;
// Added to the proficiency before dividing by it, so an untrained shooter has a divisor of 20
// rather than zero.
constexpr float kProficiencyBase = 20.0f;
constexpr float kMaxAimError = 0.2f;
constexpr float kFogLimit = 200.0f;
constexpr float kNightErrorPerMetre = 0.001f;
constexpr uint32_t kTwoHandedPenaltyFlag = 0x200000;

float skill(const Agent& agent, int32_t number)
{
    return agent.troop >= 0 ? static_cast<float>(agent.get_troop().get_skill_level(number)) : 0.0f;
}

// The index depends on whether the off hand is empty, so one weapon can use different
// proficiencies with and without a shield. Any fraction is dropped.
float proficiency(const Agent& agent, const script::ItemKind& kind)
{
    if (agent.troop < 0)
        return 0.0f;
    const int32_t index = kind.get_proficiency_index(!agent.get_wielded_item(1).is_empty());
    if (index < 0 || index >= script::kProficiencyCount)
        return 0.0f;
    return std::trunc(agent.get_troop().proficiencies[static_cast<size_t>(index)]);
}

// A vector of almost no length becomes the forward axis, which avoids a division by zero.
core::Vec4 unit_or_forward(const core::Vec4& v)
{
    const float length = std::sqrt(v.dot3(v));
    return length <= kLeast ? core::Vec4{0.0f, 1.0f, 0.0f, 0.0f} : v * (1.0f / length);
}

bool raining()
{
    const Mission* m = mission();
    return m && m->weather.precipitation == scene::Weather::kPrecipitationRain;
}

}  // namespace

// Takes the heading from the body and the elevation from the look, keeping the look vector's
// length. Facing +y with a look of (0.6, 0, 0.8) gives (0, 0.6, 0.8); a horse_turn of a quarter
// circle makes that (-0.6, 0, 0.8).
core::Vec4 Agent::get_aim_direction() const
{
    float x = facing.x;
    float y = facing.y;
    if (has_mount()) {
        const float t = riding_values.horse_turn;
        // Kept in a temporary because the next line still needs the old x.
        const float turned_x = x * std::cos(t) - y * std::sin(t);
        y = x * std::sin(t) + y * std::cos(t);
        x = turned_x;
    }
    const core::Vec4 flat = unit_or_forward(core::Vec4{x, y, 0.0f, 0.0f});
    const core::Vec4& look_vector = look.direction;
    const float horizontal = std::sqrt(look_vector.x * look_vector.x + look_vector.y * look_vector.y);
    return core::Vec4{flat.x * horizontal, flat.y * horizontal, look_vector.z, 0.0f};
}

core::Vec4 Agent::apply_shot_spread(float spread, const core::Vec4& aim) const
{
    const core::GameContext& context = core::game_context();
    wire::PlayerRandomSequence* sequence = nullptr;
    // For a remote player the server draws from that player's own sequence, and the client from
    // its local one, so both sides get the same cone. Other shots use the general random source.
    if (context.is_server() && controller == kControllerRemotePlayer && network_player >= 0 &&
        network_players().is_peer_connected(network_player))
        sequence = network_players().random_sequence(network_player);
    else if (context.is_client())
        sequence = network_players().random_sequence(network_players().local_player());
    // Each shot takes exactly two draws in this order, even with no spread. aim_ranged_weapon
    // skips two when it refuses a release, so a change in the number here must be made there too.
    const float a = sequence ? sequence->next_unit() : core::random_unit_float();
    const float b = sequence ? sequence->next_unit() : core::random_unit_float();
    // The first draw sets the tilt, from -spread to +spread: 0.75 with a spread of 0.02 gives 0.01
    // radians. The second turns that tilt around the aim.
    const float alpha = (a - 0.5f) * 2.0f * spread;
    const float phi = b * kTwoPi;
    core::Rotation axes;
    axes.f = aim;
    axes.u = core::Vec4{0.0f, 0.0f, 1.0f, 0.0f};
    axes.orthonormalize();
    const float sx = std::sin(alpha) * std::sin(phi);
    const float fy = std::cos(alpha);
    const float uz = std::sin(alpha) * std::cos(phi);
    core::Vec4 shot = axes.s * sx + axes.f * fy + axes.u * uz;
    shot.w = 0.0f;
    return shot;
}

int32_t Agent::release_missile()
{
    Mission& m = *mission();
    // From just above the head.
    core::Position head;
    // The agent's own position serves as the launch point if the head bone cannot be found.
    core::Vec4 at = position;
    if (find_agent_bone_frame(*this, kHeadBone, head))
        at = head.origin + head.f * kLaunchAboveHead;
    // The aim, with an AI shooter's error towards its target.
    core::Vec4 aim = get_aim_direction();
    // The target is checked for being alive before it is fetched, since the stored number may
    // outlast the agent.
    if (is_ai() && ai.combat_target >= 0 && m.is_live_agent(ai.combat_target))
        aim = aim + aim_error(m.get_agent(ai.combat_target));
    // The ammunition, the spread and the launch.
    const AmmoFound ammo = find_ammo(-1);
    const core::Vec4 shot = apply_shot_spread(ranged.aim_spread, aim);
    const int32_t slot = wielded[0];
    const script::ItemSlot launcher = slot >= 0 && slot < kAgentItemSlotCount ? items[static_cast<size_t>(slot)]
                                                                              : script::ItemSlot{};
    return m.shoot_missile(core::game_context().is_client(), at, shot, launcher, ammo.item, id());
}

// Returns an offset to add to the aim, up to half of e either way on each axis. A shooter with
// proficiency 80 has a divisor of 100, so against a target with no relative motion and
// iReduceBattleAi at 0, e is 0.0065; a setting of 2 doubles that.
core::Vec4 Agent::aim_error(const Agent& target) const
{
    const script::ItemKind* weapon = wielded_kind(*this, 0);
    const float m = (weapon ? proficiency(*this, *weapon) : 0.0f) + kProficiencyBase;
    const core::Vec4 p = target.position - position;
    const float n = std::sqrt(p.dot3(p));
    const core::Vec4 p_unit = n <= kLeast ? core::Vec4{0.0f, 1.0f, 0.0f, 0.0f} : p * (1.0f / n);
    const core::Vec4 v{target.smoothed_velocity[0] - smoothed_velocity[0],
                       target.smoothed_velocity[1] - smoothed_velocity[1],
                       target.smoothed_velocity[2] - smoothed_velocity[2], 0.0f};
    const float speed = std::sqrt(v.dot3(v));
    const core::Vec4 q = unit_or_forward(p + v);
    // The length is the sine of the angle between the target's direction now and after one unit of
    // its relative motion. A target coming straight on adds nothing here, one crossing the line of
    // sight does.
    const core::Vec3 cross = core::Vec3{p_unit.x, p_unit.y, p_unit.z}.cross(core::Vec3{q.x, q.y, q.z});
    const float g = static_cast<float>(config::settings::battle_ai.iReduceBattleAi) * 0.5f;
    float e = cross.length() * speed * 10.0f / (n + 10.0f) * 0.3f / m * (g + 0.5f) + (g + 1.0f) * 0.65f / m;
    // The cap covers skill and movement only. Fog and night are added after it and grow with
    // distance: 100 units at night add 0.1, so e can pass 0.2.
    e = std::min(e, kMaxAimError);
    const float fog = mission()->weather.fog_distance;
    if (fog > 0.0f && fog < kFogLimit)
        e += n * 0.05f / fog;
    if (!mission()->campaign.daytime)
        e += n * kNightErrorPerMetre;
    core::Vec4 error;
    error.x = (0.5f - core::random_unit_float()) * e;
    error.y = (0.5f - core::random_unit_float()) * e;
    error.z = (0.5f - core::random_unit_float()) * e;
    return error;
}

// The bonus c goes in under a square root, so it scales like energy: a bow with missile_speed 50
// and c at 1.6 gives about 75.9, not 96.
float Agent::get_missile_speed() const
{
    const script::ItemSlot weapon = get_wielded_item(0);
    const script::ItemKind* kind = weapon.find_kind();
    if (!kind)
        return kBaseSpeedWithoutItem * kSpeedScale;
    const auto b = static_cast<float>(kind->missile_speed);
    float c = 1.0f;
    switch (kind->get_type()) {
    case script::kItemTypeBow:
        // Power draw counts only up to the bow's difficulty plus 4. With difficulty 1 and skill 8
        // the bonus uses 5, so c is 1.6.
        c = 1.0f + 0.12f * std::min(static_cast<float>(weapon.get_difficulty() + 4), skill(*this, kPowerDrawSkill));
        if (mount != -1)
            c *= 0.8f + 0.019f * skill(*this, kHorseArcherySkill);
        if (raining())
            c *= 0.9f;
        break;
    case script::kItemTypeCrossbow:
        c = raining() ? 0.75f : 1.0f;
        break;
    case script::kItemTypeThrown:
        c = 1.0f + 0.1f * skill(*this, kPowerThrowSkill);
        if (mount != -1)
            c *= 0.8f + 0.019f * skill(*this, kHorseArcherySkill);
        break;
    default:
        break;
    }
    return std::sqrt(c) * b * kSpeedScale;
}

// Uses the main hand's factor when the off hand is free, empty or holds an item with bit 14 set.
float Agent::get_off_hand_speed_factor() const
{
    const int32_t slot = wielded[1];
    const bool off_hand_item = slot >= 0 && slot < kAgentItemSlotCount &&
                               !items[static_cast<size_t>(slot)].is_empty() &&
                               !items[static_cast<size_t>(slot)].has_flag_bit14();
    return shield_hand_free == 0 && off_hand_item ? get_weapon_speed_factor(1, false)
                                                  : get_weapon_speed_factor(0, false);
}

// With by_slot the item is read straight from the wielded slot, otherwise through
// get_wielded_item; a hand with nothing usable gives the neutral 1.
float Agent::get_weapon_speed_factor(int32_t hand, bool by_slot) const
{
    script::ItemSlot item;
    if (by_slot) {
        const int32_t slot = wielded[static_cast<size_t>(hand)];
        if (slot < 0 || slot >= kAgentItemSlotCount || (hand == 1 && shield_hand_free))
            return 1.0f;
        item = items[static_cast<size_t>(slot)];
    } else {
        item = get_wielded_item(hand);
    }
    const script::ItemKind* kind = item.find_kind();
    if (!kind)
        return 1.0f;
    const int32_t type = kind->get_type();
    const float d = static_cast<float>(item.get_speed_rating()) * 0.01f;
    float f = d;
    const float p = proficiency(*this, *kind);
    switch (type) {
    case script::kItemTypeOneHanded:
    case script::kItemTypeTwoHanded:
    case script::kItemTypePolearm:
    case script::kItemTypeCrossbow:
    case script::kItemTypeThrown:
    case script::kItemTypePistol:
    case script::kItemTypeMusket:
        // Proficiency 100 leaves the rating unchanged. A rating of 90 gives 0.837 at proficiency
        // 0, 0.9 at 100 and 0.963 at 200; bows swing wider, by 0.11 instead of 0.07.
        f = d * (1.0f - 0.07f + 0.07f * p / 100.0f);
        break;
    case script::kItemTypeBow:
        f = d * (1.0f - 0.11f + 0.11f * p / 100.0f);
        break;
    default:
        break;
    }
    const config::settings::BattleSettings& battle = config::settings::battle;
    // Riding counts the same as a filled off hand. The penalties are subtracted after the
    // proficiency scaling, so they cost the same at any skill.
    if ((type == script::kItemTypeTwoHanded || type == script::kItemTypePolearm) &&
        (!get_wielded_item(1).is_empty() || has_mount())) {
        f -= battle.fSpeedPenaltyForTwoHandedAndPolearmWithShield;
        if (kind->has_flag(kTwoHandedPenaltyFlag))
            f -= battle.fAdditionalSpeedPenaltyForTwoHandedPropertyWithShield;
    } else if (type == script::kItemTypeShield) {
        f *= 1.0f + 0.03f * skill(*this, kShieldSkill);
    }
    const core::GameContext& context = core::game_context();
    if (!context.is_single_player()) {
        // A combat speed of 2 is neutral, since 0.94 + 0.06 is 1. In multiplayer it scales all
        // item types and comes from the mission's network values.
        f *= 0.94f + 0.03f * static_cast<float>(mission()->network_values.combat_speed);
    } else if (type >= script::kItemTypeOneHanded && type <= script::kItemTypePolearm) {
        const bool player = mission()->player_agent == id();
        if (!(player && battle.iCombatSpeed <= 2))
            f *= 0.94f + 0.03f * static_cast<float>(battle.iCombatSpeed);
    }
    return f;
}

}  // namespace zyn::mission
