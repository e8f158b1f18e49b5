// The GL device's textures: a GL texture per default-pool or managed
// texture (none for system-memory and scratch ones), with the bytes of each
// level kept in memory for locks; an unlock uploads the level.

#include <epoxy/gl.h>

#include "platform/gfx/device_texture_rules.h"
#include "platform/gfx/gl/gl_device.h"
#include "platform/gfx/gl/gl_formats.h"
#include "platform/gfx/headless/headless_pixel_ops.h"
#include "platform/gfx/pixel_format.h"

namespace zyn::platform {
namespace {

// Largest width and height create_texture passes to check_new_texture, before any GL call is made.
constexpr uint32_t kMaxTextureEdge = 8192;

GLenum texture_target(const TextureDesc& desc) { return desc.cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D; }

// GL numbers the six cube face targets consecutively, so the face index is simply added: face 3
// gives GL_TEXTURE_CUBE_MAP_NEGATIVE_Y. Image calls need this face target, while binding and
// parameters use the whole texture's target from texture_target.
GLenum level_target(const TextureDesc& desc, uint32_t face)
{
    return desc.cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
}

// Decides whether create_texture makes a GL name. Textures in the other pools keep name 0, which
// upload_level takes as nothing to upload.
bool lives_on_gl(MemoryPool pool) { return pool == MemoryPool::default_pool || pool == MemoryPool::managed; }

}  // namespace

// Leaves kUploadUnit as the active unit with the texture bound there, so later code must choose
// its own unit before binding anything.
void GlDevice::bind_for_upload(uint32_t target, uint32_t name)
{
    glActiveTexture(GL_TEXTURE0 + kUploadUnit);
    glBindTexture(target, name);
}

// A deleted name may come back for a new texture, which is then not bound.
void GlDevice::forget_texture_name(uint32_t name)
{
    m_textures_dirty = true;
    for (uint32_t& bound : m_gl_textures) {
        // GL itself resets a unit to texture 0 when the texture bound there is deleted, so 0 is
        // what the record must say afterwards.
        if (bound == name)
            bound = 0;
    }
}

// The texture object outlives release_texture while surfaces of its levels still hold references.
// Only the last reference deletes the GL name and erases the entry, after which pointers from
// live_texture to it dangle. An unknown id is ignored.
void GlDevice::drop_texture_ref(TextureId texture)
{
    const auto found = m_textures.find(texture);
    if (found == m_textures.end() || --found->second.refs > 0)
        return;
    forget_texture_name(found->second.name);
    glDeleteTextures(1, &found->second.name);
    m_textures.erase(found);
}

// Null both for an unknown id and for a texture already released but kept by its surfaces, so
// callers cannot lock, bind or release it again.
GlDevice::TextureObject* GlDevice::live_texture(TextureId texture)
{
    const auto found = m_textures.find(texture);
    return found == m_textures.end() || found->second.released ? nullptr : &found->second;
}

std::vector<uint8_t>& GlDevice::level_bytes(TextureObject& texture, uint32_t face, uint32_t level)
{
    // The namespace must be spelled out: inside the member, the plain name would find the member
    // itself and not the free function.
    return platform::level_bytes(texture.desc, texture.levels, face, level);
}

// Sends the whole level from the kept bytes, even when a lock covered only a rectangle. The
// storage must already exist at this size and format, because the sub-image calls only replace
// pixels; create_texture allocates each level for that reason.
void GlDevice::upload_level(TextureObject& texture, uint32_t face, uint32_t level)
{
    if (texture.name == 0)
        return;
    const GlFormat gl = gl_format(texture.desc.format);
    const std::vector<uint8_t>& bytes = level_bytes(texture, face, level);
    const GLsizei width = static_cast<GLsizei>(mip_edge(texture.desc.width, level));
    const GLsizei height = static_cast<GLsizei>(mip_edge(texture.desc.height, level));
    bind_for_upload(texture_target(texture.desc), texture.name);
    if (gl.compressed)
        glCompressedTexSubImage2D(level_target(texture.desc, face), static_cast<GLint>(level), 0, 0, width, height,
                                  gl.internal_format, static_cast<GLsizei>(bytes.size()), bytes.data());
    else
        glTexSubImage2D(level_target(texture.desc, face), static_cast<GLint>(level), 0, 0, width, height, gl.format,
                        gl.type, bytes.data());
    // Only a change of level 0 rebuilds the smaller levels. They are rebuilt in GL alone; the
    // bytes kept for locking those levels do not change.
    if (level == 0 && (texture.desc.usage & kUsageAutoGenMipmap))
        glGenerateMipmap(texture_target(texture.desc));
}

// Checks everything before touching GL, and out stays 0 on each failure. The description stored is
// the caller's with the real level count filled in, which the later range checks and loops rely
// on.
GfxResult GlDevice::create_texture(const TextureDesc& desc, TextureId& out)
{
    Use use(*this);
    out = 0;
    if (const GfxResult checked = check_new_texture(desc, kMaxTextureEdge, kMaxTextureEdge, m_misuse, "create_texture");
        checked != GfxResult::ok)
        return checked;
    if (!use.current())
        return GfxResult::device_lost;
    const GlFormat gl = gl_format(desc.format);
    // A format with no GL equivalent is refused, and a depth format is accepted only with
    // depth-stencil usage.
    if (gl.internal_format == 0 || (gl.depth && !(desc.usage & kUsageDepthStencil)))
        return GfxResult::invalid_call;
    TextureObject texture;
    texture.desc = desc;
    texture.desc.levels = texture_level_count(desc);
    const uint32_t faces = texture_face_count(desc);
    // One slot per face and level, so a cube with 9 levels has 54. The locked flags run parallel
    // to it and are indexed with level_index.
    texture.levels.resize(static_cast<size_t>(faces) * texture.desc.levels);
    texture.locked.assign(texture.levels.size(), false);
    if (lives_on_gl(desc.pool)) {
        // Errors left by earlier calls are drained first, so that the check after allocation
        // reports only this texture's.
        while (glGetError() != GL_NO_ERROR) {
        }
        glGenTextures(1, &texture.name);
        const GLenum target = texture_target(desc);
        bind_for_upload(target, texture.name);
        glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
        // GL's default maximum level is 1000, and a shorter chain would count as incomplete under
        // mipmap filtering. With 3 levels this sets 2.
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(texture.desc.levels - 1));
        if (gl.swizzles)
            glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, gl.swizzle);
        for (uint32_t face = 0; face < faces; ++face) {
            for (uint32_t level = 0; level < texture.desc.levels; ++level) {
                const GLsizei width = static_cast<GLsizei>(mip_edge(desc.width, level));
                const GLsizei height = static_cast<GLsizei>(mip_edge(desc.height, level));
                if (gl.compressed) {
                    // The compressed path hands GL a zeroed buffer of exactly the level's size, as
                    // computed from the format. The uncompressed path passes null, which leaves
                    // the pixels undefined until the first upload.
                    const std::vector<uint8_t> zeros(static_cast<size_t>(
                        format_level_bytes(desc.format, static_cast<uint32_t>(width), static_cast<uint32_t>(height))));
                    glCompressedTexImage2D(level_target(desc, face), static_cast<GLint>(level), gl.internal_format,
                                           width, height, 0, static_cast<GLsizei>(zeros.size()), zeros.data());
                } else {
                    glTexImage2D(level_target(desc, face), static_cast<GLint>(level),
                                 static_cast<GLint>(gl.internal_format), width, height, 0, gl.format, gl.type, nullptr);
                }
            }
        }
        // Any GL error during allocation is reported as out of memory. The object is not in
        // m_textures yet, so the name is deleted here and not through drop_texture_ref.
        if (glGetError() != GL_NO_ERROR) {
            forget_texture_name(texture.name);
            glDeleteTextures(1, &texture.name);
            return GfxResult::out_of_memory;
        }
    }
    out = m_book.new_id();
    m_textures.emplace(out, std::move(texture));
    return GfxResult::ok;
}

// Ends the caller's hold: the texture leaves every stage at once, but its storage stays while
// surfaces refer to it. A second release finds no live texture and does nothing.
void GlDevice::release_texture(TextureId texture)
{
    Use use(*this);
    TextureObject* object = live_texture(texture);
    if (!object)
        return;
    // Must be set before the reference is dropped, since that call may erase the object.
    object->released = true;
    for (TextureId& bound : m_textures_bound) {
        if (bound == texture)
            bound = 0;
    }
    m_textures_dirty = true;
    drop_texture_ref(texture);
}

GfxResult GlDevice::get_texture_desc(TextureId texture, TextureDesc& out)
{
    Use use(*this);
    TextureObject* object = live_texture(texture);
    if (!object)
        return GfxResult::invalid_call;
    out = object->desc;
    return GfxResult::ok;
}

GfxResult GlDevice::get_level_desc(TextureId texture, uint32_t level, SurfaceDesc& out)
{
    Use use(*this);
    TextureObject* object = live_texture(texture);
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

// Each surface adds a reference to the texture, which keeps the level's storage valid after
// release_texture. Face must be 0 unless the texture is a cube.
GfxResult GlDevice::get_texture_surface(TextureId texture, uint32_t face, uint32_t level, SurfaceId& out)
{
    Use use(*this);
    out = 0;
    TextureObject* object = live_texture(texture);
    if (!object || level >= object->desc.levels || face >= (object->desc.cube ? kCubeFaceCount : 1))
        return GfxResult::invalid_call;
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
    ++object->refs;
    out = hand_out_surface(new_surface_object(std::move(surface)));
    return GfxResult::ok;
}

// Hands out memory from the kept bytes, so what the caller writes reaches GL only at
// unlock_texture. The level is marked locked last, so a failed check or a bad rectangle leaves it
// unlocked.
GfxResult GlDevice::lock_texture(TextureId texture, uint32_t face, uint32_t level, const Rect* rect, uint32_t flags,
                                 LockedRect& out)
{
    Use use(*this);
    out = LockedRect{};
    TextureObject* object = live_texture(texture);
    if (!object)
        return GfxResult::invalid_call;
    if (const GfxResult checked = check_level_lock(object->desc, object->locked, face, level, m_misuse, "lock_texture");
        checked != GfxResult::ok)
        return checked;
    if (const GfxResult located = locate_level_lock(object->desc, level_bytes(*object, face, level), level, rect, out,
                                                    m_misuse, "lock_texture");
        located != GfxResult::ok)
        return located;
    object->locked[level_index(object->desc, face, level)] = true;
    return GfxResult::ok;
}

GfxResult GlDevice::unlock_texture(TextureId texture, uint32_t face, uint32_t level)
{
    Use use(*this);
    TextureObject* object = live_texture(texture);
    if (!object)
        return GfxResult::invalid_call;
    if (const GfxResult checked = check_level_unlock(object->desc, object->locked, face, level, m_misuse);
        checked != GfxResult::ok)
        return checked;
    object->locked[level_index(object->desc, face, level)] = false;
    // Without a current context the unlock still succeeds and the bytes stay in memory; only the
    // upload is skipped.
    if (use.current())
        upload_level(*object, face, level);
    return GfxResult::ok;
}

// Copies through memory: the destination's kept bytes are replaced first and then uploaded, so a
// later lock of the destination sees the same pixels as GL.
GfxResult GlDevice::update_texture(TextureId source, TextureId destination)
{
    Use use(*this);
    TextureObject* from = live_texture(source);
    TextureObject* to = live_texture(destination);
    if (!from || !to || !use.current())
        return GfxResult::invalid_call;
    if (const GfxResult checked = check_texture_update(from->desc, to->desc, m_misuse); checked != GfxResult::ok)
        return checked;
    // The destination's face and level counts index the source too, so check_texture_update has to
    // pass before this loop.
    const uint32_t faces = texture_face_count(to->desc);
    for (uint32_t face = 0; face < faces; ++face) {
        for (uint32_t level = 0; level < to->desc.levels; ++level) {
            level_bytes(*to, face, level) = level_bytes(*from, face, level);
            upload_level(*to, face, level);
        }
    }
    return GfxResult::ok;
}

// Only records the choice and marks the bindings dirty when it changes; no GL call is made here.
// Id 0 empties the stage. A binding takes no reference, which is why release_texture clears the
// stages itself.
GfxResult GlDevice::set_texture(uint32_t stage, TextureId texture)
{
    Use use(*this);
    if (stage >= kTextureStages || (texture != 0 && !live_texture(texture)))
        return GfxResult::invalid_call;
    if (m_textures_bound[stage] != texture)
        m_textures_dirty = true;
    m_textures_bound[stage] = texture;
    return GfxResult::ok;
}

// Unlike set_texture it makes no Use of its own and reports nothing: a bad stage or a dead texture
// id leaves the previous binding in place.
void GlDevice::bind_texture_locked(uint32_t stage, TextureId texture)
{
    if (stage >= kTextureStages || m_textures_bound[stage] == texture)
        return;
    if (texture == 0 || live_texture(texture)) {
        m_textures_bound[stage] = texture;
        m_textures_dirty = true;
    }
}

}  // namespace zyn::platform
