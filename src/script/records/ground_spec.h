#pragma once
// Ground specs: the engine's kinds of ground (Data\ground_specs.txt), which
// generated terrain lays in layers and ground paint refers to by name.
//
// ground_specs.txt: exactly 11 records, no header, no count; per record:
//   <name> <flags> <material> <uv scale> <detail material or "none">
//   [flag 4: <red> <green> <blue>]
// Materials are kept by name; once the table is read the resources library
// looks them up (resources/files/record_lookups.h) and fills the pointers.

#include <array>
#include <cstdint>

#include "core/math/color.h"
#include "core/text/engine_string.h"

namespace zyn::core {
class TextFileReader;
}
namespace zyn::resources {
class Material;
}

namespace zyn::script {

constexpr int32_t kGroundSpecCount = 11;
constexpr uint32_t kGroundSpecHasColor = 4;        // the record carries its colour
constexpr uint32_t kGroundSpecMarksCollision = 2;  // collision faces where it dominates get flag 0x4000
constexpr core::Color kDefaultGroundSpecColor{0.61f, 0.72f, 0.15f, 1.0f};

struct GroundSpec {
    core::EngineString name;
    uint32_t flags = 0;
    core::EngineString material_name;
    float uv_scale = 1.0f;                           // texture coordinates are position / 40 x this
    core::EngineString detail_material_name;         // empty for "none"
    resources::Material* material = nullptr;         // the resource manager's; its fallback when missing
    resources::Material* second_material = nullptr;  // the detail material; null for "none"
    core::Color color = kDefaultGroundSpecColor;
    int32_t kind = 0;  // not in the file

    [[nodiscard]] bool has_detail_material() const { return !detail_material_name.empty(); }
    void read(core::TextFileReader& reader);
};

// The fixed table: it exists for the whole program, empty records until read.
std::array<GroundSpec, kGroundSpecCount>& ground_specs();
// Reads the 11 records (the whole file), replacing the table.
void read_ground_specs(core::TextFileReader& reader);
// The first spec whose name equals the text exactly, else -1.
[[nodiscard]] int32_t find_ground_spec_by_name(const core::EngineString& name);

}  // namespace zyn::script
