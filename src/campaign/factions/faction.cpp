/*
 * Reads the module's factions from text and settles which name a faction shows. The loader opens
 * the file and takes its header, the list reader takes the count, and each record is then parsed
 * by the faction itself. Fields are read strictly in file order, so a change to one read shifts
 * what all later ones receive.
 */
#include "campaign/factions/faction.h"

#include "campaign/loading/record_list_reading.h"
#include "core/files/text_file_reader.h"
#include "core/text/language_table.h"
#include "script/loading/module_file_frame.h"
#include "script/records/record_warning.h"

namespace zyn::campaign {

void Faction::read(core::TextFileReader& reader, int32_t faction_count, int32_t index)
{
    reader.read_string(string_id);
    reader.read_string(name);
    name.underscores_to_spaces();
    reader.read_uint(flags);
    uint32_t argb = 0;
    reader.read_uint(argb);
    set_colour(argb);
    relations.fill(0.0f);
    // Needs faction_count to be at most kMaxFactionCount, the limit read_factions hands to the
    // list reader. Relations past the count keep the 0 filled in above.
    for (int32_t i = 0; i < faction_count; ++i)
        reader.read_float(relations[static_cast<size_t>(i)]);
    reader.read_int(rank_count);
    if (rank_count < 0) {
        script::warn_about_record(reader, "faction", index, string_id, "rank count %d is negative; read as none",
                                  rank_count);
        rank_count = 0;
    }
    // One name at a time: a count the file cannot hold ends at its end, not in a reservation.
    ranks.clear();
    for (int32_t i = 0; i < rank_count; ++i) {
        core::EngineString rank;
        reader.read_string(rank);
        ranks.push_back(rank);
    }
    factor = 1.0f;
}

// The reference points either into the language table or at this faction's own name, so a later
// set_name can change what a caller still holds.
const core::EngineString& Faction::get_name() const
{
    if (custom_name)
        return name;
    const core::EngineString* text = core::language_table().find_text(string_id);
    return text != nullptr ? *text : name;
}

void Faction::set_name(const core::EngineString& text)
{
    name = text;
    // Without the flag, get_name would prefer the language's text for the id and the new name
    // would stay hidden.
    custom_name = 1;
}

int32_t read_factions(core::TextFileReader& reader, std::vector<Faction>& factions)
{
    return read_record_list(
        reader, factions, "factions",
        [](core::TextFileReader& file, Faction& faction, int32_t count, int32_t index) {
            faction.read(file, count, index);
        },
        kMaxFactionCount);
}

int32_t load_factions_file(const core::EngineString& module_path, std::vector<Faction>& factions)
{
    core::TextFileReader reader;
    script::open_module_file(reader, module_path, "factions.txt");
    // Must come before read_factions, which expects the reader to stand at the count.
    script::read_file_header(reader);
    return read_factions(reader, factions);
}

}  // namespace zyn::campaign
