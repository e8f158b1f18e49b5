/*
 * Keeps named text values in one map and moves them to and from text, binary, JSON and URL-encoded
 * JSON. Typed getters and setters convert on the way in and out, so the map holds only strings.
 * The binary and JSON loaders decode into a scratch map and merge it into the live one only after
 * the decoder succeeds. The JSON savers first ask whether every entry can be represented, and
 * encode only when no problem is reported.
 */
#include "extension/collections/key_value_dictionary.h"

#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>

#include "core/log/log.h"
#include "core/user/user_file_writer.h"
#include "platform/fs/file_system.h"

namespace zyn::extension {

namespace {

constexpr int32_t kPositionNumbers = 9;

std::optional<std::string> read_whole_file(const core::EngineString& path)
{
    return platform::read_file(platform::resolve_path(path.c_str()));
}

// Adds the entries decoded from a file only when the whole file is good.
template <typename Decode>
bool load_into(const core::EngineString& path, core::KeyValueMap& entries, Decode decode)
{
    const std::optional<std::string> bytes = read_whole_file(path);
    if (!bytes)
        return false;
    // Decoding into a scratch map keeps a failure halfway through the file from leaving some of
    // its entries behind in the live map.
    core::KeyValueMap loaded;
    if (!decode(*bytes, path.c_str(), loaded))
        return false;
    // Merges rather than replaces: with a=1, b=2 stored and a file holding b=3, c=4, the result is
    // a=1, b=3, c=4.
    for (auto& [key, value] : loaded)
        entries.insert_or_assign(key, std::move(value));
    return true;
}

}  // namespace

KeyValueDictionary::KeyValueDictionary(const core::EngineString& path) { (void)load_text(path); }

bool KeyValueDictionary::contains(const core::EngineString& key) const { return m_entries.count(key) > 0; }

void KeyValueDictionary::remove(const core::EngineString& key) { m_entries.erase(key); }

// The result refers either to the stored value or to the caller's own default, so a temporary
// passed as the default must not be used through the result after the calling expression ends.
const core::EngineString& KeyValueDictionary::get_string(const core::EngineString& key,
                                                         const core::EngineString& default_value) const
{
    const auto found = m_entries.find(key);
    return found == m_entries.end() ? default_value : found->second;
}

int32_t KeyValueDictionary::get_int(const core::EngineString& key, int32_t default_value) const
{
    const auto found = m_entries.find(key);
    return found == m_entries.end() ? default_value : found->second.to_int();
}

core::Position KeyValueDictionary::get_position(const core::EngineString& key,
                                                const core::Position& default_value) const
{
    const auto found = m_entries.find(key);
    if (found == m_entries.end())
        return default_value;
    const std::vector<core::EngineString> pieces = found->second.split(',', true);
    // Nine pieces means exactly eight commas; a value such as "1,2,3" gives the default instead of
    // a half-filled position.
    if (static_cast<int32_t>(pieces.size()) != kPositionNumbers)
        return default_value;
    float numbers[kPositionNumbers];
    // The end pointer of strtod is not looked at, so a piece that does not start with a number
    // reads as 0 and text after a number is ignored; neither leads to the default.
    for (int32_t i = 0; i < kPositionNumbers; ++i)
        numbers[i] = static_cast<float>(std::strtod(pieces[static_cast<size_t>(i)].c_str(), nullptr));
    core::Position position;
    position.origin = {numbers[0], numbers[1], numbers[2], 0.0f};
    position.f = {numbers[3], numbers[4], numbers[5], 0.0f};
    position.u = {numbers[6], numbers[7], numbers[8], 0.0f};
    position.orthonormalize();
    return position;
}

void KeyValueDictionary::set_string(const core::EngineString& key, const core::EngineString& value)
{
    m_entries.insert_or_assign(key, value);
}

void KeyValueDictionary::set_int(const core::EngineString& key, int32_t value)
{
    set_string(key, core::EngineString(value));
}

void KeyValueDictionary::set_position(const core::EngineString& key, const core::Position& value)
{
    // "%f" keeps six decimals, so a stored position is rounded: 0.0000004 is written as 0.000000
    // and reads back as 0.
    set_string(key,
               core::EngineString::format("%f,%f,%f,%f,%f,%f,%f,%f,%f", value.origin.x, value.origin.y, value.origin.z,
                                          value.f.x, value.f.y, value.f.z, value.u.x, value.u.y, value.u.z));
}

const core::EngineString& KeyValueDictionary::key_at(int32_t index, const core::EngineString& default_value) const
{
    // The empty test is needed on its own: for index -1 and no entries, -1 >= 0 is false, and
    // begin() would then be dereferenced on an empty map.
    if (m_entries.empty() || index >= count())
        return default_value;
    auto it = m_entries.begin();
    if (index > 0)
        std::advance(it, index);
    return it->first;
}

bool KeyValueDictionary::load_text(const core::EngineString& path)
{
    // Hands over the live map directly, unlike the binary and JSON loaders, so leaving it
    // unchanged on failure rests on core::load_key_value_text.
    return core::load_key_value_text(path, m_entries);
}

bool KeyValueDictionary::save_text(const core::EngineString& path) const
{
    return core::save_key_value_text(path, m_entries);
}

bool KeyValueDictionary::load_binary(const core::EngineString& path)
{
    return load_into(path, m_entries, decode_dictionary_binary);
}

bool KeyValueDictionary::save_binary(const core::EngineString& path) const
{
    return core::save_user_file(path, encode_dictionary_binary(m_entries));
}

bool KeyValueDictionary::load_json(const core::EngineString& path)
{
    return load_into(path, m_entries, decode_dictionary_json);
}

bool KeyValueDictionary::save_json(const core::EngineString& path) const
{
    const std::string problem = dictionary_json_problem(m_entries);
    // Checked before encoding because encode_dictionary_json requires entries that pass; nothing
    // has been written at this point.
    if (!problem.empty()) {
        core::report_unsaved_file(path, problem.c_str());
        return false;
    }
    // A text-mode file of the original platform: every line ends in CR LF.
    // JSON strings escape their own line breaks, so only the writer's line ends change.
    const std::string json = encode_dictionary_json(m_entries, false);
    std::string text;
    // Leaves room for one added CR per 16 bytes, such as 1700 bytes for 1600 of JSON; text with
    // shorter lines still works, the string just grows.
    text.reserve(json.size() + json.size() / 16);
    for (const char c : json) {
        if (c == '\n')
            text.push_back('\r');
        text.push_back(c);
    }
    return core::save_user_file(path, text);
}

bool KeyValueDictionary::import_url_json(const core::EngineString& text)
{
    core::EngineString copy = text;
    // Must run before the unescape: "a+b%2Bc" becomes "a b%2Bc" and then "a b+c". In the other
    // order the escaped plus would turn into a blank too.
    for (int32_t i = 0; i < copy.get_length(); ++i) {
        if (copy[i] == '+')
            copy.data()[i] = ' ';
    }
    const core::EngineString json = copy.url_unescape();
    core::KeyValueMap loaded;
    // The length is passed explicitly, so a zero byte produced by unescaping does not cut the text
    // short. The label takes the place of a file path in the decoder's messages.
    if (!decode_dictionary_json({json.c_str(), static_cast<size_t>(json.get_length())}, "URL-encoded JSON", loaded))
        return false;
    for (auto& [key, value] : loaded)
        m_entries.insert_or_assign(key, std::move(value));
    return true;
}

bool KeyValueDictionary::export_url_json(core::EngineString& text) const
{
    const std::string problem = dictionary_json_problem(m_entries);
    if (!problem.empty()) {
        core::log_warning("Could not write a dictionary as URL-encoded JSON: %s", problem.c_str());
        return false;
    }
    core::EngineString json;
    json.assign_standard_string(encode_dictionary_json(m_entries, true));
    // The caller's text is assigned only here, so a refused export leaves it as it was.
    text = json.url_escape();
    return true;
}

}  // namespace zyn::extension
