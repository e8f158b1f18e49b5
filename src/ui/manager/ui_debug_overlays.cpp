// The debug overlays: the ping graph (console "show_ping_samples"), the
// frames-per-second number and the mouse position (console
// "show_mouse_pos"). Their texts are laid out only when their values change.

#include <algorithm>
#include <cmath>

#include "config/application_settings.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "ui/text/ui_font.h"
#include "ui/ui_flags.h"
#include "ui/manager/ui_manager.h"

namespace zyn::ui {

namespace {

// The background covers x 0.02 to 0.165 and y 0.512 to 0.607 in screen space; the 25 samples,
// kGraphStep apart, span 24 * 0.005 = 0.12 of its 0.145 width.
const core::Vec3 kGraphOrigin{0.02f, 0.512f, -0.01f};
const core::Vec3 kGraphSize{0.145f, 0.095f, 0.0f};
constexpr uint32_t kGraphBackground = 0xAA201018;
constexpr uint32_t kGraphLine = 0xFF00FF00;
constexpr float kGraphLineWidth = 0.0016f;
constexpr float kGraphStep = 0.005f;
constexpr float kGraphHeightPerMs = 0.075f / 300.0f;  // 300 ms fill the graph
const core::Vec2 kFpsScale{0.03f, 0.03f};
const core::Vec2 kMousePositionScale{0.015f, 0.015f};
constexpr uint32_t kSlowColor = 0xFFFF0000;
constexpr uint32_t kFastColor = 0xFF00FF00;
constexpr uint32_t kMousePositionColor = 0xFFFEFEFE;

// Makes the mesh on first use and afterwards hands back the same one emptied, so a new text
// replaces the old instead of being added to it. The slot keeps ownership; the reference holds
// until the slot is reset.
resources::Mesh& overlay_text_mesh(std::unique_ptr<resources::Mesh>& slot)
{
    if (!slot)
        slot = std::make_unique<resources::Mesh>();
    slot->set_material(resources::resource_manager().get_ui_font_material());
    slot->clear_geometry();
    return *slot;
}

// Without a main font nothing is added, and a mesh fresh from overlay_text_mesh stays empty.
void lay_out(resources::Mesh& mesh, const core::EngineString& text, core::Vec2 scale, uint32_t argb)
{
    if (const UiFont* font = main_font()) {
        core::Vec2 extent;
        font->layout_text(0.0f, extent, text, scale, mesh, argb, 0.0f, 1.0f, kTextWrap, 0.0f);
    }
}

// Blends one 8-bit channel and leaves it at its place in the word, so the results can be joined
// with OR. The floats let a channel fall as well as rise: red from 255 to 0 at t 0.5 gives 127.5,
// cut to 127.
uint32_t mix_channel(uint32_t a, uint32_t b, int32_t shift, float t)
{
    const float from = static_cast<float>((a >> shift) & 0xFF), to = static_cast<float>((b >> shift) & 0xFF);
    return static_cast<uint32_t>(from + (to - from) * t) << shift;
}

}  // namespace

// Rebuilds the whole graph from the sample ring, the sample at ping_sample_head leftmost.
// toggle_ping_samples only flips the flag, so a graph switched on takes its shape at the next call
// here.
void UiManager::update_debug_graph()
{
    if (!show_ping_graph)
        return;
    if (!ping_graph_mesh)
        ping_graph_mesh = std::make_unique<resources::Mesh>();
    resources::Mesh& graph = *ping_graph_mesh;
    // The lines need a plain white texel: the matte material.
    graph.set_material(resources::resource_manager().get_matte_material());
    graph.clear_geometry();
    graph.set_static_buffer_flag(0, 1);
    graph.set_static_buffer_flag(1, 1);
    const float uv_origin[2] = {0.0f, 1.0f};
    const float uv_size[2] = {1.0f, 1.0f};
    graph.add_quad(kGraphOrigin, kGraphSize, uv_origin, uv_size, kGraphBackground);
    core::Vec3 previous;
    for (int32_t i = 0; i < kPingSamples; ++i) {
        // The index wraps around the ring: with the head at 20, i = 7 reads entry 27 % 25 = 2.
        const int32_t sample = ping_samples[(i + ping_sample_head) % kPingSamples];
        const core::Vec3 point{kGraphOrigin.x + kGraphStep * static_cast<float>(i),
                               static_cast<float>(sample) * kGraphHeightPerMs + kGraphOrigin.y, 0.0f};
        // The first point is joined to itself, since no earlier sample exists to draw from.
        graph.add_line_quad(i == 0 ? point : previous, point, kGraphLine, kGraphLineWidth);
        previous = point;
    }
    graph.compute_normals();
}

void UiManager::draw_ping_graph(const int16_t* samples, int32_t count)
{
    // A negative count copies nothing; a count below kPingSamples leaves the later entries as they
    // were.
    const int32_t kept = std::clamp(count, 0, kPingSamples);
    for (int32_t i = 0; i < kept; ++i)
        ping_samples[i] = samples[i];
    // The copy starts at entry 0, so the ring must be read from there to keep the caller's order.
    ping_sample_head = 0;
    update_debug_graph();
}

// Red at no frames, green at the configured frame rate, in hundredths.
void UiManager::update_fps_text(int32_t fps)
{
    if (fps == last_fps)
        return;
    // At least 1, so a configured rate of 0 cannot cause a division by zero.
    const int32_t target = std::max(1, config::settings::general.iMaxFrameRate);
    const float t = std::floor(std::clamp(static_cast<float>(fps) / static_cast<float>(target), 0.0f, 1.0f) * 100.0f) /
                    100.0f;
    // At 45 frames of a target of 60, t is 0.75: red falls to 63, green rises to 191, giving
    // 0xFF3FBF00. Alpha is not mixed but set to opaque.
    const uint32_t argb = 0xFF000000 | mix_channel(kSlowColor, kFastColor, 16, t) |
                          mix_channel(kSlowColor, kFastColor, 8, t) | mix_channel(kSlowColor, kFastColor, 0, t);
    lay_out(overlay_text_mesh(fps_mesh), core::EngineString::format("%d", fps), kFpsScale, argb);
    last_fps = fps;
}

void UiManager::update_mouse_position_text()
{
    if (!show_mouse_position)
        return;
    lay_out(overlay_text_mesh(mouse_position_mesh),
            core::EngineString::format("(%f, %f)", static_cast<double>(mouse_position.x),
                                       static_cast<double>(mouse_position.y)),
            kMousePositionScale, kMousePositionColor);
}

void UiManager::toggle_mouse_position()
{
    show_mouse_position = !show_mouse_position;
    // Lays the text out as soon as it is switched on; after switching off, this returns at once
    // and the mesh keeps its last text.
    update_mouse_position_text();
}

}  // namespace zyn::ui
