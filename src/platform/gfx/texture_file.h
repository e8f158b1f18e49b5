#pragma once
// Textures from image files and surfaces to image files, on any device:
// what the original effect library's file helpers did. A file is decoded
// (image_file.h), a texture of the image's format and mip chain is made,
// and its levels are written: by lock when the pool allows it, else through
// a system-memory texture and update_texture.

#include <cstdint>
#include <string>

#include "platform/gfx/graphics_device.h"
#include "platform/gfx/image.h"
#include "platform/gfx/image_file.h"

namespace zyn::platform {

struct TextureLoadOptions {
    MemoryPool pool = MemoryPool::managed;
    uint32_t usage = 0;        // kUsage bits (dynamic for textures that change later)
    uint32_t skip_levels = 0;  // levels of a DDS mip chain left out, at most all but the last
    bool cube = false;         // a cube texture; the file must hold a cube map
};

// not_found when the file is missing, invalid_data when it cannot be
// decoded (with the reason in `error`), else the device's answer.
GfxResult create_texture_from_file(GraphicsDevice& device, const std::string& path, const TextureLoadOptions& options,
                                   TextureId& out, std::string& error);
GfxResult create_texture_from_memory(GraphicsDevice& device, const uint8_t* data, size_t size,
                                     const TextureLoadOptions& options, TextureId& out, std::string& error);
GfxResult create_texture_from_image(GraphicsDevice& device, const Image& image, const TextureLoadOptions& options,
                                    TextureId& out);

// Reads the surface back and encodes it as the bytes of an image file.
GfxResult encode_surface_image(GraphicsDevice& device, ImageFileFormat format, SurfaceId surface, std::string& bytes);
// The same, written as a file whole or not at all (write_file); fail, with
// errno set, when the file could not be written.
GfxResult save_surface_to_file(GraphicsDevice& device, const std::string& path, ImageFileFormat format,
                               SurfaceId surface);

}  // namespace zyn::platform
