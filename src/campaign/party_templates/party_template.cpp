/*
 * Keeps the party templates in one list shared by the whole program, where a template's id is its
 * index. Loading opens the module's file, reads its header and then the records, and finally gives
 * the scripts the new count. The spawn and removal counters are not in the file and start at zero
 * with each record read.
 */
#include "campaign/party_templates/party_template.h"

#include "campaign/loading/record_list_reading.h"
#include "core/files/text_file_reader.h"
#include "core/text/language_table.h"
#include "script/interpreter/script_host.h"
#include "script/loading/module_file_frame.h"

namespace zyn::campaign {

std::vector<PartyTemplate>& party_templates()
{
    static std::vector<PartyTemplate> templates;
    return templates;
}

PartyTemplate* find_party_template(int32_t id)
{
    std::vector<PartyTemplate>& templates = party_templates();
    return id >= 0 && static_cast<size_t>(id) < templates.size() ? &templates[static_cast<size_t>(id)] : nullptr;
}

void PartyTemplate::read(core::TextFileReader& reader)
{
    reader.read_string(string_id);
    reader.read_string(name);
    name.underscores_to_spaces();
    reader.read_uint64(flags);
    reader.read_int(menu);
    reader.read_int(faction);
    reader.read_int(personality);
    for (TemplateStack& stack : stacks) {
        // Reset first, so that an empty stack keeps the default minimum, maximum and flags and not
        // those of an earlier load.
        stack = TemplateStack{};
        reader.read_int(stack.troop);
        // An empty stack is the troop alone in the file.
        if (stack.troop < 0)
            continue;
        reader.read_int(stack.minimum);
        reader.read_int(stack.maximum);
        reader.read_uint(stack.flags);
    }
    clear_counters();
}

// The language table's text for string_id wins; the name from the file is used when there is none.
const core::EngineString& PartyTemplate::get_display_name() const
{
    const core::EngineString* text = core::language_table().find_text(string_id);
    return text != nullptr ? *text : name;
}

void PartyTemplate::clear_counters()
{
    spawned_count = 0;
    removed_count = 0;
    third_count = 0;
}

// The scripts' template check follows the templates read.
int32_t read_party_templates(core::TextFileReader& reader)
{
    const int32_t read = read_record_list(reader, party_templates(), "party template",
                                          [](core::TextFileReader& file, PartyTemplate& party_template, int32_t,
                                             int32_t) { party_template.read(file); });
    // Taken from the list itself and not from the reader's result, so it matches the ids
    // find_party_template accepts.
    script::script_record_counts().party_templates = static_cast<int32_t>(party_templates().size());
    return read;
}

int32_t load_party_templates_file(const core::EngineString& module_path)
{
    core::TextFileReader reader;
    script::open_module_file(reader, module_path, "party_templates.txt");
    script::read_file_header(reader);
    return read_party_templates(reader);
}

}  // namespace zyn::campaign
