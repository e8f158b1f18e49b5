// The GL device's surfaces: the back buffer and depth buffer, render
// targets and depth-stencil surfaces (renderbuffers), levels of textures,
// their bindings to the draw framebuffer, fills, copies (framebuffer
// blits), locks and read-back.

#include <epoxy/gl.h>

#include <cstring>

#include "platform/gfx/gl/gl_device.h"
#include "platform/gfx/gl/gl_formats.h"
#include "platform/gfx/headless/headless_pixel_ops.h"
#include "platform/gfx/pixel_format.h"

namespace zyn::platform {
namespace {

bool is_render_target(const SurfaceDesc& desc) { return (desc.usage & kUsageRenderTarget) != 0; }

// A format with stencil bits goes to the combined point, so one attach serves both. A depth-only
// format there would leave the framebuffer incomplete, because it has no stencil to offer.
GLenum attachment_point(PixelFormat format)
{
    const GlFormat gl = gl_format(format);
    return gl.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
}

}  // namespace

// Handles, target bindings and the depth binding each count as a reference. The table gives the
// object back only when the last one is dropped, and only then are its GL resources released.
void GlDevice::drop_surface_ref(uint32_t object)
{
    std::optional<SurfaceObject> gone = m_surface_table.drop_ref(object);
    if (!gone)
        return;
    // GL ignores the name 0, so an object without a renderbuffer needs no test here.
    glDeleteRenderbuffers(1, &gone->renderbuffer);
    // A texture level keeps its texture alive, so the level's end gives up that reference and may
    // in turn end the texture.
    if (gone->kind == SurfaceKind::texture_level)
        drop_texture_ref(gone->texture);
}

GfxResult GlDevice::get_back_buffer(uint32_t index, SurfaceId& out)
{
    Use use(*this);
    out = 0;
    // There is a single back buffer, so any index but 0 is refused. The output is already 0 by
    // then, and a caller ignoring the result holds no stale handle.
    if (index != 0 || m_back_buffer == 0)
        return GfxResult::invalid_call;
    out = hand_out_surface(m_back_buffer);
    return GfxResult::ok;
}

GfxResult GlDevice::get_depth_stencil_surface(SurfaceId& out)
{
    Use use(*this);
    out = 0;
    if (m_depth_binding == 0)
        return GfxResult::not_found;
    out = hand_out_surface(m_depth_binding);
    return GfxResult::ok;
}

GfxResult GlDevice::get_surface_desc(SurfaceId surface, SurfaceDesc& out)
{
    Use use(*this);
    const SurfaceObject* object = surface_object(surface);
    if (!object)
        return GfxResult::invalid_call;
    out = object->desc;
    return GfxResult::ok;
}

void GlDevice::release_surface(SurfaceId surface)
{
    Use use(*this);
    const auto found = m_surface_table.handles.find(surface);
    if (found == m_surface_table.handles.end())
        return;
    // The object number is copied out first, because erasing the entry invalidates the iterator.
    // Only this handle ends here: the surface lives on while it is bound or has other handles.
    const uint32_t object = found->second;
    m_surface_table.handles.erase(found);
    drop_surface_ref(object);
}

GfxResult GlDevice::create_render_target(uint32_t width, uint32_t height, PixelFormat format, uint32_t multisample_type,
                                         uint32_t multisample_quality, bool lockable, SurfaceId& out)
{
    Use use(*this);
    out = 0;
    const GlFormat gl = gl_format(format);
    // Block-compressed and depth formats cannot be colour targets here, and an internal format of
    // 0 marks a format with no GL counterpart.
    if (!use.current() || width == 0 || height == 0 || gl.internal_format == 0 || gl.compressed || gl.depth)
        return GfxResult::invalid_call;
    SurfaceObject surface;
    surface.kind = SurfaceKind::render_target;
    surface.desc = SurfaceDesc{format, width, height, multisample_type, kUsageRenderTarget, MemoryPool::default_pool};
    // A multisampled target is never lockable, whatever the caller asked, so lock_surface refuses
    // it later.
    surface.lockable = lockable && multisample_type == 0;
    surface.renderbuffer = make_renderbuffer(format, width, height, multisample_type);
    out = hand_out_surface(new_surface_object(std::move(surface)));
    return GfxResult::ok;
}

GfxResult GlDevice::create_depth_stencil_surface(uint32_t width, uint32_t height, PixelFormat format,
                                                 uint32_t multisample_type, uint32_t multisample_quality, bool discard,
                                                 SurfaceId& out)
{
    Use use(*this);
    out = 0;
    const GlFormat gl = gl_format(format);
    // Any format that is not a depth format is refused. The discard flag and the multisample
    // quality have no effect on the surface made.
    if (!use.current() || width == 0 || height == 0 || !gl.depth)
        return GfxResult::invalid_call;
    SurfaceObject surface;
    surface.kind = SurfaceKind::depth_stencil;
    surface.desc = SurfaceDesc{format, width, height, multisample_type, kUsageDepthStencil, MemoryPool::default_pool};
    surface.renderbuffer = make_renderbuffer(format, width, height, multisample_type);
    out = hand_out_surface(new_surface_object(std::move(surface)));
    return GfxResult::ok;
}

GfxResult GlDevice::set_render_target(uint32_t index, SurfaceId surface)
{
    Use use(*this);
    // Target 0 can be replaced but not unbound; the higher targets are unbound by passing surface
    // 0.
    if (index >= kRenderTargets || (index == 0 && surface == 0))
        return GfxResult::invalid_call;
    uint32_t object = 0;
    if (surface != 0) {
        const auto found = m_surface_table.handles.find(surface);
        if (found == m_surface_table.handles.end() || !is_render_target(m_surface_table.objects[found->second].desc))
            return GfxResult::invalid_call;
        object = found->second;
        // The new reference is taken before the old one is dropped. Binding the surface that is
        // already bound would otherwise destroy it when the binding holds its last reference.
        add_surface_ref(object);
    }
    if (m_render_targets[index] != 0)
        drop_surface_ref(m_render_targets[index]);
    m_render_targets[index] = object;
    // Nothing is attached yet: prepare_targets does that later, so several target changes in a row
    // cost one update.
    m_targets_dirty = true;
    // Setting the first target sets the viewport to the whole of it, as the original device did.
    if (index == 0) {
        // A 1024 by 512 target gives the viewport 0, 0, 1024, 512 with depth 0 to 1. A caller
        // wanting another viewport has to set it after the target.
        const SurfaceDesc& desc = m_surface_table.objects[object].desc;
        m_viewport = Viewport{0, 0, desc.width, desc.height, 0.0f, 1.0f};
        glViewport(0, 0, static_cast<GLsizei>(desc.width), static_cast<GLsizei>(desc.height));
        glDepthRange(0.0, 1.0);
    }
    return GfxResult::ok;
}

GfxResult GlDevice::get_render_target(uint32_t index, SurfaceId& out)
{
    Use use(*this);
    out = 0;
    if (index >= kRenderTargets || m_render_targets[index] == 0)
        return GfxResult::not_found;
    // The caller gets a handle of its own to the bound object and releases it separately; the
    // binding keeps its own reference.
    out = hand_out_surface(m_render_targets[index]);
    return GfxResult::ok;
}

GfxResult GlDevice::set_depth_stencil_surface(SurfaceId surface)
{
    Use use(*this);
    uint32_t object = 0;
    if (surface != 0) {
        const auto found = m_surface_table.handles.find(surface);
        // The surface must have been created for depth-stencil use; a refused call leaves the old
        // binding as it was. Surface 0 skips this and unbinds the depth buffer.
        if (found == m_surface_table.handles.end() ||
            !(m_surface_table.objects[found->second].desc.usage & kUsageDepthStencil))
            return GfxResult::invalid_call;
        object = found->second;
        add_surface_ref(object);
    }
    // As with the colour targets, the new reference is already held here, so rebinding the same
    // surface cannot destroy it.
    if (m_depth_binding != 0)
        drop_surface_ref(m_depth_binding);
    m_depth_binding = object;
    m_targets_dirty = true;
    return GfxResult::ok;
}

// Binds the framebuffer to both the read and the draw binding and leaves it bound. Callers that
// need two different framebuffers must therefore bind them after their last attach. Object 0
// detaches whatever is at the attachment point.
void GlDevice::attach(uint32_t framebuffer, uint32_t attachment, uint32_t object)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (object == 0) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
        return;
    }
    const SurfaceObject& surface = m_surface_table.objects.at(object);
    if (surface.kind != SurfaceKind::texture_level) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, surface.renderbuffer);
        return;
    }
    const TextureObject& texture = m_textures.at(surface.texture);
    // The six cube faces have consecutive GL targets starting at positive X, so face 3 gives
    // GL_TEXTURE_CUBE_MAP_NEGATIVE_Y.
    const GLenum target = texture.desc.cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + surface.face : GL_TEXTURE_2D;
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, target, texture.name, static_cast<GLint>(surface.level));
}

// The draw framebuffer gets the bound targets when they changed. Every
// other use of a framebuffer marks the targets changed, so an unchanged
// draw framebuffer is still the one bound.
void GlDevice::prepare_targets()
{
    if (!m_targets_dirty)
        return;
    // Slots without a target become GL_NONE, so shader outputs to them are discarded. With only
    // target 0 bound the list is GL_COLOR_ATTACHMENT0 followed by GL_NONE.
    GLenum buffers[kRenderTargets] = {};
    for (uint32_t index = 0; index < kRenderTargets; ++index) {
        attach(m_draw_framebuffer, GL_COLOR_ATTACHMENT0 + index, m_render_targets[index]);
        buffers[index] = m_render_targets[index] != 0 ? GL_COLOR_ATTACHMENT0 + index : GL_NONE;
    }
    // Clears both depth and stencil first. Going from a depth-stencil surface to a depth-only one
    // would otherwise leave the old stencil attached. It acts on the draw framebuffer because the
    // attach calls above left that one bound.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    if (m_depth_binding != 0)
        attach(m_draw_framebuffer, attachment_point(m_surface_table.objects.at(m_depth_binding).desc.format),
               m_depth_binding);
    glDrawBuffers(kRenderTargets, buffers);
    m_targets_dirty = false;
    apply_depth_bias();
}

// A framebuffer whose colour is the surface; a multisampled one is first
// resolved into the device's resolve renderbuffer.
uint32_t GlDevice::readable_framebuffer(uint32_t object)
{
    // The result is either the read framebuffer or the resolve framebuffer, and stretch_rect uses
    // the difference to pick a free one for its destination. Its contents hold only until the next
    // call that borrows these framebuffers.
    const SurfaceObject& surface = m_surface_table.objects.at(object);
    attach(m_read_framebuffer, GL_COLOR_ATTACHMENT0, object);
    m_targets_dirty = true;
    if (surface.desc.multisample_type <= 1)
        return m_read_framebuffer;
    // The resolve buffer is made anew at the source's size and format, since a multisample resolve
    // needs matching formats and equal rectangles.
    glDeleteRenderbuffers(1, &m_resolve_renderbuffer);
    m_resolve_renderbuffer = make_renderbuffer(surface.desc.format, surface.desc.width, surface.desc.height, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_resolve_framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_resolve_renderbuffer);
    // The bind to GL_FRAMEBUFFER above set both bindings to the resolve framebuffer, so the read
    // side is pointed back at the multisampled surface.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_read_framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_resolve_framebuffer);
    const GLint width = static_cast<GLint>(surface.desc.width);
    const GLint height = static_cast<GLint>(surface.desc.height);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    return m_resolve_framebuffer;
}

GfxResult GlDevice::color_fill(SurfaceId surface, const Rect* rect, uint32_t argb)
{
    Use use(*this);
    SurfaceObject* object = surface_object(surface);
    if (!use.current() || !object || object->desc.pool != MemoryPool::default_pool || !is_render_target(object->desc))
        return GfxResult::invalid_call;
    Rect area;
    // When clipping leaves no area there is nothing to fill, which counts as success; stretch_rect
    // treats the same case as an error.
    if (!headless::clip_rect(rect, object->desc.width, object->desc.height, area))
        return GfxResult::ok;
    attach(m_read_framebuffer, GL_COLOR_ATTACHMENT0, m_surface_table.handles.at(surface));
    m_targets_dirty = true;
    glBindFramebuffer(GL_FRAMEBUFFER, m_read_framebuffer);
    const GLenum buffer = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &buffer);
    // glClear ignores the viewport but obeys the scissor, which is what limits the fill to the
    // rectangle. The top needs no flipping, because row 0 is the picture's top row.
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.left, area.top, area.right - area.left, area.bottom - area.top);
    // The colour is packed as alpha, red, green, blue from the high byte down. 0x80FF4000 becomes
    // red 1.0, green 64/255 or about 0.25, blue 0 and alpha 128/255 or about 0.5.
    glClearColor(static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                 static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    return GfxResult::ok;
}

GfxResult GlDevice::stretch_rect(SurfaceId source, const Rect* source_rect, SurfaceId destination,
                                 const Rect* destination_rect, uint32_t filter)
{
    Use use(*this);
    SurfaceObject* from = surface_object(source);
    SurfaceObject* to = surface_object(destination);
    // Both surfaces must be render targets, the destination single-sampled, and the call must come
    // outside a scene.
    if (!use.current() || !from || !to || !is_render_target(from->desc) || !is_render_target(to->desc) ||
        m_book.in_scene() || to->desc.multisample_type > 1)
        return GfxResult::invalid_call;
    Rect in;
    Rect out;
    if (!headless::clip_rect(source_rect, from->desc.width, from->desc.height, in) ||
        !headless::clip_rect(destination_rect, to->desc.width, to->desc.height, out))
        return GfxResult::invalid_call;
    // A multisampled source is resolved at its own size first: GL blits
    // from multisampled buffers only without scaling.
    const uint32_t read = readable_framebuffer(m_surface_table.handles.at(source));
    // The destination needs a framebuffer other than the one being read. A resolved source
    // occupies the resolve framebuffer, so the draw framebuffer is borrowed; otherwise the resolve
    // framebuffer is free.
    attach(m_resolve_framebuffer == read ? m_draw_framebuffer : m_resolve_framebuffer, GL_COLOR_ATTACHMENT0,
           m_surface_table.handles.at(destination));
    const uint32_t draw = m_resolve_framebuffer == read ? m_draw_framebuffer : m_resolve_framebuffer;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
    const GLenum buffer = GL_COLOR_ATTACHMENT0;
    // Draw buffers are state of the framebuffer, so the borrowed one is set to its single colour
    // attachment. If that is the draw framebuffer, prepare_targets later sets its full list again.
    glDrawBuffers(1, &buffer);
    glBlitFramebuffer(in.left, in.top, in.right, in.bottom, out.left, out.top, out.right, out.bottom,
                      GL_COLOR_BUFFER_BIT, filter == kFilterLinear ? GL_LINEAR : GL_NEAREST);
    // The resolve framebuffer gets its own renderbuffer back, so it does not go on referring to
    // the destination surface.
    if (draw == m_resolve_framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_resolve_framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_resolve_renderbuffer);
    }
    // The draw framebuffer may have lost its attachments and is in any case no longer the one
    // bound, so the next draw must set up its targets again.
    m_targets_dirty = true;
    return GfxResult::ok;
}

GfxResult GlDevice::get_render_target_data(SurfaceId render_target, SurfaceId destination)
{
    Use use(*this);
    SurfaceObject* from = surface_object(render_target);
    SurfaceObject* to = surface_object(destination);
    // Nothing is converted or scaled: the source must be single-sampled, the destination a
    // system-memory texture level, and format and size must be equal. That is why the bytes read
    // can replace the level's storage whole.
    if (!from || !to || !is_render_target(from->desc) || from->desc.multisample_type > 1 ||
        to->kind != SurfaceKind::texture_level || to->desc.pool != MemoryPool::system_memory ||
        from->desc.format != to->desc.format || from->desc.width != to->desc.width ||
        from->desc.height != to->desc.height)
        return GfxResult::invalid_call;
    std::vector<uint8_t> bytes;
    const GfxResult read = read_surface(render_target, bytes);
    if (read != GfxResult::ok)
        return read;
    level_bytes(m_textures.at(to->texture), to->face, to->level) = std::move(bytes);
    return GfxResult::ok;
}

GfxResult GlDevice::lock_surface(SurfaceId surface, const Rect* rect, uint32_t flags, LockedRect& out)
{
    Use use(*this);
    out = LockedRect{};
    SurfaceObject* object = surface_object(surface);
    if (!object)
        return GfxResult::invalid_call;
    // A texture level is locked through its texture, which keeps the lock state; the fields used
    // below belong to renderbuffer surfaces.
    if (object->kind == SurfaceKind::texture_level)
        return lock_texture(object->texture, object->face, object->level, rect, flags, out);
    if (!object->lockable || object->locked)
        return GfxResult::invalid_call;
    Rect area;
    if (!headless::clip_rect(rect, object->desc.width, object->desc.height, area))
        return GfxResult::invalid_call;
    // The whole surface is read even for a small rectangle, because unlock_surface writes the
    // whole surface back. A failed read returns before any lock state changes, leaving the surface
    // unlocked.
    std::vector<uint8_t> bytes;
    const GfxResult read = read_surface(surface, bytes);
    if (read != GfxResult::ok)
        return read;
    object->lock_bytes = std::move(bytes);
    out.pitch = format_row_pitch(object->desc.format, object->desc.width);
    // The pointer starts at the rectangle's first pixel: whole rows above it, plus the bytes of
    // the pixels to its left. At 4 bytes a pixel and a pitch of 1024, left 10 and top 2 give 2 *
    // 1024 + 40 = 2088. It points into lock_bytes, which must stay untouched until the unlock.
    out.bits = object->lock_bytes.data() + static_cast<size_t>(area.top) * out.pitch +
               format_row_pitch(object->desc.format, static_cast<uint32_t>(area.left));
    object->locked = true;
    return GfxResult::ok;
}

// A locked render target's bytes go back by drawing them: written into a
// texture of the same format and blitted over the surface.
GfxResult GlDevice::unlock_surface(SurfaceId surface)
{
    Use use(*this);
    SurfaceObject* object = surface_object(surface);
    if (!object)
        return GfxResult::invalid_call;
    if (object->kind == SurfaceKind::texture_level)
        return unlock_texture(object->texture, object->face, object->level);
    if (!object->locked)
        return GfxResult::invalid_call;
    // The lock ends even when the context is not current; in that case the bytes are not drawn
    // back.
    object->locked = false;
    if (!use.current())
        return GfxResult::ok;
    const GlFormat gl = gl_format(object->desc.format);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    bind_for_upload(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(gl.internal_format), static_cast<GLsizei>(object->desc.width),
                 static_cast<GLsizei>(object->desc.height), 0, gl.format, gl.type, object->lock_bytes.data());
    // The resolve framebuffer is borrowed to hold the temporary texture as the blit's source.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_resolve_framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    attach(m_read_framebuffer, GL_COLOR_ATTACHMENT0, m_surface_table.handles.at(surface));
    // Bound a second time because attach has just put the read framebuffer on both bindings.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_resolve_framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_read_framebuffer);
    const GLint width = static_cast<GLint>(object->desc.width);
    const GLint height = static_cast<GLint>(object->desc.height);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The resolve framebuffer must let go of the temporary texture and take its own renderbuffer
    // back before the texture is deleted.
    glBindFramebuffer(GL_FRAMEBUFFER, m_resolve_framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_resolve_renderbuffer);
    // GL may hand out a deleted name again for a new texture, so the device forgets this one
    // before it is deleted.
    forget_texture_name(texture);
    glDeleteTextures(1, &texture);
    object->lock_bytes.clear();
    m_targets_dirty = true;
    return GfxResult::ok;
}

// Rows come back top row first (the device's pictures are stored so), in
// the surface's own format.
GfxResult GlDevice::read_surface(SurfaceId surface, std::vector<uint8_t>& out)
{
    Use use(*this);
    SurfaceObject* object = surface_object(surface);
    if (!object || !use.current())
        return GfxResult::invalid_call;
    const GlFormat gl = gl_format(object->desc.format);
    if (gl.internal_format == 0 || gl.compressed)
        return GfxResult::invalid_call;
    // A texture without a GL name has its pixels only in the device's own memory, so they are
    // copied from there without touching GL.
    if (object->kind == SurfaceKind::texture_level && m_textures.at(object->texture).name == 0) {
        out = level_bytes(m_textures.at(object->texture), object->face, object->level);
        return GfxResult::ok;
    }
    out.assign(static_cast<size_t>(format_level_bytes(object->desc.format, object->desc.width, object->desc.height)),
               0);
    if (gl.depth) {
        // The colour attachment is taken off first, so a colour surface left from an earlier read
        // cannot clash with the depth surface in size or sample count.
        attach(m_read_framebuffer, GL_COLOR_ATTACHMENT0, 0);
        attach(m_read_framebuffer, attachment_point(object->desc.format), m_surface_table.handles.at(surface));
        // With no colour attached, a read buffer naming a colour attachment would make the
        // framebuffer incomplete.
        glReadBuffer(GL_NONE);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, readable_framebuffer(m_surface_table.handles.at(surface)));
        // The read buffer belongs to the framebuffer, and a depth read leaves it at GL_NONE, so it
        // is set again for each colour read.
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
    glReadPixels(0, 0, static_cast<GLsizei>(object->desc.width), static_cast<GLsizei>(object->desc.height), gl.format,
                 gl.type, out.data());
    // The depth surface is detached again, so the next colour surface attached to the read
    // framebuffer does not share it with a depth buffer of another size.
    if (gl.depth)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment_point(object->desc.format), GL_RENDERBUFFER, 0);
    m_targets_dirty = true;
    // glReadPixels returns nothing, so failure shows only in GL's error flag. The output then
    // still has its full size, and its content is not to be used.
    return glGetError() == GL_NO_ERROR ? GfxResult::ok : GfxResult::invalid_call;
}

}  // namespace zyn::platform
