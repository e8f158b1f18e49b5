/*
 * Reads the module's quests from quests.txt and settles the texts shown for them. Loading opens
 * the file, consumes the header and passes the reader to the record loop, which has each quest
 * read itself. The displayed title and text are copied from the language table at that moment, so
 * the table must be filled before the quests are loaded.
 */
#include "campaign/quests/quest.h"

#include "campaign/loading/record_list_reading.h"
#include "core/files/text_file_reader.h"
#include "core/text/language_table.h"
#include "script/loading/module_file_frame.h"

namespace zyn::campaign {

void Quest::read(core::TextFileReader& reader)
{
    reader.read_string(string_id);
    reader.read_string(name);
    name.underscores_to_spaces();
    reader.read_uint(flags);
    reader.read_string(text);
    text.underscores_to_spaces();
    // With the string id "abc" the text is looked up under "abc_text" and the title under "abc".
    const core::EngineString* localised_text = core::language_table().find_text(string_id.concat_cstr("_text"));
    display_text = localised_text != nullptr ? *localised_text : text;
    const core::EngineString* localised_name = core::language_table().find_text(string_id);
    display_name = localised_name != nullptr ? *localised_name : name;
}

bool Quest::has_status_bit(int32_t bit) const
{
    // The check also keeps the shift below within the word's width. Bit 8 tests mask 0x100, bit 12
    // mask 0x1000.
    if (bit < kFirstQuestStatusBit || bit > kLastQuestStatusBit)
        return false;
    return (status & (1u << bit)) != 0;
}

int32_t read_quests(core::TextFileReader& reader, std::vector<Quest>& quests)
{
    return read_record_list(reader, quests, "quest",
                            [](core::TextFileReader& file, Quest& quest, int32_t, int32_t) { quest.read(file); });
}

int32_t load_quests_file(const core::EngineString& module_path, std::vector<Quest>& quests)
{
    core::TextFileReader reader;
    script::open_module_file(reader, module_path, "quests.txt");
    script::read_file_header(reader);
    return read_quests(reader, quests);
}

}  // namespace zyn::campaign
