/*
 * Keeps one shared table of texts by key for the chosen language and fills it from the files of
 * that language's folder. select_language settles only the code, from language.txt, the registry
 * or a default. Loading lists the folder of that code, cuts each file into line pieces and passes
 * them to store_line, where a later entry replaces an earlier one with the same key. So the code
 * must be set before load_language_files runs, and the folder loaded last wins. A second map holds
 * the keys the template writer has put out.
 */
#include "core/text/language_table.h"

#include <optional>
#include <string>

#include "core/files/current_module.h"
#include "core/log/log.h"
#include "core/text/find_string.h"
#include "core/text/format_check.h"
#include "core/user/registry_store.h"
#include "core/user/user_file_writer.h"
#include "core/user/user_paths.h"
#include "platform/fs/file_system.h"

namespace zyn::core {

namespace {

constexpr const char* kLanguageFileName = "language.txt";
constexpr size_t kLanguageLineBytes = 255;  // language.txt: the first line, at most this long

// "<base>languages\<code>\" as the file layer opens it.
std::string language_folder(const EngineString& base, const EngineString& code)
{
    return platform::resolve_path(std::string(base.c_str()) + "languages\\" + code.c_str());
}

// The file's text as a text-mode read gives it: a carriage return before a
// line feed is dropped.
std::string read_text_mode(const std::string& bytes)
{
    // Only the carriage return directly before a line feed goes: "a\r\r\n" becomes "a\r\n", and a
    // lone one stays in the text.
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        text.push_back(bytes[i]);
    }
    return text;
}

void write_language_file(const EngineString& code)
{
    const EngineString path = get_app_data_path(EngineString(kLanguageFileName));
    if (path.empty())
        return;
    // Two characters, and the third when the code has exactly three; no line break.
    const int32_t count = code.get_length() == 3 ? 3 : 2;
    (void)save_user_file(path, std::string(code.c_str(), static_cast<size_t>(count)));
}

}  // namespace

LanguageTable& language_table()
{
    static LanguageTable table;
    return table;
}

const EngineString& localize(const EngineString& key) { return language_table().localize(key); }

const EngineString& LanguageTable::localize(const EngineString& key)
{
    const auto found = m_texts.find(key);
    if (found != m_texts.end())
        return found->second;
    // The assignment drops the key of the previous miss before the new one is appended. All misses
    // share this one string, so two references kept from two misses both show the later key.
    m_missing_text = "STR NOT FOUND: ";
    m_missing_text.append(key);
    return m_missing_text;
}

const EngineString* LanguageTable::find_text(const EngineString& key) const
{
    const auto found = m_texts.find(key);
    return found == m_texts.end() ? nullptr : &found->second;
}

// The pointer returned is either the caller's own original or points into the table's entry, so it
// must not be kept across a reload, set_language or clear.
const char* LanguageTable::find_format(const EngineString& key, const char* original) const
{
    const EngineString* text = find_text(key);
    if (!text)
        return original;
    // The arguments are the original's: a translation that takes others
    // would read them as the wrong types.
    if (!same_conversion_specifiers(original, text->c_str())) {
        log_warning_once("Translated text %s does not take the arguments of its original; using the original",
                         key.c_str());
        return original;
    }
    return text->c_str();
}

void LanguageTable::store_line(const char* line, int32_t length, bool first_line)
{
    // The length test guards the three reads, and the casts matter because a signed char holding
    // 0xEF would compare as a negative number.
    if (first_line && length > 2 && static_cast<unsigned char>(line[0]) == 0xEF &&
        static_cast<unsigned char>(line[1]) == 0xBB && static_cast<unsigned char>(line[2]) == 0xBF) {
        line += 3;
        length -= 3;
    }
    // The first bar ends the key and later ones belong to the text: "a|b|c" stores "b|c" under
    // "a". A line with no bar, such as a blank one, is skipped.
    int32_t bar = -1;
    for (int32_t i = 0; i < length; ++i) {
        if (line[i] == '|') {
            bar = i;
            break;
        }
    }
    if (bar < 0)
        return;
    EngineString key;
    key.append_bytes(line, bar > 1 && line[bar - 1] == '"' ? bar - 1 : bar);
    int32_t start = bar + 1;
    // The line feed is missing on a last line without one, on a piece cut at the size limit and on
    // one ended by a zero byte, so it is tested for. For a"|"Hi" and a line feed, the bar is at 2,
    // start goes from 3 to 4 and end from 7 to 6, which leaves Hi under the key a. A text that is
    // one lone quote keeps it.
    int32_t end = length > 0 && line[length - 1] == '\n' ? length - 1 : length;
    if (end - start > 1 && line[start] == '"')
        ++start;
    if (end - start > 1 && line[end - 1] == '"')
        --end;
    EngineString text;
    if (end > start)
        text.append_bytes(line + start, end - start);
    text.replace_all(EngineString("\\n"), EngineString("\n"));

    // A repeated key is logged but still takes the new text; this is how a module's entry replaces
    // the program's.
    const auto found = m_texts.find(key);
    if (found != m_texts.end()) {
        log_warning_once("Duplicate language string %s", key.c_str());
        found->second = text;
    } else {
        m_texts.emplace(key, text);
    }
}

void LanguageTable::load_language_file(const std::string& path)
{
    const std::optional<std::string> bytes = platform::read_file(path);
    if (!bytes)
        return;
    const std::string text = read_text_mode(*bytes);
    // Pieces as a fixed line buffer reads them: up to and with a line feed,
    // at most kLineBufferBytes - 1 bytes each. A zero byte ends the piece's text.
    const size_t max_piece = static_cast<size_t>(kLineBufferBytes - 1);
    size_t at = 0;
    bool first_line = true;
    while (at < text.size()) {
        size_t end = at;
        while (end < text.size() && end - at < max_piece) {
            if (text[end++] == '\n')
                break;
        }
        size_t length = end - at;
        // The zero byte shortens only what is stored; the next piece still starts at end, so the
        // bytes between the zero and the line feed are skipped.
        const size_t zero = text.find('\0', at);
        if (zero != std::string::npos && zero < end)
            length = zero - at;
        store_line(text.data() + at, static_cast<int32_t>(length), first_line);
        first_line = false;
        at = end;
    }
}

void LanguageTable::load_language_files(const EngineString& base_path)
{
    const std::string folder = language_folder(base_path, m_language);
    // Files load in the order the listing gives them, which decides between two files that hold
    // the same key. Subfolders are not entered.
    for (const platform::FolderEntry& entry : platform::list_folder(folder)) {
        if (!entry.is_folder)
            load_language_file(platform::join_path(folder, entry.name));
    }
}

void LanguageTable::reload_base()
{
    select_language();
    load_language_files(EngineString());
}

void LanguageTable::set_language(const EngineString& code)
{
    // Choosing the current language again does no file work. This return also covers a caller that
    // passes language() itself, a reference that clear() would empty before it is copied.
    if (code == m_language)
        return;
    clear();
    m_language = code;
    write_language_file(code);
    load_language_files(EngineString());
    load_language_files(module_selection().module_path);
}

void LanguageTable::clear()
{
    m_texts.clear();
    m_written_keys.clear();
    m_language.clear();
}

float LanguageTable::get_font_scale() const
{
    if (m_language.equals_cstr("cns"))
        return 0.65f;
    if (m_language.equals_cstr("cnt"))
        return 0.3f;
    if (m_language.equals_cstr("ja"))
        return 0.5f;
    return 1.0f;
}

void LanguageTable::write_template_line(std::FILE* file, const EngineString& key, const EngineString& text)
{
    // Presence in the map is what counts, so a key that mark_written added with a false flag is
    // skipped too. The "{!}" test comes before the marking, so a key turned away there can still
    // be written later with another text.
    if (m_written_keys.find(key) != m_written_keys.end())
        return;
    if (text.starts_with(EngineString("{!}")))
        return;
    mark_written(key) = true;
    std::fwrite(key.c_str(), 1, static_cast<size_t>(key.get_length()), file);
    std::fputc('|', file);
    std::fwrite(text.c_str(), 1, static_cast<size_t>(text.get_length()), file);
    std::fputc('\n', file);
}

bool& LanguageTable::mark_written(const EngineString& key)
{
    // try_emplace leaves an existing flag as it is. The reference survives later insertions, since
    // unordered_map does not move its elements, but not a clearing of the map.
    return m_written_keys.try_emplace(key, false).first->second;
}

void select_language()
{
    LanguageTable& table = language_table();
    EngineString language;
    const EngineString path = get_app_data_path(EngineString(kLanguageFileName));
    const std::optional<std::string> file = path.empty() ? std::nullopt : platform::read_file(path.c_str());
    if (file) {
        std::string line = file->substr(0, kLanguageLineBytes);
        const size_t feed = line.find('\n');
        if (feed != std::string::npos)
            line.resize(feed + 1);
        // Without a zero byte find gives npos, and substr then takes the whole line.
        language.assign_standard_string(line.substr(0, line.find('\0')));
        language.trim();
    }
    // A code needs at least two characters. The registry read leaves the string untouched when the
    // key cannot be opened, so a one-letter code from the file can come through it, and the length
    // is tested again before "en" is used.
    if (language.get_length() < 2)
        read_registry_string_into("Language", language);
    if (language.get_length() < 2)
        language = "en";
    // An existing file is never rewritten here, even when it held nothing usable.
    if (!file && (language.get_length() == 2 || language.get_length() == 3))
        write_language_file(language);
    // Only the code changes here; the texts in the table stay until a caller loads or clears them.
    table.set_language_code(language);
}

void list_languages(std::vector<EngineString>& codes)
{
    const std::string folders[2] = {
        platform::resolve_path("languages"),
        platform::resolve_path(std::string(module_selection().module_path.c_str()) + "languages"),
    };
    for (const std::string& folder : folders) {
        for (const platform::FolderEntry& entry : platform::list_folder(folder)) {
            if (!entry.is_folder)
                continue;
            EngineString name;
            name.assign_standard_string(entry.name);
            // Names already in the caller's list count as well. With en and ja in the program's
            // folder and ja and cns in the module's, an empty list becomes en, ja, cns.
            if (find_string_in_vector(codes, name) < 0)
                codes.push_back(name);
        }
    }
}

}  // namespace zyn::core
