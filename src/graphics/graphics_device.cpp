// The graphics manager's device: the graphics system, creation, reset when
// lost, recreation when a reset cannot succeed, release, the display switch
// and the window's size. Every operation surrounds the device with the same
// fixed sequence of releasing and restoring the objects that other
// subsystems keep on it; in render-thread mode each one runs under the
// render-thread lock and first drains the render-call queue without drawing.

#include "config/application_settings.h"
#include "config/rendering_settings.h"
#include "core/log/log.h"
#include "core/log/system_info.h"
#include "core/text/language_table.h"
#include "graphics/frame_queries.h"
#include "graphics/frame_timer.h"
#include "graphics/graphics_manager.h"
#include "graphics/render_device.h"
#include "graphics/render_thread.h"
#include "graphics/renderer_hooks.h"
#include "input/input_state.h"
#include "platform/gfx/headless/headless_graphics.h"
#include "platform/input/input_queue.h"

namespace zyn::graphics {

using platform::GfxResult;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
// With the sleep below, a lost device gets up to eleven attempts, the first and ten retries, over
// about ten seconds of waiting.
constexpr int32_t kCreateRetries = 10;
constexpr uint32_t kCreateRetrySleepMs = 1000;
constexpr uint32_t kResetSleepMs = 200;

// Pure hardware is the hardware flag plus the pure-device flag, not a flag of its own. A value
// outside the enumeration falls through to software processing.
uint32_t vertex_processing_flags(VertexProcessing kind)
{
    switch (kind) {
    case VertexProcessing::software:
        return platform::kCreateSoftwareVertexProcessing;
    case VertexProcessing::mixed:
        return platform::kCreateMixedVertexProcessing;
    case VertexProcessing::hardware:
        return platform::kCreateHardwareVertexProcessing;
    case VertexProcessing::pure_hardware:
        return platform::kCreateHardwareVertexProcessing | platform::kCreatePureDevice;
    }
    return platform::kCreateSoftwareVertexProcessing;
}

// Drains the queue without drawing, so queued texture and effect work
// happens before the objects it uses go away (render-thread mode only).
void drain_render_calls()
{
    if (render_thread_mode())
        execute_render_calls(true);
}

}  // namespace

// Builds the graphics system, then the catalogue that the mode searches read, so it has to run
// before choose_device_settings. Failure to get a system or to enumerate its devices is fatal,
// while a missing extended system just falls back to the plain one.
void GraphicsManager::create_direct3d()
{
    RenderThreadLock thread_lock;
    RenderDevice& rd = render_device();
    // Without an installed backend the headless one is used, so the calls below have an object to
    // work on.
    if (!m_backend)
        m_backend = std::make_unique<platform::HeadlessGraphicsBackend>();
    if (!m_backend_note.empty())
        core::log_message("%s", m_backend_note.c_str());
    std::unique_ptr<platform::GraphicsSystem> system;
    // The extended system is tried when the backend has one, the setting allows it and the program
    // is not running under Wine.
    if (m_backend->has_extended_system() && config::settings::graphics.bUseDirect3D9ExIfAvailable &&
        !core::system_info().is_wine) {
        GfxResult result = GfxResult::ok;
        system = m_backend->create_system(true, result);
        if (!system)
            core::log_message("Direct3D9Ex not available (%X)", platform::gfx_result_code(result));
    }
    // Reached with no system both when the extended one was not tried and when it failed.
    if (!system) {
        GfxResult result = GfxResult::ok;
        system = m_backend->create_system(false, result);
        if (!system)
            core::fatal_error("Failed to initialize Direct3D");
    }
    // Read back from the system itself, since create_device uses this to decide whether to attempt
    // an extended device.
    rd.ex_available = system->is_extended();
    // What really draws, where the original named its graphics interface.
    core::log_message("Using %s", system->describe().c_str());
    rd.direct3d = std::move(system);
    // The catalogue gets a plain pointer while the render device owns the system, so replacing the
    // system means setting this again. It must be set before enumerate runs.
    catalogue.direct3d = rd.direct3d.get();
    (void)rd.direct3d->get_adapter_display_mode(0, desktop_mode);
    // A first value for the log and the frame limit; query_surfaces replaces it with the device's
    // own mode once there is one.
    display_mode = desktop_mode;
    core::log_message("Adapter: %s %dx%d %dHz", rd.direct3d->format_name(desktop_mode.format).c_str(),
                      static_cast<int>(desktop_mode.width), static_cast<int>(desktop_mode.height),
                      static_cast<int>(desktop_mode.refresh_rate));
    const GfxResult enumerated = catalogue.enumerate();
    if (!platform::gfx_succeeded(enumerated))
        core::fatal_error("Failed to enumerate Direct3D devices (%X)", platform::gfx_result_code(enumerated));
}

// Creates the device for the half of the choice in use, then brings up what lives on it: surface
// descriptions, cursor, created objects, restored objects. It sends no release events for an
// earlier device, so callers that replace one run release_device first.
void GraphicsManager::create_device()
{
    RenderThreadLock thread_lock;
    RenderDevice& rd = render_device();
    core::log_message("Initializing device...");
    windowed = choice.windowed;
    config::settings::graphics.bWindowed = windowed;
    window_style = windowed ? platform::kStyleOverlappedWindow : platform::kStylePopup;
    if (m_window)
        m_window->set_style(window_style);
    // Both the device and the combination in a half can be null. Without a device the window fit
    // is skipped, and without a combination creation ends in a fatal error.
    const DeviceChoiceHalf& half = choice.half_in_use();
    if (half.device)
        fit_window_to_device(half.device->caps);
    build_present_params();

    if (!half.combination)
        core::fatal_error("Failed to create Direct3D device (%X)", platform::gfx_result_code(GfxResult::not_available));
    // Without the preserve flag Direct3D 9 may switch the calling thread's floating-point unit to
    // single precision, which would change the results of double arithmetic elsewhere.
    uint32_t flags = vertex_processing_flags(half.vertex_processing) | platform::kCreateFpuPreserve;
    // Direct3D 9 needs this flag when more than one thread calls the device.
    if (render_thread_mode() || config::settings::graphics.bOnDemandTextures)
        flags |= platform::kCreateMultithreaded;
    // Emptied before the attempts, so that a null pointer further down means the extended attempt
    // failed or was not made.
    rd.device.reset();

    const uint32_t adapter = half.combination->adapter_ordinal;
    const platform::DeviceType type = half.combination->device_type;
    if (rd.ex_available) {
        // Direct3D can write into the parameters it is given, so each attempt works on a fresh
        // copy and present_params stays as built.
        platform::PresentParams params = present_params;
        // The extended call takes a display mode for fullscreen alone, hence the null when
        // windowed.
        const GfxResult result = rd.direct3d->create_device_ex(adapter, type, m_window.get(), flags, params,
                                                               windowed ? nullptr : &display_mode_ex, rd.device);
        if (platform::gfx_succeeded(result)) {
            // Selects check_device_state over test_cooperative_level in later state checks.
            rd.device_is_ex = true;
            (void)rd.device->set_maximum_frame_latency(
                static_cast<uint32_t>(config::settings::graphics.iMaximumFrameLatency));
        } else {
            core::log_warning_once("Failed to create Direct3DEx device (%X)", platform::gfx_result_code(result));
        }
    }
    if (!rd.device) {
        platform::PresentParams params = present_params;
        GfxResult result = rd.direct3d->create_device(adapter, type, m_window.get(), flags, params, rd.device);
        // Losing the device is treated as temporary and retried. Another failure ends the loop at
        // once and is fatal below.
        for (int32_t retry = 0; result == GfxResult::device_lost && retry < kCreateRetries; ++retry) {
            sleep_for(kCreateRetrySleepMs);
            params = present_params;
            result = rd.direct3d->create_device(adapter, type, m_window.get(), flags, params, rd.device);
        }
        if (!platform::gfx_succeeded(result))
            core::fatal_error("Failed to create Direct3D device (%X)", platform::gfx_result_code(result));
        rd.device_is_ex = false;
    }
    rd.device_lost = false;
    // The no-size and no-move flags make this call show the window without applying window_rect.
    if (windowed && m_window)
        m_window->set_position(window_rect,
                               platform::kPositionNoSize | platform::kPositionNoMove | platform::kPositionShow);

    (void)rd.device->get_caps(caps);
    log_device_caps(flags);
    // Comes before init_device_objects, which copies the surface formats read here.
    query_surfaces();

    set_cursor_visible(screen.top_window_cursor.value_or(true));
    clip_cursor_for_mode();

    // Each flag is set after its step has run, so release_device undoes just the steps that were
    // completed. Restoring follows creation, and release_device goes through them in reverse.
    init_device_objects();
    device_objects_created = true;
    restore_device_objects();
    device_objects_restored = true;
}

// Writes the creation flags and the device's capabilities to the log; it reads caps, so get_caps
// has to come first.
void GraphicsManager::log_device_caps(uint32_t flags)
{
    core::log_message("-- Behavior flags: 0x%X", flags);
    core::log_message("-- Device Caps");
    core::log_message(" - DeviceType: 0x%d", static_cast<int>(caps.device_type));
    core::log_message(" - VertexShaderVersion: 0x%X", caps.vertex_shader_version);
    core::log_message(" - PixelShaderVersion: 0x%X", caps.pixel_shader_version);
    core::log_message(" - DevCaps: 0x%X", caps.dev_caps);
    core::log_message(" - DevCaps2: 0x%X", caps.dev_caps2);
    core::log_message(" - Caps: 0x%X", caps.caps);
    core::log_message(" - Caps2: 0x%X", caps.caps2);
    core::log_message(" - Caps3: 0x%X", caps.caps3);
    core::log_message(" - VS20Caps: 0x%X", caps.vs20_caps);
    core::log_message(" - PS20Caps: 0x%X", caps.ps20_caps);
    core::log_message(" - PrimitiveMiscCaps: 0x%X", caps.primitive_misc_caps);
    core::log_message(" - RasterCaps: 0x%X", caps.raster_caps);
    core::log_message(" - ZCmpCaps: 0x%X", caps.z_cmp_caps);
    core::log_message(" - SrcBlendCaps: 0x%X", caps.src_blend_caps);
    core::log_message(" - DestBlendCaps: 0x%X", caps.dest_blend_caps);
    core::log_message(" - AlphaCmpCaps: 0x%X", caps.alpha_cmp_caps);
    core::log_message(" - TextureFilterCaps: 0x%X", caps.texture_filter_caps);
    core::log_message(" - StretchRectFilterCaps: 0x%X", caps.stretch_rect_filter_caps);
    core::log_message(" - VertexTextureFilterCaps: 0x%X", caps.vertex_texture_filter_caps);
    core::log_message(" - PresentationIntervals: 0x%X", caps.presentation_intervals);
    core::log_message(" - MaxTextureWidth: %d", static_cast<int>(caps.max_texture_width));
    core::log_message(" - MaxTextureHeight: %d", static_cast<int>(caps.max_texture_height));
    core::log_message(" - MaxAnisotropy: %d", static_cast<int>(caps.max_anisotropy));
    core::log_message(" - MaxPrimitiveCount: %d", static_cast<int>(caps.max_primitive_count));
    core::log_message(" - MaxVertexIndex: %d", static_cast<int>(caps.max_vertex_index));
    core::log_message(" - MaxStreams: %d", static_cast<int>(caps.max_streams));
    core::log_message(" - MaxStreamStride: %d", static_cast<int>(caps.max_stream_stride));
    core::log_message(" - NumSimultaneousRTs: %d", static_cast<int>(caps.num_simultaneous_rts));
}

// Runs once per created device, not after a reset. The formats are stored before the created event
// so that its handlers can read them.
void GraphicsManager::init_device_objects()
{
    RenderThreadLock thread_lock;
    RenderDevice& rd = render_device();
    rd.back_buffer_format = back_buffer_desc.format;
    rd.depth_stencil_format = depth_stencil_desc.format;
    renderer_hooks().handle_device_event(DeviceEvent::created);
    // The input devices read the main window's input queue, which the window layer feeds.
    input::input_state().init(platform::main_window_input());
}

// Shared by creation and a successful reset. A Direct3D 9 reset puts render states back to their
// defaults, so the ones needed here are set again.
void GraphicsManager::restore_device_objects()
{
    RenderDevice& rd = render_device();
    if (rd.device) {
        (void)rd.device->set_render_state(platform::RenderState::lighting, 0);
        (void)rd.device->set_render_state(platform::RenderState::cull_mode, platform::kCullClockwise);
    }
    // Updates the screen size before the restored event, so handlers that size their objects by
    // the screen see the new one.
    update_screen_aspect();
    renderer_hooks().handle_device_event(DeviceEvent::restored);
    // The device has no cursor picture of the game's: the desktop's cursor
    // stays, and only the game's flag is applied to it.
    set_cursor_visible(screen.cursor_visible);
}

// The counterpart of init_device_objects for the renderer's objects; release_device calls it after
// the restored objects have been released.
void GraphicsManager::delete_device_objects()
{
    RenderThreadLock thread_lock;
    renderer_hooks().handle_device_event(DeviceEvent::deleted);
}

// Refreshes the surface descriptions and display mode after creation or reset. A failed query
// leaves the previous description in place.
void GraphicsManager::query_surfaces()
{
    RenderDevice& rd = render_device();
    platform::SurfaceId surface = 0;
    if (platform::gfx_succeeded(rd.device->get_back_buffer(0, surface))) {
        (void)rd.device->get_surface_desc(surface, back_buffer_desc);
        // The reference must be given back, because a Direct3D 9 reset fails while a back buffer
        // reference is still held.
        rd.device->release_surface(surface);
    }
    if (platform::gfx_succeeded(rd.device->get_depth_stencil_surface(surface))) {
        (void)rd.device->get_surface_desc(surface, depth_stencil_desc);
        rd.device->release_surface(surface);
    }
    (void)rd.device->get_display_mode(display_mode);
    // Needs the display mode read just above, since with forced vertical sync the limit follows
    // the refresh rate.
    compute_frame_limit();
    // Formats by the names of what the device keeps them as.
    const platform::GraphicsSystem& system = *rd.direct3d;
    core::log_message("Adapter: %s %dx%d %dHz", system.format_name(display_mode.format).c_str(),
                      static_cast<int>(display_mode.width), static_cast<int>(display_mode.height),
                      static_cast<int>(display_mode.refresh_rate));
    core::log_message("Back buffer: %s %dx%d %dX", system.format_name(back_buffer_desc.format).c_str(),
                      static_cast<int>(back_buffer_desc.width), static_cast<int>(back_buffer_desc.height),
                      static_cast<int>(back_buffer_desc.multisample_type));
    core::log_message("Depth stencil: %s %dx%d %dX", system.format_name(depth_stencil_desc.format).c_str(),
                      static_cast<int>(depth_stencil_desc.width), static_cast<int>(depth_stencil_desc.height),
                      static_cast<int>(depth_stencil_desc.multisample_type));
}

// Passes the back buffer's size to the screen state and announces a change between wide and
// normal. A width of 0 means there is no description to use yet, and the old size stays.
void GraphicsManager::update_screen_aspect()
{
    if (back_buffer_desc.width == 0)
        return;
    screen.set_size(static_cast<int32_t>(back_buffer_desc.width), static_cast<int32_t>(back_buffer_desc.height));
    const float ratio = screen.aspect_ratio;
    // Both ratios are tested under the same current flags. With adjustment off both give false,
    // and with wide screen forced both give true, so a message appears only when the ratio itself
    // crosses the limit.
    auto wide_screen = [this](float r) {
        return screen.auto_adjust_aspect && (screen.forced_wide_screen || r <= ScreenState::kWideScreenAspect);
    };
    const bool was_wide = wide_screen(m_previous_aspect_ratio);
    const bool is_wide = wide_screen(ratio);
    m_previous_aspect_ratio = ratio;
    if (is_wide != was_wide) {
        // A key the language lacks shows as its miss marker, so the gap is seen on screen.
        const char* key = was_wide ? "ui_widescreen_mode_off" : "ui_widescreen_mode_on";
        core::show_screen_message(core::localize(core::EngineString(key)), kWhite);
    }
}

void GraphicsManager::set_cursor_visible(bool visible)
{
    // The flag is kept even with no device, and restore_device_objects applies it once one exists.
    screen.cursor_visible = visible;
    if (platform::GraphicsDevice* device = render_device().device.get())
        device->show_cursor(visible);
}

// Records the window's new bounds and resets the device if the client area changed size. In
// fullscreen it does nothing, so window_rect keeps the last windowed bounds for toggle_fullscreen
// to return to.
void GraphicsManager::handle_size_change()
{
    if (!windowed || !m_window)
        return;
    window_rect = m_window->window_rect();
    const platform::WindowRect new_client = m_window->client_rect();
    // Maximized bounds are not saved, so the settings keep the size the window had before.
    if (!maximized) {
        config::settings::graphics.iWindowedDisplayX = window_rect.left;
        config::settings::graphics.iWindowedDisplayY = window_rect.top;
        config::settings::graphics.iWindowedDisplayWidth = window_rect.width();
        config::settings::graphics.iWindowedDisplayHeight = window_rect.height();
    }
    // Compared before client_rect is overwritten. A plain move, say from 800x600 at the left edge
    // to 800x600 further right, updates the settings and stops here.
    const bool changed = new_client.width() != client_rect.width() || new_client.height() != client_rect.height();
    client_rect = new_client;
    if (!changed)
        return;
    RenderThreadLock thread_lock;
    // Pauses are counted, so this pair nests inside the one in toggle_fullscreen without
    // restarting the timer early.
    set_paused(true);
    config::settings::graphics.bMaximized = maximized;
    core::log_message("Resizing window...");
    if (render_device().device)
        reset_device();
    set_paused(false);
}

// Windowed mode frees the cursor, and fullscreen holds it inside the window's rectangle. The
// rectangle is read at the call, so this follows the style and size changes.
void GraphicsManager::clip_cursor_for_mode()
{
    if (!m_window)
        return;
    if (windowed) {
        m_window->clip_cursor(nullptr);
    } else {
        const platform::WindowRect rect = m_window->window_rect();
        m_window->clip_cursor(&rect);
    }
}

// Switches to the other half of the choice, by a reset when both halves name the same device and
// by release and creation otherwise. The target is checked first, so a missing mode leaves the
// window, settings and device untouched.
void GraphicsManager::toggle_fullscreen()
{
    RenderThreadLock thread_lock;
    const DeviceChoiceHalf& target = windowed ? choice.fullscreen_half : choice.windowed_half;
    if (!target.combination) {
        // Nothing in the catalogue fits the other mode: stay as we are.
        core::log_warning("No %s mode to switch to", windowed ? "fullscreen" : "windowed");
        return;
    }
    // Taken before choice.windowed flips, because half_in_use gives the other half afterwards.
    const FormatCombination* before = choice.half_in_use().combination;
    set_paused(true);
    if (windowed && maximized && m_window)
        m_window->show(platform::ShowCommand::restore);
    windowed = !windowed;
    choice.windowed = windowed;
    config::settings::graphics.bWindowed = windowed;
    window_style = windowed ? platform::kStyleOverlappedWindow : platform::kStylePopup;
    if (m_window)
        m_window->set_style(window_style);
    if (windowed && m_window) {
        // The frame-changed flag makes Windows apply the new style to the frame. The call after it
        // records the new client size and may already reset the device if that size differs.
        m_window->set_position(window_rect, platform::kPositionShow | platform::kPositionFrameChanged);
        handle_size_change();
    }
    core::log_message(windowed ? "Toggling to windowed mode..." : "Toggling to fullscreen mode...");
    const FormatCombination* after = choice.half_in_use().combination;
    // A reset cannot move a device to another adapter or type: fullscreen on adapter 1 and
    // windowed on adapter 0 needs a new device.
    const bool same_device = before && after && before->adapter_ordinal == after->adapter_ordinal &&
                             before->device_type == after->device_type;
    if (same_device) {
        build_present_params();
        reset_device();
    } else {
        release_device();
        create_device();
    }
    clip_cursor_for_mode();
    set_paused(false);
}

// Searches the modes again and applies the fullscreen result. In render-thread mode the caller
// must hold buffer_lock, which is let go here because toggle_fullscreen takes thread_lock, and
// thread_lock comes before buffer_lock.
void GraphicsManager::reapply_fullscreen_mode()
{
    if (!windowed) {
        const bool threaded = render_thread_mode();
        set_paused(true);
        if (threaded)
            render_thread().buffer_lock.unlock();
        // Pretends to be windowed so that the toggle below goes to fullscreen rather than away
        // from it.
        windowed = true;
        choose_device_settings();
        toggle_fullscreen();
        if (threaded)
            render_thread().buffer_lock.lock();
        set_paused(false);
    }
    // Set last, since a successful reset_device clears it. It applies in windowed mode too, and
    // the next run_frame then resets the device.
    force_reset = true;
}

// Releases what a reset would invalidate, tries the reset, and restores it on success. A device
// that cannot be reset yet is left for a later call, and repeated failure past a time limit leads
// to a new device.
void GraphicsManager::reset_device()
{
    RenderThreadLock thread_lock;
    RenderDevice& rd = render_device();
    RendererHooks& renderer = renderer_hooks();
    if (!rd.device)
        return;
    renderer.handle_device_event(DeviceEvent::reset_begins);
    drain_render_calls();
    if (device_objects_restored) {
        // Cleared before the release, and left so when the reset fails, so later attempts do not
        // release the same objects twice. It also keeps run_frame from handing over draws
        // meanwhile.
        device_objects_restored = false;
        renderer.handle_device_event(DeviceEvent::releasing);
        drain_render_calls();
    }
    const GfxResult state = rd.device_is_ex ? rd.device->check_device_state() : rd.device->test_cooperative_level();
    // A reset cannot succeed in these states. Marking the device lost makes the message loop sleep
    // between frames and run_frame check the state again.
    if (state == GfxResult::device_lost || state == GfxResult::device_removed ||
        state == GfxResult::driver_internal_error) {
        rd.device_lost = true;
        return;
    }
    renderer.handle_device_event(DeviceEvent::lost);
    // Rebuilt for each attempt, since the window size or the choice may have changed since the
    // last one.
    build_present_params();
    sleep_for(kResetSleepMs);
    platform::PresentParams params = present_params;
    const GfxResult result = rd.reset(params, display_mode_ex);
    if (platform::gfx_succeeded(result)) {
        rd.device_lost = false;
        renderer.handle_device_event(DeviceEvent::reset);
        // The back buffer may have a new size or format, and restore_device_objects works from the
        // descriptions read here.
        query_surfaces();
        if (const std::optional<bool> visible = screen.top_window_cursor)
            set_cursor_visible(*visible);
        restore_device_objects();
        drain_render_calls();
        // Set after the restore and its queued work are done, because run_frame takes it as leave
        // to draw.
        device_objects_restored = true;
        if (!timer_running) {
            // One frame is drawn; the paused span stays out of application time.
            single_step = true;
            frame_timer(FrameTimerCommand::start);
            frame_timer(FrameTimerCommand::stop);
        }
        force_reset = false;
        reset_failure_time = 0.0;
        return;
    }
    // Zero means no failure is pending. The first failure notes the time and sends its event, and
    // later ones just compare: a first failure at 12 s gives up once application time passes 12 s
    // plus kResetGiveUpSeconds. Application time stands still while paused, so the grace period
    // does too.
    if (reset_failure_time <= 0.0) {
        reset_failure_time = frame_timer(FrameTimerCommand::application_time);
        renderer.handle_device_event(DeviceEvent::reset_failed);
        return;
    }
    if (frame_timer(FrameTimerCommand::application_time) - reset_failure_time > kResetGiveUpSeconds) {
        core::log_warning_once("Failed to reset device from state %X (%X)", platform::gfx_result_code(state),
                               platform::gfx_result_code(result));
        // The release comes first so that the renderer hears of it and drops its objects;
        // create_device alone would just destroy the old device.
        release_device();
        create_device();
        // The new device starts with no failure pending; a later loss gets its full grace period.
        reset_failure_time = 0.0;
    }
}

// Takes the device down in the reverse order of create_device and does nothing without one. The
// flags let it follow a reset that already released the restored objects.
void GraphicsManager::release_device()
{
    RenderDevice& rd = render_device();
    if (!rd.device)
        return;
    RenderThreadLock thread_lock;
    RendererHooks& renderer = renderer_hooks();
    // Work already queued may use objects about to go, and the release events may queue more, so
    // the queue is drained before the first step and after each one.
    drain_render_calls();
    if (device_objects_restored) {
        device_objects_restored = false;
        renderer.handle_device_event(DeviceEvent::releasing);
        drain_render_calls();
    }
    if (device_objects_created) {
        device_objects_created = false;
        delete_device_objects();
        drain_render_calls();
    }
    core::log_message("Releasing graphics device...");
    // Counted after the releases and before the device is destroyed, so what remains is what its
    // users failed to give back.
    const uint32_t unreleased = rd.device->live_object_count();
    rd.device.reset();
    if (unreleased != 0)
        core::log_warning_once("DirectX memory leaked (%d unreleased resources)", static_cast<int>(unreleased));
}

}  // namespace zyn::graphics
