/*
 * Offers OpenGL through the graphics system interface, in two halves. The catalogue half takes the
 * headless desktop profile, cuts it to what GL stores and lets a headless system answer the
 * queries from it. The creation half fills in missing presentation parameters, opens a context of
 * the backend's surface kind and hands it to a new GlDevice. The backend and the systems it
 * creates share one error string, which is how a failure inside a system becomes readable from the
 * backend.
 */
#include "platform/gfx/gl/gl_graphics.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/gfx/gl/gl_context.h"
#include "platform/gfx/gl/gl_device.h"
#include "platform/gfx/gl/gl_formats.h"
#include "platform/gfx/gl/gl_renderer_probe.h"
#include "platform/gfx/headless/headless_graphics.h"
#include "platform/window/sdl_window.h"
#include "platform/window/window.h"

namespace zyn::platform {
namespace {

// Size of an offscreen back buffer when neither the parameters nor a window give one.
constexpr uint32_t kDefaultWidth = 1024;
constexpr uint32_t kDefaultHeight = 768;

// Erases in place and keeps the order of the formats that remain; an empty list stays empty.
void keep_stored(std::vector<PixelFormat>& formats)
{
    formats.erase(std::remove_if(formats.begin(), formats.end(), [](PixelFormat f) { return !gl_supports(f); }),
                  formats.end());
}

// A window's adapter offers the display's own modes (in both 32- and
// 16-bit formats, as the catalogue asks for them), with its desktop mode.
void take_display_modes(HeadlessAdapterProfile& adapter)
{
    std::string no_video;
    // When video cannot be held, the adapter keeps the modes of the headless profile and the
    // reason is dropped.
    if (!SdlWindow::hold_video(no_video))
        return;
    SDL_DisplayMode desktop{};
    const int count = SDL_GetNumDisplayModes(0);
    // The profile's modes are replaced only once the desktop mode is read and display 0 lists at
    // least one mode, so a failed query leaves them whole.
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && count > 0) {
        // SDL gives 0 for an unspecified refresh rate. 60 stands in for the desktop then, and the
        // resulting rate in turn stands in for listed modes without one.
        const uint32_t refresh = desktop.refresh_rate > 0 ? static_cast<uint32_t>(desktop.refresh_rate) : 60;
        adapter.desktop_mode = DisplayMode{static_cast<uint32_t>(desktop.w), static_cast<uint32_t>(desktop.h), refresh,
                                           PixelFormat::x8r8g8b8};
        adapter.modes.clear();
        // Each mode is entered once per format, all x8r8g8b8 entries first: three display modes
        // give six entries. The pixel format SDL reports for a mode is not looked at.
        for (PixelFormat format : {PixelFormat::x8r8g8b8, PixelFormat::r5g6b5}) {
            for (int i = 0; i < count; ++i) {
                SDL_DisplayMode mode{};
                // An unreadable mode is skipped, so the list can be shorter than twice the count.
                if (SDL_GetDisplayMode(0, i, &mode) != 0)
                    continue;
                const uint32_t rate = mode.refresh_rate > 0 ? static_cast<uint32_t>(mode.refresh_rate) : refresh;
                adapter.modes.push_back(
                    DisplayMode{static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h), rate, format});
            }
        }
    }
}

// Builds the profile the catalogue answers from. An offscreen adapter keeps the headless profile's
// modes; only a window's adapter takes those of the display.
HeadlessGraphicsProfile gl_profile(GlSurfaceKind kind)
{
    HeadlessGraphicsProfile profile = headless_desktop_profile();
    for (HeadlessAdapterProfile& adapter : profile.adapters) {
        if (kind == GlSurfaceKind::window)
            take_display_modes(adapter);
        adapter.identifier.driver = "zyn2 OpenGL";
        adapter.identifier.description = kind == GlSurfaceKind::offscreen ? "OpenGL 3.3 core (EGL, offscreen)"
                                                                          : "OpenGL 3.3 core (window)";
        // Vendor formats are emptied rather than filtered, so none is offered even where gl_format
        // has a case for it.
        adapter.vendor_formats.clear();
        // A format list added to the profile must be named here too, or it would offer formats
        // that gl_format cannot map.
        for (auto* formats :
             {&adapter.back_buffer_formats, &adapter.depth_formats, &adapter.texture_formats,
              &adapter.render_target_formats, &adapter.blendable_render_target_formats, &adapter.depth_texture_formats})
            keep_stored(*formats);
    }
    return profile;
}

// The catalogue answers come from a headless system made from the profile;
// creation makes GL devices.
class GlGraphicsSystem final : public GraphicsSystem {
public:
    GlGraphicsSystem(GlSurfaceKind kind, std::unique_ptr<HeadlessGraphicsBackend> catalogue_backend,
                     std::unique_ptr<GraphicsSystem> catalogue, bool extended, std::shared_ptr<std::string> last_error)
        : m_kind(kind)
        , m_catalogue_backend(std::move(catalogue_backend))
        , m_catalogue(std::move(catalogue))
        , m_extended(extended)
        , m_last_error(std::move(last_error))
    {
    }

    bool is_extended() const override { return m_extended; }
    std::string describe() const override
    {
        const GlRendererInfo& info = probe_gl_renderer(m_kind);
        // An empty renderer name is the sign that the probe found none; its error text is shown
        // instead.
        if (info.renderer.empty())
            return "OpenGL 3.3 core (no renderer known: " + info.error + ")";
        return "OpenGL 3.3 core: " + info.renderer + ", " + info.version;
    }
    std::string format_name(PixelFormat format) const override
    {
        // A format GL does not store is passed on as internal format 0.
        return gl_internal_format_name(gl_format(format).internal_format);
    }
    // From here to check_multisample_type the queries go straight to the catalogue, so they
    // reflect the profile and not the running GL driver.
    uint32_t adapter_count() override { return m_catalogue->adapter_count(); }
    GfxResult get_adapter_identifier(uint32_t adapter, AdapterIdentifier& out) override
    {
        return m_catalogue->get_adapter_identifier(adapter, out);
    }
    uint32_t adapter_mode_count(uint32_t adapter, PixelFormat format) override
    {
        return m_catalogue->adapter_mode_count(adapter, format);
    }
    GfxResult enum_adapter_modes(uint32_t adapter, PixelFormat format, uint32_t index, DisplayMode& out) override
    {
        return m_catalogue->enum_adapter_modes(adapter, format, index, out);
    }
    GfxResult get_adapter_display_mode(uint32_t adapter, DisplayMode& out) override
    {
        return m_catalogue->get_adapter_display_mode(adapter, out);
    }
    GfxResult get_device_caps(uint32_t adapter, DeviceType type, DeviceCaps& out) override
    {
        return m_catalogue->get_device_caps(adapter, type, out);
    }
    GfxResult check_device_type(uint32_t adapter, DeviceType type, PixelFormat adapter_format,
                                PixelFormat back_buffer_format, bool windowed) override
    {
        return m_catalogue->check_device_type(adapter, type, adapter_format, back_buffer_format, windowed);
    }
    GfxResult check_device_format(uint32_t adapter, DeviceType type, PixelFormat adapter_format, FormatUsage usage,
                                  ResourceKind kind, PixelFormat format) override
    {
        return m_catalogue->check_device_format(adapter, type, adapter_format, usage, kind, format);
    }
    GfxResult check_depth_stencil_match(uint32_t adapter, DeviceType type, PixelFormat adapter_format,
                                        PixelFormat render_target_format, PixelFormat depth_format) override
    {
        return m_catalogue->check_depth_stencil_match(adapter, type, adapter_format, render_target_format,
                                                      depth_format);
    }
    GfxResult check_multisample_type(uint32_t adapter, DeviceType type, PixelFormat surface_format, bool windowed,
                                     uint32_t multisample_type, uint32_t* quality_levels) override
    {
        return m_catalogue->check_multisample_type(adapter, type, surface_format, windowed, multisample_type,
                                                   quality_levels);
    }

    GfxResult create_device(uint32_t adapter, DeviceType type, Window* focus_window, uint32_t flags,
                            PresentParams& params, std::unique_ptr<GraphicsDevice>& out) override
    {
        // The device is a plain one even when the system itself is extended.
        return create(adapter, focus_window, flags, params, false, out);
    }

    GfxResult create_device_ex(uint32_t adapter, DeviceType type, Window* focus_window, uint32_t flags,
                               PresentParams& params, const DisplayModeEx* fullscreen_mode,
                               std::unique_ptr<GraphicsDevice>& out) override
    {
        // Refused before create() runs, so `out` and the last error keep what they held.
        if (!m_extended)
            return GfxResult::invalid_call;
        return create(adapter, focus_window, flags, params, true, out);
    }

private:
    // Shared by both creation calls. The values it chooses are written back into `params`, so the
    // caller sees the size and format actually used. A bad adapter index gives invalid_call; a
    // context or device that cannot be made gives not_available with the reason in the last error.
    GfxResult create(uint32_t adapter, Window* focus_window, uint32_t flags, PresentParams& params, bool extended,
                     std::unique_ptr<GraphicsDevice>& out)
    {
        // An old device held in `out` is destroyed before the new context is made, and after any
        // failure `out` is empty.
        out.reset();
        // Cleared before the adapter check, so invalid_call leaves an empty text and not the
        // reason of an earlier attempt.
        m_last_error->clear();
        if (adapter >= adapter_count())
            return GfxResult::invalid_call;
        // The presentation parameters' window wins over the focus window; both may be null, and
        // the size then falls back to the defaults.
        Window* window = params.device_window ? params.device_window : focus_window;
        // Each zero dimension is filled on its own: with an 800 x 600 client area, a request of 0
        // x 480 becomes 800 x 480. A client area counts only when both its sides are positive, so
        // 800 x 0 gives the default 1024 x 768 for a request of 0 x 0.
        if (params.back_buffer_width == 0 || params.back_buffer_height == 0) {
            const WindowRect client = window ? window->client_rect() : WindowRect{};
            const bool has_size = client.width() > 0 && client.height() > 0;
            if (params.back_buffer_width == 0)
                params.back_buffer_width = has_size ? static_cast<uint32_t>(client.width()) : kDefaultWidth;
            if (params.back_buffer_height == 0)
                params.back_buffer_height = has_size ? static_cast<uint32_t>(client.height()) : kDefaultHeight;
        }
        // The same format take_display_modes gives the desktop mode.
        if (params.back_buffer_format == PixelFormat::unknown)
            params.back_buffer_format = PixelFormat::x8r8g8b8;
        std::string error;
        std::unique_ptr<GlContext> context = m_kind == GlSurfaceKind::offscreen
                                                 ? create_egl_context(error)
                                                 : create_window_gl_context(window, error);
        if (!context) {
            *m_last_error = error;
            return GfxResult::not_available;
        }
        // The device takes ownership of the context and must be made after the size and format
        // above are filled in, since it receives `params`.
        auto device = std::make_unique<GlDevice>(std::move(context), extended, (flags & kCreateMultithreaded) != 0,
                                                 params);
        // The constructor returns no result, so readiness is asked here. The error text is copied
        // out before the return destroys the device.
        if (!device->ready()) {
            *m_last_error = device->creation_error();
            return GfxResult::not_available;
        }
        DisplayMode desktop;
        // The desktop mode is an extra: when the catalogue has none for this adapter, creation
        // still succeeds.
        if (get_adapter_display_mode(adapter, desktop) == GfxResult::ok)
            device->set_desktop_mode(desktop);
        out = std::move(device);
        return GfxResult::ok;
    }

    GlSurfaceKind m_kind;
    // Declared before m_catalogue so that it is destroyed after it; the backend outlives the
    // system it created.
    std::unique_ptr<HeadlessGraphicsBackend> m_catalogue_backend;
    std::unique_ptr<GraphicsSystem> m_catalogue;
    bool m_extended;
    // Shared with the backend, so the string stays valid whichever of the two is destroyed first.
    std::shared_ptr<std::string> m_last_error;
};

}  // namespace

// The string is allocated here, so last_error() and create() can dereference the pointer without a
// null check.
GlGraphicsBackend::GlGraphicsBackend(GlSurfaceKind kind) : m_kind(kind), m_last_error(std::make_shared<std::string>())
{
}

GlGraphicsBackend::~GlGraphicsBackend() = default;

// Makes no GL context, so a machine without usable GL still gets a system and fails only at device
// creation. The profile is rebuilt on each call, which means a window backend reads the display's
// modes anew.
std::unique_ptr<GraphicsSystem> GlGraphicsBackend::create_system(bool extended, GfxResult& result)
{
    auto catalogue_backend = std::make_unique<HeadlessGraphicsBackend>(gl_profile(m_kind));
    std::unique_ptr<GraphicsSystem> catalogue = catalogue_backend->create_system(extended, result);
    // `result` keeps what the headless backend put there, as the reason for the null return.
    if (!catalogue)
        return nullptr;
    result = GfxResult::ok;
    return std::make_unique<GlGraphicsSystem>(m_kind, std::move(catalogue_backend), std::move(catalogue), extended,
                                              m_last_error);
}

}  // namespace zyn::platform
