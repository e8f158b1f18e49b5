// An agent throws an item of its weapon slots on the ground: it becomes a
// dropped item (a mission object that expires after the agent's prune
// time), and a launcher dropped alone takes its ammunition along.

#include <cmath>

#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "core/log/log.h"
#include "core/math/math_constants.h"
#include "core/random/random_draws.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/objects/mission_items.h"
#include "mission/objects/mission_object.h"
#include "scene/scene.h"
#include "script/items/item_kind.h"

namespace zyn::mission {

namespace {

// Dropping works in two layers: drop_item decides whether a slot may go and whether ammunition
// goes with it, and drop_slot_item does the work for a single slot. For that slot the world object
// is spawned first, then the trigger runs unless this is a client, and only then is the slot
// emptied and taken out of the hands.
constexpr int32_t kItemDroppedTrigger = -54;
constexpr int32_t kMinShieldHitPointsToDrop = 2;
constexpr float kDropLift = 0.1f;           // above the ground below the agent
constexpr float kAmmunitionScatter = 1.0f;  // metres from the launcher's place
using core::kTwoPi;
constexpr uint32_t kMessageColour = 0xFFFFFFFF;

bool is_droppable(const script::ItemSlot& slot)
{
    switch (item_type_of(slot)) {
    case script::kItemTypeNone:
        return false;
    case script::kItemTypeShield:
        return slot.get_current_hit_points() >= kMinShieldHitPointsToDrop;
    case script::kItemTypeOneHanded:
    case script::kItemTypeTwoHanded:
    case script::kItemTypePolearm:
    case script::kItemTypeBow:
    case script::kItemTypeCrossbow:
    case script::kItemTypePistol:
    case script::kItemTypeMusket:
        return true;
    default:
        // Whatever is not listed above needs at least one piece left, so an empty stack stays in
        // its slot.
        return slot.get_ammo_left() >= 1;
    }
}

bool is_launcher(int32_t type)
{
    return type == script::kItemTypeBow || type == script::kItemTypeCrossbow || type == script::kItemTypePistol ||
           type == script::kItemTypeMusket;
}

}  // namespace

void Agent::drop_item(int32_t slot, int32_t dropping_type)
{
    if (slot < 0 || slot >= kWeaponSlotCount)
        return;
    // A copy, not a reference: drop_slot_item empties the slot, and the type is still needed
    // afterwards to pick the ammunition.
    const script::ItemSlot item = items[static_cast<size_t>(slot)];
    if (!is_droppable(item))
        return;
    if (index == mission()->player_agent)
        core::show_screen_message(item_message("ui_dropping", item, false), kMessageColour);
    drop_slot_item(0.0f, slot);
    // A launcher leaves its ammunition behind with it, unless another of its kind stays.
    const int32_t type = item_type_of(item);
    if (!is_launcher(type) || type == dropping_type)
        return;
    // The dropped slot is already empty here, so a match means a second launcher of the same type,
    // which keeps the ammunition.
    for (int32_t other = 0; other < kWeaponSlotCount; ++other) {
        if (item_type_of(items[static_cast<size_t>(other)]) == type)
            return;
    }
    for (int32_t other = 0; other < kWeaponSlotCount; ++other) {
        if (ammunition_fits(item_type_of(items[static_cast<size_t>(other)]), type))
            drop_slot_item(kAmmunitionScatter, other);
    }
}

void Agent::drop_slot_item(float scatter, int32_t slot)
{
    Mission& m = *mission();
    script::ItemSlot& item = items[static_cast<size_t>(slot)];
    core::Position at = frame;
    float ground = at.origin.z;
    if (m.scene) {
        resources::FaceBody* face = nullptr;
        m.scene->find_ground_below(at.origin.to_vec3(), ground, face);
        // Without a face below, the agent's own height stands in for the ground.
        if (!face)
            ground = at.origin.z;
    }
    at.origin.z = ground + kDropLift;
    if (scatter > 0.0f) {
        // Only the direction is random, the distance stays fixed: with a scatter of 1 and an angle
        // of 0 the item lands one metre along x.
        const float angle = core::random_unit_float() * kTwoPi;
        at.origin.x += std::cos(angle) * scatter;
        at.origin.y += std::sin(angle) * scatter;
    }
    const int32_t object = m.spawn_mission_object(kObjectDroppedItem, item.kind, static_cast<int32_t>(item.word), at,
                                                  index, dropped_item_prune_time);
    if (!core::game_context().is_client()) {
        core::ScriptRegisters& registers = core::script_registers();
        registers.set_trigger_param(0, index);
        registers.set_trigger_param(1, item.kind);
        registers.set_trigger_param(2, object);
        m.run_template_triggers(kItemDroppedTrigger);
    }
    // Cleared only now, because item is a reference into the slot and its kind and word were read
    // above.
    item = script::ItemSlot();
    alternate_mode[static_cast<size_t>(slot)] = 0;
    item_from_troop[static_cast<size_t>(slot)] = 0;
    // Runs while the hand still names this slot, so the mesh rewound is the dropped one if it was
    // in hand 0.
    reset_weapon_mesh_state();
    for (int32_t hand = 0; hand < kHandCount; ++hand) {
        if (wielded[static_cast<size_t>(hand)] == slot)
            set_wielded_slot(hand, -1);
    }
}

}  // namespace zyn::mission
