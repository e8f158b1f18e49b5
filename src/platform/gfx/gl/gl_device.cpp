/*
 * Implements a graphics device with the calls and state numbers of an older drawing API on top of
 * an OpenGL 3.3 core context. Methods that touch GL open a Use first, which takes the device lock
 * and makes the context current. Render states pass through a mirror, m_states, so that GL hears
 * only of changes, or are recorded into a state block while m_book is recording. The back buffer
 * and automatic depth buffer are reference-counted renderbuffers, made at creation and again at
 * each successful reset. Drawing state that goes stale is marked dirty, and present hands the
 * finished back buffer to the context outside a scene.
 */
#include "platform/gfx/gl/gl_device.h"

#include <epoxy/gl.h>

#include <cstring>

#include "platform/gfx/gl/gl_context.h"
#include "platform/gfx/gl/gl_formats.h"
#include "platform/gfx/gl/gl_programs.h"
#include "platform/gfx/headless/headless_graphics.h"

namespace zyn::platform {
namespace {

// The original comparison numbers (1 never .. 8 always) in GL's order.
GLenum compare_function(uint32_t value) { return value >= 1 && value <= 8 ? GL_NEVER + (value - 1) : GL_ALWAYS; }

// Looks the factor up by its number, with slot 0 filled only so that the numbering can start at 1.
// For example, 5 gives GL_SRC_ALPHA and 6 gives GL_ONE_MINUS_SRC_ALPHA; numbers from 12 up fall
// back to GL_ONE.
GLenum blend_factor(uint32_t value)
{
    static constexpr GLenum kFactors[] = {GL_ZERO,
                                          GL_ZERO,
                                          GL_ONE,
                                          GL_SRC_COLOR,
                                          GL_ONE_MINUS_SRC_COLOR,
                                          GL_SRC_ALPHA,
                                          GL_ONE_MINUS_SRC_ALPHA,
                                          GL_DST_ALPHA,
                                          GL_ONE_MINUS_DST_ALPHA,
                                          GL_DST_COLOR,
                                          GL_ONE_MINUS_DST_COLOR,
                                          GL_SRC_ALPHA_SATURATE};
    return value < std::size(kFactors) ? kFactors[value] : GL_ONE;
}

// Number 1 and unknown numbers share the default, plain addition, so a bad value still leaves GL
// with a valid equation.
GLenum blend_equation(uint32_t value)
{
    switch (value) {
    case 2:
        return GL_FUNC_SUBTRACT;
    case 3:
        return GL_FUNC_REVERSE_SUBTRACT;
    case 4:
        return GL_MIN;
    case 5:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// Render state values travel as 32-bit integers, and the fractional ones carry the bit pattern of
// a float. Copying the bytes keeps that pattern, where a cast would convert the number: 0x3F800000
// comes out as 1.0f.
float float_bits(uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

// The lock is taken before the body runs, so the depth count changes only under it. Uses may nest
// when one device method calls another; the one that finds the count at 0 is the outermost. A
// caller about to issue GL commands should test current() first, because make_current can fail.
GlDevice::Use::Use(GlDevice& device) : m_device(device), m_lock(device.m_mutex)
{
    m_outermost = m_device.m_use_depth++ == 0;
    m_current = m_device.m_context->make_current();
}

// Only the last Use to end gives the context up, and only on a multithreaded device, where another
// thread may need it next; otherwise it stays current. The body runs before the members are
// destroyed, so m_lock still exists while the context is released.
GlDevice::Use::~Use()
{
    if (--m_device.m_use_depth == 0 && m_device.m_multithreaded)
        m_device.m_context->release_current();
}

// Failure is reported through m_creation_error instead of an exception. The parameters are stored
// before the body runs because init_gl and apply_presentation_interval read them from m_params.
GlDevice::GlDevice(std::unique_ptr<GlContext> context, bool extended, bool multithreaded, const PresentParams& params)
    : m_context(std::move(context))
    , m_extended(extended)
    , m_multithreaded(multithreaded)
    , m_params(params)
    , m_programs(std::make_unique<GlProgramCache>())
{
    Use use(*this);
    if (!use.current()) {
        m_creation_error = "the OpenGL context could not be made current";
        return;
    }
    m_ready = init_gl();
    apply_presentation_interval();
}

int32_t gl_swap_interval(uint32_t presentation_interval)
{
    switch (presentation_interval) {
    case kPresentIntervalImmediate:
        return 0;
    case kPresentIntervalTwo:
        return 2;
    case kPresentIntervalThree:
        return 3;
    case kPresentIntervalFour:
        return 4;
    default:
        return 1;
    }
}

// A window that cannot wait for more than one blank waits for one; one that
// cannot wait at all shows at once.
void GlDevice::apply_presentation_interval()
{
    if (!m_context->has_window()) {
        m_swap_interval = 0;
        return;
    }
    int32_t frames = gl_swap_interval(m_params.presentation_interval);
    // Falls back in at most two steps: a refused 3 becomes 1, and a refused 1 becomes 0, which
    // ends the loop.
    while (frames > 0 && !m_context->set_swap_interval(frames))
        frames = frames > 1 ? 1 : 0;
    // The loop never asks the window for 0, so an immediate presentation, or a window that refused
    // every wait, has it set here. The result is ignored since there is nothing lower to try.
    if (frames == 0)
        (void)m_context->set_swap_interval(0);
    m_swap_interval = frames;
}

// GL deletes need a current context, so nothing is deleted when it cannot be had. The members
// outlive this body, so the context and the mutex still exist when the Use ends.
GlDevice::~GlDevice()
{
    Use use(*this);
    if (!use.current())
        return;
    m_programs->release_all();
    for (auto& [id, texture] : m_textures)
        glDeleteTextures(1, &texture.name);
    for (BufferKind kind : {BufferKind::vertex, BufferKind::index}) {
        for (const auto& [id, buffer] : m_book.buffers(kind))
            glDeleteBuffers(1, &buffer.name);
    }
    // GL ignores the name 0 in a delete, so entries holding 0 need no test here or below.
    for (auto& [id, surface] : m_surface_table.objects)
        glDeleteRenderbuffers(1, &surface.renderbuffer);
    glDeleteRenderbuffers(1, &m_resolve_renderbuffer);
    const GLuint framebuffers[] = {m_draw_framebuffer, m_read_framebuffer, m_resolve_framebuffer};
    glDeleteFramebuffers(3, framebuffers);
    glDeleteVertexArrays(1, &m_vertex_array);
    glDeleteBuffers(1, &m_user_buffer);
    glDeleteSamplers(kTextureStages, m_samplers.data());
    // Waits until GL has carried out everything issued so far, deletes included, before the
    // context is let go.
    glFinish();
}

bool GlDevice::init_gl()
{
    if (epoxy_gl_version() < 33) {
        m_creation_error = "the context offers OpenGL " + std::to_string(epoxy_gl_version()) + ", 3.3 is needed";
        return false;
    }
    glGenFramebuffers(1, &m_draw_framebuffer);
    glGenFramebuffers(1, &m_read_framebuffer);
    glGenFramebuffers(1, &m_resolve_framebuffer);
    glGenVertexArrays(1, &m_vertex_array);
    // A core profile cannot draw without a vertex array bound, so one is bound before the first
    // draw.
    glBindVertexArray(m_vertex_array);
    glGenBuffers(1, &m_user_buffer);
    glGenSamplers(kTextureStages, m_samplers.data());
    // Stage n uses texture unit n. A sampler object bound to a unit overrides the sampling
    // parameters of the texture there, so filtering and wrapping belong to the stage, as in the
    // original state model.
    for (uint32_t stage = 0; stage < kTextureStages; ++stage)
        glBindSampler(stage, m_samplers[stage]);
    // The original device's sampler defaults: wrap, point filtering, no mip maps.
    for (uint32_t stage = 0; stage < kTextureStages; ++stage) {
        glSamplerParameteri(m_samplers[stage], GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glSamplerParameteri(m_samplers[stage], GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glSamplerParameteri(m_samplers[stage], GL_TEXTURE_WRAP_S, GL_REPEAT);
        glSamplerParameteri(m_samplers[stage], GL_TEXTURE_WRAP_T, GL_REPEAT);
        glSamplerParameteri(m_samplers[stage], GL_TEXTURE_WRAP_R, GL_REPEAT);
    }
    // Records the same defaults in the original state numbers, so that the recorded values agree
    // with the GL samplers set above. States not named here start at 0.
    for (std::array<uint32_t, kSamplerStates>& sampler : m_sampler_values) {
        sampler.fill(0);
        for (SamplerState state : {SamplerState::address_u, SamplerState::address_v, SamplerState::address_w})
            sampler[static_cast<size_t>(state)] = kAddressWrap;
        sampler[static_cast<size_t>(SamplerState::mag_filter)] = kFilterPoint;
        sampler[static_cast<size_t>(SamplerState::min_filter)] = kFilterPoint;
        sampler[static_cast<size_t>(SamplerState::max_anisotropy)] = 1;
    }
    // Rows of pixels are taken as tightly packed. Under GL's default alignment of 4, a row of
    // three 16-bit pixels would be read as 8 bytes instead of 6, and each following row would be
    // skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    create_own_surfaces();
    // GL keeps an error until it is asked for, so this one test covers the calls above, including
    // the storage of the renderbuffers. A surface id of 0 means no surface.
    if (glGetError() != GL_NO_ERROR || m_back_buffer == 0) {
        m_creation_error = "the back buffer could not be made";
        return false;
    }
    return true;
}

// Called by init_gl and reset with the context current and m_params already final. Each surface
// starts with one reference for the device's own field and gains a second for its binding, so
// binding another target does not destroy it.
void GlDevice::create_own_surfaces()
{
    const uint32_t samples = m_params.multisample_type;
    SurfaceObject back;
    back.kind = SurfaceKind::back_buffer;
    back.desc = SurfaceDesc{m_params.back_buffer_format, m_params.back_buffer_width,
                            m_params.back_buffer_height, samples,
                            kUsageRenderTarget,          MemoryPool::default_pool};
    // Only the surface's description changes to the fallback format; m_params keeps the one that
    // was asked for.
    if (!gl_supports(back.desc.format))
        back.desc.format = PixelFormat::x8r8g8b8;
    back.renderbuffer = make_renderbuffer(back.desc.format, back.desc.width, back.desc.height, samples);
    back.refs = 1;
    m_back_buffer = new_surface_object(std::move(back));
    m_render_targets[0] = m_back_buffer;
    add_surface_ref(m_back_buffer);
    if (m_params.enable_auto_depth_stencil && gl_supports(m_params.auto_depth_stencil_format)) {
        SurfaceObject depth;
        depth.kind = SurfaceKind::auto_depth;
        depth.desc = SurfaceDesc{m_params.auto_depth_stencil_format,
                                 m_params.back_buffer_width,
                                 m_params.back_buffer_height,
                                 samples,
                                 kUsageDepthStencil,
                                 MemoryPool::default_pool};
        depth.renderbuffer = make_renderbuffer(depth.desc.format, depth.desc.width, depth.desc.height, samples);
        depth.refs = 1;
        m_auto_depth = new_surface_object(std::move(depth));
        m_depth_binding = m_auto_depth;
        add_surface_ref(m_auto_depth);
    }
    m_targets_dirty = true;
    // The starting viewport covers the whole back buffer with the full depth range, and GL is
    // given the same values, since clear later takes its rectangle from m_viewport.
    m_viewport = Viewport{0, 0, m_params.back_buffer_width, m_params.back_buffer_height, 0.0f, 1.0f};
    glViewport(0, 0, static_cast<GLsizei>(m_viewport.width), static_cast<GLsizei>(m_viewport.height));
    glDepthRange(0.0, 1.0);
}

// The device's own surfaces go with their bindings; handles to them were
// released before (the reset contract).
void GlDevice::release_own_surfaces()
{
    // Bindings go first, then the device's own references. A back buffer still bound as target 0
    // thus falls from two references to one here, and to none in the loop further down. Each id is
    // zeroed so that it cannot be dropped twice.
    for (uint32_t& target : m_render_targets) {
        if (target != 0)
            drop_surface_ref(target);
        target = 0;
    }
    if (m_depth_binding != 0)
        drop_surface_ref(m_depth_binding);
    m_depth_binding = 0;
    for (uint32_t* own : {&m_back_buffer, &m_auto_depth}) {
        if (*own != 0)
            drop_surface_ref(*own);
        *own = 0;
    }
    m_targets_dirty = true;
}

// Sample counts of 0 and 1 both give plain storage; 4 gives four samples per pixel. The new
// renderbuffer stays bound, and a failed allocation is not reported here but shows up in the
// callers' later glGetError.
uint32_t GlDevice::make_renderbuffer(PixelFormat format, uint32_t width, uint32_t height, uint32_t samples)
{
    const GlFormat gl = gl_format(format);
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    if (samples > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(samples), gl.internal_format,
                                         static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    else
        glRenderbufferStorage(GL_RENDERBUFFER, gl.internal_format, static_cast<GLsizei>(width),
                              static_cast<GLsizei>(height));
    return renderbuffer;
}

// Skips the bind when the program is already in use. This holds only while program changes come
// through here: a direct glUseProgram elsewhere would leave m_gl_program stale and a needed bind
// could be skipped.
void GlDevice::use_gl_program(uint32_t name)
{
    if (m_gl_program != name)
        glUseProgram(name);
    m_gl_program = name;
}

GfxResult GlDevice::test_cooperative_level() { return GfxResult::ok; }
GfxResult GlDevice::check_device_state() { return GfxResult::ok; }

// Counts what the engine must release before a reset. The device's own back buffer and automatic
// depth buffer have kinds of their own and are left out; counting them would make a reset
// impossible on a device that is not extended.
uint32_t GlDevice::default_pool_objects_held() const
{
    uint32_t held = 0;
    for (const auto& [id, texture] : m_textures)
        held += !texture.released && texture.desc.pool == MemoryPool::default_pool ? 1 : 0;
    for (const auto& [id, surface] : m_surface_table.objects) {
        if ((surface.kind == SurfaceKind::render_target || surface.kind == SurfaceKind::depth_stencil) &&
            surface.refs > 0)
            ++held;
    }
    return held + m_book.default_pool_buffers();
}

// GL keeps every object through a reset; the contract is still checked, so
// that the engine's release and restore sequence stays right for a device
// that does lose them.
GfxResult GlDevice::reset(PresentParams& params, const DisplayModeEx* fullscreen_mode)
{
    Use use(*this);
    if (!use.current())
        return GfxResult::device_lost;
    // All the refusals come before the first change, so a rejected reset leaves the device as it
    // was. Outstanding surface handles block both kinds of device, while a fullscreen mode is
    // accepted only by an extended one.
    if (m_book.in_scene() || (!m_extended && fullscreen_mode) || !m_surface_table.handles.empty())
        return GfxResult::invalid_call;
    if (!m_extended && default_pool_objects_held() > 0)
        return GfxResult::invalid_call;
    // Each zero dimension is filled in separately, from the drawable or, without a window, from
    // the previous size. Asking for 0 x 720 with a 1280 x 800 drawable gives 1280 x 720. The
    // caller sees the result, since params is a reference.
    if (params.back_buffer_width == 0 || params.back_buffer_height == 0) {
        uint32_t width = 0;
        uint32_t height = 0;
        m_context->drawable_size(width, height);
        if (params.back_buffer_width == 0)
            params.back_buffer_width = width != 0 ? width : m_params.back_buffer_width;
        if (params.back_buffer_height == 0)
            params.back_buffer_height = height != 0 ? height : m_params.back_buffer_height;
    }
    if (params.back_buffer_format == PixelFormat::unknown)
        params.back_buffer_format = PixelFormat::x8r8g8b8;
    release_own_surfaces();
    for (TextureId& bound : m_textures_bound)
        bound = 0;
    m_textures_dirty = true;
    m_book.reset_bindings();
    m_streams_dirty = true;
    // apply_render_state compares against this mirror, so GL has to go back along with it. If only
    // the mirror were replaced, a later set to a default value would be skipped while GL still
    // held the old one.
    m_states = GlRenderStates{};
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // The next two calls read m_params, so it must be replaced before them and only after the old
    // surfaces are gone.
    m_params = params;
    apply_presentation_interval();
    create_own_surfaces();
    return glGetError() == GL_NO_ERROR ? GfxResult::ok : GfxResult::out_of_memory;
}

GfxResult GlDevice::present()
{
    Use use(*this);
    if (!use.current())
        return GfxResult::device_lost;
    if (m_book.in_scene())
        return GfxResult::invalid_call;
    const SurfaceObject& back = m_surface_table.objects.at(m_back_buffer);
    const uint32_t framebuffer = readable_framebuffer(m_back_buffer);
    const bool shown = m_context->show(framebuffer, back.desc.width, back.desc.height);
    // Has the render targets set up again before they are next drawn to, as the framebuffer
    // bindings are not relied on after a show.
    m_targets_dirty = true;
    return shown ? GfxResult::ok : GfxResult::device_lost;
}

GfxResult GlDevice::set_maximum_frame_latency(uint32_t frames)
{
    return m_extended ? GfxResult::ok : GfxResult::invalid_call;
}

// The capabilities are copied from the first adapter of the headless desktop profile and not asked
// of GL; only the device type is changed.
GfxResult GlDevice::get_caps(DeviceCaps& out)
{
    out = headless_desktop_profile().adapters[0].caps;
    out.device_type = DeviceType::hal;
    return GfxResult::ok;
}

// Windowed, the display keeps its own mode; fullscreen, the back buffer's is the display's.
GfxResult GlDevice::get_display_mode(DisplayMode& out)
{
    out = m_params.windowed ? m_desktop_mode
                            : DisplayMode{m_params.back_buffer_width, m_params.back_buffer_height,
                                          m_desktop_mode.refresh_rate, PixelFormat::x8r8g8b8};
    return GfxResult::ok;
}

GfxResult GlDevice::set_render_state(RenderState state, uint32_t value)
{
    Use use(*this);
    // While a state block is being recorded, the value goes into the block alone and neither GL
    // nor m_states changes.
    if (m_book.recording()) {
        m_book.record_render_state(state, value);
        return GfxResult::ok;
    }
    apply_render_state(state, value);
    return GfxResult::ok;
}

// A state set to the value it holds reaches GL no more: a software driver
// revalidates its pipeline at every change.
void GlDevice::apply_render_state(RenderState state, uint32_t value)
{
    // Tells whether the value is already held and, if not, stores it at once. The GL calls that
    // follow can therefore read the new value from m_states.
    const auto unchanged = [](uint32_t& held, uint32_t to) {
        if (held == to)
            return true;
        held = to;
        return false;
    };
    switch (state) {
    case RenderState::z_enable:
        if (!unchanged(m_states.z_enable, value))
            value != 0 ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        break;
    case RenderState::z_write_enable:
        if (!unchanged(m_states.z_write, value))
            glDepthMask(value != 0 ? GL_TRUE : GL_FALSE);
        break;
    case RenderState::z_func:
        if (!unchanged(m_states.z_func, value))
            glDepthFunc(compare_function(value));
        break;
    // The mirrored y of zyn_clip turns the winding over: the original
    // clockwise faces are GL's counter-clockwise ones, which are its front.
    case RenderState::cull_mode:
        if (unchanged(m_states.cull_mode, value))
            break;
        if (value == kCullNone) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            // With the winding turned over, the original counter-clockwise faces are GL's back
            // faces. Any other value than that and kCullNone culls the front.
            glCullFace(value == kCullCounterClockwise ? GL_BACK : GL_FRONT);
        }
        break;
    case RenderState::fill_mode:
        if (!unchanged(m_states.fill_mode, value))
            glPolygonMode(GL_FRONT_AND_BACK, value == kFillWireframe ? GL_LINE : (value == 1 ? GL_POINT : GL_FILL));
        break;
    case RenderState::alpha_blend_enable:
        if (!unchanged(m_states.alpha_blend, value))
            value != 0 ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        break;
    case RenderState::src_blend:
    case RenderState::dest_blend:
        // GL takes both factors in one call, so a change to either sends the pair. Setting the
        // source to 5 and then the destination to 6 ends with GL_SRC_ALPHA and
        // GL_ONE_MINUS_SRC_ALPHA.
        if (!unchanged(state == RenderState::src_blend ? m_states.src_blend : m_states.dest_blend, value))
            glBlendFunc(blend_factor(m_states.src_blend), blend_factor(m_states.dest_blend));
        break;
    case RenderState::blend_op:
        if (!unchanged(m_states.blend_op, value))
            glBlendEquation(blend_equation(value));
        break;
    case RenderState::alpha_test_enable:
        // Core GL has no fixed alpha test or fog, so these states and the next ones are only
        // stored, with no GL call to save by comparing.
        m_states.alpha_test = value;
        break;
    case RenderState::alpha_func:
        m_states.alpha_func = value;
        break;
    case RenderState::alpha_ref:
        // Only the low eight bits count: 0x180 is held as 0x80.
        m_states.alpha_ref = value & 0xFF;
        break;
    case RenderState::fog_enable:
        m_states.fog_enable = value;
        break;
    case RenderState::fog_color:
        m_states.fog_color = value;
        break;
    case RenderState::depth_bias:
    case RenderState::slope_scale_depth_bias:
        if (!unchanged(state == RenderState::depth_bias ? m_states.depth_bias : m_states.slope_scale_depth_bias, value))
            apply_depth_bias();
        break;
    case RenderState::multisample_antialias:
        if (!unchanged(m_states.multisample_antialias, value))
            value != 0 ? glEnable(GL_MULTISAMPLE) : glDisable(GL_MULTISAMPLE);
        break;
    default:
        break;  // fixed-function states the programs do not read
    }
}

GfxResult GlDevice::set_viewport(const Viewport& viewport)
{
    Use use(*this);
    m_viewport = viewport;
    // The y goes to GL unflipped. The picture's top row is the first in memory, because zyn_clip
    // mirrors y, so both sides count rows from the same edge.
    glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y), static_cast<GLsizei>(viewport.width),
               static_cast<GLsizei>(viewport.height));
    glDepthRange(viewport.min_z, viewport.max_z);
    return GfxResult::ok;
}

// A clear covers the viewport only, as the original device's did, and
// ignores the write masks.
GfxResult GlDevice::clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil)
{
    Use use(*this);
    if (!use.current())
        return GfxResult::device_lost;
    // Must come before glClear, which acts on whatever framebuffer is bound at that moment.
    prepare_targets();
    GLbitfield mask = 0;
    if (flags & kClearTarget) {
        // Splits the colour into channels from 0 to 1, with alpha in the top byte: 0x80FF0000
        // gives red 1.0, green and blue 0, and alpha 128/255, about 0.5.
        glClearColor(static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & kClearZBuffer) && m_depth_binding != 0) {
        glClearDepth(z);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    // A depth or stencil request without a buffer to match is dropped quietly, and the rest of the
    // clear goes on.
    if ((flags & kClearStencil) && m_depth_binding != 0 &&
        gl_format(m_surface_table.objects.at(m_depth_binding).desc.format).stencil) {
        glClearStencil(static_cast<GLint>(stencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask == 0)
        return GfxResult::ok;
    // glClear ignores the viewport but obeys the scissor rectangle and the write masks. The
    // scissor is therefore set to the viewport, and the depth and stencil masks are opened first.
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(m_viewport.x), static_cast<GLint>(m_viewport.y),
              static_cast<GLsizei>(m_viewport.width), static_cast<GLsizei>(m_viewport.height));
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClear(mask);
    // Puts the depth mask back to what m_states says; otherwise the mirror would disagree with GL
    // and a later set of the same value would be skipped.
    glDepthMask(m_states.z_write != 0 ? GL_TRUE : GL_FALSE);
    glDisable(GL_SCISSOR_TEST);
    return GfxResult::ok;
}

GfxResult GlDevice::begin_scene()
{
    Use use(*this);
    return m_book.begin_scene();
}

GfxResult GlDevice::end_scene()
{
    Use use(*this);
    return m_book.end_scene();
}

// The cursor is the window's own: its position is on the screen, and it
// moves at once whatever the flags ask.
void GlDevice::set_cursor_position(int32_t x, int32_t y, uint32_t flags)
{
    (void)flags;
    m_context->move_cursor(x, y);
}

bool GlDevice::show_cursor(bool show)
{
    const bool before = m_cursor_shown;
    m_cursor_shown = show;
    m_context->show_cursor(show);
    return before;
}

uint32_t GlDevice::live_object_count() const
{
    uint32_t count = static_cast<uint32_t>(m_surface_table.handles.size()) + m_book.live_buffers_and_blocks();
    // A released texture can still have an entry in m_textures, so the flag decides and not the
    // size of the map.
    for (const auto& [id, texture] : m_textures)
        count += texture.released ? 0 : 1;
    return count + static_cast<uint32_t>(m_effects_live);
}

// The original bias is in units of the depth range; GL's in units of the
// depth buffer's resolution: a 16-bit buffer (the sun's shadow map) takes
// 2^16 steps where the 24-bit ones take 2^24.
void GlDevice::apply_depth_bias()
{
    // Without a depth surface the 24-bit scale stands. A bias of 0.0001 becomes about 1678 units
    // at 24 bits but about 6.6 at 16, so the result holds only for the depth format bound at the
    // time of the call.
    float steps = 16777215.0f;
    if (m_depth_binding != 0) {
        const PixelFormat format = m_surface_table.objects.at(m_depth_binding).desc.format;
        if (format == PixelFormat::d16 || format == PixelFormat::d16_lockable)
            steps = 65535.0f;
    }
    const float bias = float_bits(m_states.depth_bias) * steps;
    const float slope = float_bits(m_states.slope_scale_depth_bias);
    // The offset is enabled for filled polygons only. The slope factor needs no scaling, since GL
    // multiplies it by the polygon's own depth slope.
    if (bias != 0.0f || slope != 0.0f) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(slope, bias);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
}

}  // namespace zyn::platform
