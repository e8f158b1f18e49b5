#include "mission/hits/scene_prop_hit.h"

#include <algorithm>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "mission/agent/animation/action_channel.h"
#include "mission/agent/agent.h"
#include "mission/agent/combat/attack_state.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/hits/hit_damage.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "mission/objects/mission_object.h"
#include "resources/bodies/body.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "script/items/item_kind.h"
#include "script/records/scene_prop_kind.h"
#include "script/triggers/trigger_context.h"

namespace zyn::mission {

namespace {

constexpr int32_t kCouchedLanceCharge = 476;  // upper-body action of a lance couched at the charge

// Scene prop kind flags.
constexpr uint64_t kPropStopsBlades = 0x10000000;  // a destructible prop that still stops melee weapons
constexpr uint64_t kPropTakesMissiles = 0x8000 | 0x10000 | 0x40000;
constexpr uint64_t kPropMissilesVanish = 0x80000;  // a missile vanishes instead of sticking
// Item property: extra damage to props.
constexpr uint64_t kItemFlagBonusAgainstProps = 0x4000000;

// Repeated-hit damping: a hit within the prop's recovery time is weakened,
// and each hit pushes that time further out (by damage / 80 seconds, at
// most 1.2 s ahead).
constexpr float kDampingFloor = 0.4f;
constexpr float kDampingFloorBelow = -0.6f;
constexpr float kRecoveryPerDamage = 1.0f / 80.0f;
constexpr float kMaxRecovery = -1.2f;

constexpr float kPropHitDisplaySeconds = 2.0f;

// The mission object whose entity the body belongs to; null for the plain
// scene, other owners and freed objects. Bodies name their entity by id,
// but the static world's faces use the same field for their own number, so
// the body must also be one of the entity's own.
scene::Entity* find_object_entity(scene::Scene& scene, const resources::Body& body)
{
    if (body.owner < 0)
        return nullptr;
    scene::Entity* entity = scene.find_entity(static_cast<int32_t>(body.owner));
    if (!entity || entity->kind != scene::kMissionObjectEntityKind)
        return nullptr;
    if (body_is_part_of(body, entity->physics_body) || body_is_part_of(body, entity->collision_body.get()))
        return entity;
    Mission& m = *mission();
    if (m.is_live_mission_object(entity->owner_index) &&
        body_is_part_of(body, m.get_mission_object(entity->owner_index).use_body.get()))
        return entity;
    return nullptr;
}

// The frame handed to the prop's triggers: at the contact, along the
// missile's flight or the blade.
core::Position hit_frame(const core::Vec4& point, const PropHitMissile* missile, const AttackState& attack)
{
    core::Position frame;
    if (missile) {
        frame.set_identity();
        frame.f = missile->direction;
        frame.u = core::Vec4{0.0f, 0.0f, 1.0f, 0.0f};
        frame.orthonormalize();
    } else {
        frame = attack.blade_frame();
    }
    frame.origin = core::Vec4{point.x, point.y, point.z, 1.0f};
    return frame;
}

// The damage a destructible prop takes from the blow before its trigger
// has its say.
float prop_damage(MissionObject& object, const Agent* attacker, int32_t attacker_id, const script::ItemSlot& weapon,
                  const PropHitMissile* missile, const AttackState& attack)
{
    float g = 0.0f;
    uint8_t uses_thrust = 0;
    compute_hit_damage(weapon, missile ? missile->missile : nullptr, g, uses_thrust, attacker_id, -1, attack, false);
    const config::settings::BattleSettings& battle = config::settings::battle;
    if (missile)
        g *= battle.fRangedDamageToPropsFactor;
    else if (attacker && attacker->is_couching_lance())
        g *= battle.fCouchedDamageToPropsFactor;
    const script::ItemKind* kind = weapon.find_kind();
    if (kind && kind->has_flag(kItemFlagBonusAgainstProps))
        g *= battle.fBonusDamageToPropsFactor;
    if (attacker && object.team == attacker->team)
        return 0.0f;
    return damp_repeated_prop_hit(object.damage_timer, g);
}

// Trigger -42 of the prop's kind may replace the damage (a result of 0 or more).
float run_hit_trigger(const MissionObject& object, float g, int32_t attacker, const script::ItemSlot& weapon,
                      const PropHitMissile* missile, const core::Position& frame)
{
    core::ScriptRegisters& registers = core::script_registers();
    registers.set_trigger_param(0, object.index);
    registers.set_trigger_param(1, static_cast<int64_t>(g));
    registers.set_trigger_param(2, attacker);
    registers.set_trigger_param(3, weapon.kind);
    registers.set_trigger_param(4, weapon.get_modifier());
    registers.set_trigger_param(5, missile ? missile->flying_item.kind : -1);
    registers.set_trigger_param(6, missile ? missile->flying_item.get_modifier() : 0);
    registers.trigger_result = -1;
    registers.position_registers[1] = frame;
    registers.position_registers[2].origin.x = static_cast<float>(attacker);
    object.run_kind_trigger(kTriggerPropHit);
    return registers.trigger_result >= 0 ? static_cast<float>(registers.trigger_result) : g;
}

// A destructible prop's hit reaches the peers and, for the local player's
// blade, the battle window's mark; a broken prop runs trigger -43.
void announce_prop_hit(const MissionObject& object, const Agent* attacker, int32_t attacker_id, bool missile,
                       const core::Position& frame, float hit_points)
{
    const core::GameContext& context = core::game_context();
    const NetworkPlayers players = network_players();
    const int32_t player = attacker ? attacker->network_player : -1;
    const bool connected = player >= 0 && players.is_peer_connected(player);
    if (context.is_server() && connected) {
        MissionEvent event;
        event.kind = MissionEventKind::prop_hit;
        event.object = object.index;
        event.agent = attacker_id;
        event.frame = frame;
        event.value = static_cast<int32_t>(hit_points);
        event.flags = missile ? 1u : 0u;
        mission_network().send_event(event);
    }
    // Whether the call sweeps a missile decides, here as in the event's
    // flag: a hit record's missile bit is set only when the same missile
    // struck a horse earlier in the sweep.
    if (!missile && connected && player == players.local_player()) {
        Mission& m = *mission();
        m.prop_hit_mark_seconds = kPropHitDisplaySeconds;
        m.prop_hit_mark_timer.reset();
    }
    if (hit_points <= 0.0f) {
        core::ScriptRegisters& registers = core::script_registers();
        registers.set_trigger_param(0, object.index);
        registers.set_trigger_param(1, attacker_id);
        object.run_kind_trigger(kTriggerPropDestroyed);
    }
}

}  // namespace

float damp_repeated_prop_hit(core::Timer& hit_timer, float damage)
{
    const float e = hit_timer.get_elapsed_seconds();
    if (e < 0.0f)
        damage *= e <= kDampingFloorBelow ? kDampingFloor : e + 1.0f;
    hit_timer.set_elapsed(std::clamp(std::min(e, 0.0f) - damage * kRecoveryPerDamage, kMaxRecovery, 0.0f));
    return damage;
}

int32_t hit_scene_prop(const core::Vec4& point, const resources::Body* body, int32_t attacker_id,
                       const script::ItemSlot& weapon, PropHitMissile* missile, AttackState& attack,
                       int32_t result_word)
{
    Mission& m = *mission();
    const Agent* attacker = m.is_live_agent(attacker_id) ? &m.get_agent(attacker_id) : nullptr;
    bool object_struck = false;  // decides 4 for a missile
    bool stops_blade = true;
    bool taken = false;
    const bool charging = attacker && attacker->is_couching_lance() &&
                          attacker->channels[kUpperChannel].action == kCouchedLanceCharge;
    scene::Entity* entity = body && m.scene && !charging ? find_object_entity(*m.scene, *body) : nullptr;
    if (entity) {
        object_struck = true;
        const int32_t id = entity->owner_index;
        if (m.is_live_mission_object(id)) {
            MissionObject& object = m.get_mission_object(id);
            attack.struck_prop = 1;
            if (object.is_scene_prop() && object.has_valid_prop_kind()) {
                const uint64_t flags = object.get_kind().flags;
                const bool destructible = (flags & kPropDestructible) != 0;
                if (destructible)
                    stops_blade = (flags & kPropStopsBlades) != 0;
                if (!destructible || object.hit_points > 0.0f) {
                    float g = destructible ? prop_damage(object, attacker, attacker_id, weapon, missile, attack) : 0.0f;
                    script::TriggerContext& trigger_object = script::trigger_context();
                    trigger_object.current_object = object.index;
                    trigger_object.current_position = object.current_frame;
                    const core::Position frame = hit_frame(point, missile, attack);
                    if (missile && (flags & kPropTakesMissiles) != 0) {
                        if ((flags & kPropMissilesVanish) != 0) {
                            missile->landing = MissileLanding::ended;
                        } else {
                            missile->landing = MissileLanding::stuck_in_prop;
                            missile->object = object.index;
                        }
                        taken = true;
                    }
                    if (!core::game_context().is_client())
                        g = run_hit_trigger(object, g, attacker_id, weapon, missile, frame);
                    const float h = object.hit_points - g;
                    object.hit_points = h;
                    if (h <= 0.0f)
                        object.set_active(false);
                    if (destructible)
                        announce_prop_hit(object, attacker, attacker_id, missile != nullptr, frame, h);
                }
            }
        }
    }
    if (!missile) {
        if (stops_blade)
            return kSweepSceneStruck;
        attack.power = 0.0f;
        return result_word;
    }
    if (taken)
        return kSweepTakenByProp;
    missile->landing = MissileLanding::stuck_in_scene;
    return object_struck ? kSweepMissileStuck : kSweepSceneStruck;
}

}  // namespace zyn::mission
