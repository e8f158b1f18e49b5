/*
 * Moves images between files and device textures. Loading runs from a path to bytes, then through
 * the header check and the decoder to an Image, which create_texture_from_image turns into a
 * filled texture, directly or through a staging copy. Saving reads a surface back, converts it to
 * RGBA and encodes it before the file is written. The loading functions set the texture id to 0
 * first and leave it 0 on failure, so a caller has a texture to release only after success.
 */
#include "platform/gfx/texture_file.h"

#include <algorithm>
#include <cstring>

#include "platform/fs/file_system.h"
#include "platform/gfx/pixel_codec.h"
#include "platform/gfx/pixel_format.h"

namespace zyn::platform {
namespace {

// Fills each level of each face, holding one lock at a time. A failed lock stops the work with
// earlier levels already written, so the caller must release the texture.
GfxResult write_levels(GraphicsDevice& device, TextureId texture, const Image& image)
{
    for (uint32_t face = 0; face < image.face_count(); ++face) {
        for (uint32_t level = 0; level < image.levels; ++level) {
            const ImageLevel& source = image.level(face, level);
            LockedRect locked;
            if (const GfxResult result = device.lock_texture(texture, face, level, nullptr, 0, locked);
                !gfx_succeeded(result))
                return result;
            // The image's rows are tightly packed while the device may pad its own, so each side
            // steps by its own pitch and only the packed bytes are copied. For compressed formats
            // a row is a row of blocks.
            const uint32_t pitch = format_row_pitch(image.format, source.width);
            const uint32_t rows = format_row_count(image.format, source.height);
            for (uint32_t row = 0; row < rows; ++row)
                std::memcpy(static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(row) * locked.pitch,
                            source.bytes.data() + static_cast<size_t>(row) * pitch, pitch);
            (void)device.unlock_texture(texture, face, level);
        }
    }
    return GfxResult::ok;
}

}  // namespace

GfxResult create_texture_from_image(GraphicsDevice& device, const Image& image, const TextureLoadOptions& options,
                                    TextureId& out)
{
    out = 0;
    if (image.surfaces.empty() || options.cube != image.cube)
        return GfxResult::invalid_data;
    TextureDesc desc;
    desc.width = image.width();
    desc.height = image.height();
    desc.levels = image.levels;
    desc.usage = options.usage;
    desc.format = image.format;
    desc.pool = options.pool;
    desc.cube = image.cube;
    if (const GfxResult result = device.create_texture(desc, out); !gfx_succeeded(result))
        return result;
    // A default-pool texture can be locked only when it is dynamic; the others are filled through
    // the staging texture below.
    const bool lockable = options.pool != MemoryPool::default_pool || (options.usage & kUsageDynamic);
    if (lockable) {
        const GfxResult written = write_levels(device, out, image);
        if (!gfx_succeeded(written)) {
            device.release_texture(out);
            out = 0;
        }
        return written;
    }
    // Same size, format, levels and cube setting as the target, so that update_texture can copy
    // level for level; only the usage and the pool differ.
    TextureDesc staging_desc = desc;
    staging_desc.usage = 0;
    staging_desc.pool = MemoryPool::system_memory;
    TextureId staging = 0;
    GfxResult result = device.create_texture(staging_desc, staging);
    if (gfx_succeeded(result))
        result = write_levels(device, staging, image);
    if (gfx_succeeded(result))
        result = device.update_texture(staging, out);
    // The staging texture goes whether or not the copy worked. Its id is still 0 if creating it
    // failed, and then there is nothing to release.
    if (staging != 0)
        device.release_texture(staging);
    if (!gfx_succeeded(result)) {
        device.release_texture(out);
        out = 0;
    }
    return result;
}

GfxResult create_texture_from_memory(GraphicsDevice& device, const uint8_t* data, size_t size,
                                     const TextureLoadOptions& options, TextureId& out, std::string& error)
{
    out = 0;
    // The header first: a file of a few bytes can declare any size, and
    // nothing larger than the device takes is decoded.
    ImageHeader header;
    if (!read_image_header(data, size, header, error))
        return GfxResult::invalid_data;
    // At least the last level is kept: skipping 5 of 3 levels starts at level 2. Files with a
    // single level ignore the option.
    const uint32_t first_level = std::min(options.skip_levels, header.levels - 1);
    const uint32_t width = mip_edge(header.width, first_level);
    const uint32_t height = mip_edge(header.height, first_level);
    DeviceCaps caps;
    // The limit applies to the first level kept, not to the file's own size, so a 4096 x 2048 mip
    // chain with one level skipped counts as 2048 x 1024. If the device gives no caps or reports
    // 0, the check is passed over and creation decides.
    if (gfx_succeeded(device.get_caps(caps)) && caps.max_texture_width != 0 && caps.max_texture_height != 0 &&
        (width > caps.max_texture_width || height > caps.max_texture_height)) {
        error = "size " + std::to_string(width) + "x" + std::to_string(height) + " larger than the device takes (" +
                std::to_string(caps.max_texture_width) + "x" + std::to_string(caps.max_texture_height) + ")";
        return GfxResult::invalid_data;
    }
    Image image;
    if (!decode_image(data, size, options.skip_levels, image, error))
        return GfxResult::invalid_data;
    // create_texture_from_image makes the same test but has no way to report a text, so the reason
    // is set here. For the same reason a failure in the device comes back as a result code alone.
    if (options.cube != image.cube) {
        error = options.cube ? "not a cube map" : "a cube map where a plain texture is wanted";
        return GfxResult::invalid_data;
    }
    return create_texture_from_image(device, image, options, out);
}

GfxResult create_texture_from_file(GraphicsDevice& device, const std::string& path, const TextureLoadOptions& options,
                                   TextureId& out, std::string& error)
{
    out = 0;
    const std::optional<std::string> bytes = read_file(resolve_path(path));
    if (!bytes) {
        error = "file not found";
        return GfxResult::not_found;
    }
    return create_texture_from_memory(device, reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), options,
                                      out, error);
}

// The pixels from read_surface are taken as tightly packed rows, hence the pitch computed from the
// width. `bytes` is emptied first, so an early failure leaves no old content in it.
GfxResult encode_surface_image(GraphicsDevice& device, ImageFileFormat format, SurfaceId surface, std::string& bytes)
{
    bytes.clear();
    SurfaceDesc desc;
    if (const GfxResult result = device.get_surface_desc(surface, desc); !gfx_succeeded(result))
        return result;
    std::vector<uint8_t> pixels;
    if (const GfxResult result = device.read_surface(surface, pixels); !gfx_succeeded(result))
        return result;
    std::vector<uint8_t> rgba;
    // Compressed and depth surfaces end here as invalid_call, while a refusal by the encoder is
    // reported as fail.
    if (!decode_to_rgba8(desc.format, pixels.data(), desc.width, desc.height, format_row_pitch(desc.format, desc.width),
                         rgba))
        return GfxResult::invalid_call;
    return encode_rgba_image(format, desc.width, desc.height, rgba, bytes) ? GfxResult::ok : GfxResult::fail;
}

GfxResult save_surface_to_file(GraphicsDevice& device, const std::string& path, ImageFileFormat format,
                               SurfaceId surface)
{
    // The image is complete in memory before the path is touched, so a surface that cannot be read
    // or encoded leaves an existing file alone.
    std::string bytes;
    if (const GfxResult result = encode_surface_image(device, format, surface, bytes); !gfx_succeeded(result))
        return result;
    return write_file(path, bytes) ? GfxResult::ok : GfxResult::fail;
}

}  // namespace zyn::platform
