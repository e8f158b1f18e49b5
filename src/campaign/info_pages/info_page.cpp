/*
 * Reads the info pages from the module's file and answers their shown name and text, asking the
 * language table first and falling back to what was read. Loading runs from the file's header
 * through the shared record list reader to each page's own read.
 */
#include "campaign/info_pages/info_page.h"

#include "campaign/loading/record_list_reading.h"
#include "core/files/text_file_reader.h"
#include "core/text/language_table.h"
#include "script/loading/module_file_frame.h"

namespace zyn::campaign {

void InfoPage::read(core::TextFileReader& reader)
{
    reader.read_string(id);
    reader.read_string(name);
    reader.read_string(text);
    // The id keeps its underscores because it is the key the language table is asked with.
    name.underscores_to_spaces();
    text.underscores_to_spaces();
}

core::EngineString InfoPage::get_name() const
{
    const core::EngineString* localised = core::language_table().find_text(id);
    return localised != nullptr ? *localised : name;
}

core::EngineString InfoPage::get_text() const
{
    // A page with id "ip_morale" looks up its text under "ip_morale_text".
    const core::EngineString* localised = core::language_table().find_text(id.concat_cstr("_text"));
    return localised != nullptr ? *localised : text;
}

int32_t read_info_pages(core::TextFileReader& reader, std::vector<InfoPage>& pages)
{
    return read_record_list(reader, pages, "info page",
                            [](core::TextFileReader& file, InfoPage& page, int32_t, int32_t) { page.read(file); });
}

int32_t load_info_pages_file(const core::EngineString& module_path, std::vector<InfoPage>& pages)
{
    core::TextFileReader reader;
    script::open_module_file(reader, module_path, "info_pages.txt");
    script::read_file_header(reader);
    return read_info_pages(reader, pages);
}

}  // namespace zyn::campaign
