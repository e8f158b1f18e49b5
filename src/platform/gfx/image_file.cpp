#include "platform/gfx/image_file.h"

#include <climits>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "platform/fs/file_system.h"
#include "platform/gfx/dds_file.h"

namespace platform {
namespace {

constexpr int kJpegQuality = 95;

}  // namespace

bool decode_image(const uint8_t* data, size_t size, uint32_t skip_levels, Image& out, std::string& error)
{
    if (is_dds_file(data, size))
        return read_dds(data, size, skip_levels, out, error);
    out = Image{};
    if (size > static_cast<size_t>(INT_MAX)) {
        error = "file too large";
        return false;
    }
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        error = reason ? reason : "not an image file";
        return false;
    }
    const bool alpha = channels == 2 || channels == 4;
    ImageLevel level;
    level.width = static_cast<uint32_t>(width);
    level.height = static_cast<uint32_t>(height);
    level.bytes.resize(static_cast<size_t>(width) * height * 4);
    // RGBA bytes to the device's B, G, R, A byte order.
    for (size_t i = 0; i < level.bytes.size(); i += 4) {
        level.bytes[i] = pixels[i + 2];
        level.bytes[i + 1] = pixels[i + 1];
        level.bytes[i + 2] = pixels[i];
        level.bytes[i + 3] = alpha ? pixels[i + 3] : 0xFF;
    }
    stbi_image_free(pixels);
    out.format = alpha ? PixelFormat::a8r8g8b8 : PixelFormat::x8r8g8b8;
    out.levels = 1;
    out.surfaces.push_back(std::move(level));
    return true;
}

bool save_rgba_image(const std::string& path, ImageFileFormat format, uint32_t width, uint32_t height,
                     const std::vector<uint8_t>& rgba)
{
    if (width == 0 || height == 0 || width > INT_MAX / 4 || rgba.size() < static_cast<size_t>(width) * height * 4)
        return false;
    const std::string resolved = resolve_path(path);
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    switch (format) {
    case ImageFileFormat::png: return stbi_write_png(resolved.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
    case ImageFileFormat::bmp: return stbi_write_bmp(resolved.c_str(), w, h, 4, rgba.data()) != 0;
    case ImageFileFormat::tga: return stbi_write_tga(resolved.c_str(), w, h, 4, rgba.data()) != 0;
    case ImageFileFormat::jpg: return stbi_write_jpg(resolved.c_str(), w, h, 4, rgba.data(), kJpegQuality) != 0;
    case ImageFileFormat::dds: return false;
    }
    return false;
}

}  // namespace platform
