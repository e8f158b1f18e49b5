// The hit sweep of a missile in flight: its thin capsule over the stretch
// it flew this frame, tested against the scene, then against the agents
// near that stretch, nearest first (a coarse body capsule, a held shield,
// then the bones), and the scene's contact handed to the scene-prop step
// when no agent stopped it. What the scene-prop step decides for the
// missile (vanish, stay in a prop, stay in the scene) is carried out here,
// where the missile can be changed.

#include <array>
#include <cmath>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "mission/agent/agent.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/agent/combat/hit.h"
#include "mission/hits/hit_damage.h"
#include "mission/hits/hit_resolution.h"
#include "mission/hits/hit_sweep.h"
#include "mission/hits/hit_sweep_steps.h"
#include "mission/hits/scene_prop_hit.h"
#include "mission/missiles/missile.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"
#include "scene/entities/entity.h"
#include "script/items/item_kind.h"

namespace zyn::mission {

namespace {

void end_flight(Missile& missile)
{
    missile.state = kMissileEnded;
    missile.update_entity();
}

// The hit's fields that every missile blow shares, whoever it struck.
void fill_missile_hit(Agent& x, Agent& victim, Missile& missile, const BoneTouch& touch, Hit& hit)
{
    hit.attacker = x.id();
    hit.bone = touch.bone;
    hit.point = touch.point;
    hit.flags = 0;
    compute_hit_damage(missile.launcher, &missile, hit.raw_damage, hit.uses_thrust, x.id(), victim.id(), missile.attack,
                       true);
    const core::Vec4 direction = missile.get_direction();
    hit.swing_direction = direction;
    hit.impact_direction = direction;
    hit.weapon = missile.launcher;
    hit.missile = &missile;
    hit.damage_type = missile_damage_type(missile);
    hit.missile_direction = direction;
    hit.missile_position = missile.position;
    hit.flags |= kHitFlagMissile;
}

// A missile struck a human's bone: the neutral and friendly rules (which
// may end its flight), then the hit filled and queued. 1, 2 or 9.
int32_t strike_human_by_missile(Agent& x, Agent& v, Missile& missile, const BoneTouch& touch, Hit& hit)
{
    Mission& m = *mission();
    const core::GameContext& context = core::game_context();
    if (m.are_agents_neutral(x.id(), v.id())) {
        end_flight(missile);
        return kSweepNeutralStruck;
    }
    const bool friends = m.are_agents_friends(x.id(), v.id());
    if (friends) {
        if (!context.is_single_player()) {
            if (m.friendly_fire.enabled != 1 || m.no_friendly_fire) {
                end_flight(missile);
                return kSweepFriendMissile;
            }
            // A friend who takes none of a friendly hit still stops the missile.
            if (m.friendly_fire.friend_percent == 0)
                end_flight(missile);
        } else if (m.player_agent != x.id()) {
            end_flight(missile);
            return kSweepFriendMissile;
        }
    }
    mark_struck_human(x, v, friends, touch.crushed, missile.attack);
    fill_missile_hit(x, v, missile, touch, hit);
    v.classify_kill_icon(hit);
    (void)m.queue_hit(x.id(), v.id(), hit);
    return kSweepAgentStruck;
}

// A missile near a horse: 1 when it struck the horse (once per missile),
// 2 when its flight ended at a friend's horse, 0 when it missed.
int32_t strike_horse_by_missile(Agent& x, Agent& h, Missile& missile, const resources::CapsuleBody& capsule, Hit& hit)
{
    Mission& m = *mission();
    const core::GameContext& context = core::game_context();
    if (missile.struck_horse != 0 || !h.entity)
        return kSweepNothing;
    resources::CapsuleBody coarse;
    get_coarse_capsule(h, coarse);
    resources::CapsuleBody wide;
    wide.set_segment(kCoarseRadius, capsule.world_end1, capsule.world_end2);
    if (resources::collide_bodies(coarse, wide, 0, nullptr, false) == 0)
        return kSweepNothing;
    BoneTouch touch;
    core::Vec4 far_point;
    resources::Contact contact;
    if (!h.find_bone_contact(capsule, touch.point, far_point, contact, touch.bone))
        return kSweepNothing;
    if (context.is_single_player() && m.player_agent != x.id() && h.has_rider() &&
        !m.are_agents_enemies(x.id(), h.rider)) {
        end_flight(missile);
        return kSweepFriendMissile;
    }
    fill_missile_hit(x, h, missile, touch, hit);
    hit.uses_thrust = 1;
    h.classify_kill_icon(hit);
    if (!context.is_client())
        (void)m.queue_hit(x.id(), h.id(), hit);
    missile.struck_horse = 1;
    return kSweepAgentStruck;
}

// The scene-prop step's verdict on the missile, carried out.
int32_t strike_scene_with_missile(Agent& x, Missile& missile, const SceneContact& contact, int32_t result)
{
    Mission& m = *mission();
    PropHitMissile prop_missile;
    prop_missile.missile = &missile;
    prop_missile.direction = missile.get_direction();
    prop_missile.flying_item = missile.get_flying_item();
    const int32_t code = hit_scene_prop(contact.point, contact.body, x.id(), missile.launcher, &prop_missile,
                                        missile.attack, result);
    switch (prop_missile.landing) {
    case MissileLanding::ended:
        end_flight(missile);
        break;
    case MissileLanding::stuck_in_prop: {
        core::Position frame;
        frame.set_identity();
        if (m.is_live_mission_object(prop_missile.object)) {
            const MissionObject& object = m.get_mission_object(prop_missile.object);
            frame = object.entity ? object.entity->frame : object.current_frame;
        }
        missile.stick_in_prop(prop_missile.object, frame, contact.point);
        break;
    }
    case MissileLanding::stuck_in_scene:
        missile.stick_in_scene(contact.point);
        break;
    case MissileLanding::flying:
        break;
    }
    return code;
}

}  // namespace

int32_t missile_sweep(Agent& x, Missile& missile, Hit& hit, float& recoil)
{
    recoil = 1.0f;
    Mission* mp = mission();
    if (!mp)
        return kSweepNothing;
    Mission& m = *mp;
    AttackState& attack = missile.attack;
    resources::CapsuleBody capsule;
    missile.build_capsule(capsule);
    const core::Vec4 a = capsule.world_end1;
    const core::Vec4 b = capsule.world_end2;

    // The scene pass over the whole stretch.
    SceneContact scene_contact;
    float nearest_scene = kNoSceneContact;
    if (attack.struck_prop == 0)
        nearest_scene = sweep_scene_segment(m, a, b, attack, scene_contact);

    // The agents near the stretch; a missile is not stopped by the scene
    // before them: the nearer of the two wins at the bone test.
    int32_t result = kSweepNothing;
    bool struck_human = false;
    bool blocked = false;
    if (attack.struck_prop == 0) {
        std::array<Candidate, kMaxCandidates> candidates;
        const float r = std::sqrt(distance_squared(b, a)) + kCandidateMargin;
        const int32_t count = gather_candidates(m, &x, a, r, candidates);
        for (int32_t c = 0; c < count && result == kSweepNothing; ++c) {
            Agent& v = m.get_agent(candidates[static_cast<size_t>(c)].id);
            if (!v.is_human()) {
                result = strike_horse_by_missile(x, v, missile, capsule, hit);
                continue;
            }
            if (!v.entity)
                continue;
            resources::CapsuleBody coarse;
            get_coarse_capsule(v, coarse);
            if (resources::collide_bodies(coarse, capsule, 0, nullptr, false) == 0)
                continue;
            const BlockedHit block = resolve_blocked_missile(x.id(), v.id(), missile, hit, attack, a, b, recoil);
            if (block.result != 0) {
                result = block.result;
                blocked = true;
                break;
            }
            if (core::game_context().is_client())
                continue;
            BoneTouch touch;
            touch.crushed = block.crushed;
            core::Vec4 far_point;
            resources::Contact contact;
            if (!v.find_bone_contact(capsule, touch.point, far_point, contact, touch.bone))
                continue;
            result = kSweepAgentStruck;
            if (distance_squared(touch.point, a) < nearest_scene) {
                struck_human = true;
                result = strike_human_by_missile(x, v, missile, touch, hit);
            }
        }
    }

    // The scene decides only what no agent or shield did.
    if (attack.struck_prop != 0 || struck_human || blocked || !scene_contact.found)
        return result;
    return strike_scene_with_missile(x, missile, scene_contact, result);
}

int32_t missile_damage_type(const Missile& missile)
{
    const script::ItemKind* kind = config::settings::battle.bUseMissileDamageType ? missile.ammunition.find_kind()
                                                                                  : missile.launcher.find_kind();
    return kind ? kind->get_damage_type(true) : 0;
}

}  // namespace zyn::mission
