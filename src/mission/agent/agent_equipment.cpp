// An agent's item slots: changing them, their weight, the kick and
// couched-lance tests, and the actions that go with a wield change.

#include <array>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "resources/meshes/meta_mesh.h"
#include "script/items/item_kind.h"
#include "sound/engine_sounds.h"
#include "sound/sound_system.h"

namespace zyn::mission {

namespace {

constexpr int32_t kArmourSlotCount = 8;           // the slots that weigh: weapons and armour
constexpr float kExtraShieldWeightFactor = 4.0f;  // each shield again when more than one is carried
// The mask sits in the high half of the 64-bit item flags: 0x2000 is bit 13, so shifted by 32 it
// tests bit 45.
constexpr uint64_t kHighFlagAlternateSwitch = 0x2000ull << 32;
constexpr uint64_t kAlternateSwitchCapabilities = 0x70000;  // capability bits 16..18
constexpr int32_t kSwitchPriority = 60;
constexpr int32_t kDefaultClearPriority = 12;
constexpr int32_t kSwitchOnAction = 494;
constexpr int32_t kSwitchOnPlainAction = 464;
constexpr int32_t kSwitchOffAction = 495;
constexpr int32_t kSwitchOffPlainAction = 465;
constexpr std::array<int32_t, 3> kCouchedLanceActions{132, 133, 476};
constexpr float kCouchedLanceWeight = 0.1f;
constexpr int32_t kKickBlockingPriority = 30;
constexpr float kKickBlockWeight = 0.2f;  // a block raised this far keeps the feet planted
constexpr std::array<int32_t, 8> kReloadActions{184, 185, 196, 199, 473, 474, 475, 483};
constexpr int32_t kReloadClearPriority = 70;
// Joined by OR with the clear priority before the sum is negated. It lies far above the priority's
// own bits, so 70 survives intact in the low part.
constexpr uint32_t kUnmarkedClear = 0x1000000;

// Weapon classes.
constexpr int32_t kClassOneHanded = 2;
constexpr int32_t kClassTwoHanded = 4;
constexpr int32_t kClassPolearm = 8;
constexpr int32_t kClassBow = 16;
constexpr int32_t kClassCrossbowOrThrown = 32;
constexpr int32_t kClassShield = 4096;
constexpr uint64_t kItemFlagTwoHands = 0x200000;

// Gives null for an empty slot, so callers test the result once instead of checking the slot and
// then the kind.
const script::ItemKind* kind_of(const script::ItemSlot& slot) { return slot.is_empty() ? nullptr : slot.find_kind(); }

// Where a weapon is carried: bits 28..31 of the capability word's low half,
// and the low three bits of its high half.
int32_t carry_position(const script::ItemKind& kind) { return static_cast<int32_t>((kind.capabilities >> 28) & 0xF); }
int32_t carry_bits(const script::ItemKind& kind) { return static_cast<int32_t>((kind.capabilities >> 32) & 0x7); }

// One row of the wield tables. A row fits only when both position and bits agree, and it then
// supplies the action and the sound together.
struct WieldRule {
    int32_t position;  // -1: any position from 7 on
    int32_t bits;
    int32_t action;
    int32_t sound;
};
constexpr int32_t kFromSeven = -1;
constexpr int32_t kNoSound = -1;
constexpr float kWieldSoundQuietSeconds = 1.0f;  // mission time before wield sounds play

// Looked up with the item that is being put away. No two rows overlap, so their order does not
// matter now; a new row with bits 1 and a position from 7 on would have to stand before the
// kFromSeven row to be reached.
constexpr std::array<WieldRule, 13> kUnwieldRules{{
    {0xC, 0, 150, 73},
    {0x9, 0, 162, 81},
    {0xA, 0, 164, 81},
    {0x4, 0, 158, 83},
    {0x1, 0, 146, 69},
    {0x2, 0, 150, 73},
    {0x3, 0, 156, 83},
    {kFromSeven, 1, 154, 77},
    {0, 1, 160, 75},
    {0x1, 1, 148, 71},
    {0x5, 1, 152, 79},
    {0x2, 2, 168, 83},
    {0x1, 2, 166, 69},
}};
// The fallback rows are picked directly and never matched, so their position and bits are not
// read; only action and sound count.
constexpr WieldRule kUnwieldOther{0, 0, 144, kNoSound};

// The counterpart of kUnwieldRules for an item being taken in hand, with the same position and
// bits pairs but its own actions and sounds.
constexpr std::array<WieldRule, 13> kWieldRules{{
    {0x1, 2, 165, 68},
    {0x2, 2, 167, 82},
    {kFromSeven, 1, 153, 76},
    {0, 1, 159, 74},
    {0x1, 1, 147, 70},
    {0x5, 1, 151, 78},
    {0xC, 0, 149, 72},
    {0x9, 0, 161, 80},
    {0xA, 0, 163, 80},
    {0x4, 0, 157, 82},
    {0x1, 0, 145, 68},
    {0x2, 0, 149, 72},
    {0x3, 0, 155, 82},
}};
constexpr WieldRule kWieldPolearm{0, 0, 153, 76};
constexpr WieldRule kWieldOther{0, 0, 143, 88};

// The first fitting row wins; null means the caller must choose a fallback. In kWieldRules,
// position 9 with bits 0 gives action 161, position 9 with bits 1 falls to the kFromSeven row and
// gives 153, and position 5 with bits 0 fits nothing.
template <size_t N>
const WieldRule* match_rule(const std::array<WieldRule, N>& rules, const script::ItemKind& kind)
{
    const int32_t p = carry_position(kind);
    const int32_t b = carry_bits(kind);
    for (const WieldRule& rule : rules) {
        const bool position_fits = rule.position == kFromSeven ? p >= 0x7 : p == rule.position;
        if (position_fits && b == rule.bits)
            return &rule;
    }
    return nullptr;
}

constexpr int32_t kBowCarriedOnBack = 0xB;
constexpr int32_t kShieldHandUnwieldAction = 170;
constexpr int32_t kBowBackUnwieldAction = 174;
constexpr int32_t kBowUnwieldAction = 172;
constexpr int32_t kBowUnwieldSound = 85;
constexpr int32_t kShieldUnwieldSound = 87;
constexpr int32_t kBowBackWieldAction = 173;
constexpr int32_t kBowWieldAction = 171;
constexpr int32_t kBowWieldSound = 84;
constexpr int32_t kShieldWieldAction = 169;
constexpr int32_t kShieldWieldSound = 86;

// A two-handed type without kItemFlagTwoHands counts as one-handed here. Types not listed, such as
// pistols and muskets, give 0.
int32_t weapon_class_of(const script::ItemKind& kind)
{
    switch (kind.get_type()) {
    case script::kItemTypeOneHanded:
        return kClassOneHanded;
    case script::kItemTypeTwoHanded:
        return kind.has_flag(kItemFlagTwoHands) ? kClassTwoHanded : kClassOneHanded;
    case script::kItemTypePolearm:
        return kClassPolearm;
    case script::kItemTypeBow:
        return kClassBow;
    case script::kItemTypeCrossbow:
    case script::kItemTypeThrown:
        return kClassCrossbowOrThrown;
    case script::kItemTypeShield:
        return kClassShield;
    default:
        return 0;
    }
}

}  // namespace

// Changes only the kind; the slot's data word stays as it was and has to be set through
// set_item_slot_data. Setting the kind already there does nothing, which spares a rebuild of the
// visual. The slot must be a valid index, since it is used unchecked.
void Agent::set_item_slot_kind(int32_t slot, int32_t item_kind)
{
    script::ItemSlot& item = items[static_cast<size_t>(slot)];
    if (item.kind == item_kind)
        return;
    item.kind = item_kind;
    // Emptying a slot must also release the hand that wields it, or the hand would go on pointing
    // at an empty slot.
    for (int32_t hand = 0; hand < kHandCount; ++hand) {
        if (item_kind == -1 && wielded[static_cast<size_t>(hand)] == slot)
            set_wielded_slot(hand, -1);
    }
    if (!is_human())
        return;
    if (entity) {
        // A hand still wielding this slot now holds another kind under the same slot number.
        // Setting the shown slot to -1 makes the two differ, so choose_wield_actions treats it as
        // a fresh wield instead of seeing no change.
        for (int32_t hand = 0; hand < kHandCount; ++hand) {
            if (wielded[static_cast<size_t>(hand)] == slot)
                wielded_shown[static_cast<size_t>(hand)] = -1;
        }
        refresh_equipment();
    } else if (item_kind == -1 && slot < kWeaponSlotCount && item_meshes[static_cast<size_t>(slot)]) {
        // Without an entity there is no visual to rebuild, so a mesh that still exists for an
        // emptied weapon slot is merely hidden.
        item_meshes[static_cast<size_t>(slot)]->set_visibility_mask(kMeshHidden);
    }
}

// The word packs ammunition, modifier and hit points, so the old and new words are compared
// through the slot's getters and only a difference that shows on the body triggers mesh work. An
// empty slot just stores the word.
void Agent::set_item_slot_data(int32_t slot, uint32_t data)
{
    script::ItemSlot& item = items[static_cast<size_t>(slot)];
    if (item.is_empty()) {
        item.word = data;
        return;
    }
    const script::ItemKind* kind = kind_of(item);
    const script::ItemSlot before = item;
    script::ItemSlot after = item;
    after.word = data;
    // The index picks the third block of kWeaponSlotCount entries in item_meshes; without a mesh
    // there, a change of ammunition has nothing to update.
    if (kind && slot < kWeaponSlotCount && item_meshes[static_cast<size_t>(slot + 2 * kWeaponSlotCount)]) {
        const int32_t type = kind->get_type();
        const bool shows_amount = type == script::kItemTypeBow || type == script::kItemTypeCrossbow ||
                                  type == script::kItemTypeThrown || type == script::kItemTypePistol ||
                                  type == script::kItemTypeMusket;
        // Stored before update_quiver_meshes, which gets no argument and so depends on the slot
        // already holding the new amount.
        item.word = data;
        if (shows_amount && before.get_ammo_left() != after.get_ammo_left())
            update_quiver_meshes();
    }
    item.word = data;
    if (!is_human() || !entity || !kind)
        return;
    const bool modifier_changed = before.get_modifier() != after.get_modifier();
    // Only crossing zero counts: a shield going from 40 to 12 hit points keeps its visual, while
    // 12 to 0, or 0 back to 12, rebuilds it.
    const bool shield_broke_or_mended = kind->is_shield() &&
                                        (before.get_current_hit_points() == 0) != (after.get_current_hit_points() == 0);
    if (modifier_changed || shield_broke_or_mended)
        refresh_equipment();
}

void Agent::set_alternate_mode(int32_t slot, int32_t value)
{
    // Must be read before the mode is written: the change is detected by comparing the wielded
    // kind under the old mode with the kind under the new one.
    const script::ItemSlot old_item = get_wielded_item(0);
    alternate_mode[static_cast<size_t>(slot)] = value;
    if (!entity || wielded[0] != slot)
        return;
    const script::ItemSlot new_item = get_wielded_item(0);
    if (new_item.kind == old_item.kind)
        return;
    refresh_equipment();
    const script::ItemKind* new_kind = kind_of(new_item);
    const script::ItemKind* old_kind = kind_of(old_item);
    const bool new_switches = new_kind && new_kind->has_flag(kHighFlagAlternateSwitch);
    const bool old_switches = old_kind && old_kind->has_flag(kHighFlagAlternateSwitch);
    if (!new_switches && !old_switches)
        return;
    // The switch action takes over the upper channel, so an attack in progress is dropped first.
    attack.attack_phase = kAttackIdle;
    // A negative number given to set_action clears by priority: a channel at priority 60 is
    // cleared with -60, one at any other priority with -12.
    const int32_t clear = channels[kUpperChannel].priority() == kSwitchPriority ? kSwitchPriority
                                                                                : kDefaultClearPriority;
    set_action(kUpperChannel, -clear);
    // Judged by the new kind in both directions. If both kinds carry the switch flag, the
    // switch-on action is used; with no new kind, the plain switch-off action 465 results.
    const bool with_capabilities = new_kind && (new_kind->capabilities & kAlternateSwitchCapabilities) != 0;
    if (new_switches)
        set_action(kUpperChannel, with_capabilities ? kSwitchOnAction : kSwitchOnPlainAction);
    else
        set_action(kUpperChannel, with_capabilities ? kSwitchOffAction : kSwitchOffPlainAction);
}

// Looks through the weapon slots whether or not the shield is wielded; one with 0 hit points does
// not count.
bool Agent::has_intact_shield() const
{
    for (int32_t slot = 0; slot < kWeaponSlotCount; ++slot) {
        const script::ItemSlot& item = items[static_cast<size_t>(slot)];
        const script::ItemKind* kind = kind_of(item);
        if (kind && kind->is_shield() && item.get_current_hit_points() != 0)
            return true;
    }
    return false;
}

float Agent::get_equipment_weight() const
{
    float weight = 0.0f;
    float shield_weights = 0.0f;
    int32_t shields = 0;
    for (int32_t slot = 0; slot < kArmourSlotCount; ++slot) {
        const script::ItemSlot& item = items[static_cast<size_t>(slot)];
        const script::ItemKind* kind = kind_of(item);
        if (!kind)
            continue;
        const int32_t type = kind->get_type();
        if (type == script::kItemTypeArrows || type == script::kItemTypeBolts || type == script::kItemTypeThrown ||
            type == script::kItemTypeBullets) {
            // Ammunition weighs by what is left: a quiver of weight 3 with 10 of 30 arrows adds 1.
            // A maximum of 0 adds nothing, which also avoids dividing by zero.
            const int32_t maximum = item.get_max_ammo();
            if (maximum > 0)
                weight += kind->weight * static_cast<float>(item.get_ammo_left()) / static_cast<float>(maximum);
        } else if (type == script::kItemTypeShield) {
            // A broken shield neither weighs anything nor counts towards the number carried.
            if (item.get_current_hit_points() > 0) {
                weight += kind->weight;
                shield_weights += kind->weight;
                ++shields;
            }
        } else {
            weight += kind->weight;
        }
    }
    // A second shield is carried, not worn: it weighs five times over.
    if (shields > 1)
        weight += kExtraShieldWeightFactor * shield_weights;
    return weight;
}

bool Agent::is_couching_lance() const
{
    const ActionChannel& upper = channels[kUpperChannel];
    bool couching = false;
    for (int32_t action : kCouchedLanceActions)
        couching = couching || upper.action == action;
    // The action alone is not enough: at a blend weight of 0.1 or less the pose barely shows, so
    // it does not count as couching.
    return couching && upper_blend_weight > kCouchedLanceWeight;
}

// Each test can only refuse, so a kick needs all of them passed. Nothing is changed here; starting
// the kick and its cooldown is left to the caller.
bool Agent::can_kick() const
{
    const ActionChannel& upper = channels[kUpperChannel];
    const script::ItemSlot weapon = get_wielded_item(0);
    const script::ItemKind* weapon_kind = kind_of(weapon);
    // A weapon in use keeps the foot down.
    if (weapon_kind && upper.action >= 0) {
        // A ranged weapon blocks the kick in any attack phase but idle, and no setting lifts that.
        // A melee weapon blocks it only in phase 1 of its attack action, and
        // bAllowKickDuringMeleeAttacks lifts that.
        if (weapon_kind->is_ranged_weapon()) {
            if (attack.attack_phase != kAttackIdle)
                return false;
        } else if (decode_attack_action(upper.action).phase == 1 &&
                   !config::settings::battle.bAllowKickDuringMeleeAttacks) {
            return false;
        }
    }
    // So does any action that holds the body.
    for (const ActionChannel& channel : channels) {
        if (channel.priority() >= kKickBlockingPriority)
            return false;
    }
    // One kick at a time.
    if (state_timers[kTimerKickCooldown].get_elapsed_seconds() <= 0.0f)
        return false;
    // A shield raised a good way leaves no foot free.
    return !(get_wielded_item(1).kind >= 0 && !shield_hand_free && melee.block_weight >= kKickBlockWeight);
}

// Compares the slot wielded by each hand with the slot last shown and turns the differences into
// one upper-body action and up to two sounds. Hand 0 is the weapon hand, hand 1 the shield hand.
// Updating wielded_shown makes a second call without a new change return early.
void Agent::choose_wield_actions()
{
    std::array<int32_t, kHandCount> hand_actions{-1, -1};
    std::array<int32_t, kHandCount> hand_sounds{kNoSound, kNoSound};
    bool changed = false;
    for (int32_t hand = 0; hand < kHandCount; ++hand) {
        const size_t h = static_cast<size_t>(hand);
        if (wielded[h] == wielded_shown[h])
            continue;
        changed = true;
        const script::ItemSlot now = wielded[h] >= 0 ? items[static_cast<size_t>(wielded[h])] : script::ItemSlot{};
        const script::ItemKind* now_kind = kind_of(now);
        // Also taken when the wielded slot is empty. The old item is looked up in its slot as it
        // is now, so if that slot was emptied meanwhile, shown is null and the weapon hand gets
        // neither action nor sound.
        if (!now_kind) {
            // Unwield: what the hand showed before goes away.
            const script::ItemKind* shown = wielded_shown[h] >= 0
                                                ? kind_of(items[static_cast<size_t>(wielded_shown[h])])
                                                : nullptr;
            if (hand == 1) {
                if (!shield_hand_free)
                    hand_actions[h] = kShieldHandUnwieldAction;
                // A bow is put away from hand 1 and replaces the general shield-hand action, even
                // when shield_hand_free suppressed that one.
                if (shown && shown->get_type() == script::kItemTypeBow) {
                    const bool on_back = carry_position(*shown) == kBowCarriedOnBack && carry_bits(*shown) == 0;
                    hand_actions[h] = on_back ? kBowBackUnwieldAction : kBowUnwieldAction;
                    hand_sounds[h] = kBowUnwieldSound;
                } else if (shown && shown->is_shield()) {
                    hand_sounds[h] = kShieldUnwieldSound;
                }
            } else if (shown && shown->get_type() != script::kItemTypeThrown) {
                const WieldRule* rule = match_rule(kUnwieldRules, *shown);
                const WieldRule& chosen = rule ? *rule : kUnwieldOther;
                hand_actions[h] = chosen.action;
                hand_sounds[h] = chosen.sound;
            }
        } else if (now_kind->get_type() == script::kItemTypeBow) {
            // Wield.
            const bool on_back = carry_position(*now_kind) == kBowCarriedOnBack && carry_bits(*now_kind) == 0;
            hand_actions[h] = on_back ? kBowBackWieldAction : kBowWieldAction;
            hand_sounds[h] = kBowWieldSound;
        } else if (now_kind->is_shield()) {
            hand_actions[h] = kShieldWieldAction;
            hand_sounds[h] = kShieldWieldSound;
        } else if (hand == 1) {
            hand_actions[h] = kShieldWieldAction;
        } else {
            // A polearm at position 0 with bits 0 fits no row and gets action 153 with sound 76; a
            // one-handed weapon carried the same way gets 143 with 88.
            const WieldRule* rule = match_rule(kWieldRules, *now_kind);
            const WieldRule& chosen = rule ? *rule
                                           : (now_kind->get_type() == script::kItemTypePolearm ? kWieldPolearm
                                                                                               : kWieldOther);
            hand_actions[h] = chosen.action;
            hand_sounds[h] = chosen.sound;
        }
        // The hand now shows what it wields.
        wielded_shown[h] = wielded[h];
    }
    if (!changed)
        return;
    // A reload stops; the new wield action and its sounds start.
    const int32_t upper_action = channels[kUpperChannel].action;
    for (int32_t reload : kReloadActions) {
        if (upper_action == reload) {
            set_action(kUpperChannel, -static_cast<int32_t>(kReloadClearPriority | kUnmarkedClear));
            break;
        }
    }
    // The upper channel takes one action, so the weapon hand's wins and the shield hand's is used
    // only when the weapon hand has none. The sounds of both hands still play.
    const int32_t action = hand_actions[0] >= 0 ? hand_actions[0] : hand_actions[1];
    if (action >= 0)
        set_action(kUpperChannel, action);
    // No rattle of arms while the agents are being equipped at the start.
    if (mission()->start_timer.get_elapsed_seconds() > kWieldSoundQuietSeconds) {
        for (int32_t sound : hand_sounds) {
            if (sound != kNoSound)
                play_local_sound(sound, (position + visual_offset).to_vec3(), 1.0f);
        }
    }
    // The weapon class follows the wielded shield and weapon.
    weapon_class = 0;
    const script::ItemSlot shield = get_wielded_item(1);
    const script::ItemSlot weapon = get_wielded_item(0);
    // The second hand decides first: sword and shield give 4096, not 2. The weapon is consulted
    // only when that hand has no kind, so a second-hand item of class 0 leaves the class at 0.
    if (const script::ItemKind* kind = kind_of(shield))
        weapon_class = weapon_class_of(*kind);
    else if (const script::ItemKind* weapon_kind = kind_of(weapon))
        weapon_class = weapon_class_of(*weapon_kind);
    // An attack or defence begun with the previous items must not carry on with the new ones.
    attack.attack_phase = kAttackIdle;
    attack.defend_phase = 0;
}

// The order matters: the visual is rebuilt before the wielded items are refreshed, and the
// player's own item and armour meshes are adjusted last, so that the first-person restriction
// applies to the new meshes. The callers above make sure that an entity exists.
void Agent::refresh_equipment()
{
    rebuild_visual();
    refresh_wielded_items();
    if (index == mission()->player_agent) {
        attach_item_meshes();
        if (mission()->first_person_view)
            restrict_armour_meshes();
        else
            show_armour_meshes();
    }
}

}  // namespace zyn::mission
