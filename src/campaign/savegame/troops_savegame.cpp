/*
 * Writes and reads the troops' part of the state block, followed by the maximum level of each
 * skill. For each troop the progress comes first, then the belongings if the troop is a hero or
 * the layout keeps regular inventories, then the troop class. Shared transfer templates fix the
 * field order for both directions. The reader works directly on the live troops, so a refusal
 * partway through leaves the earlier ones already overwritten.
 */
#include "campaign/savegame/troops_savegame.h"

#include <algorithm>

#include "campaign/savegame/game_fields_savegame.h"
#include "campaign/savegame/module_records_savegame.h"
#include "campaign/savegame/slot_values_field.h"
#include "config/campaign_settings.h"
#include "core/files/file_stream.h"
#include "core/files/savegame_fields.h"
#include "core/log/log.h"
#include "script/items/item_kind.h"
#include "script/records/skill.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

// A field with all its bits set stands for -1, so site 65535 and entry 255 cannot be stored as
// numbers of their own.
constexpr uint32_t kSiteMask = 0xFFFF;
constexpr int32_t kEntryShift = 16;
constexpr uint32_t kEntryMask = 0xFF;

// What a troop keeps beyond its module record: the stored form of its
// progress, in the file's order up to the inventories.
template <class Io>
void transfer_progress(Io& io, script::Troop& troop)
{
    (void)transfer_slot_values(io, troop.slots);
    for (int32_t& value : troop.attributes)
        io.i32(value);
    for (float& value : troop.proficiencies)
        io.f32(value);
    for (uint32_t& word : troop.skills)
        io.u32(word);
    troop.string_slots.transfer(io);
    io.u64(troop.flags);
    // Site 5 with entry 2 packs to 5 + 2 * 65536 = 131077. A value of -1 is cut by its mask to
    // 0xFFFF or 0xFF, which keeps a negative site from spilling into the entry's bits.
    int32_t place = static_cast<int32_t>((static_cast<uint32_t>(troop.site) & kSiteMask) |
                                         ((static_cast<uint32_t>(troop.entry) & kEntryMask) << kEntryShift));
    io.i32(place);
    // Reverses the packing: 131077 gives site 5 from the low 16 bits and entry 2 from the next 8.
    // The writer skips this, so its troops keep their values.
    if (Io::kReading) {
        const uint32_t site = static_cast<uint32_t>(place) & kSiteMask;
        const uint32_t entry = (static_cast<uint32_t>(place) >> kEntryShift) & kEntryMask;
        troop.site = site == kSiteMask ? -1 : static_cast<int32_t>(site);
        troop.entry = entry == kEntryMask ? -1 : static_cast<int32_t>(entry);
    }
    io.i32(troop.attribute_points);
    io.i32(troop.skill_points);
    io.i32(troop.proficiency_points);
    io.i32(troop.level);
}

template <class Io>
void transfer_item_slot(Io& io, script::ItemSlot& slot)
{
    io.i32(slot.kind);
    io.u32(slot.word);
}

template <class Io>
void transfer_belongings(Io& io, script::Troop& troop)
{
    io.i32(troop.gold);
    io.i32(troop.experience);
    io.f32(troop.hit_points);
    io.i32(troop.faction);
    for (script::ItemSlot& slot : troop.inventory)
        transfer_item_slot(io, slot);
    for (script::ItemSlot& slot : troop.equipment)
        transfer_item_slot(io, slot);
    for (uint64_t& word : troop.face_key_1)
        io.u64(word);
    io.u8(troop.renamed);
    // When reading, this tests the byte just taken from the file. A troop stored without the mark
    // has no names there and keeps the ones it already has.
    if (troop.renamed != 0) {
        io.string(troop.name);
        io.string(troop.plural_name);
    }
}

// The items index the module's table; a faction is looked up by its id where
// it is used, as the module's own troop file leaves it.
bool belongings_are_valid(const script::Troop& troop, int32_t index)
{
    const int32_t item_kinds = script::item_kind_count();
    // With 3 item kinds, -1 to 2 pass and 3 is refused.
    auto valid_slot = [item_kinds](const script::ItemSlot& slot) { return slot.kind >= -1 && slot.kind < item_kinds; };
    if (!std::all_of(troop.inventory.begin(), troop.inventory.end(), valid_slot) ||
        !std::all_of(troop.equipment.begin(), troop.equipment.end(), valid_slot)) {
        core::log_warning("Load error: troop %d holds an item kind the module does not have", index);
        return false;
    }
    return true;
}

}  // namespace

void write_troops_state(core::FileStreamBase& writer, const SaveLayout& layout)
{
    core::SaveFieldWriter io(writer);
    int32_t count = script::troop_count();
    io.i32(count);
    for (int32_t i = 0; i < count; ++i) {
        script::Troop& troop = script::get_troop(i);
        transfer_progress(io, troop);
        // The reader repeats this test to know whether belongings follow, so the layout given here
        // must be the one recorded in the same file.
        if (troop.is_hero() || layout.has_regular_inventories())
            transfer_belongings(io, troop);
        io.i32(troop.troop_class);
    }
    for (script::Skill& skill : script::skills())
        io.i32(skill.max_level);
}

bool read_troops_state(core::FileStreamBase& reader, const SaveLayout& layout)
{
    core::SaveFieldReader io(reader);
    int32_t stored = 0;
    io.i32(stored);
    if (!io.is_ok() || !check_stored_count(stored, script::troop_count(), "troops"))
        return false;
    const bool keep_module_inventories = config::settings::campaign.bDontLoadRegularTroopInventories;
    for (int32_t i = 0; i < stored; ++i) {
        script::Troop& troop = script::get_troop(i);
        // Has to run before the hero test below: it brings in the flags the file was written with,
        // and these decide whether belongings follow.
        transfer_progress(io, troop);
        if (troop.is_hero() || layout.has_regular_inventories()) {
            if (!troop.is_hero() && keep_module_inventories) {
                // The stored bytes must still be consumed to reach the troop class. They go into a
                // throwaway troop, so the live one keeps its gold, experience, hit points,
                // faction, face and names as well as its items.
                script::Troop passed_over;
                transfer_belongings(io, passed_over);
            } else {
                transfer_belongings(io, troop);
                // Items are checked only after a complete read; a stream that ran short is caught
                // by the test after the troop class.
                if (io.is_ok() && !belongings_are_valid(troop, i))
                    return false;
            }
        }
        io.i32(troop.troop_class);
        if (!io.is_ok())
            return false;
    }
    // No count is stored for the skills, so the table must have the same length as when the file
    // was written. A stored level outside the range is pulled to the nearest limit instead of
    // refusing the load: -3 becomes 0.
    for (script::Skill& skill : script::skills()) {
        io.i32(skill.max_level);
        skill.max_level = std::clamp(skill.max_level, 0, script::kMaxSkillLevel);
    }
    return io.is_ok();
}

}  // namespace zyn::campaign
