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
#include "mission/network/mission_network.h"
#include "mission/objects/mission_object.h"
#include "resources/bodies/body.h"
#include "scene/entities/entity.h"
#include "scene/physics/physics_bridge.h"
#include "script/records/scene_prop_kind.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

// On a server this shortens the cooldown of agents other than the server's own player: a setting
// of 1.0 second would give them 0.9.
constexpr float kServerCooldownShare = 0.9f;
constexpr int32_t kKickWhileBusy = 20;
constexpr int32_t kKickFastest = 21;
constexpr int32_t kKickFast = 22;
constexpr int32_t kKickMoving = 23;
constexpr int32_t kKickStanding = 24;
constexpr float kFastestSpeed = 3.5f;
constexpr float kFastSpeed = 2.3f;
constexpr float kMovingSpeed = 1.1f;
constexpr float kForwardBonusFrom = 0.3f;
// Half the forward pace is added once it passes 0.3. Straight ahead at 2.4 counts as 3.6 and picks
// kKickFastest, while 2.4 sideways or backwards stays 2.4 and picks kKickFast.
constexpr float kForwardBonusShare = 0.5f;
constexpr float kKickReachX = 0.5f;
constexpr float kKickReachYZ = 0.7f;
constexpr float kKickSquare = 0.4f;
constexpr float kKickAbove = 0.55f;
constexpr float kKickSlopeShare = 0.25f;
// A floor under the slope term, so ground steeper than a normal z of 0.5 is needed before the
// height limit grows at all.
constexpr float kKickSlopeMinimum = 2.0f;
constexpr float kKickBelow = -1.3f;
constexpr float kKickStrengthBase = 10.0f;
constexpr float kKickDamageShare = 0.35f;
constexpr float kKickPointAhead = 0.2f;
constexpr uint32_t kKickHitFlags = kHitFlagKick | kHitFlagNoInterruptTest | kHitFlagPhysical;  // 0x83
constexpr int32_t kDamageBlunt = 2;
constexpr int32_t kKillIconPunch = 2;
constexpr float kKickPathHeight = 0.5f;   // the foot's path runs this high above the feet
constexpr float kKickBodyNear = 0.05f;    // a man this near (squared) is kicked before any body
constexpr float kKickBodyMargin = 0.75f;  // or one nearer than the body by this much (squared)
constexpr float kKickBodyPush = 40.0f;
constexpr uint64_t kDynamicPropFlags = 0x2050000;  // prop kinds whose bodies the physics world moves
constexpr uint32_t kLooseBodyFlag = 0x20000;       // a scene body the physics world moves

}  // namespace

// Returns true once the cooldown has been restarted. A client always gets false here and so starts
// no kick of its own from this path. The cooldown restarts even when replaying, but the action and
// the kick request are then left alone.
bool Agent::try_start_kick(bool replaying)
{
    if (!is_human() || has_mount() || melee.kicking_allowed == 0 || (movement_controls & kCommandKick) == 0)
        return false;
    const core::GameContext& context = core::game_context();
    if (!can_kick() || context.is_client())
        return false;
    // The event goes out only after all refusals have passed, so other machines are never told of
    // a kick that did not start.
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

// An attack or defence on the upper body decides first, whatever the pace. Otherwise the speed
// limits are tested from the highest down, so the order of the tests matters; a speed exactly on a
// limit falls to the slower kick.
int32_t Agent::choose_kick_action() const
{
    const int32_t upper = channels[kUpperChannel].action;
    // A phase of zero or more from either decoder means that the upper body is attacking or
    // defending.
    if (decode_attack_action(upper).phase >= 0 || decode_defend_action(upper).phase >= 0)
        return kKickWhileBusy;
    // The agent's own pace, not how the world carries it: a run forward
    // counts for more.
    const float side = local_speed[0];
    const float forward = local_speed[1];
    float speed = std::sqrt(side * side + forward * forward);
    if (forward > kForwardBonusFrom)
        speed += kForwardBonusShare * forward;
    if (speed > kFastestSpeed)
        return kKickFastest;
    if (speed > kFastSpeed)
        return kKickFast;
    if (speed > kMovingSpeed)
        return kKickMoving;
    return kKickStanding;
}

// Queues at most one hit, on the first agent of the grid query that passes every test, which need
// not be the nearest. It does not look at melee.kick_request itself, so the caller decides when
// the kick lands.
void Agent::kick()
{
    Mission& owner = *mission();
    const core::Vec4 f = facing;
    // The point the kick aims at. The victim's distance and height are measured from here, not
    // from the agent's own position.
    const core::Vec4 k{position.x + kKickReachX * f.x, position.y + kKickReachYZ * f.y, position.z + kKickReachYZ * f.z,
                       0.0f};
    // A loose body on the foot's path takes the kick unless a man stands
    // clearly nearer.
    const core::Vec4 raise{0.0f, 0.0f, kKickPathHeight, 0.0f};
    resources::Body* face = nullptr;
    scene::Entity* object_entity = nullptr;
    float body_distance = 0.0f;
    owner.find_nearest_body_on_segment(position + raise, k + raise, face, object_entity, &body_distance);
    const bool body_found = face != nullptr || object_entity != nullptr;
    // With no ground face the agent is treated as standing on level ground.
    const float ground_z = ground_face ? ground_face->normal.z : 1.0f;
    // How far a victim's feet may be above the aim point. Level ground gives 0.55 + 0.25 * 2 =
    // 1.05; a normal z of 0.4 gives 0.55 + 0.25 * 2.5 = 1.175. The sign test keeps a zero normal
    // from being divided by.
    const float above = kKickAbove + kKickSlopeShare * std::max(ground_z > 0.0f ? 1.0f / ground_z : kKickSlopeMinimum,
                                                                kKickSlopeMinimum);
    const core::GameContext& context = core::game_context();
    // Friends and neutrals can be kicked only in multiplayer with melee friendly fire on and not
    // overruled by the mission. In every other case the victim must be hostile.
    const bool any_relation = context.is_multiplayer() && owner.friendly_fire.melee_enabled != 0 &&
                              !owner.no_friendly_fire;
    AgentGridQuery query;
    for (bool more = owner.agent_grid.begin_query(k, kKickSquare, query); more;
         more = owner.agent_grid.next_in_query(query)) {
        Agent* victim = query.agent();
        if (!victim || victim == this || !victim->is_alive() || !victim->is_human() || victim->grounded == 0 ||
            victim->has_mount())
            continue;
        if (!any_relation && owner.get_agent_relation(id(), victim->id()) != kRelationHostile)
            continue;
        const float dz = victim->position.z - k.z;
        const float dx = victim->position.x - k.x;
        const float dy = victim->position.y - k.y;
        const float d2 = dx * dx + dy * dy;
        // fKickRange is compared with a squared distance, so a setting of 0.25 reaches 0.5 from
        // the aim point. Height is left out of it and has its own limits.
        if (dz >= above || dz <= kKickBelow || d2 >= config::settings::battle.fKickRange)
            continue;
        // With body_distance at 1.0 a man at a squared distance of 0.2 is kicked and one at 0.3 is
        // passed over. Below a body_distance of 0.8 the fixed 0.05 is the wider limit and decides.
        if (body_found && !(d2 < kKickBodyNear || d2 < body_distance - kKickBodyMargin))
            continue;
        Hit hit;
        hit.reset();
        hit.kind = kHitKick;
        hit.flags |= kKickHitFlags;
        hit.attacker = id();
        const float strength = troop >= 0 ? static_cast<float>(get_troop().get_attribute(script::kAttributeStrength))
                                          : 0.0f;
        // An agent without a troop counts as strength 0 and deals 3.5 before the melee factor;
        // strength 15 gives (15 + 10) * 0.35 = 8.75.
        hit.raw_damage = (strength + kKickStrengthBase) * kKickDamageShare * factors[kFactorMeleeDamage];
        hit.swing_direction = f;
        hit.impact_direction = f;
        hit.point = core::Vec4{position.x + kKickPointAhead * f.x, position.y + kKickPointAhead * f.y,
                               position.z + kKickPointAhead * f.z, hit.point.w};
        hit.bone = 0;
        hit.damage_type = kDamageBlunt;
        hit.kill_icon = kKillIconPunch;
        queue_hit(*this, *victim, hit);
        // Cleared only when a hit is queued. A kick that meets nobody, or only pushes a body,
        // leaves the request set.
        melee.kick_request = 0;
        return;
    }
    // Reached only when no agent was hit, so one kick never both hurts a man and moves a body.
    if (body_found && context.is_single_player())
        push_kicked_body(face, object_entity, position + raise + f * kKickPointAhead);
}

// Pushes what the kick met, provided the physics world moves it. Either argument may be null; when
// both are given, the entity's body replaces the face.
void Agent::push_kicked_body(resources::Body* face, scene::Entity* object_entity, const core::Vec4& point)
{
    const Mission& owner = *mission();
    resources::Body* body = face;
    bool loose = false;
    if (object_entity) {
        body = object_entity->physics_body;
        const int32_t object = object_entity->owner_index;
        if (owner.is_live_mission_object(object)) {
            const MissionObject& prop = owner.get_mission_object(object);
            // The kind is checked before get_kind() is called. A single one of the flag bits is
            // enough to make the prop loose.
            loose = prop.is_scene_prop() && prop.has_valid_prop_kind() &&
                    (prop.get_kind().flags & kDynamicPropFlags) != 0;
        }
    }
    if (!body)
        return;
    // A part of a compound body stands for its parent: the parent's flags are tested and the
    // parent takes the push, so the object moves as one piece.
    const resources::Body& whole = body->parent ? *body->parent : *body;
    loose = loose || (whole.flags & kLooseBodyFlag) != 0;
    if (!loose || !scene::physics_bridge().has_world())
        return;
    (void)scene::physics_bridge().push_body(whole, facing * kKickBodyPush, point);
}

}  // namespace zyn::mission
