#pragma once
// Skyboxes: the engine's sky meshes with their light settings
// (Data\skyboxes.txt). The sky choice scores each one and takes the best.
//
// skyboxes.txt: <count>, then per record:
//   <mesh name> <flags> <value a x3> <second name> <light colour x3>
//   <light alpha> <two dropped floats> <ambient colour x3> <value b> <packed colour>
// The values a are the sun's heading and elevation (degrees) and the sun
// flare's strength; the second name is the post effect ("none": none); the
// packed colour is also the fog's.

#include <array>
#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"

namespace zyn::core {
class TextFileReader;
}

namespace zyn::script {

struct Skybox {
    core::EngineString mesh_name;
    int32_t flags = 0;                // bits 4..7 and 29 are compared by the sky choice
    std::array<float, 3> values_a{};  // the third scales the sun flare
    core::EngineString second_name;
    std::array<float, 3> light_color{};  // scaled by the time of day, added to the ambient colour
    float light_alpha = 0.0f;            // the sun colour's alpha
    std::array<float, 3> ambient_color{};
    float value_b = 0.0f;
    uint32_t packed_color = 0;  // ARGB; tints the ambient colours of mission lights
    float score = 0.0f;         // not in the file: the sky choice's score

    void read(core::TextFileReader& reader);
    [[nodiscard]] float sun_heading() const { return values_a[0]; }
    [[nodiscard]] const core::EngineString& post_effect_name() const { return second_name; }
};

// Reads the count and the records, replacing the table.
void read_skyboxes(core::TextFileReader& reader);
[[nodiscard]] std::vector<Skybox>& skyboxes();

}  // namespace zyn::script
