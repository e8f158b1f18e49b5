// Loading file textures: the folder search (module language, module, high
// resolution, game language, base), the mip levels to skip, the pool, and
// the image file through the device layer's texture helpers.

#include "config/rendering_settings.h"
#include "core/files/current_module.h"
#include "core/user/user_paths.h"
#include "core/text/language_table.h"
#include "core/log/log.h"
#include "platform/fs/file_system.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/texture_file.h"
#include "resources/gfx_device.h"
#include "resources/resource_manager.h"
#include "resources/materials/texture.h"

namespace zyn::resources {

namespace {

constexpr uint32_t kOnDemandSkipLevels = 7;
constexpr uint32_t kExclusiveOnDemandFlags = kTextureAnimationMask | kTextureNeverOnDemand2 | kTextureFullDetail |
                                             kTextureNeverOnDemand;

bool exists(const core::EngineString& path) { return platform::file_exists(platform::resolve_path(path.c_str())); }

// The first of the candidates that exists, in the order module language,
// module, high resolution, game language; else the base path, even when it
// does not exist (its load then fails with its name).
core::EngineString choose_texture_path(const core::EngineString& name, bool localized, bool animated, int32_t frame)
{
    const core::EngineString& module = core::module_selection().module_path;
    const core::EngineString& language = core::language_table().language();
    core::EngineString base, high_resolution, module_path, game_language, module_language;
    if (animated) {
        base = core::EngineString::format("Textures\\%s_%d.dds", name.c_str(), frame);
        module_path = core::EngineString::format("%sTextures\\%s_%d.dds", module.c_str(), name.c_str(), frame);
        if (localized) {
            game_language = core::EngineString::format("Textures\\languages\\%s\\%s_%d.dds", language.c_str(),
                                                       name.c_str(), frame);
            module_language = core::EngineString::format("%sTextures\\languages\\%s\\%s_%d.dds", module.c_str(),
                                                         language.c_str(), name.c_str(), frame);
        }
    } else {
        base = core::EngineString::format("Textures\\%s", name.c_str());
        high_resolution = core::EngineString::format("TexturesHD\\%s", name.c_str());
        module_path = core::EngineString::format("%sTextures\\%s", module.c_str(), name.c_str());
        if (localized) {
            game_language = core::EngineString::format("Textures\\languages\\%s\\%s", language.c_str(), name.c_str());
            // This one, unlike the others, has ".dds" added to the name.
            module_language = core::EngineString::format("%sTextures\\languages\\%s\\%s.dds", module.c_str(),
                                                         language.c_str(), name.c_str());
        }
    }
    for (const core::EngineString* candidate : {&module_language, &module_path, &high_resolution, &game_language}) {
        if (!candidate->empty() && exists(*candidate))
            return *candidate;
    }
    return base;
}

}  // namespace

bool Texture::load_frame(int32_t frame, uint32_t skip_levels)
{
    platform::GraphicsDevice* device = gfx_device();
    // A name from a resource file must not lead out of the texture folders.
    if (!core::is_safe_relative_path(name) || !core::is_safe_relative_path(core::language_table().language())) {
        path = name;
        core::log_warning("Unable to open texture file %s (%X)", name.c_str(),
                          platform::gfx_result_code(platform::GfxResult::not_found));
        return false;
    }
    const core::EngineString file = choose_texture_path(name, (flags & kTextureLocalized) != 0, animation_frames() > 0,
                                                        frame);
    if (frame == 0)
        path = file;
    platform::TextureLoadOptions options;
    options.skip_levels = skip_levels;
    options.cube = (flags & kTextureCubeMap) != 0;
    if (gfx_device_is_extended()) {
        options.pool = platform::MemoryPool::default_pool;
        options.usage = name.equals_cstr("cursor.dds") ? platform::kUsageDynamic : 0;
    } else {
        options.pool = platform::MemoryPool::managed;
    }
    managed = options.pool == platform::MemoryPool::managed;
    platform::TextureId texture = 0;
    std::string reason;
    const platform::GfxResult result = device ? platform::create_texture_from_file(*device, file.c_str(), options,
                                                                                   texture, reason)
                                              : platform::GfxResult::invalid_call;
    if (!platform::gfx_succeeded(result)) {
        core::log_warning("Unable to open texture file %s (%X)", file.c_str(), platform::gfx_result_code(result));
        if (!reason.empty())
            core::log_message("%s: %s", file.c_str(), reason.c_str());
        return false;
    }
    if (options.cube)
        cube_texture = texture;
    else
        frames[static_cast<size_t>(frame)] = texture;
    return true;
}

bool Texture::load_from_file()
{
    if (loaded)
        return true;
    const bool hdr = hdr_rendering_on();
    if ((hdr && (flags & kTextureSkipWithHdr)) || (!hdr && (flags & kTextureSkipWithoutHdr)))
        return false;
    if (kind != TextureKind::file) {
        loaded = true;
        return true;
    }
    uint32_t skip = static_cast<uint32_t>(3 - config::settings::graphics.iTextureQuality) & 31u;
    if (resource_manager().ondemand_enabled && (flags & kExclusiveOnDemandFlags) == 0) {
        flags |= kTextureOnDemand;
        skip = kOnDemandSkipLevels;
    } else {
        flags &= ~kTextureOnDemand;
    }
    if (flags & kTextureFullDetail)
        skip = 0;
    const int32_t count = animation_frames() > 0 ? static_cast<int32_t>(animation_frames()) : 1;
    frames.assign(static_cast<size_t>(count), 0);
    frame_count = count;
    bool all = true;
    for (int32_t frame = 0; frame < count && all; ++frame)
        all = load_frame(frame, skip);
    if (!all) {
        // A texture with a missing frame stays unloaded as a whole, so the
        // next load (a device reset, the options screen) tries it again.
        loaded = true;  // lets release() free the frames that did load
        release();
        return false;
    }
    loaded = true;
    return true;
}

}  // namespace zyn::resources
