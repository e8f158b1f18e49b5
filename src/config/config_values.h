#pragma once
// Typed getters and setters over the configuration store.
// Getters read config_store and return the default when the section or key
// is missing; they never insert. Setters format the value as text into the
// given store's entry (created with file index 0 when missing) and leave an
// existing entry's file index alone. Both take config_store_mutex when they
// touch config_store.

#include <cstdint>

#include "config/config_text.h"
#include "config/setting_types.h"
#include "core/text/engine_string.h"

namespace zyn::config {

class ConfigStore;

// A copy, not a reference into the store: a save on the render thread may
// rewrite the stored text while the caller still holds it.
core::EngineString config_get_string(const char* section, const char* key, const core::EngineString& default_value);
int32_t config_get_int(const char* section, const char* key, int32_t default_value);
uint32_t config_get_hex(const char* section, const char* key, uint32_t default_value);
float config_get_float(const char* section, const char* key, float default_value);
core::Vec2 config_get_vec2(const char* section, const char* key, const core::Vec2& default_value);
core::Vec3 config_get_vec3(const char* section, const char* key, const core::Vec3& default_value);
IntPair config_get_ivec2(const char* section, const char* key, IntPair default_value);
bool config_get_bool(const char* section, const char* key, bool default_value);
char config_get_char(const char* section, const char* key, char default_value);

void config_set_string(ConfigStore& store, const char* section, const char* key, const core::EngineString& value);
void config_set_int(ConfigStore& store, const char* section, const char* key, int32_t value);
void config_set_hex(ConfigStore& store, const char* section, const char* key, uint32_t value);
void config_set_float(ConfigStore& store, const char* section, const char* key, float value);
void config_set_vec2(ConfigStore& store, const char* section, const char* key, const core::Vec2& value);
void config_set_vec3(ConfigStore& store, const char* section, const char* key, const core::Vec3& value);
void config_set_ivec2(ConfigStore& store, const char* section, const char* key, IntPair value);
void config_set_bool(ConfigStore& store, const char* section, const char* key, bool value);
void config_set_char(ConfigStore& store, const char* section, const char* key, char value);

// For script operations that change a setting at run time: the setting's
// entry in config_store stops belonging to any file, so no save writes it.
void config_detach_setting(const char* section, const char* key);

}  // namespace zyn::config
