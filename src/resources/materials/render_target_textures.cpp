// Render-target textures: their device objects and the pool that hands
// them out by size, format and kind.

#include "core/log/log.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/pixel_format.h"
#include "resources/gfx_device.h"
#include "resources/materials/material.h"
#include "resources/materials/texture.h"
#include "resources/resource_manager.h"

namespace zyn::resources {

namespace {

using platform::PixelFormat;

// A color_target asked for in one of these formats is made as a texture with depth-stencil usage,
// so the depth drawn into it can be bound through frames[0].
bool is_depth_texture_format(PixelFormat format)
{
    return format == PixelFormat::d24s8 || format == PixelFormat::d24x8 || format == PixelFormat::d16;
}

// The format a refused depth-stencil surface is tried in once more.
PixelFormat depth_partner(PixelFormat format)
{
    // The pairs point at each other, so they serve a single retry; repeating the lookup would swap
    // between the same two formats. d24x8 has no partner, and unknown tells the caller not to try
    // again.
    switch (format) {
    case PixelFormat::d24s8:
        return PixelFormat::d16;
    case PixelFormat::d16:
        return PixelFormat::d24s8;
    case PixelFormat::r16f:
        return PixelFormat::r32f;
    case PixelFormat::r32f:
        return PixelFormat::r16f;
    default:
        return PixelFormat::unknown;
    }
}

}  // namespace

// create_device_resources calls this after ruling out a loaded texture, a lost device and a null
// one, which is why the device is dereferenced here unchecked. Each case sets made, and the code
// after the switch either keeps the result or gives everything back.
void Texture::create_render_target_objects()
{
    platform::GraphicsDevice& device = *gfx_device();
    using platform::gfx_succeeded;
    bool made = false;
    bool depth_texture = false;
    switch (kind) {
    case TextureKind::color_target: {
        actual_format = format;
        // The slot starts at 0, the value release() skips, so a failed creation leaves nothing
        // false to give back.
        frames.assign(1, 0);
        frame_count = 1;
        platform::TextureDesc desc;
        desc.width = width;
        desc.height = height;
        desc.format = format;
        desc.pool = platform::MemoryPool::default_pool;
        if (is_depth_texture_format(format)) {
            depth_texture = true;
            desc.usage = platform::kUsageDepthStencil;
            made = gfx_succeeded(device.create_texture(desc, frames[0]));
        } else if (multisample != 0) {
            // A multisampled target is a bare surface with no texture behind it: frames[0] stays 0
            // and get_frame has nothing to bind.
            made = gfx_succeeded(
                device.create_render_target(width, height, format, multisample, 0, false, target_surface));
        } else {
            // Zero levels asks for the whole mip chain, down to 1x1.
            desc.levels = auto_mipmaps ? 0 : 1;
            desc.usage = platform::kUsageRenderTarget | (auto_mipmaps ? platform::kUsageAutoGenMipmap : 0);
            // The surface is fetched only once the texture exists. If just the fetch fails, made
            // is false and release() below gives the texture back.
            made = gfx_succeeded(device.create_texture(desc, frames[0])) &&
                   gfx_succeeded(device.get_texture_surface(frames[0], 0, 0, target_surface));
        }
        break;
    }
    case TextureKind::depth_stencil:
        actual_format = format;
        made = gfx_succeeded(
            device.create_depth_stencil_surface(width, height, format, multisample, 0, true, depth_surface));
        // The retry changes the format and also drops multisampling: d24s8 with 4 samples is tried
        // as d16 with none. The format and multisample fields keep what was asked for, and
        // actual_format records what was made.
        if (!made && depth_partner(format) != PixelFormat::unknown) {
            made = gfx_succeeded(
                device.create_depth_stencil_surface(width, height, depth_partner(format), 0, 0, true, depth_surface));
            if (made)
                actual_format = depth_partner(format);
        }
        break;
    case TextureKind::cube_target: {
        // Cube faces are square, so the width decides both sides.
        height = width;
        actual_format = format;
        frames.assign(1, 0);
        frame_count = 1;
        platform::TextureDesc desc;
        desc.width = desc.height = width;
        desc.levels = auto_mipmaps ? 0 : 1;
        desc.usage = platform::kUsageRenderTarget;
        desc.format = format;
        desc.pool = platform::MemoryPool::default_pool;
        desc.cube = true;
        // The handle goes into cube_texture, not frames[0], and is_cube() makes the getters return
        // it from there.
        made = gfx_succeeded(device.create_texture(desc, cube_texture));
        if (!made)
            core::log_warning("Failed to create cube texture with format %s", platform::d3d_format_name(format));
        break;
    }
    case TextureKind::file:
        break;
    }
    // New device objects hold no drawn picture, whatever an earlier set held.
    rendered = 0;
    loaded = made;
    if (!made) {
        // What was made before the failure goes again; the next request retries.
        loaded = true;
        // release() hands objects back only while loaded is set; otherwise it would just zero the
        // handles and leak what they name. It also turns loaded off again.
        release();
        return;
    }
    // A depth texture has no colour surface to fill. A depth_stencil target passes this test, but
    // clear_targets finds no target_surface and does nothing.
    if (!depth_texture)
        clear_targets(clear_colour);
}

Texture* ResourceManager::acquire_render_target_texture(uint32_t width, uint32_t height, platform::PixelFormat format,
                                                        TextureKind kind, uint32_t auto_mipmaps, uint32_t multisample)
{
    for (Texture* texture : render_target_textures) {
        // The requested format is compared, not actual_format, so a d24s8 surface that fell back
        // to d16 is found again by the next d24s8 request.
        if (texture->kind == kind && texture->auto_mipmaps == auto_mipmaps && texture->format == format &&
            texture->in_use == 0 && texture->width == width && texture->height == height &&
            texture->multisample == multisample) {
            texture->in_use = 1;
            // A pooled entry can be without device objects, after a release or a failed creation,
            // so creation is tried again here.
            if (!texture->loaded)
                texture->create_device_resources_async();
            return texture;
        }
    }
    auto texture = std::make_unique<Texture>();
    texture->name = "render_target";
    texture->kind = kind;
    texture->width = width;
    texture->height = height;
    texture->format = format;
    texture->auto_mipmaps = auto_mipmaps;
    texture->multisample = multisample;
    texture->in_use = 1;
    // Ownership passes to the raw pointer in render_target_textures; prune_render_target_textures
    // deletes it from there.
    Texture* made = texture.release();
    render_target_textures.push_back(made);
    // With a threaded renderer this only queues the work, so the caller may get a texture whose
    // loaded is still false.
    made->create_device_resources_async();
    return made;
}

// Deletes idle colour targets and returns how many went. Even delete_all spares those in use,
// those held by a material, and the depth and cube kinds; it only lifts the exemption of the two
// 16-bit-per-channel formats.
int32_t ResourceManager::prune_render_target_textures(bool delete_all)
{
    int32_t pruned = 0;
    std::vector<Texture*> kept;
    kept.reserve(render_target_textures.size());
    // A render-target material keeps its texture even while neither is in
    // use: the material is handed out again with it.
    const auto held_by_material = [this](const Texture* texture) {
        // Only slot 0 is looked at, since that is where a render-target material keeps its target.
        for (const Material* material : render_target_materials) {
            if (material->textures[0] == texture)
                return true;
        }
        return false;
    };
    for (Texture* texture : render_target_textures) {
        const bool keep_format = !delete_all && (texture->format == PixelFormat::a16b16g16r16f ||
                                                 texture->format == PixelFormat::a16b16g16r16);
        if (texture->kind != TextureKind::color_target || texture->in_use != 0 || keep_format ||
            held_by_material(texture)) {
            kept.push_back(texture);
            continue;
        }
        {
            // The render thread may be drawing into it until its frame's copy is done.
            FrameLockScope frame;
            delete texture;  // releases its device objects
        }
        ++pruned;
    }
    // Until this swap the member list still holds pointers to deleted textures, so nothing may
    // walk it while the loop runs.
    render_target_textures.swap(kept);
    return pruned;
}

}  // namespace zyn::resources
