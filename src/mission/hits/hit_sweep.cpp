// The hit sweep of a released melee weapon: the blade's geometry from its
// two frames, the scene pass, the agents near the blade in order of
// distance, and for each the coarse test, the block, and the bone test.
// What a struck human or horse receives is hit_sweep_victims.cpp's.

#include "mission/hits/hit_sweep.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/log/log.h"
#include "core/seam.h"
#include "mission/agent/agent.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/hits/coarse_capsule_reach.h"
#include "mission/hits/hit_resolution.h"
#include "mission/hits/hit_sweep_steps.h"
#include "mission/mission.h"
#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"
#include "resources/characters/face_key.h"
#include "scene/scene.h"
#include "script/items/item_kind.h"
#include "script/items/item_slot.h"

namespace zyn::mission {

namespace {

// A weapon frame whose origin x lies below this counts as not set yet; sweep_blade then has no
// earlier pose to sweep from.
constexpr float kMissingFrameBelow = -1e7f;
constexpr float kFistReach = 0.15f;
constexpr float kCentimetres = 100.0f;
constexpr float kThrustSweptLength = 1.0f;  // a thrust sweeps only the last metre of a long weapon
constexpr float kBodyStepLength = 0.1f;     // tip travel per coarse sub-step
constexpr float kBoneStepLength = 0.05f;    // tip travel per bone sub-step
// The coarse sweep stops this far short of the tip, so a man grazed only by the last 15 cm does
// not reach the block step or the bone test.
constexpr float kCoarseTipShortening = 0.15f;
constexpr float kMinSwingForScene = 0.4f;
// Smaller than kMinSwingForScene, so a swing that passes that test keeps more than 0.1 m of
// segment and is never turned round by the shortening.
constexpr float kSwingSceneShortening = 0.3f;
constexpr float kMaxBoneStepFactor = 2.0f;
constexpr uint32_t kSceneExclusion = 0x1208116;
// Differs from kSceneExclusion by the one bit 0x10, which is left out here so that the ground is
// collected too.
constexpr uint32_t kSceneExclusionWithGround = 0x1208106;

// Both ends count as inside. A window whose low end lies above its high end admits no progress,
// which switches the matching pass off.
bool progress_within(float progress, float low, float high) { return progress >= low && progress <= high; }

// Whether a swing's scene pass runs at the attacker's progress.
bool swing_meets_scene(int32_t direction, float progress)
{
    // Each swing direction has its own window in the battle settings. A thrust has none here:
    // sweep_blade sends thrusts to the scene pass without asking.
    const config::settings::BattleSettings& battle = config::settings::battle;
    switch (direction) {
    case kDirectionRight:
        return progress_within(progress, battle.fMinActionProgressForPropCollisionSwingRight,
                               battle.fMaxActionProgressForPropCollisionSwingRight);
    case kDirectionLeft:
        return progress_within(progress, battle.fMinActionProgressForPropCollisionSwingLeft,
                               battle.fMaxActionProgressForPropCollisionSwingLeft);
    case kDirectionOverswing:
        return progress_within(progress, battle.fMinActionProgressForPropCollisionOverswing,
                               battle.fMaxActionProgressForPropCollisionOverswing);
    default:
        return false;
    }
}

// Declared ahead because hit_sweep calls it and its body stands at the end of the file.
int32_t sweep_blade(Agent& x, const script::ItemSlot& weapon, Hit& hit, AttackState& attack, float& recoil);

// The seam's default step. It adapts the seam's Agent signature to the id-based hit_sweep, which
// checks the mission and the attacker before sweeping.
int32_t sweep_from_melee(Agent& agent, const script::ItemSlot& weapon, Hit& hit, AttackState& attack, float& recoil)
{
    return hit_sweep(agent.id(), weapon, nullptr, hit, attack, recoil);
}

// Made now, so all_seams() lists it before a blow is swept.
[[maybe_unused]] const bool g_hit_sweep_seam_made = (hit_sweep_seam(), true);

}  // namespace

// Drops whoever the weapon may not touch while walking the grid, then sorts what is left. The
// entries past the returned count are not written, so callers must stop at the count.
int32_t gather_candidates(const Mission& m, const Agent* attacker, const core::Vec4& a, float r,
                          std::array<Candidate, kMaxCandidates>& out)
{
    const core::GameContext& context = core::game_context();
    // Friends are dropped here only in network games with friendly fire off. Otherwise they stay
    // in the list, and the ally window and the strike functions decide about them.
    const bool spare_friends = !context.is_single_player() && (m.friendly_fire.enabled != 1 || m.no_friendly_fire);
    // A lance couched by a man without a mount passes over humans on foot, but can still meet
    // riders and horses.
    const bool lance_on_foot = attacker && attacker->is_couching_lance() && !attacker->has_mount();
    int32_t count = 0;
    AgentGridQuery query;
    for (bool more = m.agent_grid.begin_query(a, r, query); more; more = m.agent_grid.next_in_query(query)) {
        const Agent* v = query.agent();
        if (!v || (attacker && (v == attacker || v->id() == attacker->mount)))
            continue;
        if (!v->is_physical())
            continue;
        if (spare_friends && attacker && m.are_agents_friends(attacker->id(), v->id()))
            continue;
        if (lance_on_foot && v->is_human() && !v->has_mount())
            continue;
        // Compared squared, which saves a root; an agent exactly r away is left out. Once the
        // array is full, later agents are passed over in grid order, since the sort comes
        // afterwards.
        const float d = distance_squared(v->position, a);
        if (d >= r * r || count >= kMaxCandidates)
            continue;
        out[static_cast<size_t>(count++)] = Candidate{d, v->id(), !v->is_human()};
    }
    // The sort is stable, so agents equal in both distance and kind keep the order in which the
    // grid gave them.
    std::stable_sort(out.begin(), out.begin() + count, [](const Candidate& x, const Candidate& y) {
        return x.distance != y.distance ? x.distance < y.distance : (x.horse && !y.horse);
    });
    return count;
}

float sweep_scene_segment(const Mission& m, const core::Vec4& a, const core::Vec4& b, const AttackState& attack,
                          SceneContact& contact)
{
    resources::CapsuleBody segment;
    // Radius zero makes the probe a bare line: the scene is met by the blade's axis and not by the
    // thicker capsule used on agents.
    segment.set_segment(0.0f, a, b);
    contact.found = m.find_scene_contact(segment, contact.point, contact.body);
    if (!contact.found)
        return kNoSceneContact;
    // The push happens as soon as the contact is found, before the caller decides what the struck
    // body makes of the blow.
    push_struck_body(*contact.body, contact.point, attack);
    return distance_squared(contact.point, a);
}

BladeSweep::BladeSweep(const Agent& x, const script::ItemSlot& weapon, const AttackState& attack)
{
    const script::ItemKind* kind = weapon.find_kind();
    // weapon_length is in centimetres and the reach in metres: a length of 120 gives 1.2, plus the
    // attacker's lance shift. A slot without a kind is swept as a fist.
    reach = kind ? static_cast<float>(kind->weapon_length) / kCentimetres + x.lance_shift : kFistReach;
    // A thrust with reach 2.5 sweeps from 1.5 to 2.5 along the weapon; with reach 0.8 the
    // difference is negative, and the clamp starts it at the root.
    start = attack.direction == kDirectionThrust ? std::max(reach - kThrustSweptLength, 0.0f) : 0.0f;
    const core::Position& previous = attack.previous_blade_frame();
    const core::Position& current = attack.blade_frame();
    // The points lie on each frame's f axis, measured from the frame's origin, so "base" means the
    // start of the swept part, which for a long thrust is not the grip.
    base0 = previous.origin + previous.f * start;
    tip0 = previous.origin + previous.f * reach;
    base1 = current.origin + current.f * start;
    tip1 = current.origin + current.f * reach;
    forward1 = current.f;
    tip_motion = std::sqrt(distance_squared(tip1, tip0));
    // The added one keeps at least one step for a blade that did not move. A tip travel of 0.42 m
    // makes 8.4, rounded to 8, so 9 steps.
    bone_steps = resources::round_half_down(tip_motion / kBoneStepLength) + 1;
}

// Root and tip are each moved in a straight line between the frames. For a turning blade that
// brings the two points closer together, so b is set anew at exactly `length` from a. With t = i /
// steps, four steps sample 0, 0.25, 0.5 and 0.75; the far frame itself is not sampled.
void BladeSweep::stretch(bool backwards, float t, float length, core::Vec4& a, core::Vec4& b) const
{
    const core::Vec4& from_base = backwards ? base1 : base0;
    const core::Vec4& to_base = backwards ? base0 : base1;
    const core::Vec4& from_tip = backwards ? tip1 : tip0;
    const core::Vec4& to_tip = backwards ? tip0 : tip1;
    a = from_base - (from_base - to_base) * t;
    const core::Vec4 tip = from_tip - (from_tip - to_tip) * t;
    b = a + direction_of(tip - a) * length;
}

void get_coarse_capsule(Agent& agent, resources::CapsuleBody& capsule)
{
    constexpr float kStandInRadius = 0.4f;
    constexpr float kStandInCentreOnFoot = 0.8f;
    constexpr float kStandInCentreMounted = 1.5f;
    constexpr float kStandInHalfLength = 0.5f;
    constexpr float kHorseRadius = 0.6f;
    const core::Vec4& p = agent.position;
    if (!agent.is_human()) {
        capsule.set_segment(kHorseRadius, p + core::Vec4{0.0f, -0.3f, 0.8f, 0.0f},
                            p + core::Vec4{0.0f, 0.8f, 0.85f, 0.0f});
        return;
    }
    if (agent.entity) {
        // The midpoint of the two thigh roots serves as the hips, so the capsule leans and
        // crouches with the pose.
        const core::Vec4 hips = (agent.get_bone_position(kCoarseLeftThighBone) +
                                 agent.get_bone_position(kCoarseRightThighBone)) *
                                0.5f;
        capsule.set_segment(kCoarseHumanRadius * agent.scale, hips, agent.get_bone_position(kCoarseHeadBone));
        return;
    }
    const float c = agent.has_mount() ? kStandInCentreMounted : kStandInCentreOnFoot;
    capsule.set_segment(kStandInRadius, p + core::Vec4{0.0f, 0.0f, c - kStandInHalfLength, 0.0f},
                        p + core::Vec4{0.0f, 0.0f, c + kStandInHalfLength, 0.0f});
}

// Body is cleared first, so it is null whenever this returns false; point is then left as the
// caller had it.
bool Mission::find_scene_contact(const resources::CapsuleBody& capsule, core::Vec4& point, resources::Body*& body) const
{
    body = nullptr;
    if (!scene)
        return false;
    const uint32_t mask = config::settings::battle.bWeaponsCollideWithGround ? kSceneExclusionWithGround
                                                                             : kSceneExclusion;
    resources::CapsuleBody probe;
    // The probe is rebuilt from the caller's world ends, and its own bounds choose the bodies to
    // test. The exact test then follows for each of those.
    probe.set_segment(capsule.radius, capsule.world_end1, capsule.world_end2);
    scene::BodyList bodies;
    scene->collect_objects_in_rect(probe.min, probe.max, mask, bodies);
    for (resources::Body* candidate : bodies) {
        resources::Contact contact;
        // One contact is enough. The search ends at the first body in the list's order that
        // touches, without comparing distances among the bodies.
        if (resources::collide_bodies(probe, *candidate, 1, &contact, false) == 0)
            continue;
        point = core::Vec4{contact.point.x, contact.point.y, contact.point.z, 0.0f};
        body = candidate;
        return true;
    }
    return false;
}

int32_t hit_sweep(int32_t attacker, const script::ItemSlot& weapon, const Missile* missile, Hit& hit,
                  AttackState& attack, float& recoil)
{
    // Set before any return, so the caller gets a neutral recoil even when nothing is swept.
    recoil = 1.0f;
    Mission* m = mission();
    // sweep_blade uses the mission and the attacker without testing them again, so this check has
    // to come first.
    if (missile || !m || !m->is_live_agent(attacker))
        return kSweepNothing;
    return sweep_blade(m->get_agent(attacker), weapon, hit, attack, recoil);
}

core::Seam<HitSweepStep>& hit_sweep_seam()
{
    // Built on the first call, so it is ready no matter which file's static objects are set up
    // first.
    static core::Seam<HitSweepStep> seam("mission: hit sweep", sweep_from_melee);
    return seam;
}

// Entry for callers that hold an Agent. It runs whatever step the seam currently holds; with the
// default, control returns to the id-based overload above.
int32_t hit_sweep(Agent& agent, const script::ItemSlot& weapon, Hit& hit, AttackState& attack, float& recoil)
{
    return hit_sweep_seam().get()(agent, weapon, hit, attack, recoil);
}

namespace {

int32_t sweep_blade(Agent& x, const script::ItemSlot& weapon, Hit& hit, AttackState& attack, float& recoil)
{
    Mission& m = *mission();
    const core::GameContext& context = core::game_context();
    // Geometry: nothing to follow before the weapon has two frames.
    if (attack.previous_blade_frame().origin.x < kMissingFrameBelow)
        return kSweepNothing;
    if (attack.blade_frame().origin.x < kMissingFrameBelow)
        core::log_warning_once("Invalid attack frame");
    // Built only after the previous frame is known to be set: an unset one would give a tip travel
    // of millions of metres and a step count to match.
    BladeSweep blade(x, weapon, attack);
    // One diagonal, from where the root was to where the tip is now, stands for the whole movement
    // in the scene pass.
    const core::Vec4 a = blade.base0;
    core::Vec4 b = blade.tip1;
    const float progress = x.channels[kUpperChannel].progress;

    // The scene pass.
    SceneContact scene_contact;
    float nearest_scene = kNoSceneContact;
    // An attack that has already struck a prop skips both passes and returns kSweepNothing.
    if (attack.struck_prop == 0) {
        bool sweep_scene = true;
        if (attack.direction != kDirectionThrust) {
            const float length = std::sqrt(distance_squared(b, a));
            // Swings must be long enough and inside their progress window; a thrust meets the
            // scene at full length at any progress.
            sweep_scene = length > kMinSwingForScene && swing_meets_scene(attack.direction, progress);
            if (sweep_scene)
                b = b + direction_of(a - b) * kSwingSceneShortening;
        }
        if (sweep_scene)
            nearest_scene = sweep_scene_segment(m, a, b, attack, scene_contact);
    }

    // The agents near the blade, unless the scene stopped it first.
    int32_t result = kSweepNothing;
    bool struck_human = false;
    bool blocked = false;
    if (attack.struck_prop == 0 && !scene_contact.found) {
        std::array<Candidate, kMaxCandidates> candidates;
        // With a diagonal of 1.2 m, agents within 6.2 m of the old root are gathered. The margin
        // is wide because agents are measured at their position, not at their body's surface.
        const float r = std::sqrt(distance_squared(blade.tip1, blade.base0)) + kCandidateMargin;
        const int32_t count = gather_candidates(m, &x, a, r, candidates);
        const config::settings::BattleSettings& battle = config::settings::battle;
        const bool ally_window = progress_within(progress, battle.fMinActionProgressForAllyCollision,
                                                 battle.fMaxActionProgressForAllyCollision);
        int32_t bone_steps = blade.bone_steps;
        resources::CapsuleBody wide;
        wide.set_segment(kCoarseRadius, blade.base0, blade.tip1);
        // Any result but kSweepNothing ends the walk, so the nearest agent that stops the blade
        // shields those behind. A horse that is cut through gives kSweepNothing, and the blade
        // goes on.
        for (int32_t c = 0; c < count && result == kSweepNothing; ++c) {
            Agent& v = m.get_agent(candidates[static_cast<size_t>(c)].id);
            // A friend stops a blade only in the middle of its swing.
            if (m.are_agents_friends(x.id(), v.id()) && !ally_window)
                continue;
            if (!v.is_human()) {
                result = strike_horse(x, v, weapon, blade, hit, attack);
                continue;
            }
            if (!v.entity)
                continue;
            // The coarse test, from the current frame back; a man whose pose
            // keeps him far from the blade is passed over before his bones
            // are composed (most of the men around a blow).
            if (coarse_capsule_surely_misses(v, wide))
                continue;
            resources::CapsuleBody coarse;
            get_coarse_capsule(v, coarse);
            if (resources::collide_bodies(coarse, wide, 0, nullptr, false) == 0)
                continue;
            const int32_t steps = resources::round_half_down(blade.tip_motion / kBodyStepLength) + 1;
            resources::CapsuleBody sweep;
            bool touched = false;
            for (int32_t i = 0; i < steps && !touched; ++i) {
                core::Vec4 s0;
                // For a bare fist the shortened length is 0.15 - 0.15 = 0, so the capsule shrinks
                // to a ball at the root.
                core::Vec4 s1;
                blade.stretch(true, static_cast<float>(i) / static_cast<float>(steps),
                              blade.reach - blade.start - kCoarseTipShortening, s0, s1);
                sweep.set_segment(kSweepRadius, s0, s1);
                // The loop stops at the first touch and leaves `sweep` in that pose, because its
                // two ends are what the block step receives.
                touched = resources::collide_bodies(coarse, sweep, 0, nullptr, false) > 0;
            }
            if (!touched)
                continue;
            // A block or shield ends the sweep.
            const BlockedHit block = resolve_blocked_hit(x.id(), v.id(), weapon, hit, attack, sweep.world_end1,
                                                         sweep.world_end2, recoil);
            if (block.result != 0) {
                result = block.result;
                blocked = true;
                break;
            }
            // A client handles blocks and horses but does not test human bones, so it queues no
            // hit on a man.
            if (context.is_client())
                continue;
            // The bones; a blade turned across its own axis sweeps in more steps.
            const float bent = std::clamp(1.0f - blade.forward1.to_vec3().length_squared(), 0.0f, kMaxBoneStepFactor);
            // A blade axis with squared length 0.5 gives bent 0.5 and turns 8 steps into 12; a
            // unit axis leaves the count as it is.
            bone_steps = static_cast<int32_t>(std::ceil(static_cast<float>(bone_steps) * (1.0f + bent)));
            // Steps run from the current pose backwards, so when several poses touch, the one
            // nearest the present decides the bone and the point.
            for (int32_t j = 0; j < bone_steps && result == kSweepNothing; ++j) {
                core::Vec4 s0;
                core::Vec4 s1;
                blade.stretch(true, static_cast<float>(j) / static_cast<float>(bone_steps), blade.reach - blade.start,
                              s0, s1);
                sweep.set_segment(kSweepRadius, s0, s1);
                core::Vec4 near_point;
                core::Vec4 far_point;
                resources::Contact contact;
                int32_t bone = 0;
                if (!v.find_bone_contact(sweep, near_point, far_point, contact, bone))
                    continue;
                result = kSweepAgentStruck;
                if (distance_squared(near_point, s0) < nearest_scene) {
                    struck_human = true;
                    // Replaces the result with strike_human's own, which is non-zero for a neutral
                    // man or a spared friend too: he stops the blade although no hit is queued.
                    result = strike_human(x, v, weapon, blade, BoneTouch{near_point, bone, block.crushed}, hit, attack);
                }
            }
        }
    }

    // The end: the scene decides only what no agent or block did.
    if (attack.struck_prop != 0 || struck_human || blocked || !scene_contact.found)
        return result;
    // Reached only with a scene contact, in which case the agents were never walked, so the result
    // handed on is still kSweepNothing.
    return strike_scene(x, weapon, scene_contact, hit, attack, result);
}

}  // namespace

}  // namespace zyn::mission
