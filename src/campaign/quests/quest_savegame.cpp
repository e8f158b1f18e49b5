/*
 * Saves and restores the part of each quest that changes during play, using one field list for
 * writer and reader. The displayed title and text are stored as well, so a loaded game shows the
 * wording it was saved with and not what the language table gave when the module was read.
 */
#include "campaign/quests/quest.h"

#include "campaign/savegame/record_list_field.h"
#include "campaign/savegame/slot_values_field.h"
#include "core/files/savegame_fields.h"

namespace zyn::campaign {

namespace {

// The one field order of a quest's savegame record.
template <class Io>
bool transfer_quest(Io& io, Quest& quest, int32_t /*stored*/)
{
    io.u32(quest.status);
    // progress_b goes before progress_a, the reverse of their order in Quest; swapping the lines
    // would exchange the two values in existing saves.
    io.i32(quest.progress_b);
    io.i32(quest.progress_a);
    io.f32(quest.progress_value);
    io.string(quest.display_name);
    io.string(quest.display_text);
    io.string(quest.script_text);
    quest.string_slots.transfer(io);
    return transfer_slot_values(io, quest.slots);
}

}  // namespace

void write_quests_state(core::FileStreamBase& writer, const std::vector<Quest>& quests)
{
    core::SaveFieldWriter io(writer);
    // The writer only reads the fields.
    (void)transfer_record_list(io, const_cast<std::vector<Quest>&>(quests), "quests",
                               transfer_quest<core::SaveFieldWriter>);
}

bool read_quests_state(core::FileStreamBase& reader, std::vector<Quest>& quests)
{
    core::SaveFieldReader io(reader);
    return transfer_record_list(io, quests, "quests", transfer_quest<core::SaveFieldReader>);
}

}  // namespace zyn::campaign
