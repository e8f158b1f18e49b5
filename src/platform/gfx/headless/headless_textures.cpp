// The headless device's textures: creation checked against the profile's
// formats and limits, contents kept per level, locks and updates.

#include <algorithm>
#include <cstring>

#include "platform/gfx/device_texture_rules.h"
#include "platform/gfx/headless/headless_device.h"
#include "platform/gfx/headless/headless_graphics_state.h"
#include "platform/gfx/headless/headless_pixel_ops.h"
#include "platform/gfx/pixel_format.h"

namespace zyn::platform {

using headless::clip_rect;
using headless::contains;

namespace {

std::string texture_text(TextureId texture) { return "texture " + std::to_string(texture); }

}  // namespace

// Gives back one reference and erases the entry once none are left, which destroys the stored
// levels with it. An id that is not in the map is ignored. A TextureObject pointer taken earlier
// may dangle afterwards, which is why release_texture calls this as its last step.
void HeadlessDevice::drop_texture_ref(TextureId texture)
{
    const auto found = m_textures.find(texture);
    if (found != m_textures.end() && --found->second.refs <= 0)
        m_textures.erase(found);
}

// Being in the map is not enough to count as held: a released texture stays there while surfaces
// still refer to it, so the released flag is tested too. A failed lookup is reported here under
// the given call name, and callers only have to return. The caller must already hold
// m_state->mutex, since this takes no lock itself.
HeadlessDevice::TextureObject* HeadlessDevice::live_texture(TextureId texture, const char* call)
{
    const auto found = m_textures.find(texture);
    if (found == m_textures.end() || found->second.released) {
        m_state->call_error(std::string(call) + " of " + texture_text(texture) + ", which is not held");
        return nullptr;
    }
    return &found->second;
}

// The result is a reference into the texture's own storage, so update_texture can assign through
// it and change the stored level itself.
std::vector<uint8_t>& HeadlessDevice::level_storage(TextureObject& texture, uint32_t face, uint32_t level)
{
    return level_bytes(texture.desc, texture.levels, face, level);
}

GfxResult HeadlessDevice::create_texture(const TextureDesc& desc, TextureId& out)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    out = 0;
    const HeadlessAdapterProfile& profile = *m_state->adapter(m_adapter);
    const char* call = desc.cube ? "create_cube_texture" : "create_texture";
    m_state->record(call, std::to_string(desc.width) + "x" + std::to_string(desc.height) + " " +
                              d3d_format_name(desc.format));
    // The general rules come first, so a description that breaks them is turned away before the
    // profile's format lists or a creation fault are consulted.
    if (const GfxResult checked = check_new_texture(desc, profile.caps.max_texture_width,
                                                    profile.caps.max_texture_height, m_misuse, call);
        checked != GfxResult::ok)
        return checked;
    const bool render_target = desc.usage & kUsageRenderTarget;
    const bool depth = desc.usage & kUsageDepthStencil;
    // Depth usage wins when both usage flags are set: such a texture is looked up among the depth
    // formats only.
    const std::vector<PixelFormat>& formats = depth           ? profile.depth_texture_formats
                                              : render_target ? profile.render_target_formats
                                                              : profile.texture_formats;
    if (!contains(formats, desc.format) || m_state->is_refused(desc.format))
        return GfxResult::invalid_call;  // what a format check would have said; not a misuse
    // Asked for only after the description and format have passed, and before anything is stored,
    // so a simulated failure leaves no entry, no id and no change to the live count.
    if (const GfxResult fault = m_state->take_creation_fault(desc.cube ? HeadlessObjectKind::cube_texture
                                                                       : HeadlessObjectKind::texture);
        fault != GfxResult::ok)
        return fault;
    TextureObject texture;
    texture.desc = desc;
    // The stored description carries the computed level count, not the requested one. The range
    // checks on levels elsewhere compare against this value, and it must agree with the size of
    // the levels vector below.
    texture.desc.levels = texture_level_count(desc);
    // One slot per face and level, each starting as an empty byte vector. A cube of 6 faces with 4
    // levels gets 24 slots. No pixel memory is taken yet; texture_bytes treats an empty slot as
    // zeros.
    texture.levels.resize(static_cast<size_t>(texture_face_count(desc)) * texture.desc.levels);
    texture.locked.assign(texture.levels.size(), false);
    out = m_book.new_id();
    m_textures.emplace(out, std::move(texture));
    ++m_state->stats.textures_live;
    return GfxResult::ok;
}

// Ends the caller's hold on the id, though not always the object: surfaces obtained from
// get_texture_surface hold references of their own, and the entry lives on until the last is
// dropped.
void HeadlessDevice::release_texture(TextureId texture)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->record("release_texture", std::to_string(texture));
    TextureObject* object = live_texture(texture, "release");
    if (!object)
        return;
    // Set before the reference is dropped, so that if surfaces keep the entry alive, a second
    // release is reported by live_texture instead of taking away a reference that belongs to a
    // surface.
    object->released = true;
    --m_state->stats.textures_live;
    // Bindings hold no reference, so each stage showing this texture is cleared here. The same
    // texture may be bound to several stages, hence no early exit.
    for (TextureId& bound : m_textures_bound) {
        if (bound == texture)
            bound = 0;
    }
    drop_texture_ref(texture);
}

GfxResult HeadlessDevice::get_texture_desc(TextureId texture, TextureDesc& out)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    TextureObject* object = live_texture(texture, "description");
    if (!object)
        return GfxResult::invalid_call;
    out = object->desc;
    return GfxResult::ok;
}

// An id that is not held is reported as a misuse, while a level past the end only returns
// invalid_call. In both cases out keeps its earlier value.
GfxResult HeadlessDevice::get_level_desc(TextureId texture, uint32_t level, SurfaceDesc& out)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    TextureObject* object = live_texture(texture, "level description");
    if (!object || level >= object->desc.levels)
        return GfxResult::invalid_call;
    out = SurfaceDesc{object->desc.format,
                      mip_edge(object->desc.width, level),
                      mip_edge(object->desc.height, level),
                      0,
                      object->desc.usage,
                      object->desc.pool};
    return GfxResult::ok;
}

// Creates a new surface object on each call, tied to the texture by id, face and level. out is 0
// after a failure.
GfxResult HeadlessDevice::get_texture_surface(TextureId texture, uint32_t face, uint32_t level, SurfaceId& out)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    out = 0;
    TextureObject* object = live_texture(texture, "surface");
    if (!object)
        return GfxResult::invalid_call;
    // A texture that is not a cube has the single face 0, so face 1 is refused there.
    if (level >= object->desc.levels || face >= (object->desc.cube ? kCubeFaceCount : 1)) {
        m_state->call_error("surface " + std::to_string(face) + "/" + std::to_string(level) + " of " +
                            texture_text(texture));
        return GfxResult::invalid_call;
    }
    SurfaceObject surface;
    surface.kind = SurfaceKind::texture_level;
    surface.desc = SurfaceDesc{object->desc.format,
                               mip_edge(object->desc.width, level),
                               mip_edge(object->desc.height, level),
                               0,
                               object->desc.usage,
                               object->desc.pool};
    surface.texture = texture;
    surface.face = face;
    surface.level = level;
    // The surface's share in the texture. It keeps the level contents in the map after
    // release_texture, until drop_texture_ref gives this reference back.
    ++object->refs;
    out = hand_out_surface(new_surface_object(std::move(surface)));
    return GfxResult::ok;
}

// Runs with m_state->mutex held by the caller. The steps go from rule checks to the simulated
// fault to working out the locked area, and only a call that passes all three marks the level as
// locked.
GfxResult HeadlessDevice::lock_level(TextureObject& texture, uint32_t face, uint32_t level, const Rect* rect,
                                     uint32_t flags, LockedRect& out, const char* call)
{
    if (const GfxResult checked = check_level_lock(texture.desc, texture.locked, face, level, m_misuse, call);
        checked != GfxResult::ok)
        return checked;
    // Counted as a failed lock only when the simulated fault strikes; calls refused by the checks
    // before or after it leave failed_locks alone.
    if (const GfxResult fault = m_state->take_lock_fault(HeadlessObjectKind::surface); fault != GfxResult::ok) {
        ++m_state->stats.failed_locks;
        return fault;
    }
    if (const GfxResult located = locate_level_lock(texture.desc, level_storage(texture, face, level), level, rect, out,
                                                    m_misuse, call);
        located != GfxResult::ok)
        return located;
    // Set last, so a lock that failed does not need an unlock. The flag belongs to one face and
    // level, and other levels of the texture can be locked at the same time.
    texture.locked[level_index(texture.desc, face, level)] = true;
    ++m_state->stats.locks;
    (void)flags;
    return GfxResult::ok;
}

GfxResult HeadlessDevice::lock_texture(TextureId texture, uint32_t face, uint32_t level, const Rect* rect,
                                       uint32_t flags, LockedRect& out)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // Cleared before the lookup, so a call with an id that is not held does not leave the caller
    // an old pointer.
    out = LockedRect{};
    TextureObject* object = live_texture(texture, "lock");
    if (!object)
        return GfxResult::invalid_call;
    return lock_level(*object, face, level, rect, flags, out, "lock_texture");
}

GfxResult HeadlessDevice::unlock_texture(TextureId texture, uint32_t face, uint32_t level)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    TextureObject* object = live_texture(texture, "unlock");
    if (!object)
        return GfxResult::invalid_call;
    if (const GfxResult checked = check_level_unlock(object->desc, object->locked, face, level, m_misuse);
        checked != GfxResult::ok)
        return checked;
    object->locked[level_index(object->desc, face, level)] = false;
    return GfxResult::ok;
}

// Copies every face and level of the source over the destination, after check_texture_update has
// accepted the two descriptions.
GfxResult HeadlessDevice::update_texture(TextureId source, TextureId destination)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->record("update_texture", std::to_string(source) + " " + std::to_string(destination));
    // Both ids are looked up before either result is tested, so a call with two bad ids reports
    // both.
    TextureObject* from = live_texture(source, "update_texture source");
    TextureObject* to = live_texture(destination, "update_texture destination");
    if (!from || !to)
        return GfxResult::invalid_call;
    if (const GfxResult checked = check_texture_update(from->desc, to->desc, m_misuse); checked != GfxResult::ok)
        return checked;
    const uint32_t faces = texture_face_count(to->desc);
    for (uint32_t face = 0; face < faces; ++face) {
        // The destination's counts drive the loops, and whole byte vectors are assigned, so each
        // destination level takes on the size as well as the contents of its source.
        for (uint32_t level = 0; level < to->desc.levels; ++level)
            level_storage(*to, face, level) = level_storage(*from, face, level);
    }
    return GfxResult::ok;
}

GfxResult HeadlessDevice::set_texture(uint32_t stage, TextureId texture)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->recording)
        m_state->record("set_texture", std::to_string(stage) + " " + std::to_string(texture));
    if (stage >= kTextureStages) {
        m_state->call_error("set_texture: stage " + std::to_string(stage));
        return GfxResult::invalid_call;
    }
    // Id 0 means no texture and skips the lookup; this is how a stage is unbound.
    if (texture != 0 && !live_texture(texture, "set_texture"))
        return GfxResult::invalid_call;
    // No reference is taken for the binding. release_texture makes up for that by clearing the
    // stages.
    m_textures_bound[stage] = texture;
    return GfxResult::ok;
}

bool HeadlessDevice::has_texture(TextureId texture) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const auto found = m_textures.find(texture);
    return found != m_textures.end() && !found->second.released;
}

// Returns a copy of one level, so the result stays valid after the mutex is let go. An id with no
// entry or a level past the end gives an empty vector. The released flag is not tested, so
// contents kept alive by a surface can still be read.
std::vector<uint8_t> HeadlessDevice::texture_bytes(TextureId texture, uint32_t face, uint32_t level) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const auto found = m_textures.find(texture);
    if (found == m_textures.end() || level >= found->second.desc.levels)
        return {};
    const TextureObject& object = found->second;
    // Slots run level by level within a face. With 3 levels, face 2 level 1 is slot 2 * 3 + 1 = 7.
    const std::vector<uint8_t>& bytes = object.levels[face * object.desc.levels + level];
    if (!bytes.empty())
        return bytes;
    // A slot that was never filled reads as zeros at the level's full size, so the caller cannot
    // mistake it for a level that does not exist.
    return std::vector<uint8_t>(
        static_cast<size_t>(format_level_bytes(object.desc.format, mip_edge(object.desc.width, level),
                                               mip_edge(object.desc.height, level))));
}

std::vector<TextureId> HeadlessDevice::texture_ids() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    std::vector<TextureId> ids;
    for (const auto& [id, texture] : m_textures) {
        // Entries kept only for their surfaces are left out, in line with has_texture.
        if (!texture.released)
            ids.push_back(id);
    }
    return ids;
}

// A stage out of range gives 0, the same answer as a stage with nothing bound.
TextureId HeadlessDevice::texture_at(uint32_t stage) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return stage < kTextureStages ? m_textures_bound[stage] : 0;
}

}  // namespace zyn::platform
