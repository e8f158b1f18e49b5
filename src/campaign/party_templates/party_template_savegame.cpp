/*
 * Saves and restores what play changes in the module's templates: three counters and the slot
 * values. A single template function lists the fields, and the Io type it is instantiated with
 * decides whether a call writes or reads, so the two directions cannot differ in order.
 */
#include "campaign/party_templates/party_template.h"

#include "campaign/savegame/record_list_field.h"
#include "campaign/savegame/slot_values_field.h"
#include "core/files/savegame_fields.h"

namespace zyn::campaign {

namespace {

// The one field order of a template's savegame record: what changes during play.
template <class Io>
bool transfer_party_template(Io& io, PartyTemplate& party_template, int32_t /*stored*/)
{
    io.i32(party_template.spawned_count);
    io.i32(party_template.removed_count);
    io.i32(party_template.third_count);
    // The slot values go last, and their result is the only one that can refuse the record.
    return transfer_slot_values(io, party_template.slots);
}

}  // namespace

void write_party_templates_state(core::FileStreamBase& writer)
{
    core::SaveFieldWriter io(writer);
    (void)transfer_record_list(io, party_templates(), "party_templates",
                               transfer_party_template<core::SaveFieldWriter>);
}

bool read_party_templates_state(core::FileStreamBase& reader)
{
    core::SaveFieldReader io(reader);
    return transfer_record_list(io, party_templates(), "party_templates",
                                transfer_party_template<core::SaveFieldReader>);
}

}  // namespace zyn::campaign
