// The headless device's presentation, reset, states and scenes.

#include "platform/gfx/headless/headless_device.h"

#include <algorithm>

#include "platform/gfx/headless/headless_graphics_state.h"

namespace zyn::platform {
namespace {

// Tells the answers a reset cannot cure: while the device is lost with one of these, reset fails
// with that same answer and present returns it, where other losses are reported as device_lost.
bool is_gone(GfxResult answer)
{
    return answer == GfxResult::device_removed || answer == GfxResult::device_hung ||
           answer == GfxResult::driver_internal_error;
}

}  // namespace

// Members are initialised in the order the class declares them, so m_state is already filled when
// m_misuse takes its reference. The parameter `state` has been moved from by then and must not be
// used.
HeadlessDevice::HeadlessDevice(std::shared_ptr<State> state, uint32_t adapter, bool extended,
                               const SurfaceDesc& back_buffer, const PresentParams& params)
    : m_state(std::move(state)), m_adapter(adapter), m_extended(extended), m_params(params), m_misuse(*m_state)
{
    m_viewport = Viewport{0, 0, back_buffer.width, back_buffer.height, 0.0f, 1.0f};
    SurfaceObject buffer;
    buffer.kind = SurfaceKind::back_buffer;
    buffer.desc = back_buffer;
    buffer.desc.usage = kUsageRenderTarget;
    // Added with no references; rebuild_own_surfaces then gives it the device's own reference and
    // one for being bound as render target 0.
    m_back_buffer = new_surface_object(std::move(buffer));
    rebuild_own_surfaces();
}

HeadlessDevice::~HeadlessDevice()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    --m_state->stats.devices_live;
    // The counters live in the shared state and outlast this device, so whatever it still holds is
    // taken off here. Surfaces are counted by handle, not by object.
    m_state->stats.surfaces_live -= static_cast<int32_t>(m_surface_table.handles.size());
    int32_t owned_textures = 0;
    // A texture whose owner has let go may still be in the map because a level surface keeps it
    // there; it is no longer counted as live and is not subtracted.
    for (const auto& [id, texture] : m_textures)
        owned_textures += texture.released ? 0 : 1;
    m_state->stats.textures_live -= owned_textures;
    m_state->stats.buffers_live -= static_cast<int32_t>(m_book.buffers(BufferKind::vertex).size() +
                                                        m_book.buffers(BufferKind::index).size());
}

// The back buffer follows the presentation parameters; the automatic depth
// buffer exists when they ask for one. Both are the device's own objects:
// their contents start empty after every creation and reset.
void HeadlessDevice::rebuild_own_surfaces()
{
    SurfaceObject& back = m_surface_table.objects[m_back_buffer];
    back.bytes.clear();
    // Makes sure of the device's own reference before the binding adds another: a new back buffer
    // goes from 0 to 1 to 2. At a reset the binding has already been dropped, so it goes from 1
    // back to 2.
    back.refs = std::max(back.refs, 1);
    m_render_targets.fill(0);
    m_render_targets[0] = m_back_buffer;
    ++back.refs;

    if (m_auto_depth != 0)
        drop_surface_ref(m_auto_depth);  // the device's own reference; handles still held keep it
    m_auto_depth = 0;
    // The bound depth surface may be the automatic one or one the caller set; in either case the
    // binding held its own reference, apart from the one dropped above.
    if (m_depth_binding != 0)
        drop_surface_ref(m_depth_binding);
    m_depth_binding = 0;
    if (m_params.enable_auto_depth_stencil) {
        SurfaceObject depth;
        depth.kind = SurfaceKind::auto_depth;
        depth.desc = SurfaceDesc{m_params.auto_depth_stencil_format, back.desc.width,    back.desc.height,
                                 back.desc.multisample_type,         kUsageDepthStencil, MemoryPool::default_pool};
        // One reference belongs to the device and the one added below to the binding, so binding
        // another depth surface later does not destroy the automatic one.
        depth.refs = 1;
        m_auto_depth = new_surface_object(std::move(depth));
        m_depth_binding = m_auto_depth;
        add_surface_ref(m_auto_depth);
    }
}

GfxResult HeadlessDevice::test_cooperative_level()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return check_state_locked();
}

GfxResult HeadlessDevice::check_device_state()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return check_state_locked();
}

// Shared by both public state queries, and expects the lock to be held. It changes what later
// calls see, because each check on a lost device may use up one of lost_checks.
GfxResult HeadlessDevice::check_state_locked()
{
    ++m_state->stats.state_checks;
    if (!m_lost)
        return GfxResult::ok;
    // With lost_checks at 2, two checks answer device_lost and the third gives lost_answer. The
    // device stays lost after that; only a successful reset clears m_lost.
    if (m_state->lost_checks > 0) {
        --m_state->lost_checks;
        return GfxResult::device_lost;
    }
    return m_state->lost_answer;
}

// All refusals in reset return through here, including those for the caller's own mistakes, so a
// working device becomes lost when its reset is refused.
GfxResult HeadlessDevice::fail_reset(GfxResult result)
{
    ++m_state->stats.failed_resets;
    m_lost = true;  // a failed reset leaves the device unusable until a reset succeeds
    return result;
}

// A plain device loses its default pool at a reset, so whatever lives there
// must have been released; an extended device keeps it.
GfxResult HeadlessDevice::check_plain_reset_objects()
{
    if (m_extended)
        return GfxResult::ok;
    int32_t held = 0;
    // The textures, surfaces and buffers that stand in the way are added into one number, so the
    // error text gives the total and not the kind.
    for (const auto& [id, texture] : m_textures) {
        if (!texture.released && texture.desc.pool == MemoryPool::default_pool)
            ++held;
    }
    // Bindings hold references too, so a render target whose handle was released but which is
    // still bound counts as held. The back buffer and the automatic depth buffer are the device's
    // own and are left out.
    for (const auto& [id, surface] : m_surface_table.objects) {
        if ((surface.kind == SurfaceKind::render_target || surface.kind == SurfaceKind::depth_stencil) &&
            surface.refs > 0)
            ++held;
    }
    held += static_cast<int32_t>(m_book.default_pool_buffers());
    if (held > 0) {
        m_state->call_error("reset with " + std::to_string(held) + " default-pool objects still held");
        return GfxResult::invalid_call;
    }
    if (m_state->stats.effects_not_lost > 0) {
        m_state->call_error("reset with " + std::to_string(m_state->stats.effects_not_lost) +
                            " effects not told of the loss");
        return GfxResult::invalid_call;
    }
    return GfxResult::ok;
}

// Runs all its checks before it changes any binding or state, so a refused reset leaves those as
// they were and only marks the device lost. The order of the checks decides which answer a test
// gets when several apply.
GfxResult HeadlessDevice::reset(PresentParams& params, const DisplayModeEx* fullscreen_mode)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->record("reset");
    // Reported only; the checks below still decide whether the reset succeeds.
    if (m_book.in_scene())
        m_state->call_error("reset inside a scene");
    if (!m_extended && fullscreen_mode) {
        m_state->call_error("reset of a plain device with a fullscreen mode");
        return fail_reset(GfxResult::invalid_call);
    }
    // Applies to extended devices as well: any surface handle still out, even one from
    // get_back_buffer, refuses the reset.
    if (!m_surface_table.handles.empty()) {
        m_state->call_error("reset with " + std::to_string(m_surface_table.handles.size()) + " surfaces still held");
        return fail_reset(GfxResult::invalid_call);
    }
    if (const GfxResult objects = check_plain_reset_objects(); objects != GfxResult::ok)
        return fail_reset(objects);
    if (m_lost && is_gone(m_state->lost_answer))
        return fail_reset(m_state->lost_answer);
    if (m_lost && m_state->lost_checks > 0)
        return fail_reset(GfxResult::device_lost);
    // A positive number counts down, so 2 fails two resets and lets the third go on; a negative
    // number is never changed and fails them all. Resets refused by the checks above do not use up
    // the count.
    if (m_state->failing_resets != 0) {
        if (m_state->failing_resets > 0)
            --m_state->failing_resets;
        return fail_reset(GfxResult::device_lost);
    }
    SurfaceDesc back_buffer;
    const GfxResult checked = m_state->check_params(m_adapter, m_extended, params, fullscreen_mode, back_buffer,
                                                    "reset");
    if (checked != GfxResult::ok)
        return fail_reset(checked);
    // Bindings other than the device's own surfaces end with a reset.
    for (uint32_t& target : m_render_targets) {
        // The references must go before rebuild_own_surfaces clears the array without dropping
        // them. Otherwise the back buffer would gain one reference at each reset.
        if (target != 0)
            drop_surface_ref(target);
        target = 0;
    }
    // Has to precede the rebuild, which takes the size and multisampling of the automatic depth
    // buffer from this description.
    m_surface_table.objects[m_back_buffer].desc = back_buffer;
    m_surface_table.objects[m_back_buffer].desc.usage = kUsageRenderTarget;
    m_params = params;
    rebuild_own_surfaces();
    m_viewport = Viewport{0, 0, back_buffer.width, back_buffer.height, 0.0f, 1.0f};
    m_textures_bound.fill(0);
    m_book.reset_bindings();
    m_render_states.clear();
    m_sampler_states.clear();
    m_lost = false;
    ++m_state->stats.resets;
    m_state->stats.last_params = params;
    return GfxResult::ok;
}

GfxResult HeadlessDevice::present()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->record("present");
    if (m_book.in_scene())
        m_state->call_error("present inside a scene");
    // Counts presents down to a planned loss: at 2, two presents succeed and the third loses the
    // device. The value then becomes -1, meaning none is planned, and it does not move while the
    // device is lost.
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
        return is_gone(m_state->lost_answer) ? m_state->lost_answer : GfxResult::device_lost;
    }
    ++m_state->stats.presents;
    return GfxResult::ok;
}

GfxResult HeadlessDevice::set_maximum_frame_latency(uint32_t frames)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (!m_extended) {
        m_state->call_error("frame latency on a plain device");
        return GfxResult::invalid_call;
    }
    // 16 is accepted and 17 refused, without a call error. The value is not kept, so nothing can
    // read it back.
    return frames > 16 ? GfxResult::invalid_call : GfxResult::ok;
}

GfxResult HeadlessDevice::get_caps(DeviceCaps& out)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    out = m_state->adapter(m_adapter)->caps;
    // The profile belongs to the backend and is copied, then the ordinal is replaced by the one
    // this device was created with.
    out.adapter_ordinal = m_adapter;
    return GfxResult::ok;
}

GfxResult HeadlessDevice::get_display_mode(DisplayMode& out)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const HeadlessAdapterProfile& profile = *m_state->adapter(m_adapter);
    if (m_params.windowed) {
        out = profile.desktop_mode;
    } else {
        // A refresh rate of 0 in the parameters means the desktop's: with a 60 Hz desktop, 0 gives
        // 60 and 75 stays 75.
        const uint32_t refresh = m_params.fullscreen_refresh_rate != 0 ? m_params.fullscreen_refresh_rate
                                                                       : profile.desktop_mode.refresh_rate;
        out = DisplayMode{m_params.back_buffer_width, m_params.back_buffer_height, refresh,
                          display_format_of(m_params.back_buffer_format)};
    }
    return GfxResult::ok;
}

GfxResult HeadlessDevice::get_back_buffer(uint32_t index, SurfaceId& out)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (index != 0) {
        m_state->call_error("back buffer " + std::to_string(index) + " asked for");
        return GfxResult::invalid_call;
    }
    out = hand_out_surface(m_back_buffer);
    return GfxResult::ok;
}

GfxResult HeadlessDevice::get_depth_stencil_surface(SurfaceId& out)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // Having no depth buffer bound is an ordinary answer, so no call error is reported.
    if (m_depth_binding == 0) {
        out = 0;
        return GfxResult::not_available;
    }
    out = hand_out_surface(m_depth_binding);
    return GfxResult::ok;
}

GfxResult HeadlessDevice::set_render_state(RenderState state, uint32_t value)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->recording)
        m_state->record("set_render_state", std::to_string(static_cast<uint32_t>(state)) + " " + std::to_string(value));
    // This asks whether a state block is open, whereas m_state->recording above is about the call
    // record; the two are independent.
    if (m_book.recording())
        m_book.record_render_state(state, value);
    else
        m_render_states[state] = value;
    return GfxResult::ok;
}

GfxResult HeadlessDevice::set_sampler_state(uint32_t sampler, SamplerState state, uint32_t value)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->recording)
        m_state->record("set_sampler_state", std::to_string(sampler) + " " +
                                                 std::to_string(static_cast<uint32_t>(state)) + " " +
                                                 std::to_string(value));
    // Checked before the choice below, so a bad sampler number gets into neither an open state
    // block nor the device.
    if (const GfxResult checked = m_book.check_sampler(sampler, "set_sampler_state"); checked != GfxResult::ok)
        return checked;
    if (m_book.recording())
        m_book.record_sampler_state(sampler, state, value);
    else
        m_sampler_states[{sampler, state}] = value;
    return GfxResult::ok;
}

GfxResult HeadlessDevice::set_viewport(const Viewport& viewport)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const SurfaceObject& target = m_surface_table.objects[m_render_targets[0]];
    // The far edge may touch the target's edge but not pass it: on a target 640 wide, x 540 with
    // width 100 is accepted and x 600 with width 100 is refused. A refused viewport leaves the old
    // one in force.
    if (viewport.x + viewport.width > target.desc.width || viewport.y + viewport.height > target.desc.height ||
        viewport.min_z > viewport.max_z) {
        m_state->call_error("viewport outside the render target");
        return GfxResult::invalid_call;
    }
    m_viewport = viewport;
    return GfxResult::ok;
}

GfxResult HeadlessDevice::clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->recording)
        m_state->record("clear", std::to_string(flags));
    // Tested before the colour is filled, so a combined clear without a depth buffer changes
    // nothing at all.
    if ((flags & (kClearZBuffer | kClearStencil)) && m_depth_binding == 0) {
        m_state->call_error("depth clear without a depth buffer");
        return GfxResult::invalid_call;
    }
    if (flags & kClearTarget) {
        // The colour clear is limited to the viewport, turned from position and size into edges: x
        // 10 with width 100 covers 10 up to 110. The depth fill below gets no rectangle.
        const Rect area{static_cast<int32_t>(m_viewport.x), static_cast<int32_t>(m_viewport.y),
                        static_cast<int32_t>(m_viewport.x + m_viewport.width),
                        static_cast<int32_t>(m_viewport.y + m_viewport.height)};
        fill_surface(m_surface_table.objects[m_render_targets[0]], &area, argb);
    }
    if (flags & (kClearZBuffer | kClearStencil))
        fill_depth(m_surface_table.objects[m_depth_binding], z, stencil);
    ++m_state->stats.clears;
    return GfxResult::ok;
}

GfxResult HeadlessDevice::begin_scene()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->record("begin_scene");
    return m_book.begin_scene();
}

GfxResult HeadlessDevice::end_scene()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->record("end_scene");
    const GfxResult ended = m_book.end_scene();
    // Counts completed scenes only; an end_scene the bookkeeping refuses is recorded but not
    // counted.
    if (ended == GfxResult::ok)
        ++m_state->stats.scenes;
    return ended;
}

void HeadlessDevice::set_cursor_position(int32_t x, int32_t y, uint32_t flags)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->stats.cursor_x = x;
    m_state->stats.cursor_y = y;
}

bool HeadlessDevice::show_cursor(bool show)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const bool previous = m_state->stats.cursor_shown;
    m_state->stats.cursor_shown = show;
    return previous;
}

uint32_t HeadlessDevice::live_object_count() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // Surfaces are counted by the handles given out, so one kept only by a binding does not add to
    // the number.
    uint32_t count = static_cast<uint32_t>(m_surface_table.handles.size()) + m_book.live_buffers_and_blocks();
    for (const auto& [id, texture] : m_textures)
        count += texture.released ? 0 : 1;
    return count;
}

uint32_t HeadlessDevice::render_state(RenderState state) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const auto found = m_render_states.find(state);
    // Uses find so that a lookup adds no entry to the map. A state that was never set and one set
    // to 0 both read as 0.
    return found == m_render_states.end() ? 0 : found->second;
}

uint32_t HeadlessDevice::sampler_state(uint32_t sampler, SamplerState state) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const auto found = m_sampler_states.find({sampler, state});
    return found == m_sampler_states.end() ? 0 : found->second;
}

std::unique_ptr<GraphicsDevice> make_headless_device(std::shared_ptr<HeadlessGraphicsBackend::State> state,
                                                     uint32_t adapter, bool extended, const SurfaceDesc& back_buffer,
                                                     const PresentParams& params)
{
    return std::make_unique<HeadlessDevice>(std::move(state), adapter, extended, back_buffer, params);
}

}  // namespace zyn::platform
