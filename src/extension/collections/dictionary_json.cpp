// The JSON forms of a dictionary, through jsoncpp. Written: one object whose
// members are the entries in key order, every value a JSON string (a number
// stored with set_int too); the file form tab-indented by StyledStreamWriter,
// the URL form compact by FastWriter. An empty dictionary is written as "{}"
// so that it loads back: a bare "null" root is not an object. JSON text is
// Unicode: the writers would turn bytes that are not UTF-8 into U+FFFD and
// cut a member name at a zero byte, so such entries are refused before
// writing (dictionary_json_problem); a zero byte in a value travels as
// \u0000 and comes back.
//
// Read: jsoncpp's Reader with its default features (comments allowed and
// collected); the root must be an object; each member's value becomes text
// by jsoncpp's conversion (strings as they are, null empty, true and false,
// numbers as jsoncpp prints them). A member whose value is an array or an
// object has no text form: the whole text is refused, naming the member.
// jsoncpp reports overly deep nesting by an exception, which stays here.

#include <json/json.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "core/log/log.h"
#include "extension/collections/key_value_dictionary.h"

namespace zyn::extension {

namespace {

// The whole text, "\u0000" included.
core::EngineString to_engine_string(const std::string& text)
{
    core::EngineString result;
    result.append_bytes(text.data(), static_cast<int32_t>(text.size()));
    return result;
}

std::string to_standard(const core::EngineString& text) { return std::string(core::KeyByteOrder::view(text)); }

Json::Value build_root(const core::KeyValueMap& entries)
{
    Json::Value root(Json::objectValue);
    for (const auto& [key, value] : entries)
        root[to_standard(key)] = to_standard(value);
    return root;
}

// Well-formed UTF-8 by the standard's table: no overlong forms, no
// surrogates, nothing past U+10FFFF.
bool is_utf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
        const unsigned char lead = byte(i);
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (text.size() - i < length || byte(i + 1) < low || byte(i + 1) > high)
            return false;
        for (size_t k = 2; k < length; ++k) {
            if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
                return false;
        }
        i += length;
    }
    return true;
}

bool parse_object(std::string_view text, const char* source, Json::Value& root)
{
    Json::Reader reader;
    bool parsed = false;
    try {
        parsed = reader.parse(text.data(), text.data() + text.size(), root, true);
    } catch (const std::exception& error) {
        core::log_warning("Dictionary JSON %s: %s", source, error.what());
        return false;
    }
    if (!parsed) {
        core::log_warning("Dictionary JSON %s: %s", source, reader.getFormattedErrorMessages().c_str());
        return false;
    }
    if (!root.isObject()) {
        core::log_warning("Dictionary JSON %s: the top level is not an object", source);
        return false;
    }
    return true;
}

}  // namespace

std::string dictionary_json_problem(const core::KeyValueMap& entries)
{
    for (const auto& [key_text, value_text] : entries) {
        const std::string_view key = core::KeyByteOrder::view(key_text);
        const std::string_view value = core::KeyByteOrder::view(value_text);
        const std::string entry = "key " + core::quote_for_message(key);
        std::string reason;
        if (!is_utf8(key))
            reason = "the " + entry + " is not UTF-8 text";
        else if (key.find('\0') != std::string_view::npos)
            reason = "the " + entry + " holds a zero byte";
        else if (!is_utf8(value))
            reason = "the value of " + entry + " is not UTF-8 text";
        if (!reason.empty())
            return reason + ", which JSON cannot hold";
    }
    return std::string();
}

std::string encode_dictionary_json(const core::KeyValueMap& entries, bool compact)
{
    const Json::Value root = build_root(entries);
    if (compact) {
        Json::FastWriter writer;
        return writer.write(root);
    }
    std::ostringstream out;
    Json::StyledStreamWriter writer("\t");
    writer.write(out, root);
    return out.str();
}

bool decode_dictionary_json(std::string_view text, const char* source, core::KeyValueMap& entries)
{
    Json::Value root;
    if (!parse_object(text, source, root))
        return false;
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it->isArray() || it->isObject()) {
            core::log_warning("Dictionary JSON %s: member '%s' is an array or an object, which has no text form",
                              source, it.name().c_str());
            return false;
        }
    }
    for (auto it = root.begin(); it != root.end(); ++it)
        entries.insert_or_assign(to_engine_string(it.name()), to_engine_string(it->asString()));
    return true;
}

}  // namespace zyn::extension
