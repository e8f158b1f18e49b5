// What the scene pass binds through its caches: the running technique of
// the main and of the early-Z effect, the vertex stream with its
// declaration, and the render targets.

#include <chrono>
#include <thread>

#include "core/log/log.h"
#include "graphics/render_device.h"
#include "platform/gfx/effect.h"
#include "resources/effects/main_effect.h"
#include "resources/materials/texture.h"
#include "resources/renderer/renderer.h"

namespace zyn::resources {

namespace {

constexpr uint32_t kBeginFlags = platform::kEffectDoNotSaveState | platform::kEffectDoNotSaveShaderState |
                                 platform::kEffectDoNotSaveSamplerState;

// Ends the running technique of the effect (when one runs) and begins
// `technique` with its first pass; `running` becomes it, or 0 when it
// could not begin.
void switch_technique(platform::Effect* effect, platform::EffectHandle technique, platform::EffectHandle& running)
{
    if (!effect || technique == running)
        return;
    if (running != 0) {
        (void)effect->end_pass();
        (void)effect->end();
        running = 0;
    }
    uint32_t passes = 0;
    if (!platform::gfx_succeeded(effect->set_technique(technique)) ||
        !platform::gfx_succeeded(effect->begin(kBeginFlags, passes)))
        return;
    if (passes == 0 || !platform::gfx_succeeded(effect->begin_pass(0))) {
        (void)effect->end();
        return;
    }
    running = technique;
}

void stop_technique(platform::Effect* effect, platform::EffectHandle& running)
{
    if (running != 0 && effect) {
        (void)effect->end_pass();
        (void)effect->end();
    }
    running = 0;
}

}  // namespace

void Renderer::forget_bindings()
{
    m_parameter_cache.forget();
    m_current_material = nullptr;
    m_running_technique = 0;
    m_running_early_z = 0;
    m_bound_declaration = 0;
    m_bound_stream = 0;
    m_bound_stride = 0;
    m_bound_indices = 0;
    m_bound_color = nullptr;
    m_bound_face = -1;
    m_bound_depth = nullptr;
    m_depth_texture_bound = false;
    m_bound_instance_count = -1;
    m_instance_stream_on = false;
    m_shadow_map_size = -1;
}

void Renderer::run_technique(platform::EffectHandle technique)
{
    switch_technique(main_effect(), technique, m_running_technique);
}

void Renderer::end_technique() { stop_technique(main_effect(), m_running_technique); }

void Renderer::run_early_z_technique(platform::EffectHandle technique)
{
    switch_technique(m_early_z.effect, technique, m_running_early_z);
}

void Renderer::end_early_z_technique() { stop_technique(m_early_z.effect, m_running_early_z); }

void Renderer::bind_vertex_buffer(int32_t kind, int32_t index, bool instanced)
{
    if (kind < 0 || kind >= static_cast<int32_t>(vertex_buffers.size()) || index < 0 ||
        index >= static_cast<int32_t>(vertex_buffers[static_cast<size_t>(kind)].size()))
        return;
    const VertexBuffer& buffer = *vertex_buffers[static_cast<size_t>(kind)][static_cast<size_t>(index)];
    platform::GraphicsDevice& device = *graphics::render_device().device;
    const platform::VertexDeclarationId declaration = instanced && buffer.instanced_declaration
                                                          ? buffer.instanced_declaration
                                                          : buffer.declaration;
    if (declaration != m_bound_declaration) {
        (void)device.set_vertex_declaration(declaration);
        m_bound_declaration = declaration;
    }
    if (buffer.buffer != m_bound_stream || buffer.stride != m_bound_stride) {
        (void)device.set_stream_source(0, buffer.buffer, 0, static_cast<uint32_t>(buffer.stride));
        m_bound_stream = buffer.buffer;
        m_bound_stride = buffer.stride;
    }
}

void Renderer::set_render_targets(Texture* color, Texture* depth, int32_t face)
{
    platform::GraphicsDevice& device = *graphics::render_device().device;
    if (color != m_bound_color || face != m_bound_face) {
        platform::SurfaceId surface = 0;
        bool own_surface = false;
        if (color) {
            const bool missing = color->is_cube() ? color->cube_texture == 0 : color->target_surface == 0;
            if (missing && !(color->flags & kTextureOwnedByMaterial)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                color->create_device_resources();
            }
            if (color->is_cube() && color->cube_texture != 0 &&
                platform::gfx_succeeded(
                    device.get_texture_surface(color->cube_texture, static_cast<uint32_t>(face), 0, surface)))
                own_surface = true;
            else if (!color->is_cube())
                surface = color->target_surface;
            if (surface == 0) {
                core::log_warning_once("Failed to restore render target");
                post_effect_restore_frames = 1;
            }
        }
        if (surface == 0) {
            surface = m_back_buffer_surface;
            if (surface == 0) {
                (void)device.get_back_buffer(0, surface);
                own_surface = true;
            }
        }
        (void)device.set_render_target(0, surface);
        if (own_surface)
            device.release_surface(surface);
        m_bound_color = color;
        m_bound_face = face;
    }
    if (depth != m_bound_depth) {
        platform::SurfaceId bound = depth ? depth->depth_surface : 0;
        bool own_surface = false;
        // A depth texture (the sun's map with hardware shadow maps) is a
        // colour-kind target without a depth surface of its own: its level 0
        // is bound, so the scene's depth lands in the texture it samples.
        if (depth && bound == 0 && depth->kind == TextureKind::color_target && depth->target_surface == 0 &&
            !depth->frames.empty() && depth->frames[0] != 0 &&
            platform::gfx_succeeded(device.get_texture_surface(depth->frames[0], 0, 0, bound)))
            own_surface = true;
        if (bound != 0) {
            (void)device.set_depth_stencil_surface(bound);
            if (own_surface)
                device.release_surface(bound);
            m_depth_texture_bound = true;
        } else if (m_depth_texture_bound) {
            if (m_depth_surface != 0) {
                (void)device.set_depth_stencil_surface(m_depth_surface);
            } else {
                platform::SurfaceId surface = 0;
                if (platform::gfx_succeeded(device.get_depth_stencil_surface(surface))) {
                    (void)device.set_depth_stencil_surface(surface);
                    device.release_surface(surface);
                }
            }
            m_depth_texture_bound = false;
        }
        m_bound_depth = depth;
    }
}

void Renderer::restore_device_bindings()
{
    if (graphics::render_device().device) {
        platform::GraphicsDevice& device = *graphics::render_device().device;
        if (m_bound_color != nullptr || m_bound_face != -1)
            set_render_targets(nullptr, m_bound_depth, -1);
        if (m_depth_texture_bound)
            set_render_targets(nullptr, nullptr, -1);
        if (m_bound_stream != 0)
            (void)device.set_stream_source(0, 0, 0, 0);
        disable_instance_stream();
        if (m_bound_indices != 0)
            (void)device.set_indices(0);
    }
    forget_bindings();
}

}  // namespace zyn::resources
