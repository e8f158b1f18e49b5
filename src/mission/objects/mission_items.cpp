// Items in the mission: agents pick up items lying as mission objects, are
// given items into their four weapon slots (ammunition merging into what
// they carry), drop what they wield, and are re-equipped after scripts
// change their troop or inventory.

#include "mission/objects/mission_items.h"

#include <algorithm>

#include <string>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "core/log/log.h"
#include "core/text/language_table.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "script/items/item_kind.h"

namespace zyn::mission {

namespace {

constexpr float kPickUpReachSquared = 12.25f;  // 3.5 m from the agent's head height
constexpr int32_t kItemPickedUpTrigger = -53;
constexpr uint64_t kItemFlagNotOnHorseback = 0x10000000;
constexpr uint32_t kPhasedReloadBits = 0xF00;
constexpr int32_t kPutAwayShieldAction = 170;
constexpr int32_t kMinRoundsToReplaceWeapon = 2;
constexpr uint32_t kMessageColour = 0xFFFFFFFF;
// The template flags under which the player's agent takes up its weapons again after a rebuild.
constexpr uint32_t kCycleWeaponsAfterRebuild = kTemplateKnockOutOnly | kTemplateHorsesHittable;

// Decides whether a taken item goes straight into the weapon hand. Thrown weapons are both wielded
// here and counted as ammunition; arrows, bolts and bullets just stay in their slot.
bool is_wielded_weapon_type(int32_t type)
{
    switch (type) {
    case script::kItemTypeOneHanded:
    case script::kItemTypeTwoHanded:
    case script::kItemTypePolearm:
    case script::kItemTypeBow:
    case script::kItemTypeCrossbow:
    case script::kItemTypeThrown:
    case script::kItemTypePistol:
    case script::kItemTypeMusket:
        return true;
    default:
        return false;
    }
}

// Arrows and arrows, bolts and bolts, or the very same kind.
bool is_same_ammunition(const script::ItemSlot& held, const script::ItemSlot& picked)
{
    if (held.is_empty())
        return false;
    // The type match is limited to arrows and bolts, so thrown weapons and bullets join only their
    // exact kind, and two different unknown kinds, both kItemTypeNone, do not match.
    const int32_t a = item_type_of(held);
    const int32_t b = item_type_of(picked);
    return held.kind == picked.kind || (a == b && (a == script::kItemTypeArrows || a == script::kItemTypeBolts));
}

// The rounds left in a slot of ammunition; every slot of another type has some.
bool is_spent(const script::ItemSlot& slot)
{
    return is_ammunition_type(item_type_of(slot)) && slot.get_ammo_left() <= 0;
}

bool is_broken_shield(const script::ItemSlot& slot)
{
    return item_type_of(slot) == script::kItemTypeShield && slot.get_current_hit_points() == 0;
}

// The highest weapon slot holding the same ammunition that has spent at least `spent` rounds.
int32_t find_merge_slot(const Agent& agent, const script::ItemSlot& picked, int32_t spent)
{
    // Spent rounds are the room in a stack. The loop runs on after a match, so with room in slots
    // 1 and 3 it returns 3.
    int32_t found = -1;
    for (int32_t slot = 0; slot < kWeaponSlotCount; ++slot) {
        const script::ItemSlot& held = agent.items[static_cast<size_t>(slot)];
        if (is_same_ammunition(held, picked) && held.get_used_amount() >= spent)
            found = slot;
    }
    return found;
}

// Whether a weapon slot other than `skip` holds a launcher the ammunition fits.
bool has_other_launcher(const Agent& agent, int32_t ammunition_type, int32_t skip)
{
    for (int32_t slot = 0; slot < kWeaponSlotCount; ++slot) {
        if (slot != skip && ammunition_fits(ammunition_type, item_type_of(agent.items[static_cast<size_t>(slot)])))
            return true;
    }
    return false;
}

}  // namespace

int32_t item_type_of(const script::ItemSlot& slot)
{
    const script::ItemKind* kind = slot.is_empty() ? nullptr : slot.find_kind();
    return kind ? kind->get_type() : script::kItemTypeNone;
}

bool is_ammunition_type(int32_t type)
{
    return type == script::kItemTypeArrows || type == script::kItemTypeBolts || type == script::kItemTypeThrown ||
           type == script::kItemTypeBullets;
}

bool ammunition_fits(int32_t ammunition_type, int32_t launcher_type)
{
    switch (ammunition_type) {
    case script::kItemTypeArrows:
        return launcher_type == script::kItemTypeBow;
    case script::kItemTypeBolts:
        return launcher_type == script::kItemTypeCrossbow;
    case script::kItemTypeBullets:
        return launcher_type == script::kItemTypePistol || launcher_type == script::kItemTypeMusket;
    // Thrown weapons end here: they count as ammunition but fit no launcher, so choose_item_slot
    // lets two or more of them replace whatever the weapon hand holds.
    default:
        return false;
    }
}

core::EngineString item_message(const char* key, const script::ItemSlot& slot, bool ammunition)
{
    std::string name = slot.get_name().c_str();
    if (ammunition)
        std::replace(name.begin(), name.end(), '_', ' ');
    std::string text = core::localize(core::EngineString(key)).c_str();
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, name);
    return core::EngineString(text.c_str());
}

// The first rule that holds returns, so the order of the rules is the behaviour. Nothing is
// changed here; give_item_to_agent carries out the choice, and a default ItemSlotChoice, with slot
// -1, refuses the item.
ItemSlotChoice choose_item_slot(const Agent& agent, const script::ItemSlot& picked)
{
    const int32_t type = item_type_of(picked);
    const bool ammunition = is_ammunition_type(type);
    // Merging into ammunition that has room for every round picked up.
    if (ammunition) {
        // The rounds left in the picked item are the room asked for: 8 arrows pass over a stack
        // with 5 spent, which gets its turn further down.
        const int32_t slot = find_merge_slot(agent, picked, picked.get_ammo_left());
        if (slot >= 0)
            return {slot, true};
    }
    // The first empty slot; before it, a spent or broken item may go.
    int32_t candidate = -1;
    for (int32_t slot = 0; slot < kWeaponSlotCount; ++slot) {
        const script::ItemSlot& held = agent.items[static_cast<size_t>(slot)];
        if (held.is_empty())
            return {slot, false};
        // An empty slot returns at once, so a candidate counts only when all four slots are taken.
        // With spent quivers in 0 and 2, slot 2 is given up.
        if (is_spent(held) || is_broken_shield(held))
            candidate = slot;
    }
    if (candidate >= 0)
        return {candidate, false};
    // Merging into ammunition with some room.
    if (ammunition) {
        // One spent round is room enough now. What does not fit is lost: 8 arrows on a stack with
        // 5 spent fill it and 3 vanish.
        const int32_t slot = find_merge_slot(agent, picked, 1);
        if (slot >= 0)
            return {slot, true};
    }
    if (type == script::kItemTypeShield && agent.wielded[1] >= 0 && !agent.shield_hand_free)
        return {agent.wielded[1], false};
    // The weapon hand's item makes way.
    const int32_t hand = agent.wielded[0];
    if (hand < 0)
        return {};
    if (!ammunition)
        return {hand, false};
    if (picked.get_ammo_left() < kMinRoundsToReplaceWeapon)
        return {};
    // Bolts must not push out the only crossbow that could shoot them: with a second one in
    // another slot the wielded one goes, otherwise the bolts are refused. A sword in hand fits no
    // bolts and is replaced in either case.
    if (ammunition_fits(type, item_type_of(agent.items[static_cast<size_t>(hand)])))
        return has_other_launcher(agent, type, hand) ? ItemSlotChoice{hand, false} : ItemSlotChoice{};
    return {hand, false};
}

int32_t merged_spent_rounds(const script::ItemSlot& held, const script::ItemSlot& picked)
{
    // The result is the held stack's spent rounds less the rounds left in the picked one. With 10
    // spent and 25 of 30 used in the picked one, 10 + 25 - 30 leaves 5 spent; with 3 spent and 20
    // used the sum is -7, which is cut to 0.
    return std::max(0, held.get_used_amount() + picked.get_used_amount() - picked.get_max_ammo());
}

// The refusals come before the first write to the agent, so false means that it carries what it
// did before and pick_up_item can leave the object lying.
bool Mission::give_item_to_agent(int32_t id, const script::ItemSlot& picked)
{
    if (!is_live_agent(id))
        return false;
    Agent& agent = get_agent(id);
    if (!agent.can_use_item(picked))
        return false;
    const ItemSlotChoice choice = choose_item_slot(agent, picked);
    const bool is_player = id == player_agent;
    if (choice.slot < 0) {
        if (is_player)
            core::show_screen_message(core::localize(core::EngineString("ui_unable_to_take")), kMessageColour);
        return false;
    }
    const int32_t s = choice.slot;
    script::ItemSlot& held = agent.items[static_cast<size_t>(s)];
    const int32_t type = item_type_of(picked);
    const bool ammunition = is_ammunition_type(type);
    if (choice.merge) {
        // The slot stores rounds spent, not rounds left. Its kind stays, so bolts of another kind
        // become the held kind.
        held.set_amount_byte(merged_spent_rounds(held, picked));
    } else if (!held.is_empty()) {
        agent.drop_item(s, -1);
    }
    if (is_player)
        core::show_screen_message(item_message("ui_picking_up", picked, ammunition), kMessageColour);
    if (!choice.merge) {
        // The new item is not the troop's own and must not inherit the alternate mode of the one
        // before it.
        agent.item_from_troop[static_cast<size_t>(s)] = 0;
        held = picked;
        agent.alternate_mode[static_cast<size_t>(s)] = 0;
        int32_t hand = -1;
        if (is_wielded_weapon_type(type))
            hand = 0;
        else if (type == script::kItemTypeShield)
            hand = 1;
        if (hand >= 0) {
            agent.reset_weapon_mesh_state();
            agent.set_wielded_slot(hand, s);
        }
        // Clears bits 8 to 11 of the slot's copy, so the reload phase kept there does not come
        // along with the crossbow.
        if (config::settings::battle.bUsePhasedReload && type == script::kItemTypeCrossbow)
            held.word &= ~kPhasedReloadBits;
        const script::ItemKind* kind = picked.find_kind();
        const bool no_riding = agent.has_mount() && kind && kind->has_flag(kItemFlagNotOnHorseback);
        // The item was put in hand above and is now lowered again, though it keeps its slot, when
        // its kind bars riders and the agent is mounted, or when thrown weapons have no round
        // left.
        if (hand >= 0 && (no_riding || (ammunition && held.get_ammo_left() <= 0))) {
            agent.set_wielded_slot(hand, -1);
            agent.refresh_wielded_items();
            if (type == script::kItemTypeShield)
                (void)agent.set_action(kUpperChannel, kPutAwayShieldAction);
        }
    }
    // The figure, the meshes and the weight follow the new slot.
    agent.rebuild_visual();
    agent.reset_weapon_mesh_state();
    if (agent.wielded[0] == s || agent.wielded[1] == s)
        agent.refresh_wielded_items();
    else
        agent.attach_item_meshes();
    if (is_player)
        refresh_player_armour_meshes();
    return true;
}

void Mission::pick_up_item(int32_t agent_id, int32_t object_id)
{
    if (!is_live_mission_object(object_id) || !is_live_agent(agent_id))
        return;
    const MissionObject& object = get_mission_object(object_id);
    if (object.type < kObjectDroppedItem || object.type > kObjectSpilledItem || !script::find_item_kind(object.kind))
        return;
    Agent& agent = get_agent(agent_id);
    if (!agent.is_alive() || !agent.is_human())
        return;
    const core::Vec3 item_at = object.entity ? object.entity->origin() : object.current_frame.origin.to_vec3();
    // The distance starts at the top of the agent, so low items are reached less far out: at a
    // height of 1.8 m an item level with the feet can be about 3 m away, as 12.25 - 3.24 = 9.01.
    // Exactly 3.5 m is already too far.
    const core::Vec3 reach_from = agent.position.to_vec3() + core::Vec3{0.0f, 0.0f, agent.get_height()};
    if ((item_at - reach_from).length_squared() >= kPickUpReachSquared)
        return;
    script::ItemSlot slot;
    slot.kind = object.kind;
    slot.word = static_cast<uint32_t>(object.value);
    if (!give_item_to_agent(agent_id, slot))
        return;
    // Clients skip the triggers. The registers are filled first since the triggers read them, and
    // the object is removed only afterwards, so its id in register 2 still names it when they
    // start.
    if (!core::game_context().is_client()) {
        core::ScriptRegisters& registers = core::script_registers();
        registers.registers[0] = agent_id;
        registers.registers[1] = slot.kind;
        registers.registers[2] = object_id;
        run_template_triggers(kItemPickedUpTrigger);
    }
    remove_mission_object(object_id, true);
}

void Mission::drop_wielded_item(int32_t agent_id, int32_t hand)
{
    if (!is_live_agent(agent_id))
        return;
    Agent& agent = get_agent(agent_id);
    if (!agent.is_alive() || !agent.is_human() || hand < -1 || hand >= kHandCount)
        return;
    int32_t slot = -1;
    // -1 drops whatever is in hand, the weapon before the shield: with the hands holding slots -1
    // and 2, slot 2 goes.
    if (hand == -1)
        slot = agent.wielded[0] >= 0 ? agent.wielded[0] : agent.wielded[1];
    else
        slot = agent.wielded[static_cast<size_t>(hand)];
    if (slot < 0)
        return;
    agent.drop_item(slot, -1);
    agent.refresh_equipment();
}

void Mission::rebuild_agent_equipment(int32_t agent_id)
{
    if (!is_live_agent(agent_id))
        return;
    Agent& agent = get_agent(agent_id);
    equip_agent_from_troop(agent_id);
    // The armour meshes belong to the figure, which the rebuild makes again.
    agent.armour_meshes = {};
    agent.rebuild_visual();
    // The slots may hold other items after the re-equipping, so old hand indexes are cleared
    // before the wielded items are refreshed.
    agent.set_wielded_slot(0, -1);
    agent.set_wielded_slot(1, -1);
    agent.refresh_wielded_items();
    if (agent_id == player_agent && (template_flags & kCycleWeaponsAfterRebuild) != 0) {
        agent.cycle_weapon(0);
        agent.cycle_weapon(1);
    }
}

}  // namespace zyn::mission
