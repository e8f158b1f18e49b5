#pragma once
// The names of the four attributes and the seven weapon proficiencies, as the
// character window, item texts and hit messages show them.

#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::core {

// Localised "ui_strength" .. "ui_charisma" for 0..3; any other attribute is a fatal error.
const EngineString& get_attribute_name(int32_t attribute);
// Localised "ui_str" .. "ui_cha" for 0..3; any other attribute is a fatal error.
const EngineString& get_attribute_short_name(int32_t attribute);
// Localised "ui_one_handed_weapons" .. "ui_firearms" for 0..6; any other is a fatal error.
const EngineString& get_proficiency_name(int32_t proficiency);
// "one_handed_weapons" .. "firearms" for 0..6; the empty text otherwise.
EngineString get_proficiency_id(int32_t proficiency);

}  // namespace zyn::core
