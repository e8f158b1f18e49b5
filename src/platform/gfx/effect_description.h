#pragma once
// An effect description file: the techniques and parameters of one effect,
// by name, as text. Backends that cannot compile the module's shader source
// take an effect's names from here (the headless device) or build their own
// programs for the techniques named (a drawing backend).
//
//   # a comment
//   zyn2_effect 1                      first line that is not a comment
//   technique <name> [<pass count>]    one pass when the count is left out
//   parameter <type> <name> [<array length>]
//
// Types: bool, int, float, float2, float3, float4, float4x4, texture.

#include <cstdint>
#include <string>
#include <vector>

namespace zyn::platform {

enum class EffectParameterType : uint8_t { boolean, integer, float1, float2, float3, float4, float4x4, texture };

struct EffectTechniqueInfo {
    std::string name;
    uint32_t passes = 1;
};

struct EffectParameterInfo {
    std::string name;
    EffectParameterType type = EffectParameterType::float1;
    uint32_t array_length = 0;  // 0: not an array
};

struct EffectDescription {
    std::vector<EffectTechniqueInfo> techniques;
    std::vector<EffectParameterInfo> parameters;
};

// Values one element of a parameter of the type holds.
[[nodiscard]] uint32_t effect_parameter_components(EffectParameterType type);

// Parses the text; false with "line N: why" in `error` when it is not a
// description or a line is malformed.
bool parse_effect_description(const std::string& text, EffectDescription& out, std::string& error);

}  // namespace zyn::platform
