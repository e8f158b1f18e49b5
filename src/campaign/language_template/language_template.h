#pragma once
// The language template for translators: one file per kind of translatable
// record (troops.csv, parties.csv, ... game_menus.csv), each line a key and
// its text as the language files hold them ("key|text"), in the kind's
// record order. The plain mode writes the texts as the game shows them now;
// the marking mode keeps the current language's translations and marks
// every text it lacks with "{***}". A text beginning with "{!}" is never
// written, and a key is written once, by its first record, in any file of
// the run. The player's troop and party and the parties made in play from
// templates are left out.

#include <string>

namespace zyn::campaign {

constexpr int32_t kLanguageTemplatePlain = 0;
constexpr int32_t kLanguageTemplateMarking = 1;  // untranslated texts get "{***}"
constexpr const char* kLanguageTemplateFolder = "new_language";

// Writes the files into the folder (made when missing). Needs the
// campaign's Game; without one nothing is written. False, with a warning
// naming the file, when a file could not be made or written whole (the
// others are still written).
bool write_language_template(int32_t mode, const std::string& folder);
// Into "new_language" of the current folder.
bool generate_language_template(int32_t mode);

}  // namespace zyn::campaign
