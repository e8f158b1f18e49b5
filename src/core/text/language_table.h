#pragma once
// The texts of the user interface by key ("ui_strength", the ids of module
// records) in the chosen language. The table is filled from every file of
// "languages/<code>/" below the program's folder and then below the current
// module's folder, so module entries replace the program's. Main thread only.
//
// Language file line: key|text, with an optional UTF-8 byte-order mark on the
// first line, a double quote before the '|' dropped, the text optionally in
// double quotes, and the two characters '\' 'n' standing for a line feed.

#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "core/text/engine_string.h"

namespace zyn::core {

class LanguageTable {
public:
    // Lines are read in pieces of at most this many bytes less one; each
    // piece counts as a line.
    static constexpr int32_t kLineBufferBytes = 5000;

    // The stored text; on a miss the shared miss marker, which becomes
    // "STR NOT FOUND: <key>". The reference stays valid until the next miss
    // or the next change of the table.
    const EngineString& localize(const EngineString& key);
    // The stored text or null; nothing is logged or rewritten.
    [[nodiscard]] const EngineString* find_text(const EngineString& key) const;
    // For a translated text used as a printf format with the original text's
    // arguments: the translation when its conversions match the original's,
    // otherwise (logged once per key) or when the key is missing, the original.
    [[nodiscard]] const char* find_format(const EngineString& key, const char* original) const;

    // Adds every entry of every file of "<base>languages/<language>/"; the
    // base ends in a separator or is empty (the program's folder).
    void load_language_files(const EngineString& base_path);
    // select_language, then the program's files again (entries replaced, not emptied).
    void reload_base();
    // Switches to the code: empties the table, remembers the code in
    // language.txt and loads the program's and the module's files.
    void set_language(const EngineString& code);
    // Empties the texts, the written keys and the language.
    void clear();
    // 0.65 for "cns", 0.3 for "cnt", 0.5 for "ja", else 1.
    [[nodiscard]] float get_font_scale() const;

    // The language template writer: key|text and a line feed, once per key,
    // and never for a text that begins with "{!}" (not for translation).
    void write_template_line(std::FILE* file, const EngineString& key, const EngineString& text);
    // The key's written flag, made false when missing.
    bool& mark_written(const EngineString& key);
    // Forgets every key written, so that the next template writes them again.
    void clear_written_keys() { m_written_keys.clear(); }

    [[nodiscard]] const EngineString& language() const { return m_language; }
    void set_language_code(const EngineString& code) { m_language = code; }
    [[nodiscard]] int32_t size() const { return static_cast<int32_t>(m_texts.size()); }

private:
    void load_language_file(const std::string& path);
    void store_line(const char* line, int32_t length, bool first_line);

    std::unordered_map<EngineString, EngineString, EngineStringHash> m_texts;
    std::unordered_map<EngineString, bool, EngineStringHash> m_written_keys;
    EngineString m_missing_text = "STR NOT FOUND";
    EngineString m_language;  // the language folder's name, e.g. "en"; empty until chosen
};

// The one table; built before the game context.
LanguageTable& language_table();

// language_table().localize(key).
const EngineString& localize(const EngineString& key);
// Chooses the language at start: language.txt of the application-data
// folder, else the registry value "Language", else "en"; a language.txt that
// did not open is then written with the code.
void select_language();
// Appends the language folders of the program and then of the current
// module, each name once, in folder order.
void list_languages(std::vector<EngineString>& codes);

}  // namespace zyn::core
