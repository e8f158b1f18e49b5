#pragma once
// A light of a scene's light list. The scene and the renderer own its use;
// this holds the record and its flicker.

#include <cstdint>

#include "core/math/color.h"
#include "core/math/vec4.h"

namespace zyn::core {

// Light kinds and flag bits.
constexpr int32_t kLightDirectional = 1;      // Light::kind of a directional light; any other kind is a point light
constexpr uint8_t kLightFill = 0x1;           // the fill light beside the sun
constexpr uint8_t kLightNoFakeShadows = 0x2;  // the sun casts no fake character shadows

struct Light {
    int32_t kind = 0;    // kLightDirectional: the sun or the fill light; else a point light
    Color color;         // scaled by the flicker
    Color second_color;  // the users keep it equal to color
    Vec4 position;
    Vec4 second_position;
    Vec4 direction{0.0f, 1.0f, 0.0f, 0.0f};  // of a directional light
    float radius = 0.0f;                     // reach of the light
    float value_a = 0.0f;
    float value_b = 1.0f;
    float value_c = 0.0f;
    uint32_t value_d = 0;
    int32_t value_e = 0;
    int32_t value_f = 0;
    float flicker_magnitude = 0.0f;  // 0: a steady light
    float flicker_speed = 0.0f;      // time scale of the flicker noise; 0: a steady light
    int32_t flicker_phase = -1;      // seconds into the noise, [0, 1016]; -1: not drawn yet
    uint8_t flags = 0;               // kLight bits

    void set_position(const Vec4& p) { position = p; }
    // The colour to render with now: color scaled by four octaves of noise
    // over the mission clock; alpha unchanged. Draws the phase on first use
    // (main thread: it uses the C runtime random sequence).
    Color sample_flicker();
};

}  // namespace zyn::core
