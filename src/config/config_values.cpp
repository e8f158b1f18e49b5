/*
 * Connects typed access to the stored text: getters find an entry in the global config_store and
 * run a parser over it, while setters run the matching formatter and replace the text in the store
 * they are given. One recursive mutex is held around each store access, whichever store is passed,
 * so a caller that already holds it can still call in here. Setters change only the text, so the
 * entry stays with its file and the next write of that file carries the new value.
 */
#include "config/config_values.h"

#include <string>
#include <string_view>

#include "config/config_store.h"

namespace zyn::config {

namespace {

// Looks the entry up in config_store and reads its text with the parser, or
// gives the default; the lock covers the read of the text.
template <typename T, typename Parse>
T get_value(const char* section, const char* key, const T& default_value, Parse parse)
{
    const ConfigStoreLock lock(config_store_mutex());
    const ConfigEntry* e = config_store.find(section, key);
    if (!e)
        return default_value;
    // The view points into the entry, so the parser's result must not refer to it once the lock
    // ends. An entry with empty text is parsed too: a number key then gives 0, not the default.
    return parse(ByteOrder::view(e->text));
}

void set_text(ConfigStore& store, const char* section, const char* key, const std::string& text)
{
    const ConfigStoreLock lock(config_store_mutex());
    core::EngineString& stored = store.entry(section, key).text;
    stored.clear();
    // Passed with its length, not as a C string, so a zero byte does not count as the end.
    stored.append_bytes(text.data(), static_cast<int32_t>(text.size()));
}

}  // namespace

core::EngineString config_get_string(const char* section, const char* key, const core::EngineString& default_value)
{
    const ConfigStoreLock lock(config_store_mutex());
    const ConfigEntry* e = config_store.find(section, key);
    // The copy to return is made before the lock's destructor runs, so another thread that takes
    // the lock cannot change the text halfway.
    return e ? e->text : default_value;
}

int32_t config_get_int(const char* section, const char* key, int32_t default_value)
{
    return get_value(section, key, default_value, parse_config_int);
}

uint32_t config_get_hex(const char* section, const char* key, uint32_t default_value)
{
    return get_value(section, key, default_value, parse_config_hex);
}

float config_get_float(const char* section, const char* key, float default_value)
{
    return get_value(section, key, default_value, parse_config_float);
}

core::Vec2 config_get_vec2(const char* section, const char* key, const core::Vec2& default_value)
{
    // get_value takes its result type from the default, here core::Vec2, so the lambda turns the
    // parser's FloatPair into that.
    return get_value(section, key, default_value, [](std::string_view text) {
        const FloatPair v = parse_config_vec2(text);
        core::Vec2 result = {};
        result.x = v.x;
        result.y = v.y;
        return result;
    });
}

core::Vec3 config_get_vec3(const char* section, const char* key, const core::Vec3& default_value)
{
    return get_value(section, key, default_value, [](std::string_view text) {
        const FloatTriple v = parse_config_vec3(text);
        core::Vec3 result = {};
        result.x = v.x;
        result.y = v.y;
        result.z = v.z;
        return result;
    });
}

IntPair config_get_ivec2(const char* section, const char* key, IntPair default_value)
{
    return get_value(section, key, default_value, parse_config_ivec2);
}

bool config_get_bool(const char* section, const char* key, bool default_value)
{
    return get_value(section, key, default_value, parse_config_bool);
}

char config_get_char(const char* section, const char* key, char default_value)
{
    return get_value(section, key, default_value, parse_config_char);
}

void config_set_string(ConfigStore& store, const char* section, const char* key, const core::EngineString& value)
{
    const ConfigStoreLock lock(config_store_mutex());
    // Assigned directly: the value already has the stored type and needs no formatting.
    store.entry(section, key).text = value;
}

void config_set_int(ConfigStore& store, const char* section, const char* key, int32_t value)
{
    set_text(store, section, key, format_config_int(value));
}

void config_set_hex(ConfigStore& store, const char* section, const char* key, uint32_t value)
{
    set_text(store, section, key, format_config_hex(value));
}

void config_set_float(ConfigStore& store, const char* section, const char* key, float value)
{
    set_text(store, section, key, format_config_float(value));
}

void config_set_vec2(ConfigStore& store, const char* section, const char* key, const core::Vec2& value)
{
    set_text(store, section, key, format_config_vec2({value.x, value.y}));
}

void config_set_vec3(ConfigStore& store, const char* section, const char* key, const core::Vec3& value)
{
    set_text(store, section, key, format_config_vec3({value.x, value.y, value.z}));
}

void config_set_ivec2(ConfigStore& store, const char* section, const char* key, IntPair value)
{
    set_text(store, section, key, format_config_ivec2(value));
}

void config_set_bool(ConfigStore& store, const char* section, const char* key, bool value)
{
    set_text(store, section, key, format_config_bool(value));
}

void config_set_char(ConfigStore& store, const char* section, const char* key, char value)
{
    // One byte even for '\0', which reads back as '\0', just as an empty text does.
    set_text(store, section, key, std::string(1, value));
}

void config_detach_setting(const char* section, const char* key)
{
    const ConfigStoreLock lock(config_store_mutex());
    // File indices count up from 0, so -1 matches none of them. A missing key is created with
    // empty text, and from then on the getters parse that text instead of giving their default.
    config_store.entry(section, key).file_index = ConfigStore::kNoFile;
}

}  // namespace zyn::config
