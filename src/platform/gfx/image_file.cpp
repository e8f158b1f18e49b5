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

bool encode_rgba_image(ImageFileFormat format, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba,
                       std::string& bytes)
{
    bytes.clear();
    if (width == 0 || height == 0 || width > INT_MAX / 4 || height > INT_MAX / width / 4 ||
        rgba.size() < static_cast<size_t>(width) * height * 4)
        return false;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    // The encoders hand their output over in pieces; it is collected whole
    // so the file can be written in one go.
    const auto collect = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    int encoded = 0;
    switch (format) {
    case ImageFileFormat::png: encoded = stbi_write_png_to_func(collect, &bytes, w, h, 4, rgba.data(), w * 4); break;
    case ImageFileFormat::bmp: encoded = stbi_write_bmp_to_func(collect, &bytes, w, h, 4, rgba.data()); break;
    case ImageFileFormat::tga: encoded = stbi_write_tga_to_func(collect, &bytes, w, h, 4, rgba.data()); break;
    case ImageFileFormat::jpg:
        encoded = stbi_write_jpg_to_func(collect, &bytes, w, h, 4, rgba.data(), kJpegQuality);
        break;
    case ImageFileFormat::dds: break;
    }
    if (encoded == 0 || bytes.empty()) {
        bytes.clear();
        return false;
    }
    return true;
}

bool save_rgba_image(const std::string& path, ImageFileFormat format, uint32_t width, uint32_t height,
                     const std::vector<uint8_t>& rgba)
{
    std::string bytes;
    return encode_rgba_image(format, width, height, rgba, bytes) && write_file(path, bytes);
}

}  // namespace platform
