#pragma once
// Ground specs: the engine's kinds of ground (Data\ground_specs.txt), which
// generated terrain lays in layers and ground paint refers to by name.
//
// ground_specs.txt: exactly 11 records, no header, no count; per record:
//   <name> <flags> <material> <uv scale> <detail material or "none">
//   [flag 4: <red> <green> <blue>]
// Materials are kept by name; the terrain meshes look them up.

#include <array>
#include <cstdint>

#include "core/color.h"
#include "core/engine_string.h"

class TextFileReader;

constexpr int32_t kGroundSpecCount = 11;
constexpr uint32_t kGroundSpecHasColor = 4;           // the record carries its colour
constexpr uint32_t kGroundSpecMarksCollision = 2;     // collision faces where it dominates get flag 0x4000
constexpr Color kDefaultGroundSpecColor{0.61f, 0.72f, 0.15f, 1.0f};

struct GroundSpec {
    EngineString name;
    uint32_t flags = 0;
    EngineString material_name;
    float uv_scale = 1.0f;                // texture coordinates are position / 40 x this
    EngineString detail_material_name;    // empty for "none"
    Color color = kDefaultGroundSpecColor;
    int32_t kind = 0;                     // not in the file

    [[nodiscard]] bool has_detail_material() const { return !detail_material_name.empty(); }
    void read(TextFileReader& reader);
};

// The fixed table: it exists for the whole program, empty records until read.
std::array<GroundSpec, kGroundSpecCount>& ground_specs();
// Reads the 11 records (the whole file), replacing the table.
void read_ground_specs(TextFileReader& reader);
// The first spec whose name equals the text exactly, else -1.
[[nodiscard]] int32_t find_ground_spec_by_name(const EngineString& name);
