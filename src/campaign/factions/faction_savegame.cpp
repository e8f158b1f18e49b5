#include "campaign/factions/faction.h"

#include "campaign/savegame/record_list_field.h"
#include "campaign/savegame/slot_values_field.h"
#include "core/files/savegame_fields.h"

namespace zyn::campaign {

namespace {

// The one field order of a faction's savegame record; `stored` is the count
// of factions the file holds, the number of relations each one keeps.
template <class Io>
bool transfer_faction(Io& io, Faction& faction, int32_t stored)
{
    if (!transfer_slot_values(io, faction.slots))
        return false;
    // At most the module's count of factions, which a faction's relations hold.
    for (int32_t i = 0; i < stored; ++i)
        io.f32(faction.relations[static_cast<size_t>(i)]);
    io.string(faction.name);
    io.u8(faction.custom_name);
    io.u32(faction.colour);
    int32_t unused = 0;  // written as 0, ignored when read
    io.i32(unused);
    faction.string_slots.transfer(io);
    return true;
}

}  // namespace

void write_factions_state(core::FileStreamBase& writer, const std::vector<Faction>& factions)
{
    core::SaveFieldWriter io(writer);
    // The writer only reads the fields.
    (void)transfer_record_list(io, const_cast<std::vector<Faction>&>(factions), "factions",
                               transfer_faction<core::SaveFieldWriter>);
}

bool read_factions_state(core::FileStreamBase& reader, std::vector<Faction>& factions)
{
    core::SaveFieldReader io(reader);
    return transfer_record_list(io, factions, "factions", transfer_faction<core::SaveFieldReader>);
}

}  // namespace zyn::campaign
