// Which slots the two hands wield: cycling, wielding a given slot, the
// hand an item goes to, and the wield triggers. Clients only ask the
// server; the slots change when its answer comes back.

#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "mission/agent/agent.h"
#include "mission/agent/wielded_items.h"
#include "mission/mission.h"
#include "script/items/item_kind.h"

namespace zyn::mission {

namespace {

constexpr uint64_t kItemFlagNotMounted = 0x10000000;  // refused (or a shield kept off the hand) on horseback
constexpr uint64_t kItemFlagWeaponHand = 0x400000;    // goes to the weapon hand
constexpr uint64_t kItemFlagTwoHands = 0x200000;      // frees nothing for a shield
constexpr int32_t kUnwieldTrigger = -58;
constexpr int32_t kWieldTrigger = -57;
// Request bits of a client's movement controls: hand 0 or 1 to slot 0..3, and each hand to none.
constexpr std::array<uint32_t, kWeaponSlotCount> kWieldSlotRequest{0x20, 0x40, 0x80, 0x100};
constexpr uint32_t kEmptyWeaponHandRequest = 0x200;
constexpr uint32_t kEmptyShieldHandRequest = 0x400;
constexpr uint32_t kAnyWieldRequest = kWieldSlotRequest[0] | kWieldSlotRequest[1] | kWieldSlotRequest[2] |
                                      kWieldSlotRequest[3] | kEmptyWeaponHandRequest | kEmptyShieldHandRequest;

const script::ItemKind* kind_of(const script::ItemSlot& slot) { return slot.is_empty() ? nullptr : slot.find_kind(); }

// The same item as far as cycling cares: kind, a shield's hit points, the
// modifier and (except for thrown weapons) the amount left.
bool same_item(const script::ItemSlot& a, const script::ItemSlot& b)
{
    if (a.kind != b.kind || a.get_modifier() != b.get_modifier())
        return false;
    const script::ItemKind* kind = kind_of(a);
    if (!kind)
        return true;
    if (kind->is_shield() && a.get_current_hit_points() != b.get_current_hit_points())
        return false;
    return kind->get_type() == script::kItemTypeThrown || a.get_ammo_left() == b.get_ammo_left();
}

uint32_t wield_request(int32_t slot, uint32_t empty_bit)
{
    return slot >= 0 && slot < kWeaponSlotCount ? kWieldSlotRequest[static_cast<size_t>(slot)] : empty_bit;
}

}  // namespace

script::ItemSlot Agent::get_wielded_item(int32_t hand) const
{
    const int32_t slot = wielded_weapon_slot(*this, hand);
    if (slot < 0)
        return script::ItemSlot{};
    script::ItemSlot item = items[static_cast<size_t>(slot)];
    const script::ItemKind* kind = kind_of(item);
    if (kind && shows_alternate(*this, slot, *kind))
        item.kind += 1;
    return item;
}

void Agent::set_wielded_slot(int32_t hand, int32_t slot)
{
    int32_t& current = wielded[static_cast<size_t>(hand)];
    if (current == slot)
        return;
    Mission& owner = *mission();
    core::ScriptRegisters& registers = core::script_registers();
    auto run = [&](int32_t code, int32_t at) {
        registers.set_trigger_param(0, index);
        registers.set_trigger_param(1, items[static_cast<size_t>(at)].kind);
        registers.set_trigger_param(2, at);
        owner.run_template_triggers(code);
    };
    if (current >= 0 && current < kWeaponSlotCount && !items[static_cast<size_t>(current)].is_empty())
        run(kUnwieldTrigger, current);
    current = slot;
    if (slot >= 0 && slot < kWeaponSlotCount && !items[static_cast<size_t>(slot)].is_empty())
        run(kWieldTrigger, slot);
}

void Agent::apply_wield_pair(int32_t slot0, int32_t slot1)
{
    if (core::game_context().is_client()) {
        if (slot0 != wielded[0])
            movement_controls |= wield_request(slot0, kEmptyWeaponHandRequest);
        if (slot1 != wielded[1])
            movement_controls |= wield_request(slot1, kEmptyShieldHandRequest);
        return;
    }
    if (slot0 == wielded[0] && slot1 == wielded[1])
        return;
    reset_weapon_mesh_state();
    set_wielded_slot(0, slot0);
    set_wielded_slot(1, slot1);
    refresh_wielded_items();
}

void Agent::apply_wield_requests()
{
    const uint32_t requests = movement_controls;
    // Most agents ask for nothing in a frame; then no hand changes.
    if ((requests & kAnyWieldRequest) == 0)
        return;
    const std::array<int32_t, kHandCount> before = wielded;
    if ((requests & kEmptyWeaponHandRequest) != 0) {
        reset_weapon_mesh_state();
        set_wielded_slot(0, -1);
    }
    if ((requests & kEmptyShieldHandRequest) != 0 && wielded[1] >= 0)
        set_wielded_slot(1, -1);
    for (int32_t slot = 0; slot < kWeaponSlotCount; ++slot) {
        if ((requests & kWieldSlotRequest[static_cast<size_t>(slot)]) == 0)
            continue;
        const int32_t hand = hand_for_slot(slot, wielded[0] >= 0);
        if (hand < 0)
            continue;
        set_wielded_slot(hand, slot);
        if (slot == kWeaponSlotCount - 1) {
            refresh_wielded_items();
            return;
        }
    }
    // Putting a hand's item away changes the figure as much as taking one.
    if (wielded != before)
        refresh_wielded_items();
}

int32_t Agent::hand_for_slot(int32_t slot, bool weapon_hand_busy) const
{
    if (slot < 0 || slot >= kWeaponSlotCount)
        return -1;
    const script::ItemSlot& item = items[static_cast<size_t>(slot)];
    const script::ItemKind* kind = kind_of(item);
    if (!kind)
        return -1;
    const bool riding = has_mount();
    if (kind->is_shield()) {
        if ((weapon_hand_busy && shield_hand_free) || (riding && kind->has_flag(kItemFlagNotMounted)) ||
            item.get_current_hit_points() == 0)
            return -1;
        return 1;
    }
    if (riding && kind->has_flag(kItemFlagNotMounted))
        return -1;
    if (kind->get_type() == script::kItemTypeThrown)
        return item.get_ammo_left() > 0 ? 0 : -1;
    return kind->has_flag(kItemFlagWeaponHand) ? 0 : -1;
}

void Agent::wield_item_slot(int32_t slot)
{
    int32_t s0 = wielded[0];
    int32_t s1 = wielded[1];
    if (slot == s1 && !shield_hand_free) {
        s1 = -1;
    } else if (slot != s0 && slot >= 0 && slot < kWeaponSlotCount && !items[static_cast<size_t>(slot)].is_empty()) {
        const int32_t hand = hand_for_slot(slot, s0 >= 0);
        if (hand == 0) {
            s0 = slot;
        } else if (hand == 1) {
            s1 = slot;
            if (s0 >= 0 && shield_hand_free)
                s0 = -1;
        }
    }
    apply_wield_pair(s0, s1);
}

void Agent::cycle_weapon(int32_t hand)
{
    int32_t s0 = wielded[0];
    int32_t s1 = wielded[1];
    // The shield hand wanted while a two-handed weapon holds both hands.
    if (hand == 1 && s0 >= 0 && shield_hand_free) {
        s0 = -1;
        if (s1 >= 0) {
            apply_wield_pair(s0, s1);
            return;
        }
    }
    // The next slot with a weapon for the hand.
    const int32_t current = hand == 0 ? s0 : s1;
    const script::ItemSlot wielded_item = current >= 0 ? items[static_cast<size_t>(current)] : script::ItemSlot{};
    int32_t candidate = current;
    bool taken = false;
    for (int32_t step = 0; step < kWeaponSlotCount && !taken; ++step) {
        candidate = candidate < 0 || candidate >= kWeaponSlotCount - 1 ? 0 : candidate + 1;
        taken = hand_for_slot(candidate, s0 >= 0) == hand &&
                !same_item(items[static_cast<size_t>(candidate)], wielded_item);
    }
    // The shield hand's cycle ends on an empty hand once it wraps.
    int32_t& target = hand == 0 ? s0 : s1;
    if (hand == 1 && current >= candidate)
        target = -1;
    else if (taken)
        target = candidate;
    apply_wield_pair(s0, s1);
}

void Agent::refresh_wielded_items()
{
    const script::ItemSlot weapon = get_wielded_item(0);
    const script::ItemKind* weapon_kind = kind_of(weapon);
    const int32_t shield_slot = wielded[1];
    const script::ItemKind* shield_kind = shield_slot >= 0 && shield_slot < kWeaponSlotCount
                                              ? kind_of(items[static_cast<size_t>(shield_slot)])
                                              : nullptr;
    shield_hand_free = (weapon_kind && weapon_kind->has_flag(kItemFlagTwoHands)) ||
                               (has_mount() && shield_kind && shield_kind->has_flag(kItemFlagNotMounted))
                           ? 1
                           : 0;
    attach_item_meshes();
    choose_wield_actions();
    attack.mark_blade_frames_missing();
    reset_weapon_mesh_state();
    for (core::Timer& timer : wield_timers)
        timer.reset();
    attack.attack_phase = kAttackIdle;
    attack.defend_phase = 0;
}

}  // namespace zyn::mission
