// The Game's services over the items troops carry: the player's new item,
// items added to and taken from a troop, and the abundance of every item
// kind in merchants' stock.

#include "campaign/game.h"
#include "core/log/log.h"
#include "core/text/language_table.h"
#include "script/items/item_kind.h"
#include "script/items/item_modifier.h"
#include "script/items/item_slot.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"

namespace zyn::campaign {

namespace {

constexpr uint32_t kItemMessageColor = 0xff80ff80;
constexpr uint32_t kRefusalMessageColor = 0xffff8080;

// The slot as a fresh item of that kind and modifier would fill it.
void fill_slot(script::ItemSlot& slot, int32_t item, int32_t modifier)
{
    slot = script::ItemSlot(item, 0);
    slot.init_amount();
    if (modifier >= 0 && modifier <= script::kMaxItemModifier)
        slot.set_modifier(modifier);
}

// The item's name as the player reads it: the language's text for its id,
// else the name it was given.
const core::EngineString& item_display_name(const script::ItemKind& kind)
{
    if (const core::EngineString* text = core::language_table().find_text(kind.id))
        return *text;
    return kind.name;
}

// The language's text for the key used as a format of one text argument;
// a translation whose conversions differ falls back to the original.
core::EngineString format_message(const char* key, const char* original, const core::EngineString& argument)
{
    const char* pattern = core::language_table().find_format(core::EngineString(key), original);
    return core::EngineString::format(pattern, argument.c_str());
}

}  // namespace

bool Game::give_item_to_player(int32_t item, int32_t modifier)
{
    script::Troop* troop = find_troop(player_troop);
    const script::ItemKind* kind = script::find_item_kind(item);
    if (troop == nullptr || kind == nullptr) {
        core::log_warning("The player's troop %d cannot take item %d: no such troop or item.", player_troop, item);
        return false;
    }
    const int32_t slot = troop->find_free_inventory_slot();
    if (slot < 0) {
        // A full inventory keeps what it holds: nothing the player carries
        // is replaced behind their back.
        ui::ui_manager().queue_message(format_message("ui_inventory_full", "Your inventory is full: %s was not taken.",
                                                      item_display_name(*kind)),
                                       kRefusalMessageColor);
        return false;
    }
    fill_slot(troop->inventory[static_cast<size_t>(slot)], item, modifier);
    if (show_gold_changes != 0)
        ui::ui_manager().queue_message(format_message("ui_got_item_value", "Got %s.", item_display_name(*kind)),
                                       kItemMessageColor);
    return true;
}

int32_t Game::add_items_to_troop(int32_t troop_id, int32_t item, int32_t count)
{
    script::Troop* troop = find_troop(troop_id);
    if (troop == nullptr)
        return 0;
    const int32_t capacity = troop->get_inventory_capacity();
    int32_t placed = 0;
    for (int32_t i = 0; i < capacity && placed < count; ++i) {
        script::ItemSlot& slot = troop->inventory[static_cast<size_t>(i)];
        if (!slot.is_empty())
            continue;
        fill_slot(slot, item, 0);
        ++placed;
    }
    return placed;
}

int32_t Game::remove_items_from_troop(int32_t troop_id, int32_t item, int32_t count, int32_t& value)
{
    value = 0;
    script::Troop* troop = find_troop(troop_id);
    if (troop == nullptr)
        return 0;
    int32_t removed = 0;
    auto take = [&](script::ItemSlot& slot) {
        if (removed >= count || slot.kind != item)
            return;
        value += slot.get_price();
        slot.kind = -1;
        ++removed;
    };
    const int32_t capacity = troop->get_inventory_capacity();
    for (int32_t i = 0; i < capacity; ++i)
        take(troop->inventory[static_cast<size_t>(i)]);
    for (script::ItemSlot& slot : troop->equipment)
        take(slot);
    return removed;
}

void Game::set_abundance_factors(float factor)
{
    const int32_t count = script::item_kind_count();
    for (int32_t i = 0; i < count; ++i)
        script::find_item_kind(i)->abundance_multiplier = factor;
}

}  // namespace zyn::campaign
