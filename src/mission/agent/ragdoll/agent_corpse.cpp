// A dead body becomes a corpse: its hands lay their weapons along the
// ground, its pose freezes, its weapons fall beside
// it as items to pick up (the held ones where the hands held them, the
// others where they hung), and the mission keeps the body among its corpses.

#include <algorithm>
#include <cmath>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/math/interpolation.h"
#include "core/math/math_constants.h"
#include "core/math/position.h"
#include "core/random/random_draws.h"
#include "mission/agent/agent.h"
#include "mission/agent/ragdoll/ragdoll_bodies.h"
#include "mission/mission.h"
#include "mission/objects/mission_items.h"
#include "mission/objects/mission_object.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/bodies/body.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/scene.h"
#include "script/items/item_kind.h"

namespace zyn::mission {

namespace {

constexpr float kHighestRest = 0.4f;  // a drop further above the ground than this falls to it
constexpr float kLowestRest = 0.02f;  // and one lower than this rises to it
constexpr float kRestHeight = 0.1f;
constexpr float kLowestDropGround = -30.0f;  // where the ground lies within these, a spilled item may land
constexpr float kHighestDropGround = 1000.0f;
constexpr float kSpreadHalf = 0.4f;  // units, each way, of an item without a carry slot
constexpr float kSpreadTurn = 35.0f * core::kDegreesToRadians;
constexpr int32_t kShieldHand = 1;
constexpr int32_t kWeaponHand = 0;
// Laying weapons down: the hand bones give way to their parents (the
// forearms), which lie within reach of the ground; the long-weapon bone
// reaches half the weapon's length.
constexpr int32_t kRightHandBone = 14;
constexpr int32_t kLeftHandBone = 19;
constexpr int32_t kLongWeaponBone = 18;
constexpr float kLayReach = 0.5f;  // units above the ground where a bone starts to lie flat
constexpr float kCentimetres = 0.01f;
constexpr float kShortRow = 1e-10f;

// The row normalised; (0, 1, 0) when too short to have a direction.
core::Vec4 unit_row(const core::Vec3& row)
{
    if (row.length() < kShortRow)
        return core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
    const core::Vec3 n = row.normalized();
    return core::Vec4{n.x, n.y, n.z, 0.0f};
}

// Where an item falls from: its holding bone's frame, or where it is carried.
core::Position holding_frame(Agent& agent, const script::ItemKind& kind)
{
    return agent.get_bone_frame(kind.get_weapon_class());
}

struct CarryPlace {
    core::Position frame;
    bool has_slot = false;
};

CarryPlace carry_place(Agent& agent, const script::ItemKind& kind)
{
    CarryPlace place;
    core::Position given;
    given.set_identity();
    int32_t bone = 0;
    if (kind.get_carry_code() != 0) {
        const script::ItemCarryFrame carry = kind.get_carry_frame();
        given = carry.frame;
        bone = std::max(carry.bone, 0);
        place.has_slot = carry.slot_class != 0;
    }
    place.frame = agent.get_bone_frame(bone).transform_to_global(given);
    return place;
}

// The item of the slot as a spilled item at the frame, when there is ground under it.
void spill(Agent& agent, int32_t slot, core::Position at, bool within_ground_range)
{
    Mission& owner = *mission();
    const script::ItemSlot& item = agent.items[static_cast<size_t>(slot)];
    if (!owner.scene)
        return;
    at.orthonormalize();
    float ground = 0.0f;
    resources::FaceBody* face = nullptr;
    owner.scene->find_ground_below(at.origin.to_vec3(), ground, face);
    if (at.origin.z > ground + kHighestRest || at.origin.z < ground + kLowestRest)
        at.origin.z = ground + kRestHeight;
    if (!face || (within_ground_range && !(ground >= kLowestDropGround && ground < kHighestDropGround)))
        return;
    (void)owner.spawn_mission_object(kObjectSpilledItem, item.kind, static_cast<int32_t>(item.word), at, agent.id(),
                                     agent.dropped_item_prune_time);
}

}  // namespace

void Agent::turn_into_corpse(bool fade)
{
    Mission& owner = *mission();
    const core::GameContext& context = core::game_context();
    if (!is_alive()) {
        if (is_human())
            lay_weapons_on_ground();
        if (resources::SkeletonAnimator* skeleton = agent_skeleton(*this))
            skeleton->freeze_pose();
        const bool players_own = context.is_single_player() && index == owner.player_agent;
        if (!context.is_client() && !players_own)
            drop_items_on_death();
    }
    if (corpse && !fade)
        return;
    owner.make_corpse(*this, true, fade);
    death_state = kDeathCorpse;
    state_timers[kTimerDeath].reset();
    corpse = 1;
}

void Agent::lay_weapons_on_ground()
{
    Mission& owner = *mission();
    resources::SkeletonAnimator* skeleton = agent_skeleton(*this);
    if (!skeleton || !owner.scene)
        return;
    for (const int32_t hand : {kWeaponHand, kShieldHand}) {
        const int32_t slot = wielded[static_cast<size_t>(hand)];
        const script::ItemKind* kind = slot >= 0 && slot < kWeaponSlotCount
                                           ? script::find_item_kind(items[static_cast<size_t>(slot)].kind)
                                           : nullptr;
        if (!kind)
            continue;
        int32_t bone = kind->get_weapon_class();
        if (bone == kRightHandBone || bone == kLeftHandBone)
            bone = skeleton->bone(bone).parent;
        if (bone < 0 || bone >= skeleton->bone_count())
            continue;
        core::Position laid = frame.transform_to_global(skeleton->get_bone_frame(bone));
        laid.f = unit_row(laid.f.to_vec3());
        laid.orthonormalize();
        float ground = 0.0f;
        resources::FaceBody* face = nullptr;
        owner.scene->find_ground_below(laid.origin.to_vec3(), ground, face);
        if (!face)
            continue;
        const float reach = bone == kLongWeaponBone
                                ? std::max(static_cast<float>(kind->weapon_length) * kCentimetres * 0.5f, kLayReach)
                                : kLayReach;
        if (!(laid.origin.z < ground + reach))
            continue;
        const float depth = std::min((ground + reach - laid.origin.z) / reach, 1.0f);
        // Flat: the side row within the ground's plane.
        const core::Vec3 normal = face->normal.to_vec3();
        const core::Vec3 side = laid.s.to_vec3();
        core::Position flat = laid;
        flat.s = unit_row(side - normal * side.dot(normal));
        flat.f = unit_row(flat.u.to_vec3().cross(flat.s.to_vec3()));
        flat.u = unit_row(flat.s.to_vec3().cross(flat.f.to_vec3()));
        flat.orthonormalize();
        core::Position posed = core::lerp_position(frame.transform_to_local(laid), depth,
                                                   frame.transform_to_local(flat));
        posed.orthonormalize();
        skeleton->pose_bone_by_hand(bone, posed);
    }
}

void Agent::drop_items_on_death()
{
    if (config::settings::battle.bDropAllItemsOnDeath) {
        for (int32_t slot = 0; slot < kWeaponSlotCount; ++slot) {
            const script::ItemSlot& item = items[static_cast<size_t>(slot)];
            const script::ItemKind* kind = script::find_item_kind(item.kind);
            if (!kind)
                continue;
            if (kind->is_missile_item() && item.get_ammo_left() <= 0)
                continue;
            const bool in_hand = wielded[kWeaponHand] == slot || wielded[kShieldHand] == slot;
            if (in_hand && kind->get_type() != script::kItemTypeThrown) {
                spill(*this, slot, holding_frame(*this, *kind), false);
                continue;
            }
            CarryPlace place = carry_place(*this, *kind);
            if (!place.has_slot) {
                place.frame.origin.x += 2.0f * kSpreadHalf * core::random_unit_float() - kSpreadHalf;
                place.frame.origin.y += 2.0f * kSpreadHalf * core::random_unit_float() - kSpreadHalf;
                place.frame.rotate_z(core::random_unit_float() * kSpreadTurn);
            }
            spill(*this, slot, place.frame, false);
        }
    } else {
        const int32_t shield_slot = wielded[kShieldHand];
        if (shield_slot >= 0 && !shield_hand_free) {
            if (const script::ItemKind* kind = script::find_item_kind(items[static_cast<size_t>(shield_slot)].kind))
                spill(*this, shield_slot, holding_frame(*this, *kind), true);
        }
        const int32_t weapon_slot = wielded[kWeaponHand];
        const script::ItemKind* weapon = weapon_slot >= 0
                                             ? script::find_item_kind(items[static_cast<size_t>(weapon_slot)].kind)
                                             : nullptr;
        if (weapon) {
            const bool thrown = weapon->get_type() == script::kItemTypeThrown;
            spill(*this, weapon_slot, thrown ? carry_place(*this, *weapon).frame : holding_frame(*this, *weapon), true);
            // A launcher's ammunition goes with it, whatever rounds are left.
            if (weapon->is_ranged_weapon()) {
                for (int32_t slot = 0; slot < kWeaponSlotCount; ++slot) {
                    const script::ItemKind* ammunition = script::find_item_kind(items[static_cast<size_t>(slot)].kind);
                    if (ammunition && ammunition_fits(ammunition->get_type(), weapon->get_type())) {
                        spill(*this, slot, carry_place(*this, *ammunition).frame, true);
                        break;
                    }
                }
            }
        }
    }
    for (resources::MetaMesh* mesh : item_meshes)
        if (mesh)
            mesh->set_visibility_mask(0);
    for (int32_t slot = 0; slot < kWeaponSlotCount; ++slot)
        items[static_cast<size_t>(slot)] = script::ItemSlot();
}

}  // namespace zyn::mission
