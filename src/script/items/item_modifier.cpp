/*
 * Holds the item modifiers in one fixed table, which read_item_modifiers fills in id order and
 * get_item_modifier reads, with an id out of range turned into 0.
 */
#include "script/items/item_modifier.h"

#include "core/files/text_file_reader.h"

namespace zyn::script {

std::array<ItemModifier, kItemModifierCount>& item_modifiers()
{
    // Built on the first call, so entries not yet read have the defaults.
    static std::array<ItemModifier, kItemModifierCount> modifiers;
    return modifiers;
}

void read_item_modifier(core::TextFileReader& reader, ItemModifier& modifier)
{
    reader.read_string(modifier.id);
    reader.read_string(modifier.name);
    modifier.name.underscores_to_spaces();
    reader.read_float(modifier.price_factor);
    reader.read_float(modifier.rarity);
}

void read_item_modifiers(core::TextFileReader& reader)
{
    for (ItemModifier& modifier : item_modifiers())
        read_item_modifier(reader, modifier);
}

const ItemModifier& get_item_modifier(int32_t id)
{
    return item_modifiers()[static_cast<size_t>(is_valid_item_modifier(id) ? id : 0)];
}

}  // namespace zyn::script
