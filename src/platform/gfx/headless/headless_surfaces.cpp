// The headless device's surfaces: the back buffer and depth buffer, render
// targets, depth-stencil surfaces and the levels of textures, with their
// bindings, fills, clears, copies, locks and read-back.

#include <algorithm>
#include <cstring>

#include "platform/gfx/headless/headless_device.h"
#include "platform/gfx/headless/headless_graphics_state.h"
#include "platform/gfx/headless/headless_pixel_ops.h"
#include "platform/gfx/pixel_codec.h"
#include "platform/gfx/pixel_format.h"

namespace zyn::platform {

using headless::clip_rect;
using headless::contains;
using headless::fill_pattern;

// Gives out a new handle for an object and counts it as live. Several handles may name one object,
// and each needs its own release_surface, which takes the count down again. Like the other helpers
// here it expects the state's mutex to be held: the mutex is not recursive, so helpers must not
// lock it and public methods must not call each other.
SurfaceId HeadlessDevice::hand_out_surface(uint32_t object)
{
    ++m_state->stats.surfaces_live;
    return m_surface_table.hand_out(object);
}

// Takes an object number, not a handle. When the object goes away, a texture level also gives back
// the reference it held on its texture; without that the texture would never be freed.
void HeadlessDevice::drop_surface_ref(uint32_t object)
{
    std::optional<SurfaceObject> gone = m_surface_table.drop_ref(object);
    if (gone && gone->kind == SurfaceKind::texture_level)
        drop_texture_ref(gone->texture);
}

// Returns writable bytes that are up to date. Storage is made on first use, zero-filled, and a
// pending whole-surface fill is written out here. Levels of textures keep their bytes in the
// texture, so for them the call is passed on.
std::vector<uint8_t>& HeadlessDevice::surface_storage(SurfaceObject& object)
{
    if (object.kind == SurfaceKind::texture_level)
        return level_storage(m_textures[object.texture], object.face, object.level);
    if (object.bytes.empty())
        object.bytes.assign(static_cast<size_t>(
                                format_level_bytes(object.desc.format, object.desc.width, object.desc.height)),
                            0);
    // A whole fill is kept as one pixel until someone needs the bytes: clearing a 640 x 480
    // surface of 4-byte pixels stores 4 bytes instead of writing 1,228,800. This must follow the
    // allocation above, as the pattern covers bytes.size().
    if (object.uniform) {
        const uint32_t size = pixel_format_layout(object.desc.format).bits_per_pixel / 8;
        fill_pattern(object.bytes.data(), object.bytes.size(), object.uniform_pixel, size);
        // From here the bytes are the truth. If the flag stayed set, the next call would overwrite
        // whatever the caller wrote.
        object.uniform = false;
    }
    return object.bytes;
}

// The read-only form cannot allocate or write out a fill, so callers must handle two more answers:
// null for a pending fill or a texture that is gone, and an empty vector for a surface whose bytes
// were not needed yet.
const std::vector<uint8_t>* HeadlessDevice::surface_storage(const SurfaceObject& object) const
{
    if (object.kind != SurfaceKind::texture_level)
        return object.uniform ? nullptr : &object.bytes;
    const auto texture = m_textures.find(object.texture);
    if (texture == m_textures.end())
        return nullptr;
    // Levels are stored face by face: with 4 levels to a face, face 2 level 1 is entry 2 * 4 + 1 =
    // 9.
    return &texture->second.levels[object.face * texture->second.desc.levels + object.level];
}

bool HeadlessDevice::is_render_target_surface(const SurfaceObject& object) const
{
    // Goes by the usage bits and not by the kind, so a texture level whose description has the bit
    // passes too.
    return (object.desc.usage & kUsageRenderTarget) != 0;
}

// Records the call before checking it, so refused requests show in the record as well. A refusal
// here returns invalid_call without a call error, and out stays 0 on every failure.
GfxResult HeadlessDevice::create_render_target(uint32_t width, uint32_t height, PixelFormat format,
                                               uint32_t multisample_type, uint32_t multisample_quality, bool lockable,
                                               SurfaceId& out)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    out = 0;
    m_state->record("create_render_target", std::to_string(width) + "x" + std::to_string(height) + " " +
                                                d3d_format_name(format) + " ms" + std::to_string(multisample_type));
    const HeadlessAdapterProfile& profile = *m_state->adapter(m_adapter);
    const auto& types = profile.multisample_types;
    if (width == 0 || height == 0 || !contains(profile.render_target_formats, format) || m_state->is_refused(format) ||
        std::find(types.begin(), types.end(), multisample_type) == types.end() ||
        multisample_quality >= profile.multisample_quality_levels)
        return GfxResult::invalid_call;
    // Comes after the argument checks, so a request that is invalid anyway does not use up an
    // injected failure.
    if (const GfxResult fault = m_state->take_creation_fault(HeadlessObjectKind::render_target); fault != GfxResult::ok)
        return fault;
    SurfaceObject surface;
    surface.kind = SurfaceKind::render_target;
    surface.desc = SurfaceDesc{format, width, height, multisample_type, kUsageRenderTarget, MemoryPool::default_pool};
    // A multisampled target is never lockable, even when the caller asks for it.
    surface.lockable = lockable && multisample_type == 0;
    out = hand_out_surface(new_surface_object(std::move(surface)));
    return GfxResult::ok;
}

GfxResult HeadlessDevice::create_depth_stencil_surface(uint32_t width, uint32_t height, PixelFormat format,
                                                       uint32_t multisample_type, uint32_t multisample_quality,
                                                       bool discard, SurfaceId& out)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    out = 0;
    m_state->record("create_depth_stencil_surface", std::to_string(width) + "x" + std::to_string(height) + " " +
                                                        d3d_format_name(format) + " ms" +
                                                        std::to_string(multisample_type));
    const HeadlessAdapterProfile& profile = *m_state->adapter(m_adapter);
    const auto& types = profile.multisample_types;
    if (width == 0 || height == 0 || !contains(profile.depth_formats, format) || m_state->is_refused(format) ||
        std::find(types.begin(), types.end(), multisample_type) == types.end())
        return GfxResult::invalid_call;
    // Format and multisample type have each passed on their own by now; this refuses the pairs the
    // profile says do not work together.
    for (const auto& conflict : profile.multisample_conflicts) {
        if (conflict.first == format && conflict.second == multisample_type)
            return GfxResult::invalid_call;
    }
    if (const GfxResult fault = m_state->take_creation_fault(HeadlessObjectKind::depth_stencil); fault != GfxResult::ok)
        return fault;
    SurfaceObject surface;
    surface.kind = SurfaceKind::depth_stencil;
    surface.desc = SurfaceDesc{format, width, height, multisample_type, kUsageDepthStencil, MemoryPool::default_pool};
    (void)discard;
    (void)multisample_quality;
    out = hand_out_surface(new_surface_object(std::move(surface)));
    return GfxResult::ok;
}

// Binds a surface to a slot, or empties the slot when the surface is 0. The binding holds its own
// reference, so a bound target outlives the release of its last handle.
GfxResult HeadlessDevice::set_render_target(uint32_t index, SurfaceId surface)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // Tested here although record tests it too, so that the strings are not built for nothing on a
    // call made this often.
    if (m_state->recording)
        m_state->record("set_render_target", std::to_string(index) + " " + std::to_string(surface));
    // Slot 0 can be replaced but never emptied; the viewport step below relies on it, since it
    // reads the description of the object just bound.
    if (index >= kRenderTargets || (index == 0 && surface == 0)) {
        m_state->call_error("set_render_target: index " + std::to_string(index));
        return GfxResult::invalid_call;
    }
    uint32_t object = 0;
    if (surface != 0) {
        const auto found = m_surface_table.handles.find(surface);
        if (found == m_surface_table.handles.end() ||
            !is_render_target_surface(m_surface_table.objects[found->second])) {
            m_state->call_error("set_render_target: surface " + std::to_string(surface) +
                                " is not a held render target");
            return GfxResult::invalid_call;
        }
        object = found->second;
        // Taken before the old binding is dropped. When the same surface is bound again and the
        // binding is its last reference, the other order would destroy it in between.
        add_surface_ref(object);
    }
    if (m_render_targets[index] != 0)
        drop_surface_ref(m_render_targets[index]);
    m_render_targets[index] = object;
    // Binding slot 0 resets the viewport to the whole target, as Direct3D 9 does: a 256 x 256
    // target gives 0, 0, 256, 256 with depth 0 to 1. A caller that wants another viewport must set
    // it after this call. The other slots leave it alone.
    if (index == 0) {
        const SurfaceDesc& desc = m_surface_table.objects[object].desc;
        m_viewport = Viewport{0, 0, desc.width, desc.height, 0.0f, 1.0f};
    }
    return GfxResult::ok;
}

// Hands out a new handle on each call, which the caller must release even if it already holds one
// for the same surface. An empty slot or an index out of range gives not_found and no call error.
GfxResult HeadlessDevice::get_render_target(uint32_t index, SurfaceId& out)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    out = 0;
    if (index >= kRenderTargets || m_render_targets[index] == 0)
        return GfxResult::not_found;
    out = hand_out_surface(m_render_targets[index]);
    return GfxResult::ok;
}

// Works like set_render_target, with the new reference taken before the old one is dropped, but 0
// is always allowed and means no depth buffer. The viewport does not change.
GfxResult HeadlessDevice::set_depth_stencil_surface(SurfaceId surface)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->recording)
        m_state->record("set_depth_stencil_surface", std::to_string(surface));
    uint32_t object = 0;
    if (surface != 0) {
        const auto found = m_surface_table.handles.find(surface);
        if (found == m_surface_table.handles.end() ||
            !(m_surface_table.objects[found->second].desc.usage & kUsageDepthStencil)) {
            m_state->call_error("set_depth_stencil_surface: surface " + std::to_string(surface) +
                                " is not a held depth surface");
            return GfxResult::invalid_call;
        }
        object = found->second;
        add_surface_ref(object);
    }
    if (m_depth_binding != 0)
        drop_surface_ref(m_depth_binding);
    m_depth_binding = object;
    return GfxResult::ok;
}

// Fills the clipped rectangle, or everything when rect is null. A format that encode_argb cannot
// write, or a rectangle wholly outside the surface, leaves the contents as they were, and the
// caller is not told.
void HeadlessDevice::fill_surface(SurfaceObject& object, const Rect* rect, uint32_t argb)
{
    // Sixteen bytes hold the widest pixel in use, four 32-bit floats.
    uint8_t pixel[16];
    if (!encode_argb(object.desc.format, argb, pixel))
        return;
    Rect area;
    if (!clip_rect(rect, object.desc.width, object.desc.height, area))
        return;
    const uint32_t size = pixel_format_layout(object.desc.format).bits_per_pixel / 8;
    const bool whole = area.left == 0 && area.top == 0 && area.right == static_cast<int32_t>(object.desc.width) &&
                       area.bottom == static_cast<int32_t>(object.desc.height);
    // Only a surface with its own bytes can put the fill off: the flag sits in the surface object,
    // while a level's bytes belong to the texture and are also reached without this object. Older
    // bytes may stay behind, as surface_storage overwrites them before they are used.
    if (whole && object.kind != SurfaceKind::texture_level) {
        object.uniform = true;
        std::memcpy(object.uniform_pixel, pixel, size);
        return;
    }
    // Writes out an earlier whole fill first, so the pixels outside the rectangle keep that
    // colour.
    std::vector<uint8_t>& bytes = surface_storage(object);
    const uint32_t pitch = format_row_pitch(object.desc.format, object.desc.width);
    // Each row is filled on its own because the pitch covers the whole surface width. With 4-byte
    // pixels and area.left at 10, the fill starts 40 bytes into the row.
    for (int32_t y = area.top; y < area.bottom; ++y)
        fill_pattern(bytes.data() + static_cast<size_t>(y) * pitch + static_cast<size_t>(area.left) * size,
                     static_cast<size_t>(area.right - area.left) * size, pixel, size);
}

// Depth values in the layout of the common depth formats: unsigned
// fractions of the format's depth bits, stencil in the top byte.
void HeadlessDevice::fill_depth(SurfaceObject& object, float z, uint32_t stencil)
{
    // Must come before the conversions below, since turning a float outside the target's range
    // into an unsigned integer is undefined.
    const float clamped = std::clamp(z, 0.0f, 1.0f);
    const uint32_t size = pixel_format_layout(object.desc.format).bits_per_pixel / 8;
    uint8_t pixel[4] = {};
    if (size == 2) {
        // Adding 0.5 rounds to the nearest step: a depth of 0.5 gives 32767.5 + 0.5 = 32768, or
        // 0x8000.
        const auto value = static_cast<uint16_t>(clamped * 65535.0f + 0.5f);
        std::memcpy(pixel, &value, 2);
    } else if (size == 4) {
        // The d32 case needs double: as a float, 4294967295 rounds up to 4294967296, which no
        // longer fits in 32 bits. In double, a depth of 1 gives 4294967295.5, cut to 0xFFFFFFFF.
        const uint32_t value = object.desc.format == PixelFormat::d32
                                   ? static_cast<uint32_t>(static_cast<double>(clamped) * 4294967295.0 + 0.5)
                                   : (static_cast<uint32_t>(clamped * 16777215.0f + 0.5f) | ((stencil & 0xFF) << 24));
        std::memcpy(pixel, &value, 4);
    } else {
        return;
    }
    // There is no rectangle, so the fill covers the whole surface and can be put off the same way
    // as in fill_surface.
    if (object.kind != SurfaceKind::texture_level) {
        object.uniform = true;
        std::memcpy(object.uniform_pixel, pixel, size);
        return;
    }
    std::vector<uint8_t>& bytes = surface_storage(object);
    fill_pattern(bytes.data(), bytes.size(), pixel, size);
}

// Accepts render targets in the default pool only, and anything else is recorded as a call error.
// A rectangle that misses the surface still returns ok, with nothing changed.
GfxResult HeadlessDevice::color_fill(SurfaceId surface, const Rect* rect, uint32_t argb)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->record("color_fill", std::to_string(surface));
    SurfaceObject* object = surface_object(surface);
    if (!object || object->desc.pool != MemoryPool::default_pool || !is_render_target_surface(*object)) {
        m_state->call_error("color_fill: surface " + std::to_string(surface) + " is not a held render target");
        return GfxResult::invalid_call;
    }
    fill_surface(*object, rect, argb);
    return GfxResult::ok;
}

// Copies one render target rectangle to another, scaling as needed. The formats must match because
// pixels are moved as raw bytes. The source may be multisampled: storage has one value for each
// pixel, so copying it is all a resolve takes.
GfxResult HeadlessDevice::stretch_rect(SurfaceId source, const Rect* source_rect, SurfaceId destination,
                                       const Rect* destination_rect, uint32_t filter)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->record("stretch_rect", std::to_string(source) + " " + std::to_string(destination));
    SurfaceObject* from = surface_object(source);
    SurfaceObject* to = surface_object(destination);
    if (!from || !to || !is_render_target_surface(*from) || !is_render_target_surface(*to) || m_book.in_scene()) {
        m_state->call_error("stretch_rect: needs two held render targets, outside a scene");
        return GfxResult::invalid_call;
    }
    if (from->desc.format != to->desc.format || to->desc.multisample_type != 0) {
        m_state->call_error("stretch_rect: formats differ or the destination is multisampled");
        return GfxResult::invalid_call;
    }
    Rect in, out;
    // The scale is worked out from the clipped rectangles, so a rectangle that hangs over an edge
    // changes the scale and is not just cropped. One with nothing left fails without a call error.
    if (!clip_rect(source_rect, from->desc.width, from->desc.height, in) ||
        !clip_rect(destination_rect, to->desc.width, to->desc.height, out))
        return GfxResult::invalid_call;
    const uint32_t size = pixel_format_layout(from->desc.format).bits_per_pixel / 8;
    const std::vector<uint8_t> source_bytes = surface_storage(*from);  // a copy: the two may be one surface
    std::vector<uint8_t>& target_bytes = surface_storage(*to);
    const uint32_t in_pitch = format_row_pitch(from->desc.format, from->desc.width);
    const uint32_t out_pitch = format_row_pitch(to->desc.format, to->desc.width);
    const int64_t in_w = in.right - in.left, in_h = in.bottom - in.top;
    const int64_t out_w = out.right - out.left, out_h = out.bottom - out.top;
    // Nearest texel for every destination pixel; linear filtering is only a
    // quality choice of a drawing backend.
    for (int64_t y = 0; y < out_h; ++y) {
        // Rounds down, so the result stays inside the source rectangle. Enlarging 4 rows to 8
        // reads rows 0, 0, 1, 1, 2, 2, 3, 3; shrinking 8 to 4 reads 0, 2, 4, 6.
        const int64_t sy = in.top + y * in_h / out_h;
        for (int64_t x = 0; x < out_w; ++x) {
            const int64_t sx = in.left + x * in_w / out_w;
            std::memcpy(target_bytes.data() + (out.top + y) * out_pitch + (out.left + x) * size,
                        source_bytes.data() + sy * in_pitch + sx * size, size);
        }
    }
    (void)filter;
    return GfxResult::ok;
}

// Copies a render target to system memory for reading by the processor. It neither scales nor
// converts nor resolves, so size and format must match and the source must not be multisampled.
GfxResult HeadlessDevice::get_render_target_data(SurfaceId render_target, SurfaceId destination)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->record("get_render_target_data", std::to_string(render_target) + " " + std::to_string(destination));
    SurfaceObject* from = surface_object(render_target);
    SurfaceObject* to = surface_object(destination);
    if (!from || !to || !is_render_target_surface(*from) || from->desc.multisample_type != 0 ||
        to->desc.pool != MemoryPool::system_memory || from->desc.format != to->desc.format ||
        from->desc.width != to->desc.width || from->desc.height != to->desc.height) {
        m_state->call_error("get_render_target_data: needs a render target and a matching system-memory surface");
        return GfxResult::invalid_call;
    }
    // Equal format and size mean equal byte layout, so the whole storage can be assigned. Both
    // calls use the writable form, which writes out pending fills on either side first.
    surface_storage(*to) = surface_storage(*from);
    return GfxResult::ok;
}

// Gives direct access to the surface's own bytes. One lock at a time is allowed, and out is
// cleared first so that a failed lock leaves no old pointer in it.
GfxResult HeadlessDevice::lock_surface(SurfaceId surface, const Rect* rect, uint32_t flags, LockedRect& out)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    out = LockedRect{};
    SurfaceObject* object = surface_object(surface);
    if (!object) {
        m_state->call_error("lock_surface: surface " + std::to_string(surface) + " is not held");
        return GfxResult::invalid_call;
    }
    // Levels have their lock flags in the texture, so lock_level does the checks and the marking
    // for them.
    if (object->kind == SurfaceKind::texture_level)
        return lock_level(m_textures[object->texture], object->face, object->level, rect, flags, out, "lock_surface");
    if (!object->lockable || object->locked) {
        m_state->call_error("lock_surface: surface not lockable or locked twice");
        return GfxResult::invalid_call;
    }
    // Taken only after the misuse checks, so a wrong call does not consume the failure a test has
    // set up.
    if (const GfxResult fault = m_state->take_lock_fault(HeadlessObjectKind::surface); fault != GfxResult::ok) {
        ++m_state->stats.failed_locks;
        return fault;
    }
    Rect area;
    if (!clip_rect(rect, object->desc.width, object->desc.height, area))
        return GfxResult::invalid_call;
    // Writes out a pending fill before the pointer is given away; otherwise the caller would read
    // old contents, and a later write-out would cover what it wrote.
    std::vector<uint8_t>& bytes = surface_storage(*object);
    // The pitch is that of the full surface even when a part is locked, while bits points at the
    // top left pixel of that part. Callers must step rows by the pitch, not by the width of their
    // rectangle.
    out.pitch = format_row_pitch(object->desc.format, object->desc.width);
    out.bits = bytes.data() + static_cast<size_t>(area.top) * out.pitch +
               format_row_pitch(object->desc.format, static_cast<uint32_t>(area.left));
    object->locked = true;
    ++m_state->stats.locks;
    return GfxResult::ok;
}

// Ends a lock. Unlocking something that is not locked returns invalid_call but is not recorded as
// a call error, unlike a handle that is not held.
GfxResult HeadlessDevice::unlock_surface(SurfaceId surface)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    SurfaceObject* object = surface_object(surface);
    if (!object) {
        m_state->call_error("unlock_surface: surface " + std::to_string(surface) + " is not held");
        return GfxResult::invalid_call;
    }
    if (object->kind == SurfaceKind::texture_level) {
        TextureObject& texture = m_textures[object->texture];
        // The same face-by-face order as the level storage, so each face and level has a lock flag
        // of its own.
        const size_t index = static_cast<size_t>(object->face) * texture.desc.levels + object->level;
        if (!texture.locked[index])
            return GfxResult::invalid_call;
        texture.locked[index] = false;
        return GfxResult::ok;
    }
    if (!object->locked)
        return GfxResult::invalid_call;
    object->locked = false;
    return GfxResult::ok;
}

// Returns a copy of the whole surface, which later drawing does not change. A surface that was
// never written reads as zeros, since surface_storage creates the bytes on demand.
GfxResult HeadlessDevice::read_surface(SurfaceId surface, std::vector<uint8_t>& out)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->record("read_surface", std::to_string(surface));
    SurfaceObject* object = surface_object(surface);
    if (!object || object->desc.multisample_type != 0 || !is_storable_format(object->desc.format)) {
        m_state->call_error("read_surface: surface " + std::to_string(surface) + " cannot be read");
        return GfxResult::invalid_call;
    }
    out = surface_storage(*object);
    return GfxResult::ok;
}

// On failure out keeps its old value, so callers must look at the result before using it.
GfxResult HeadlessDevice::get_surface_desc(SurfaceId surface, SurfaceDesc& out)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const SurfaceObject* object = surface_object(surface);
    if (!object) {
        m_state->call_error("description of surface " + std::to_string(surface) + ", which is not held");
        return GfxResult::invalid_call;
    }
    out = object->desc;
    return GfxResult::ok;
}

// Ends one handle, not necessarily the surface: the object stays while a binding or another handle
// refers to it. Releasing a handle twice is recorded as a call error and changes nothing else.
void HeadlessDevice::release_surface(SurfaceId surface)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const auto found = m_surface_table.handles.find(surface);
    if (found == m_surface_table.handles.end()) {
        m_state->call_error("release of surface " + std::to_string(surface) + ", which is not held");
        return;
    }
    // Copied out first because erasing the entry invalidates the iterator.
    const uint32_t object = found->second;
    m_surface_table.handles.erase(found);
    --m_state->stats.surfaces_live;
    drop_surface_ref(object);
}

// Lets a test look at the contents without disturbing the device: no call is recorded, a handle
// that is not held gives an empty vector and no call error, and a pending fill is expanded in the
// returned copy only.
std::vector<uint8_t> HeadlessDevice::surface_bytes(SurfaceId surface) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const SurfaceObject* object = surface_object(surface);
    if (!object)
        return {};
    // Starts as zeros of the full size, which is also the answer when the surface has no bytes
    // stored yet.
    std::vector<uint8_t> bytes(
        static_cast<size_t>(format_level_bytes(object->desc.format, object->desc.width, object->desc.height)));
    if (object->uniform) {
        fill_pattern(bytes.data(), bytes.size(), object->uniform_pixel,
                     pixel_format_layout(object->desc.format).bits_per_pixel / 8);
        return bytes;
    }
    const std::vector<uint8_t>* stored = surface_storage(*object);
    // An empty store means the bytes were never needed, so the zeros go out in place of an empty
    // vector and the caller gets the full size.
    return stored && !stored->empty() ? *stored : bytes;
}

// Reads the binding without handing out a handle, so there is nothing to release and the live
// count does not move. An empty slot gives a default description.
SurfaceDesc HeadlessDevice::render_target_desc(uint32_t index) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (index >= kRenderTargets || m_render_targets[index] == 0)
        return {};
    // Uses at because the method is const and a map's operator[] may insert.
    return m_surface_table.objects.at(m_render_targets[index]).desc;
}

// Gives a default description when no depth buffer is bound; as with render_target_desc, no handle
// is made.
SurfaceDesc HeadlessDevice::depth_stencil_desc() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_depth_binding == 0 ? SurfaceDesc{} : m_surface_table.objects.at(m_depth_binding).desc;
}

}  // namespace zyn::platform
