// The kick: the action-state step starts it (one of the kick actions on
// the lower body, by how fast the agent moves), and the agent step lands
// it at the right moment of the action: the first enemy standing in reach
// in front of the agent takes a blunt hit that always interrupts and never
// knocks down.

#include <algorithm>
#include <cmath>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/agent/agent.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/mission.h"
#include "mission/mission_network.h"
#include "resources/bodies/body.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

constexpr float kServerCooldownShare = 0.9f;
constexpr int32_t kKickWhileBusy = 20;
constexpr int32_t kKickFastest = 21;
constexpr int32_t kKickFast = 22;
constexpr int32_t kKickMoving = 23;
constexpr int32_t kKickStanding = 24;
constexpr float kFastestSpeed = 3.5f;
constexpr float kFastSpeed = 2.3f;
constexpr float kMovingSpeed = 1.1f;
constexpr float kKickReachX = 0.5f;
constexpr float kKickReachYZ = 0.7f;
constexpr float kKickSquare = 0.4f;
constexpr float kKickAbove = 0.55f;
constexpr float kKickSlopeShare = 0.25f;
constexpr float kKickSlopeMinimum = 2.0f;
constexpr float kKickBelow = -1.3f;
constexpr float kKickStrengthBase = 10.0f;
constexpr float kKickDamageShare = 0.35f;
constexpr float kKickPointAhead = 0.2f;
constexpr uint32_t kKickHitFlags = kHitFlagKick | kHitFlagNoInterruptTest | kHitFlagPhysical;  // 0x83
constexpr int32_t kDamageBlunt = 2;
constexpr int32_t kKillIconPunch = 2;

}  // namespace

bool Agent::try_start_kick(bool replaying)
{
    if (!is_human() || has_mount() || melee.kicking_allowed == 0 || (movement_controls & kCommandKick) == 0)
        return false;
    const core::GameContext& context = core::game_context();
    if (!can_kick() || context.is_client())
        return false;
    if (context.is_server()) {
        MissionEvent event;
        event.kind = MissionEventKind::agent_kick;
        event.agent = id();
        mission_network().send_event(event);
    }
    float cooldown = config::settings::battle.fKickCooldown;
    if (context.is_server() && mission()->player_agent != id())
        cooldown *= kServerCooldownShare;
    state_timers[kTimerKickCooldown].reset_delayed(cooldown);
    if (!replaying) {
        set_action(kLowerChannel, choose_kick_action());
        melee.kick_request = 1;
    }
    return true;
}

int32_t Agent::choose_kick_action() const
{
    const int32_t upper = channels[kUpperChannel].action;
    if (decode_attack_action(upper).phase >= 0 || decode_defend_action(upper).phase >= 0)
        return kKickWhileBusy;
    const float speed = std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1]);
    if (speed > kFastestSpeed)
        return kKickFastest;
    if (speed > kFastSpeed)
        return kKickFast;
    if (speed > kMovingSpeed)
        return kKickMoving;
    return kKickStanding;
}

void Agent::kick()
{
    Mission& owner = *mission();
    const core::Vec4 f = facing;
    const core::Vec4 k{position.x + kKickReachX * f.x, position.y + kKickReachYZ * f.y, position.z + kKickReachYZ * f.z, 0.0f};
    // The loose bodies on the kick's path (a prop the kick would push
    // instead) join here once the mission can find them on a segment.
    const float ground_z = ground_face ? ground_face->normal.z : 1.0f;
    const float above = kKickAbove + kKickSlopeShare * std::max(ground_z > 0.0f ? 1.0f / ground_z : kKickSlopeMinimum,
                                                                 kKickSlopeMinimum);
    AgentGridQuery query;
    for (bool more = owner.agent_grid.begin_query(k, kKickSquare, query); more;
         more = owner.agent_grid.next_in_query(query)) {
        Agent* victim = query.agent();
        if (!victim || victim == this || !victim->is_alive() || !victim->is_human() || victim->grounded == 0 ||
            victim->has_mount())
            continue;
        if (owner.get_agent_relation(id(), victim->id()) != kRelationHostile)
            continue;
        const float dz = victim->position.z - k.z;
        const float dx = victim->position.x - k.x;
        const float dy = victim->position.y - k.y;
        if (dz >= above || dz <= kKickBelow || dx * dx + dy * dy >= config::settings::battle.fKickRange)
            continue;
        Hit hit;
        hit.reset();
        hit.kind = kHitKick;
        hit.flags |= kKickHitFlags;
        hit.attacker = id();
        const float strength = troop >= 0 ? static_cast<float>(get_troop().get_attribute(script::kAttributeStrength)) : 0.0f;
        hit.raw_damage = (strength + kKickStrengthBase) * kKickDamageShare * factors[kFactorMeleeDamage];
        hit.swing_direction = f;
        hit.impact_direction = f;
        hit.point = core::Vec4{position.x + kKickPointAhead * f.x, position.y + kKickPointAhead * f.y,
                         position.z + kKickPointAhead * f.z, hit.point.w};
        hit.bone = 0;
        hit.damage_type = kDamageBlunt;
        hit.kill_icon = kKillIconPunch;
        queue_hit(*this, *victim, hit);
        melee.kick_request = 0;
        return;
    }
}

}  // namespace zyn::mission
