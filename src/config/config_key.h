#pragma once
// The key list: one descriptor per configuration key, naming its section,
// its key, the setting it fills (whose type is the key's kind) and its range.
// Reading (read_config_keys) and writing (write_config_keys) walk this one
// list in the same order. The built-in defaults are the initial values of
// the settings themselves (the *_settings.h headers), so they hold before
// the entry runs and the getters use the current value as their default.

#include <cstdint>
#include <span>
#include <variant>

#include "config/config_text.h"
#include "config/setting_types.h"
#include "core/text/engine_string.h"

namespace zyn::config {

// The setting a key fills; the alternative is the key's kind.
using SettingRef = std::variant<int32_t*,             // i  integer
                                uint32_t*,            // u  hexadecimal
                                float*,               // f  float
                                bool*,                // b  boolean
                                core::EngineString*,  // s  string (and [Network] bFastDLUrl)
                                core::Vec2*,          // v  two floats
                                core::Vec3*,          // v  three floats
                                IntPair*,             // v  two integers
                                char*>;               // c  character

enum class RangeRule : uint8_t { none, clamp_int, clamp_float, snap };

struct KeyRange {
    RangeRule rule = RangeRule::none;
    int32_t int_low = 0, int_high = 0;     // clamp_int, both ends included
    float float_low = 0, float_high = 0;   // clamp_float, both ends included
    std::span<const int32_t> snap_values;  // snap: ascending allowed values
};

struct ConfigKey {
    const char* name;
    SettingRef setting;
    KeyRange range;
    void (*after_read)() = nullptr;  // sets a derived setting right after this key is read
};

struct ConfigSection {
    const char* name;
    std::span<const ConfigKey> keys;
};

// The 28 sections in reading order (the byte order of their names).
std::span<const ConfigSection> config_sections();

// The key tables, one per section; defined in the *_keys.cpp file of their group.
std::span<const ConfigKey> battle_keys();
std::span<const ConfigKey> battle_ai_keys();
std::span<const ConfigKey> campaign_keys();
std::span<const ConfigKey> campaign_ai_keys();
std::span<const ConfigKey> dedicated_server_keys();
std::span<const ConfigKey> face_generator_keys();
std::span<const ConfigKey> fake_character_shadows_keys();
std::span<const ConfigKey> flora_keys();
std::span<const ConfigKey> font_keys();
std::span<const ConfigKey> general_keys();
std::span<const ConfigKey> graphics_keys();
std::span<const ConfigKey> http_keys();
std::span<const ConfigKey> input_keys();
std::span<const ConfigKey> item_requirement_keys();
std::span<const ConfigKey> log_keys();
std::span<const ConfigKey> messages_keys();
std::span<const ConfigKey> network_keys();
std::span<const ConfigKey> particle_systems_keys();
std::span<const ConfigKey> physics_keys();
std::span<const ConfigKey> post_fx_keys();
std::span<const ConfigKey> profiling_keys();
std::span<const ConfigKey> reflections_keys();
std::span<const ConfigKey> scene_keys();
std::span<const ConfigKey> server_list_keys();
std::span<const ConfigKey> shadow_map_keys();
std::span<const ConfigKey> sound_keys();
std::span<const ConfigKey> terrain_generator_keys();
std::span<const ConfigKey> threads_keys();

// Applies a key's clamp or snap to a value read for it.
int32_t apply_int_range(const KeyRange& range, int32_t value);
float apply_float_range(const KeyRange& range, float value);

}  // namespace zyn::config

// Builders for the key tables. ZYN_KEY names the key after the setting's
// field, so the two cannot drift apart.
#define ZYN_KEY(record, field) #field, &(record).field

namespace zyn::config {

template <typename T>
constexpr ConfigKey plain_key(const char* name, T* setting)
{
    return ConfigKey{name, SettingRef(setting), KeyRange{}};
}

constexpr ConfigKey clamped_key(const char* name, int32_t* setting, int32_t low, int32_t high)
{
    KeyRange range;
    range.rule = RangeRule::clamp_int;
    range.int_low = low;
    range.int_high = high;
    return ConfigKey{name, SettingRef(setting), range};
}

constexpr ConfigKey clamped_key(const char* name, float* setting, float low, float high)
{
    KeyRange range;
    range.rule = RangeRule::clamp_float;
    range.float_low = low;
    range.float_high = high;
    return ConfigKey{name, SettingRef(setting), range};
}

constexpr ConfigKey snapped_key(const char* name, int32_t* setting, std::span<const int32_t> allowed)
{
    KeyRange range;
    range.rule = RangeRule::snap;
    range.snap_values = allowed;
    return ConfigKey{name, SettingRef(setting), range};
}

constexpr ConfigKey derived_key(ConfigKey k, void (*after_read)())
{
    k.after_read = after_read;
    return k;
}

}  // namespace zyn::config
