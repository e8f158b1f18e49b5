#pragma once
// Which of an agent's four weapon slots takes an item it picks up or is
// given, and how ammunition merges into ammunition it carries. The mission
// places the item (Mission::give_item_to_agent, mission_items.cpp); these
// rules decide where, so they can be read and tested on their own.

#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::script {
struct ItemSlot;
}

namespace zyn::mission {

class Agent;

struct ItemSlotChoice {
    int32_t slot = -1;   // 0..3; -1 when no slot takes the item
    bool merge = false;  // the rounds join the ammunition already in the slot
};

// The item type of a slot's item; 0 for an empty slot or an unknown kind.
[[nodiscard]] int32_t item_type_of(const script::ItemSlot& slot);
// Ammunition with rounds to count: arrows, bolts, thrown weapons, bullets.
[[nodiscard]] bool is_ammunition_type(int32_t type);
// Whether ammunition of that item type fits a launcher of that type:
// arrows a bow, bolts a crossbow, bullets a pistol or musket.
[[nodiscard]] bool ammunition_fits(int32_t ammunition_type, int32_t launcher_type);
// The slot an item goes to, in order: ammunition like it with room for
// every round picked; the first empty slot (else the last spent or broken
// one before it); ammunition like it with some room; the wielded shield for
// a shield; the weapon hand's item (ammunition only with two rounds or
// more, and in place of its own launcher only when another one is carried).
[[nodiscard]] ItemSlotChoice choose_item_slot(const Agent& agent, const script::ItemSlot& item);
// The rounds spent in the slot an item merges into: every round picked up
// fills a spent one, none beyond the full count.
[[nodiscard]] int32_t merged_spent_rounds(const script::ItemSlot& held, const script::ItemSlot& picked);

// The localised message of the key with the item's name in place of its
// first %s (an ammunition's underscores shown as blanks). The text is module
// data, so it is never used as a format.
[[nodiscard]] core::EngineString item_message(const char* key, const script::ItemSlot& item, bool ammunition);

}  // namespace zyn::mission
