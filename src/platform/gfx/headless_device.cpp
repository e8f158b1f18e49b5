// The headless device: keeps its back buffer's description, the surfaces it
// handed out and whether it is lost; draws nothing.

#include <algorithm>
#include <map>

#include "platform/gfx/headless_graphics_state.h"

namespace platform {
namespace {

using State = HeadlessGraphicsBackend::State;

// Sorts the answers that mean a lost device can't come back from the ones that reset() may still
// recover from. While the lost answer is one of these three, reset() refuses without looking at
// its parameters.
bool is_gone(GfxResult answer)
{
    return answer == GfxResult::device_removed || answer == GfxResult::device_hung ||
           answer == GfxResult::driver_internal_error;
}

// Every entry point that touches mutable data locks the shared State's mutex, which guards this
// object's own fields as well as the shared counters. A device becomes lost through present() or a
// failed reset(), and only a successful reset() clears that. The State's countdowns decide when
// the loss happens and how long recovery takes.
class HeadlessDevice final : public GraphicsDevice {
public:
    HeadlessDevice(std::shared_ptr<State> state, uint32_t adapter, bool extended, const SurfaceDesc& back_buffer,
                   const PresentParams& params)
        : m_state(std::move(state)), m_adapter(adapter), m_extended(extended), m_back_buffer(back_buffer),
          m_depth_format(params.enable_auto_depth_stencil ? params.auto_depth_stencil_format : PixelFormat::unknown),
          m_params(params)
    {
    }

    ~HeadlessDevice() override
    {
        // Surfaces still held at destruction are taken off the shared count here in one step,
        // since release_surface() will no longer run for them.
        std::lock_guard<std::mutex> lock(m_state->mutex);
        --m_state->stats.devices_live;
        m_state->stats.surfaces_live -= static_cast<int32_t>(m_surfaces.size());
    }

    // Both queries go through check_state(), so a call to either one uses up one of the remaining
    // lost_checks.
    GfxResult test_cooperative_level() override { return check_state(); }
    GfxResult check_device_state() override { return check_state(); }

    // The checks run from caller mistakes to simulated failures to the parameters, so a misuse
    // doesn't consume a failing_resets step. Each refusal goes through fail_reset() and leaves the
    // device lost, even if it was working before the call.
    GfxResult reset(PresentParams& params, const DisplayModeEx* fullscreen_mode) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // An open scene is reported, but unlike the two checks below it doesn't end the call.
        if (m_in_scene)
            m_state->call_error("reset inside a scene");
        if (!m_extended && fullscreen_mode) {
            m_state->call_error("reset of a plain device with a fullscreen mode");
            return fail_reset(GfxResult::invalid_call);
        }
        // Each id from get_back_buffer() or get_depth_stencil_surface() counts here, so callers
        // must release them all before resetting.
        if (!m_surfaces.empty()) {
            m_state->call_error("reset with " + std::to_string(m_surfaces.size()) + " surfaces still held");
            return fail_reset(GfxResult::invalid_call);
        }
        if (m_lost && is_gone(m_state->lost_answer))
            return fail_reset(m_state->lost_answer);
        // The device can't be reset until check_state() has counted lost_checks down to zero, so a
        // caller has to keep polling first.
        if (m_lost && m_state->lost_checks > 0)
            return fail_reset(GfxResult::device_lost);
        // A positive count fails that many resets: with 2, two calls return device_lost and the
        // third goes on to the parameter check. A negative count is never lowered, so it fails
        // every reset that gets this far.
        if (m_state->failing_resets != 0) {
            if (m_state->failing_resets > 0)
                --m_state->failing_resets;
            return fail_reset(GfxResult::device_lost);
        }
        // The new description goes into a local first, so a refused reset keeps the previous back
        // buffer, depth format and parameters.
        SurfaceDesc back_buffer;
        const GfxResult checked = m_state->check_params(m_adapter, m_extended, params, fullscreen_mode, back_buffer, "reset");
        if (checked != GfxResult::ok)
            return fail_reset(checked);
        m_back_buffer = back_buffer;
        m_depth_format = params.enable_auto_depth_stencil ? params.auto_depth_stencil_format : PixelFormat::unknown;
        m_params = params;
        m_lost = false;
        ++m_state->stats.resets;
        m_state->stats.last_params = params;
        return GfxResult::ok;
    }

    GfxResult present() override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (m_in_scene)
            m_state->call_error("present inside a scene");
        // The countdown gives the number of presents that still succeed: with 2, two succeed and
        // the third loses the device. It then becomes -1, which switches it off so that a later
        // reset isn't followed by another loss. Presents on a lost device don't count down.
        if (!m_lost && m_state->lose_at_present >= 0) {
            if (m_state->lose_at_present == 0) {
                m_state->lose_at_present = -1;
                m_lost = true;
            } else {
                --m_state->lose_at_present;
            }
        }
        if (m_lost) {
            ++m_state->stats.failed_presents;
            // An unrecoverable answer is returned at once, even while check_state() would still
            // say device_lost because lost_checks is above zero. Other lost answers are reported
            // as plain device_lost.
            return is_gone(m_state->lost_answer) ? m_state->lost_answer : GfxResult::device_lost;
        }
        ++m_state->stats.presents;
        return GfxResult::ok;
    }

    GfxResult set_maximum_frame_latency(uint32_t frames) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (!m_extended) {
            m_state->call_error("frame latency on a plain device");
            return GfxResult::invalid_call;
        }
        // The value is only range-checked and not stored; 0 to 16 are accepted.
        return frames > 16 ? GfxResult::invalid_call : GfxResult::ok;
    }

    GfxResult get_caps(DeviceCaps& out) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // The profile's caps are copied whole, so the ordinal has to be overwritten afterwards to
        // match this device. The adapter pointer is used without a test, so m_adapter must name an
        // existing adapter.
        out = m_state->adapter(m_adapter)->caps;
        out.adapter_ordinal = m_adapter;
        return GfxResult::ok;
    }

    GfxResult get_display_mode(DisplayMode& out) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const HeadlessAdapterProfile& profile = *m_state->adapter(m_adapter);
        if (m_params.windowed) {
            out = profile.desktop_mode;
        } else {
            // A fullscreen refresh rate of 0 means no preference: 1280x720 with rate 0 on a 60 Hz
            // desktop is reported as 1280x720 at 60.
            const uint32_t refresh = m_params.fullscreen_refresh_rate != 0 ? m_params.fullscreen_refresh_rate
                                                                            : profile.desktop_mode.refresh_rate;
            out = DisplayMode{m_params.back_buffer_width, m_params.back_buffer_height, refresh,
                              display_format_of(m_params.back_buffer_format)};
        }
        return GfxResult::ok;
    }

    GfxResult get_back_buffer(uint32_t index, SurfaceId& out) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (index != 0) {
            m_state->call_error("back buffer " + std::to_string(index) + " asked for");
            return GfxResult::invalid_call;
        }
        // Each call hands out a new id for the same back buffer, so two calls need two releases.
        out = hand_out(m_back_buffer);
        return GfxResult::ok;
    }

    GfxResult get_depth_stencil_surface(SurfaceId& out) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (m_depth_format == PixelFormat::unknown) {
            out = 0;
            return GfxResult::not_available;
        }
        // The depth surface takes its size and multisampling from the current back buffer, so it
        // follows a reset without being stored separately.
        out = hand_out(SurfaceDesc{m_depth_format, m_back_buffer.width, m_back_buffer.height, m_back_buffer.multisample_type});
        return GfxResult::ok;
    }

    GfxResult get_surface_desc(SurfaceId surface, SurfaceDesc& out) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const auto found = m_surfaces.find(surface);
        if (found == m_surfaces.end()) {
            m_state->call_error("description of surface " + std::to_string(surface) + ", which is not held");
            return GfxResult::invalid_call;
        }
        out = found->second;
        return GfxResult::ok;
    }

    void release_surface(SurfaceId surface) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (m_surfaces.erase(surface) == 0) {
            m_state->call_error("release of surface " + std::to_string(surface) + ", which is not held");
            return;
        }
        --m_state->stats.surfaces_live;
    }

    GfxResult set_render_state(RenderState state, uint32_t value) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_render_states[state] = value;
        return GfxResult::ok;
    }

    GfxResult set_viewport(const Viewport& viewport) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // Touching the edge is allowed: on an 800 wide back buffer, x 100 with width 700 passes
        // and width 701 is refused. Equal min_z and max_z pass too.
        if (viewport.x + viewport.width > m_back_buffer.width || viewport.y + viewport.height > m_back_buffer.height ||
            viewport.min_z > viewport.max_z) {
            m_state->call_error("viewport outside the back buffer");
            return GfxResult::invalid_call;
        }
        return GfxResult::ok;
    }

    GfxResult clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if ((flags & kClearZBuffer) && m_depth_format == PixelFormat::unknown) {
            m_state->call_error("depth clear without a depth buffer");
            return GfxResult::invalid_call;
        }
        ++m_state->stats.clears;
        return GfxResult::ok;
    }

    // Scenes don't nest: a second begin is refused and leaves the first scene open. A scene is
    // counted when it ends, not here.
    GfxResult begin_scene() override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (m_in_scene) {
            m_state->call_error("begin_scene inside a scene");
            return GfxResult::invalid_call;
        }
        m_in_scene = true;
        return GfxResult::ok;
    }

    GfxResult end_scene() override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (!m_in_scene) {
            m_state->call_error("end_scene outside a scene");
            return GfxResult::invalid_call;
        }
        m_in_scene = false;
        ++m_state->stats.scenes;
        return GfxResult::ok;
    }

    void set_cursor_position(int32_t x, int32_t y, uint32_t flags) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->stats.cursor_x = x;
        m_state->stats.cursor_y = y;
    }

    bool show_cursor(bool show) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const bool previous = m_state->stats.cursor_shown;
        m_state->stats.cursor_shown = show;
        return previous;
    }

    uint32_t live_object_count() const override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return static_cast<uint32_t>(m_surfaces.size());
    }

    // Needs no lock because m_extended doesn't change after construction.
    bool is_extended() const override { return m_extended; }

private:
    // Takes the lock itself, so it must not be called from a method that already holds it. On a
    // lost device with lost_checks at 2, two calls return device_lost and later ones return
    // lost_answer.
    GfxResult check_state()
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        ++m_state->stats.state_checks;
        if (!m_lost)
            return GfxResult::ok;
        if (m_state->lost_checks > 0) {
            --m_state->lost_checks;
            return GfxResult::device_lost;
        }
        return m_state->lost_answer;
    }

    // Expects the caller to hold the lock, as does hand_out(); the mutex isn't recursive, so
    // locking again here would be an error.
    GfxResult fail_reset(GfxResult result)
    {
        ++m_state->stats.failed_resets;
        m_lost = true;  // a failed reset leaves the device unusable until a reset succeeds
        return result;
    }

    SurfaceId hand_out(const SurfaceDesc& desc)
    {
        // Counting up before use makes the first id 1, which leaves 0 free to mean no surface. The
        // counter isn't rewound by release or reset, so a stale id isn't mistaken for a newer
        // surface.
        const SurfaceId id = ++m_next_surface;
        m_surfaces[id] = desc;
        ++m_state->stats.surfaces_live;
        return id;
    }

    std::shared_ptr<State> m_state;
    uint32_t m_adapter;
    bool m_extended;
    SurfaceDesc m_back_buffer;
    // Declared before m_params and so initialised before it, which is why the constructor reads
    // the params argument here and not the member.
    PixelFormat m_depth_format;
    PresentParams m_params;
    bool m_lost = false;
    bool m_in_scene = false;
    SurfaceId m_next_surface = 0;
    std::map<SurfaceId, SurfaceDesc> m_surfaces;
    std::map<RenderState, uint32_t> m_render_states;
};

}  // namespace

// The back buffer description is taken as given, without the check_params() call that reset()
// makes, so it must already agree with params.
std::unique_ptr<GraphicsDevice> make_headless_device(std::shared_ptr<State> state, uint32_t adapter, bool extended,
                                                     const SurfaceDesc& back_buffer, const PresentParams& params)
{
    return std::make_unique<HeadlessDevice>(std::move(state), adapter, extended, back_buffer, params);
}

}  // namespace platform
