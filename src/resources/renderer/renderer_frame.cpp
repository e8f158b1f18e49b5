// The renderer's frame: the queue of views, their copy into the renderer's
// slots, and the draw of every slot between begin_scene and end_scene.
//
// The frame has two phases. The copy phase (copy_views, prepare_views,
// fill_gpu_buffers) reads what the game thread built; with the render
// thread it runs in copy_frame_views under the shell's frame lock. The draw
// phase reads only the slots and the renderer's own data, so the game thread
// builds the next frame meanwhile.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/rendering_settings.h"
#include "core/tasks/game_clock.h"
#include "core/log/log.h"
#include "graphics/render_device.h"
#include "graphics/render_thread.h"
#include "platform/gfx/effect.h"
#include "resources/effects/effect_state_manager.h"
#include "resources/effects/main_effect.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/post_effects/post_effect_shaders.h"
#include "resources/post_effects/post_effects.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "resources/resource_manager.h"
#include "resources/renderer/scene_environment.h"
#include "resources/materials/texture.h"
#include "resources/effects/shader.h"

namespace zyn::resources {

Renderer::Renderer() : m_view_slots(std::make_unique<RenderView[]>(kViewSlots)) {}

Renderer::~Renderer() = default;

void Renderer::queue_view(RenderView* view)
{
    if (!view || view->queued || !view->enabled)
        return;
    if (view->flags & kViewQueueLast)
        m_queue.push_back(view);
    else
        m_queue.insert(m_queue.begin(), view);
    view->queued = true;
}

void Renderer::forget_queued_view(RenderView* view)
{
    m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), view), m_queue.end());
}

void Renderer::clear_render_lists()
{
    for (RenderView* view : m_queue) {
        view->batches.clear();
        view->queued = false;
        if (!view->source)
            view->reset_queues();
    }
    m_queue.clear();
    m_batch_pools.restart();
}

MeshBatch* Renderer::add_batch(RenderView& view, Mesh& mesh)
{
    if (!view.source && !view.queued)
        queue_view(&view);
    MeshBatch* batch = m_batch_pools.take(&mesh);
    view.batches.push_back(batch);
    return batch;
}

int32_t Renderer::copy_views(RenderView* view)
{
    if (view) {
        m_view_slots[0].copy_from(*view);
        return 1;
    }
    int32_t count = static_cast<int32_t>(m_queue.size());
    if (count > kMaxViewsPerFrame) {
        m_stats.dropped_views += count - kMaxViewsPerFrame;
        core::log_warning_once("%d render views were queued in one frame; only the first %d are drawn", count,
                               kMaxViewsPerFrame);
        count = kMaxViewsPerFrame;
    }
    for (int32_t i = 0; i < count; ++i)
        m_view_slots[i].copy_from(*m_queue[static_cast<size_t>(i)]);
    return count;
}

namespace {

// The vertex layout a merged per-material mesh is written in, from its shader.
int32_t vertex_kind_of_shader(uint32_t shader_flags)
{
    if (shader_flags & kShaderSpecialLayout)
        return 4;
    if (shader_flags & kShaderNormalMapped)
        return (shader_flags & kShaderSkinning) ? 3 : 1;
    return (shader_flags & kShaderSkinning) ? 2 : 0;
}

}  // namespace

void Renderer::prepare_views(int32_t count)
{
    // The application clock's time since the last frame's views.
    const uint64_t now = core::clock_ticks[core::kApplicationClock];
    const float dt = !m_prepared_before || now < m_prepared_at
                         ? 0.0f
                         : static_cast<float>(now - m_prepared_at) / static_cast<float>(core::kClockTicksPerUnit);
    m_prepared_before = true;
    m_prepared_at = now;
    m_frame_seconds = dt;
    for (int32_t i = 0; i < count; ++i) {
        RenderView& slot = m_view_slots[i];
        RenderView& source = *slot.source;
        if (!slot.lights.empty() && slot.fog && slot.fog->sun_test_enabled) {
            source.update_sun_visibility(dt);
            slot.sun_visibility = source.sun_visibility;
            slot.sun_direction = source.sun_direction;
        }
        if (slot.fog) {
            slot.overlay_on = slot.fog->overlay_on;
            std::copy(std::begin(slot.fog->overlay_color), std::end(slot.fog->overlay_color), slot.overlay_color);
        }
        for (const std::unique_ptr<Mesh>& mesh : source.material_batch_meshes) {
            if (mesh->vertices.empty())
                continue;
            const Shader* shader = mesh->material ? mesh->material->shader : nullptr;
            mesh->vertex_slot.kind = vertex_kind_of_shader(shader ? shader->flags : 0);
            mesh->set_static_buffer_flag(0, 1);
            mesh->set_static_buffer_flag(1, 1);
            add_batch(slot, *mesh);
        }
        if (slot.is_main_view) {
            if (graphics::render_device().post_effect_flags != 0 && !source.color_target)
                post_effect_restore_frames = graphics::render_thread_mode() ? 2 : 1;
            // The restore counts the frames down itself.
            if (post_effect_restore_frames > 0)
                post_effect_passes().restore(source, post_effect_restore_frames, graphics::render_thread_mode());
        }
    }
}

void Renderer::copy_frame_views()
{
    // A frame half built (the main thread paused the render thread inside it)
    // is not drawn: the draw that follows shows the last picture again.
    if (!graphics::render_thread().frame_built) {
        m_handed_over_count = 0;
        m_handed_over_ok = true;
        return;
    }
    m_handed_over_count = copy_views(nullptr);
    prepare_views(m_handed_over_count);
    m_handed_over_ok = fill_gpu_buffers(m_handed_over_count);
}

bool Renderer::render_frame(RenderView* view)
{
    if (!graphics::render_device().device)
        return false;
    resource_manager().ondemand_frame_started();
    int32_t count = 0;
    bool ok = false;
    if (!view && m_handed_over_count >= 0) {
        count = m_handed_over_count;
        ok = m_handed_over_ok;
        m_handed_over_count = -1;
    } else {
        count = copy_views(view);
        prepare_views(count);
        ok = fill_gpu_buffers(count);
    }
    if (ok)
        ok = fill_instance_buffer(count);
    if (ok) {
        // The frame's colour starts cleared: the back buffer keeps its pixels
        // from one present to the next, and what the views leave undrawn (no
        // screen open after loading, text that scrolled away) would otherwise
        // still show the frames before. A draw without views (one the render
        // thread makes while the game frame is still being built) shows the
        // last picture again.
        if (!view && count > 0)
            (void)graphics::render_device().device->clear(platform::kClearTarget, 0, 1.0f, 0);
        draw_views(count);
        ++m_stats.frames;
    } else {
        ++m_stats.failed_frames;
    }
    if (int32_t& clear_target_draws = graphics::render_thread().clear_target_draws; clear_target_draws > 0)
        --clear_target_draws;

    if (view) {
        m_view_slots[0].reset_after_frame();
        view->reset_after_frame();
        return ok;
    }
    for (int32_t i = 0; i < count; ++i)
        m_view_slots[i].batches.clear();
    resource_manager().ondemand_frame_drawn();
    resource_manager().recycle_render_views();
    return ok;
}

void Renderer::draw_views(int32_t count)
{
    graphics::RenderDevice& rd = graphics::render_device();
    platform::GraphicsDevice& device = *rd.device;
    rd.sampler_blocks_dirty = true;
    rd.reset_state_cache();
    // The first setting of each shader, texture and parameter in a frame reaches the device.
    if (EffectStateManager* manager = effect_state_manager())
        manager->forget_current();
    forget_bindings();
    if (platform::Effect* effect = main_effect()) {
        const float gamma = config::settings::graphics.fGamma;
        const float gammas[3] = {gamma, gamma, gamma};
        const float inverse[3] = {1.0f / gamma, 1.0f / gamma, 1.0f / gamma};
        (void)effect->set_floats(main_effect_parameters().output_gamma, gammas, 3);
        (void)effect->set_floats(main_effect_parameters().output_gamma_inv, inverse, 3);
    }
    (void)device.begin_scene();
    for (int32_t i = 0; i < count; ++i)
        draw_view(m_view_slots[i]);
    (void)device.end_scene();
    restore_device_bindings();
}

namespace {

uint32_t bits_of_float(float value)
{
    uint32_t bits;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

constexpr uint32_t four_cc(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

// Alpha to coverage is switched through vendor states that carry a FourCC.
void set_alpha_to_coverage(bool on)
{
    graphics::RenderDevice& rd = graphics::render_device();
    if (!config::settings::graphics.bAlphaToCoverage)
        return;
    if (rd.nvidia_alpha_to_coverage)
        (void)rd.device->set_render_state(platform::RenderState::adaptive_tess_y, on ? four_cc('A', 'T', 'O', 'C') : 0);
    else if (rd.amd_alpha_to_coverage)
        (void)rd.device->set_render_state(platform::RenderState::point_size,
                                          on ? four_cc('A', '2', 'M', '1') : four_cc('A', '2', 'M', '0'));
}

}  // namespace

namespace {

bool can_resolve_multisampled(const RenderView& source)
{
    const Texture* msaa = source.msaa_color_target;
    return msaa && msaa->target_surface != 0 && source.color_target && source.color_target->target_surface != 0;
}

}  // namespace

void Renderer::draw_view(RenderView& slot)
{
    graphics::RenderDevice& rd = graphics::render_device();
    platform::GraphicsDevice& device = *rd.device;
    RenderView& source = *slot.source;
    const bool post_effects_on = rd.post_effect_flags != 0;
    (void)device.set_render_state(platform::RenderState::depth_bias, bits_of_float(slot.depth_bias));
    (void)device.set_render_state(platform::RenderState::slope_scale_depth_bias,
                                  bits_of_float(slot.slope_scale_depth_bias));
    if (slot.is_main_view) {
        set_alpha_to_coverage(true);
        if (config::settings::post_fx.bAutoExposure)
            advance_auto_exposure();
        if (post_effects_on && active_multisample_type != 0 && !can_resolve_multisampled(source))
            active_multisample_type = 0;
    }
    set_render_targets(source.current_color_target, source.current_depth_target, slot.target_face);
    if (m_bound_color)
        m_bound_color->rendered = device_generation;
    slot.apply_viewport_and_fog(post_effects_on);
    render_view(slot, slot.is_main_view && (rd.post_effect_flags & graphics::kPostEffectDof) != 0);
    // The chain reads the colour texture: this frame's multisampled picture
    // is resolved into it first, not a frame late.
    if (slot.is_main_view && post_effects_on && active_multisample_type != 0)
        rd.copy_surface(source.msaa_color_target->target_surface, source.color_target->target_surface);
    const bool post_effect_loaded = post_effect_shaders().post_effect != nullptr;
    if (slot.is_main_view && post_effect_loaded) {
        set_alpha_to_coverage(false);
        if (post_effects_on)
            draw_post_effects(slot, m_frame_seconds);
    }
    if (slot.overlay_on && slot.antialias && post_effect_loaded)
        draw_screen_overlay(slot);
    restore_states_after_post_effects();
    ++m_stats.views;
}

std::string Renderer::frame_stats_line() const
{
    char line[256];
    std::snprintf(line, sizeof line,
                  "Renderer: %lld frames drawn, %lld views, %lld batches, %lld batches without a technique, %lld "
                  "frames skipped for failed buffer fills, %lld queued views past the frame's slots",
                  static_cast<long long>(m_stats.frames), static_cast<long long>(m_stats.views),
                  static_cast<long long>(m_stats.batches), static_cast<long long>(m_stats.skipped_batches),
                  static_cast<long long>(m_stats.failed_frames), static_cast<long long>(m_stats.dropped_views));
    return line;
}

void Renderer::log_frame_stats() const { core::log_message("%s", frame_stats_line().c_str()); }

}  // namespace zyn::resources
