// The JSON forms of a dictionary, through jsoncpp. Written: one object whose
// members are the entries in key order, every value a JSON string (a number
// stored with set_int too); the file form tab-indented by StyledStreamWriter,
// the URL form compact by FastWriter. An empty dictionary is written as "{}"
// so that it loads back: a bare "null" root is not an object.
//
// Read: jsoncpp's Reader with its default features (comments allowed and
// collected); the root must be an object; each member's value becomes text
// by jsoncpp's conversion (strings as they are, null empty, true and false,
// numbers as jsoncpp prints them). A member whose value is an array or an
// object has no text form: the whole text is refused, naming the member.
// jsoncpp reports overly deep nesting by an exception, which stays here.

#include <json/json.h>

#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>

#include "core/log.h"
#include "extension/key_value_dictionary.h"

namespace {

// The text up to its first zero byte ("\u0000" in a name or value), as the
// binary form reads its texts, so two names that differ only past a zero
// byte are one key.
EngineString to_engine_string(const std::string& text)
{
    EngineString result;
    result.append_bytes(text.data(), static_cast<int32_t>(std::strlen(text.c_str())));
    return result;
}

Json::Value build_root(const KeyValueMap& entries)
{
    Json::Value root(Json::objectValue);
    for (const auto& [key, value] : entries)
        root[std::string(key.c_str())] = std::string(value.c_str());
    return root;
}

bool parse_object(std::string_view text, const char* source, Json::Value& root)
{
    Json::Reader reader;
    bool parsed = false;
    try {
        parsed = reader.parse(text.data(), text.data() + text.size(), root, true);
    } catch (const std::exception& error) {
        log_warning("Dictionary JSON %s: %s", source, error.what());
        return false;
    }
    if (!parsed) {
        log_warning("Dictionary JSON %s: %s", source, reader.getFormattedErrorMessages().c_str());
        return false;
    }
    if (!root.isObject()) {
        log_warning("Dictionary JSON %s: the top level is not an object", source);
        return false;
    }
    return true;
}

}  // namespace

std::string encode_dictionary_json(const KeyValueMap& entries, bool compact)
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

bool decode_dictionary_json(std::string_view text, const char* source, KeyValueMap& entries)
{
    Json::Value root;
    if (!parse_object(text, source, root))
        return false;
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it->isArray() || it->isObject()) {
            log_warning("Dictionary JSON %s: member '%s' is an array or an object, which has no text form", source,
                        it.name().c_str());
            return false;
        }
    }
    for (auto it = root.begin(); it != root.end(); ++it)
        entries.insert_or_assign(to_engine_string(it.name()), to_engine_string(it->asString()));
    return true;
}
