/*
 * Answers adapter, format and capability queries from a configurable profile and creates headless
 * devices, with failures that a test can arm in advance. HeadlessGraphicsBackend owns the controls
 * and hands out HeadlessGraphicsSystem objects; both hold the same State, so a fault armed on the
 * backend also affects systems created earlier. Device creation runs through one private create,
 * which validates the request, uses up any armed fault and lets State::check_params settle the
 * back buffer. Public entry points take the state's mutex, while the State helpers defined here
 * expect it to be held already.
 */
#include "platform/gfx/headless/headless_graphics.h"

#include <algorithm>
#include <cstdio>

#include "platform/gfx/headless/headless_graphics_state.h"
#include "platform/gfx/headless/headless_pixel_ops.h"
#include "platform/gfx/pixel_format.h"
#include "platform/window/window.h"

namespace zyn::platform {
namespace {

using State = HeadlessGraphicsBackend::State;
using headless::contains;

// snprintf cuts the text to the buffer and ends it with a null. Callers with one number leave b at
// 0; printf ignores arguments beyond those the format uses. "%u back buffers" with a = 4 gives "4
// back buffers".
std::string format_text(const char* fmt, uint32_t a, uint32_t b = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, fmt, a, b);
    return text;
}

// Holds no data of its own beyond the extended flag; answers come from the shared state at the
// time of the call, so a format refused later changes what an existing system reports.
class HeadlessGraphicsSystem final : public GraphicsSystem {
public:
    HeadlessGraphicsSystem(std::shared_ptr<State> state, bool extended)
        : m_state(std::move(state)), m_extended(extended)
    {
    }

    bool is_extended() const override { return m_extended; }
    std::string describe() const override { return "the headless device"; }
    // Surfaces keep their bytes in the layout the format names.
    std::string format_name(PixelFormat format) const override { return d3d_format_name(format); }

    uint32_t adapter_count() override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return static_cast<uint32_t>(m_state->profile.adapters.size());
    }

    // On failure out is left as it was.
    GfxResult get_adapter_identifier(uint32_t adapter, AdapterIdentifier& out) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const HeadlessAdapterProfile* profile = m_state->adapter(adapter);
        if (!profile)
            return GfxResult::invalid_call;
        out = profile->identifier;
        return GfxResult::ok;
    }

    // Must filter the same way as enum_adapter_modes, so that the indices from 0 to the count
    // minus one are exactly those that succeed there.
    uint32_t adapter_mode_count(uint32_t adapter, PixelFormat format) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const HeadlessAdapterProfile* profile = m_state->adapter(adapter);
        if (!profile || m_state->is_refused(format))
            return 0;
        return static_cast<uint32_t>(std::count_if(profile->modes.begin(), profile->modes.end(),
                                                   [format](const DisplayMode& m) { return m.format == format; }));
    }

    // index counts only modes of the given format, not positions in the profile's list.
    GfxResult enum_adapter_modes(uint32_t adapter, PixelFormat format, uint32_t index, DisplayMode& out) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const HeadlessAdapterProfile* profile = m_state->adapter(adapter);
        if (!profile || m_state->is_refused(format))
            return GfxResult::invalid_call;
        uint32_t seen = 0;
        for (const DisplayMode& mode : profile->modes) {
            if (mode.format != format)
                continue;
            // seen advances only for matching modes. With modes of format A, B, A and index 1 for
            // A, the first A compares 0, B is skipped and the second A compares 1, so the third
            // entry is returned.
            if (seen++ == index) {
                out = mode;
                return GfxResult::ok;
            }
        }
        return GfxResult::invalid_call;
    }

    GfxResult get_adapter_display_mode(uint32_t adapter, DisplayMode& out) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const HeadlessAdapterProfile* profile = m_state->adapter(adapter);
        if (!profile)
            return GfxResult::invalid_call;
        out = profile->desktop_mode;
        return GfxResult::ok;
    }

    GfxResult get_device_caps(uint32_t adapter, DeviceType type, DeviceCaps& out) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const HeadlessAdapterProfile* profile = find_type(adapter, type);
        if (!profile)
            return GfxResult::not_available;
        out = profile->caps;
        // The profile holds one set of caps per adapter, so the type and ordinal asked for are
        // written over the copy.
        out.device_type = type;
        out.adapter_ordinal = adapter;
        return GfxResult::ok;
    }

    // Applies the format and mode checks to windowed and fullscreen alike; fullscreen adds the
    // last one. A fullscreen a8r8g8b8 back buffer passes with adapter format x8r8g8b8, but not
    // with a8r8g8b8, because display_format_of never yields the alpha variant.
    GfxResult check_device_type(uint32_t adapter, DeviceType type, PixelFormat adapter_format,
                                PixelFormat back_buffer_format, bool windowed) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const HeadlessAdapterProfile* profile = find_type(adapter, type);
        if (!profile || m_state->is_refused(adapter_format) || m_state->is_refused(back_buffer_format))
            return GfxResult::not_available;
        if (!contains(profile->back_buffer_formats, back_buffer_format))
            return GfxResult::not_available;
        const bool has_modes = std::any_of(profile->modes.begin(), profile->modes.end(),
                                           [adapter_format](const DisplayMode& m) {
                                               return m.format == adapter_format;
                                           });
        if (!has_modes)
            return GfxResult::not_available;
        // Fullscreen presents without conversion: the back buffer has the
        // display's layout, with or without alpha.
        if (!windowed && (!profile->fullscreen || display_format_of(back_buffer_format) != adapter_format))
            return GfxResult::not_available;
        return GfxResult::ok;
    }

    // Picks the profile's list that belongs to the usage and searches it. The resource kind
    // matters only for depth-stencil use, and adapter_format only in that it must not be refused.
    GfxResult check_device_format(uint32_t adapter, DeviceType type, PixelFormat adapter_format, FormatUsage usage,
                                  ResourceKind kind, PixelFormat format) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const HeadlessAdapterProfile* profile = find_type(adapter, type);
        if (!profile || m_state->is_refused(format) || m_state->is_refused(adapter_format))
            return GfxResult::not_available;
        const std::vector<PixelFormat>* formats = nullptr;
        switch (usage) {
        case FormatUsage::depth_stencil:
            // Depth surfaces and depth textures have separate lists, so a format can work as a
            // depth buffer and still not be usable as a texture.
            formats = kind == ResourceKind::surface ? &profile->depth_formats : &profile->depth_texture_formats;
            break;
        case FormatUsage::render_target:
            formats = &profile->render_target_formats;
            break;
        case FormatUsage::render_target_blending:
            formats = &profile->blendable_render_target_formats;
            break;
        case FormatUsage::none:
            // Vendor formats are accepted for plain use alone; to serve as a render target or
            // depth format they must also stand in that list.
            if (contains(profile->vendor_formats, format))
                return GfxResult::ok;
            formats = &profile->texture_formats;
            break;
        }
        // formats stays null for a usage value outside the cases above, which then counts as not
        // available.
        return formats && contains(*formats, format) ? GfxResult::ok : GfxResult::not_available;
    }

    // Any depth format the adapter lists goes with any render target that is not refused; the
    // profile describes no pairings.
    GfxResult check_depth_stencil_match(uint32_t adapter, DeviceType type, PixelFormat adapter_format,
                                        PixelFormat render_target_format, PixelFormat depth_format) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const HeadlessAdapterProfile* profile = find_type(adapter, type);
        if (!profile || m_state->is_refused(depth_format) || m_state->is_refused(render_target_format))
            return GfxResult::not_available;
        return contains(profile->depth_formats, depth_format) ? GfxResult::ok : GfxResult::not_available;
    }

    GfxResult check_multisample_type(uint32_t adapter, DeviceType type, PixelFormat surface_format, bool windowed,
                                     uint32_t multisample_type, uint32_t* quality_levels) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const HeadlessAdapterProfile* profile = find_type(adapter, type);
        if (!profile || m_state->is_refused(surface_format))
            return GfxResult::not_available;
        const auto& types = profile->multisample_types;
        // Type 0 needs no entry in the list, but it still passes through the conflict check below.
        if (multisample_type != 0 && std::find(types.begin(), types.end(), multisample_type) == types.end())
            return GfxResult::not_available;
        // A conflict names one surface format together with one multisample type; the same type
        // stays available for other formats.
        for (const auto& conflict : profile->multisample_conflicts) {
            if (conflict.first == surface_format && conflict.second == multisample_type)
                return GfxResult::not_available;
        }
        // The pointer may be null, and it is written only when the combination is supported.
        if (quality_levels)
            *quality_levels = profile->multisample_quality_levels;
        return GfxResult::ok;
    }

    // Creates a plain device even on an extended system, since create is told extended = false.
    GfxResult create_device(uint32_t adapter, DeviceType type, Window* focus_window, uint32_t flags,
                            PresentParams& params, std::unique_ptr<GraphicsDevice>& out) override
    {
        return create(adapter, type, focus_window, flags, params, nullptr, false, out);
    }

    GfxResult create_device_ex(uint32_t adapter, DeviceType type, Window* focus_window, uint32_t flags,
                               PresentParams& params, const DisplayModeEx* fullscreen_mode,
                               std::unique_ptr<GraphicsDevice>& out) override
    {
        if (!m_extended) {
            // The lock covers only this branch: create takes the same mutex, so holding it on the
            // way there would deadlock.
            std::lock_guard<std::mutex> lock(m_state->mutex);
            m_state->call_error("create_device_ex on a plain system");
            return GfxResult::invalid_call;
        }
        return create(adapter, type, focus_window, flags, params, fullscreen_mode, true, out);
    }

private:
    // Returns the adapter's profile only if it offers the device type, otherwise null, so callers
    // need one test for both conditions. The caller holds the mutex.
    const HeadlessAdapterProfile* find_type(uint32_t adapter, DeviceType type) const
    {
        const HeadlessAdapterProfile* profile = m_state->adapter(adapter);
        if (!profile)
            return nullptr;
        const auto& types = profile->device_types;
        return std::find(types.begin(), types.end(), type) != types.end() ? profile : nullptr;
    }

    // Shared by both creation calls. The order decides what is counted: a bad type, flag set or
    // window returns before an armed fault is touched and without raising failed_creations, while
    // an injected fault or refused parameters do raise it.
    GfxResult create(uint32_t adapter, DeviceType type, Window* focus_window, uint32_t flags, PresentParams& params,
                     const DisplayModeEx* fullscreen_mode, bool extended, std::unique_ptr<GraphicsDevice>& out)
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // Clears the caller's pointer first, so no earlier device survives a failed call.
        out.reset();
        const char* call = extended ? "create_device_ex" : "create_device";
        if (!find_type(adapter, type)) {
            m_state->call_error(std::string(call) + ": no such device type on this adapter");
            return GfxResult::not_available;
        }
        // Masks out the other flags, then compares with each single value. No flag leaves 0 and
        // two flags leave a combined value, and neither equals any of the three.
        const uint32_t vertex_processing = flags & (kCreateSoftwareVertexProcessing | kCreateHardwareVertexProcessing |
                                                    kCreateMixedVertexProcessing);
        if (vertex_processing != kCreateSoftwareVertexProcessing &&
            vertex_processing != kCreateHardwareVertexProcessing && vertex_processing != kCreateMixedVertexProcessing) {
            m_state->call_error(std::string(call) + ": exactly one vertex-processing flag is needed");
            return GfxResult::invalid_call;
        }
        // Either window is enough here; check_params is stricter when it has to take the
        // back-buffer size from a window.
        if (!focus_window && !params.device_window) {
            m_state->call_error(std::string(call) + ": no window");
            return GfxResult::invalid_call;
        }
        // A fault limited to extended devices lets plain creations pass without using it up.
        if (m_state->failing_creations > 0 && (extended || !m_state->creation_extended_only)) {
            --m_state->failing_creations;
            ++m_state->stats.failed_creations;
            return m_state->creation_result;
        }
        SurfaceDesc back_buffer;
        const GfxResult checked = m_state->check_params(adapter, extended, params, fullscreen_mode, back_buffer, call);
        if (checked != GfxResult::ok) {
            ++m_state->stats.failed_creations;
            return checked;
        }
        // Runs with the state's mutex held, so building the device must not lock it again.
        out = make_headless_device(m_state, adapter, extended, back_buffer, params);
        ++m_state->stats.devices_created;
        ++m_state->stats.devices_live;
        if (extended)
            ++m_state->stats.extended_devices_created;
        // Kept only for successful creations; a failed one leaves the previous flags and
        // parameters in the stats.
        m_state->stats.last_create_flags = flags;
        m_state->stats.last_params = params;
        return GfxResult::ok;
    }

    std::shared_ptr<State> m_state;
    bool m_extended;
};

}  // namespace

// Maps a back-buffer format to the display format it is shown in: alpha is dropped because display
// modes carry none, and other formats map to themselves.
PixelFormat display_format_of(PixelFormat back_buffer_format)
{
    switch (back_buffer_format) {
    case PixelFormat::a8r8g8b8:
        return PixelFormat::x8r8g8b8;
    case PixelFormat::a1r5g5b5:
        return PixelFormat::x1r5g5b5;
    default:
        return back_buffer_format;
    }
}

bool State::is_refused(PixelFormat format) const { return contains(refused_formats, format); }

// Null for an ordinal past the end; otherwise a pointer into the profile, not a copy. The caller
// holds the mutex.
const HeadlessAdapterProfile* State::adapter(uint32_t ordinal) const
{
    return ordinal < profile.adapters.size() ? &profile.adapters[ordinal] : nullptr;
}

// Runs the checks common to both cases, then the windowed or the fullscreen ones. The first failed
// check reports its reason and returns, and back_buffer is written only on success. The ordinal
// must name an existing adapter, because the lookup is dereferenced untested; create makes sure of
// that through find_type.
GfxResult State::check_params(uint32_t adapter_ordinal, bool extended, PresentParams& params,
                              const DisplayModeEx* fullscreen_mode, SurfaceDesc& back_buffer, const char* call)
{
    const HeadlessAdapterProfile& profile = *adapter(adapter_ordinal);
    const std::string where = call;
    // Reports the reason with the calling function's name in front and gives the result to return,
    // which keeps each check to a single statement.
    auto refuse = [&](const std::string& why) {
        call_error(where + ": " + why);
        return GfxResult::invalid_call;
    };
    // The depth format is looked at only when an automatic depth buffer is wanted; otherwise the
    // field may hold anything.
    if (params.enable_auto_depth_stencil && (!contains(profile.depth_formats, params.auto_depth_stencil_format) ||
                                             is_refused(params.auto_depth_stencil_format)))
        return refuse(format_text("depth-stencil format %u not supported",
                                  static_cast<uint32_t>(params.auto_depth_stencil_format)));
    const auto& types = profile.multisample_types;
    if (params.multisample_type != 0 && std::find(types.begin(), types.end(), params.multisample_type) == types.end())
        return refuse(format_text("multisample type %u not supported", params.multisample_type));
    // Allows 0 to 3. Zero is accepted for a window, but the fullscreen branch refuses it.
    if (params.back_buffer_count > 3)
        return refuse(format_text("%u back buffers", params.back_buffer_count));
    const uint32_t interval = params.presentation_interval;
    // Default and immediate pass whatever the caps say; any other interval must share a bit with
    // those the adapter lists.
    if (interval != kPresentIntervalDefault && interval != kPresentIntervalImmediate &&
        (profile.caps.presentation_intervals & interval) == 0)
        return refuse(format_text("presentation interval 0x%X not supported", interval));

    if (params.windowed) {
        if (extended && fullscreen_mode)
            return refuse("a fullscreen mode for a windowed device");
        // A window is limited further to default, one and immediate, even if the caps list longer
        // intervals.
        if (interval != kPresentIntervalDefault && interval != kPresentIntervalOne &&
            interval != kPresentIntervalImmediate)
            return refuse(format_text("presentation interval 0x%X in a window", interval));
        PixelFormat format = params.back_buffer_format;
        // An unknown format means "use the desktop's", which then has to pass the same checks as
        // one that was named.
        if (format == PixelFormat::unknown)
            format = profile.desktop_mode.format;
        if (is_refused(format) || !contains(profile.back_buffer_formats, format))
            return refuse(format_text("back-buffer format %u not supported", static_cast<uint32_t>(format)));
        uint32_t width = params.back_buffer_width;
        uint32_t height = params.back_buffer_height;
        // Each zero dimension is filled in by itself: 0 x 600 with an 800 x 500 client area gives
        // 800 x 600. An empty client area counts as 1, so the back buffer never gets a zero size.
        if (width == 0 || height == 0) {
            if (!params.device_window)
                return refuse("a window-sized back buffer without a window");
            const WindowRect client = params.device_window->client_rect();
            width = width == 0 ? static_cast<uint32_t>(std::max(1, client.width())) : width;
            height = height == 0 ? static_cast<uint32_t>(std::max(1, client.height())) : height;
        }
        // As real devices do, no back buffer larger than the largest texture.
        if ((profile.caps.max_texture_width != 0 && width > profile.caps.max_texture_width) ||
            (profile.caps.max_texture_height != 0 && height > profile.caps.max_texture_height))
            return refuse(format_text("a %ux%u back buffer, larger than the device takes", width, height));
        // Carries the resolved format and size, which can differ from the unknown or zero values
        // still in params.
        back_buffer = SurfaceDesc{format, width, height, params.multisample_type};
        return GfxResult::ok;
    }

    if (params.back_buffer_count == 0)
        return refuse("no back buffer count in fullscreen");
    // Unlike in a window, an unknown format is not replaced by the desktop's here.
    if (is_refused(params.back_buffer_format))
        return refuse(format_text("back-buffer format %u refused", static_cast<uint32_t>(params.back_buffer_format)));
    const PixelFormat display_format = display_format_of(params.back_buffer_format);
    // The size must match a mode exactly, while a refresh rate of 0 accepts any rate. An a8r8g8b8
    // back buffer of 1024 x 768 at rate 0 matches an x8r8g8b8 mode of that size at 60 or 75.
    const bool mode_exists = std::any_of(profile.modes.begin(), profile.modes.end(), [&](const DisplayMode& m) {
        return m.format == display_format && m.width == params.back_buffer_width &&
               m.height == params.back_buffer_height &&
               (params.fullscreen_refresh_rate == 0 || m.refresh_rate == params.fullscreen_refresh_rate);
    });
    if (!mode_exists)
        return refuse(format_text("no display mode %ux%u", params.back_buffer_width, params.back_buffer_height));
    if (extended) {
        if (!fullscreen_mode)
            return refuse("no fullscreen mode for a fullscreen device");
        // Compared field by field with the parameters as given: the format is the back buffer's,
        // alpha included, and a refresh rate of 0 matches only 0.
        if (fullscreen_mode->width != params.back_buffer_width ||
            fullscreen_mode->height != params.back_buffer_height ||
            fullscreen_mode->format != params.back_buffer_format ||
            fullscreen_mode->refresh_rate != params.fullscreen_refresh_rate)
            return refuse("the fullscreen mode differs from the presentation parameters");
    }
    back_buffer = SurfaceDesc{params.back_buffer_format, params.back_buffer_width, params.back_buffer_height,
                              params.multisample_type};
    return GfxResult::ok;
}

// The profile is moved in without locking because no system shares the new state yet.
HeadlessGraphicsBackend::HeadlessGraphicsBackend(HeadlessGraphicsProfile profile) : m_state(std::make_shared<State>())
{
    m_state->profile = std::move(profile);
}

// Systems handed out earlier hold their own share of the state, so they keep working after the
// backend is gone.
HeadlessGraphicsBackend::~HeadlessGraphicsBackend() = default;

bool HeadlessGraphicsBackend::has_extended_system() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->profile.extended_available;
}

// result is set on both paths. An unavailable extended system and an armed failure give the same
// answer, not_available with a null pointer, and neither counts as a created system.
std::unique_ptr<GraphicsSystem> HeadlessGraphicsBackend::create_system(bool extended, GfxResult& result)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if ((extended && !m_state->profile.extended_available) ||
        (m_state->fail_system && (extended || !m_state->fail_system_extended_only))) {
        result = GfxResult::not_available;
        return nullptr;
    }
    result = GfxResult::ok;
    ++m_state->stats.systems_created;
    return std::make_unique<HeadlessGraphicsSystem>(m_state, extended);
}

void HeadlessGraphicsBackend::lose_device_at_present(int32_t presents_before)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // Negative counts are treated as 0.
    m_state->lose_at_present = presents_before < 0 ? 0 : presents_before;
}

void HeadlessGraphicsBackend::set_lost_state(GfxResult answer, int32_t lost_checks)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->lost_answer = answer;
    m_state->lost_checks = lost_checks;
}

void HeadlessGraphicsBackend::fail_resets(int32_t count)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->failing_resets = count;
}

// Adds to the list, so refusals build up over several calls. Naming a format twice changes
// nothing, as the list is only searched for membership.
void HeadlessGraphicsBackend::refuse_format(PixelFormat format)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->refused_formats.push_back(format);
}

// Replaces what was armed before instead of adding to it. With count 2 the next two creations that
// reach the fault check fail with result; a count of 0 or less disarms it.
void HeadlessGraphicsBackend::fail_device_creations(int32_t count, GfxResult result, bool extended_only)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->failing_creations = count;
    m_state->creation_result = result;
    m_state->creation_extended_only = extended_only;
}

// Has no count, unlike the device faults: create_system tests the flag without clearing it, so
// later attempts fail as well.
void HeadlessGraphicsBackend::fail_system_creation(bool extended_only)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->fail_system = true;
    m_state->fail_system_extended_only = extended_only;
}

namespace {

// Uses up one armed failure. A fault with count 2 answers with its result twice and then with ok;
// a count of 0 or below is never decremented further. The caller holds the mutex.
GfxResult take_fault(State::Fault& fault)
{
    if (fault.count <= 0)
        return GfxResult::ok;
    --fault.count;
    return fault.result;
}

}  // namespace

// Faults are kept per object kind, so one armed for effects is not used up by creating another
// kind of object.
GfxResult State::take_creation_fault(HeadlessObjectKind kind)
{
    return take_fault(creation_faults[static_cast<size_t>(kind)]);
}

GfxResult State::take_lock_fault(HeadlessObjectKind kind) { return take_fault(lock_faults[static_cast<size_t>(kind)]); }

// Overwrites any failures still pending for this kind; a count of 0 cancels them.
void HeadlessGraphicsBackend::fail_object_creations(HeadlessObjectKind kind, int32_t count, GfxResult result)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->creation_faults[static_cast<size_t>(kind)] = State::Fault{count, result};
}

// Same rules as fail_object_creations, but kept in a separate table, so arming one leaves the
// other alone.
void HeadlessGraphicsBackend::fail_locks(HeadlessObjectKind kind, int32_t count, GfxResult result)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->lock_faults[static_cast<size_t>(kind)] = State::Fault{count, result};
}

// Only switches the flag; calls already in the log stay until clear_calls.
void HeadlessGraphicsBackend::record_calls(bool on)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->recording = on;
}

// Returns a copy made under the lock, so the caller can walk through it while further calls are
// being recorded.
std::vector<HeadlessCall> HeadlessGraphicsBackend::calls() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->calls;
}

// Empties the log but leaves recording switched as it was, and does not touch the stats.
void HeadlessGraphicsBackend::clear_calls()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->calls.clear();
}

// A copy of the counters at this moment; it does not follow later changes.
HeadlessGraphicsStats HeadlessGraphicsBackend::stats() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->stats;
}

const HeadlessGraphicsProfile& HeadlessGraphicsBackend::profile() const { return m_state->profile; }

}  // namespace zyn::platform
