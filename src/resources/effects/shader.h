#pragma once
// Shader: names a technique of the main effect and says what the technique
// needs of the hardware; a shader the device or the quality setting cannot
// run is replaced by one of the alternatives it names (the choice is
// ResourceManager::find_suitable_shader).
//
// The "shader" record of a resource file:
//   name            string
//   flags           uint32   flag word (bits below)
//   requirements    uint32   requirement bits (below)
//   technique name  string
//   A               int32    alternatives, at most 3
//   alternatives    A × string
//   K               int32    state records
//   state records   K × { int32; uint32 value; uint32; uint32 }: only the
//                   first one's value counts: low 5 bits 0x18 set
//                   kShaderFirstStateFlag, anything else clears it

#include <array>
#include <cstdint>

#include "resources/resource.h"

namespace zyn::resources {

class ResourceFileReader;
class TechniqueRecord;

// Flag word bits read here; the others are drawing bits of the renderer.
constexpr uint32_t kShaderWater = 0x100;  // drawn as water
constexpr uint32_t kShaderInstanced = 0x2000;
constexpr uint32_t kShaderNeverSupported = 0x10000;  // only carries alternatives
constexpr uint32_t kShaderSpecialLayout = 0x20000;
constexpr uint32_t kShaderFirstStateFlag = 0x40000;
constexpr uint32_t kShaderValid = 0x20000000;
constexpr uint32_t kShaderNormalMapped = 0x40000000;
constexpr uint32_t kShaderSkinning = 0x80000000;

// Requirement bits: the shader quality ([Graphics] iShaderQuality) and the
// pixel-shader level they need.
constexpr uint32_t kShaderNeedsQuality1 = 0x1000;
constexpr uint32_t kShaderNeedsQuality2 = 0x2000;
constexpr uint32_t kShaderNeedsPixelShaderLevel = 0x4000;

constexpr int32_t kMaxShaderAlternatives = 3;

class Shader final : public Resource {
public:
    [[nodiscard]] ResourceType get_type() const override { return ResourceType::shader; }

    template <class Io>
    void transfer(Io& io);
    void read(ResourceFileReader& reader) { transfer(reader); }

    // Whether the device and the quality setting can run it (shader_selection.cpp).
    [[nodiscard]] bool is_supported() const;
    // 0 regular, 1 normal map, 2 skinning, 3 normal map with skinning, 4 special.
    [[nodiscard]] int32_t vertex_kind() const;

    int32_t sort_id = 0;  // 0..127, given when filed
    uint32_t requirements = 0;
    int32_t alternative_count = 0;
    std::array<core::EngineString, kMaxShaderAlternatives> alternatives;
    core::EngineString technique_name;
    TechniqueRecord* technique = nullptr;
};

}  // namespace zyn::resources
