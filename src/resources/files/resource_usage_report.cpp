// The report of the render-target memory in use, logged at shutdown.

#include <map>

#include "core/log/log.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/pixel_format.h"
#include "resources/gfx_device.h"
#include "resources/materials/material.h"
#include "resources/materials/texture.h"
#include "resources/resource_manager.h"

namespace zyn::resources {

namespace {

// The tally for one pixel format. A texture adds to loaded only together with its bits; one whose
// description fails or whose format has no known size is in neither count.
struct FormatUsage {
    int32_t loaded = 0;
    int32_t not_loaded = 0;
    uint64_t bits = 0;
};

// One megabyte is 8 × 2^20 = 2^23 bits. A 1920 × 1080 target at 32 bits per pixel has 66,355,200
// bits, which the shift turns into 7 MB, the fraction dropped.
constexpr int kBitsToMegabytesShift = 23;

// The description of what holds the texture's pixels: the colour surface of
// a colour target (level 0 of a depth texture, which has none), the depth
// surface of a depth-stencil target, level 0 of a cube target.
platform::GfxResult describe(platform::GraphicsDevice& device, const Texture& texture, platform::SurfaceDesc& desc)
{
    // Any kind not named here is taken for a depth-stencil target, so only render targets may be
    // passed in. A colour target with neither surface nor frames gives invalid_call, which the
    // caller logs like any other failed query.
    switch (texture.kind) {
    case TextureKind::color_target:
        if (texture.target_surface != 0)
            return device.get_surface_desc(texture.target_surface, desc);
        return texture.frames.empty() ? platform::GfxResult::invalid_call
                                      : device.get_level_desc(texture.frames[0], 0, desc);
    case TextureKind::cube_target:
        return device.get_level_desc(texture.cube_texture, 0, desc);
    default:
        return device.get_surface_desc(texture.depth_surface, desc);
    }
}

}  // namespace

// Sizes come from the live device, so this has to run before the device goes away. Without one the
// report is still written, with each texture counted as not loaded.
void ResourceManager::dump_resource_usage()
{
    core::log_message("Dumping resource usage information...");
    std::map<uint32_t, FormatUsage> formats;
    uint64_t total_bits = 0;
    platform::GraphicsDevice* device = gfx_device();
    for (const Texture* texture : render_target_textures) {
        // The lookup creates the entry before any check, so a format appears in the report even if
        // none of its textures could be measured.
        FormatUsage& usage = formats[static_cast<uint32_t>(texture->format)];
        if (!texture->loaded || !device) {
            ++usage.not_loaded;
            continue;
        }
        platform::SurfaceDesc desc;
        const platform::GfxResult result = describe(*device, *texture, desc);
        if (!platform::gfx_succeeded(result)) {
            core::log_warning("Failed to get surface desc for texture %s (%X)", texture->name.c_str(),
                              platform::gfx_result_code(result));
            continue;
        }
        const uint32_t bits_per_pixel = usage_bits_per_pixel(texture->format);
        if (bits_per_pixel == 0) {
            core::log_warning("Unexpected format %s (%X) for texture %s", platform::d3d_format_name(texture->format),
                              static_cast<uint32_t>(texture->format), texture->name.c_str());
            continue;
        }
        // The cast comes first so that the whole product is 64-bit: 16384 × 16384 at 32 bits is
        // 2^33, too large for 32 bits.
        const uint64_t bits = static_cast<uint64_t>(bits_per_pixel) * desc.width * desc.height;
        usage.bits += bits;
        total_bits += bits;
        ++usage.loaded;
    }
    int32_t taken_textures = 0, taken_materials = 0;
    // These counts cover textures and materials in use, whether loaded or not, and so are
    // independent of the tallies above.
    for (const Texture* texture : render_target_textures)
        taken_textures += texture->in_use != 0 ? 1 : 0;
    for (const Material* material : render_target_materials)
        taken_materials += material->in_use != 0 ? 1 : 0;
    core::log_message("Ondemand textures: %d", static_cast<int32_t>(ondemand_loaded.size()));
    core::log_message("Render target textures: %d/%d", taken_textures,
                      static_cast<int32_t>(render_target_textures.size()));
    core::log_message("Render target materials: %d/%d", taken_materials,
                      static_cast<int32_t>(render_target_materials.size()));
    core::log_message("Render target stats:");
    for (const auto& [format, usage] : formats)
        core::log_message("%s (%d/%d): %d MB", platform::d3d_format_name(static_cast<platform::PixelFormat>(format)),
                          usage.loaded, usage.not_loaded, static_cast<int32_t>(usage.bits >> kBitsToMegabytesShift));
    // The total is shifted from the summed bits, not added up from the rounded lines: two formats
    // of 1.5 MB each show 1 MB apiece and a total of 3 MB.
    core::log_message("Render target total memory usage: %d MB",
                      static_cast<int32_t>(total_bits >> kBitsToMegabytesShift));
}

}  // namespace zyn::resources
