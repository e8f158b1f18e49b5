#pragma once
// InfoPage: one of the module's info pages (info_pages.txt), the
// encyclopedia entries the notes window always lists. The Game holds them
// in file order; their notes, which scripts write, live in
// Game::info_page_notes beside them (saved with the game).
//
// info_pages.txt: <word> <word> <version>, then <count> and per page:
//   <string id> <name> <text>
// '_' in the name and the text stands for a blank.

#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"

namespace zyn::core {
class TextFileReader;
}

namespace zyn::campaign {

struct InfoPage {
    core::EngineString id;
    core::EngineString name;
    core::EngineString text;

    // The id, the name and the text as tokens; blanks for '_' in the name
    // and the text, never in the id.
    void read(core::TextFileReader& reader);
    // The language's text for the id, else the name.
    [[nodiscard]] core::EngineString get_name() const;
    // The language's text for "<id>_text", else the text.
    [[nodiscard]] core::EngineString get_text() const;
};

// Reads the count and the pages (the header is the loader's), replacing
// `pages`; the count read. A negative count reads none, with one warning.
int32_t read_info_pages(core::TextFileReader& reader, std::vector<InfoPage>& pages);
// <module_path>info_pages.txt: a missing file ends the program with
// "Unable to open file <path>".
int32_t load_info_pages_file(const core::EngineString& module_path, std::vector<InfoPage>& pages);

}  // namespace zyn::campaign
