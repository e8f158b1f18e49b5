// A dead body becomes a corpse: its pose freezes, its weapons fall beside
// it as items to pick up (the held ones where the hands held them, the
// others where they hung), and the mission keeps the body among its corpses.

#include <algorithm>
#include <cmath>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/math/position.h"
#include "core/random/random_draws.h"
#include "mission/agent/agent.h"
#include "mission/agent/ragdoll/ragdoll_bodies.h"
#include "mission/mission.h"
#include "mission/objects/mission_items.h"
#include "mission/objects/mission_object.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/scene.h"
#include "script/items/item_kind.h"

namespace zyn::mission {

namespace {

constexpr float kHighestRest = 0.4f;    // a drop further above the ground than this falls to it
constexpr float kLowestRest = 0.02f;    // and one lower than this rises to it
constexpr float kRestHeight = 0.1f;
constexpr float kLowestDropGround = -30.0f;   // where the ground lies within these, a spilled item may land
constexpr float kHighestDropGround = 1000.0f;
constexpr float kSpreadHalf = 0.4f;     // units, each way, of an item without a carry slot
constexpr float kSpreadTurn = 35.0f * 0.017453292f;
constexpr int32_t kShieldHand = 1;
constexpr int32_t kWeaponHand = 0;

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
        const script::ItemKind* weapon =
            weapon_slot >= 0 ? script::find_item_kind(items[static_cast<size_t>(weapon_slot)].kind) : nullptr;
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
