// Loading the file textures (all at once at device creation, or one per
// loading-window frame) and the device hooks around resets and releases.

#include "platform/gfx/graphics_device.h"
#include "resources/effects/technique_record.h"
#include "resources/gfx_device.h"
#include "resources/materials/material.h"
#include "resources/materials/texture.h"
#include "resources/resource_manager.h"

namespace zyn::resources {

namespace {

// With a threaded renderer the load goes to the render call queue, so a caller can't count on the
// texture being loaded when this returns. Otherwise it loads on the spot; the result is dropped,
// so one failed file doesn't end the caller's loop.
void load_texture(Texture* texture)
{
    if (threaded_renderer())
        queue_texture_render_call(kTextureCallLoad, texture);
    else
        (void)texture->load_from_file();
}

void release_texture(Texture* texture)
{
    if (threaded_renderer())
        queue_texture_render_call(kTextureCallRelease, texture);
    else
        texture->release();
}

}  // namespace

void ResourceManager::load_textures()
{
    for (Texture* texture : textures)
        load_texture(texture);
}

// A negative index loads the whole list in one call. From 0 up, a call loads one texture, and the
// call that reaches the end of the list also does the shader work. With 3 textures, indices 0 and
// 1 return early and index 2 goes on; with none, index 0 goes straight to the shader work.
void ResourceManager::load_texture_step(int32_t index)
{
    if (index < 0) {
        for (Texture* texture : textures)
            load_texture(texture);
        create_technique_records();
        resolve_shader_techniques();
        resolve_material_shaders();
        return;
    }
    if (static_cast<size_t>(index) < textures.size())
        load_texture(textures[static_cast<size_t>(index)]);
    if (static_cast<size_t>(index) + 1 < textures.size())
        return;
    // After the last texture, with the render thread held off between frames.
    RenderThreadPause pause;
    create_technique_records();
    resolve_shader_techniques();
    resolve_material_shaders();
    report_skinning_mismatches();
}

// Calls release() directly instead of using the render call queue. With also_unmanaged false, file
// textures stay even when they are not managed.
void ResourceManager::release_default_pool_textures(bool also_unmanaged)
{
    for (Texture* texture : textures) {
        if (texture->kind != TextureKind::file || (also_unmanaged && !texture->managed))
            texture->release();
    }
    for (Texture* texture : render_target_textures)
        texture->release();
    for (int32_t slot = 0; slot < kDeviceDefaultSlots; ++slot) {
        defaults[static_cast<size_t>(slot)] = nullptr;
        missing_default_warned[static_cast<size_t>(slot)] = false;
    }
}

void ResourceManager::recreate_render_target_textures()
{
    for (Texture* texture : textures)
        texture->create_device_resources();
    int32_t material_targets = 0;
    // Targets not in use are skipped before the count, so they don't use up the limit on
    // material-owned ones. List order decides which of those are made here.
    for (Texture* texture : render_target_textures) {
        if (texture->in_use == 0)
            continue;
        if (!(texture->flags & kTextureOwnedByMaterial)) {
            texture->create_device_resources();
        } else if (material_targets < kRecreatedMaterialTargets) {
            // The others are made again when their material is taken.
            ++material_targets;
            texture->create_device_resources();
        }
    }
}

void ResourceManager::release_all_textures()
{
    for (Texture* texture : render_target_textures)
        release_texture(texture);
    for (TechniqueRecord* technique : techniques)
        technique->clear_handles();
    cancel_ondemand_textures();
    for (Texture* texture : textures)
        release_texture(texture);
}

// The tests are joined by "or", so a texture that matches several is still released once, and with
// three false arguments nothing is. Render targets are not looked at.
void ResourceManager::release_textures_by_filter(bool quality, bool hdr, bool language)
{
    const uint32_t hdr_flag = hdr_rendering_on() ? kTextureSkipWithHdr : kTextureSkipWithoutHdr;
    for (Texture* texture : textures) {
        if ((quality && !(texture->flags & kTextureFullDetail)) || (hdr && !(texture->flags & hdr_flag)) ||
            (language && (texture->flags & kTextureLocalized)))
            release_texture(texture);
    }
}

}  // namespace zyn::resources
