#pragma once
// Widget: the base of every UI element. For now the plain record of what
// the loading window sets: place, text and its look, a value, meshes by
// slot and children; drawing and input are not built yet.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/engine_string.h"

class Mesh;

class Widget {
public:
    static constexpr int32_t kMeshSlots = 4;

    std::string name;             // screen roots and image widgets: their layout name
    float x = 0.0f, y = 0.0f;     // screen units, 0..1 across
    float width = 0.0f, height = 0.0f;
    float text_scale_x = 0.0f, text_scale_y = 0.0f;
    EngineString text;
    uint32_t text_flags = 0;
    uint32_t text_color = 0xFFFFFFFF;  // packed ARGB
    float value = 0.0f;                // progress bars: 0..1
    std::shared_ptr<Mesh> meshes[kMeshSlots];
    std::vector<std::unique_ptr<Widget>> children;
};
