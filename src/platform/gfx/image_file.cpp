#include "platform/gfx/image_file.h"

#include <algorithm>
#include <climits>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "platform/fs/file_system.h"
#include "platform/gfx/dds_file.h"

namespace zyn::platform {
namespace {

constexpr int kJpegQuality = 95;

// TGA: an 18-byte header (id length at 0, colour-map type at 1, image type
// at 2, colour-map length at 5 and entry bits at 7, bits per pixel at 16),
// the id, the colour map, then the pixels: whole, or in run-length packets
// of a header byte and one pixel value for up to 128 pixels.
constexpr size_t kTgaHeaderBytes = 18;
constexpr uint32_t kTgaRunLength = 0x8;  // image-type bit
constexpr uint64_t kTgaMaxRunPixels = 128;
// BMP: a 14-byte file header ("BM"), the info header (its size at 14; bits
// per pixel at 24 in the 12-byte form, else at 28 with the compression at
// 30), then rows padded to 4 bytes.
constexpr size_t kBmpFileHeaderBytes = 14;
constexpr uint32_t kBmpCoreHeaderBytes = 12;
constexpr size_t kBmpInfoFieldsEnd = 34;
constexpr uint32_t kBmpPlain = 0;
constexpr uint32_t kBmpBitFields = 3;

// JPEG: every Huffman code is at least a bit long, and a scan of a
// full-resolution component codes each of its 8 x 8 blocks, so a file holds
// at least a bit for every block of the image (stb_image reads no
// arithmetic-coded files, where that would not hold). It reads cut files
// on, as grey: the bound keeps a few bytes from costing a whole decode.
constexpr uint64_t kJpegBlockEdge = 8;

uint32_t read_le(const uint8_t* data, size_t offset, size_t bytes)
{
    uint32_t value = 0;
    for (size_t i = 0; i < bytes; ++i)
        value |= static_cast<uint32_t>(data[offset + i]) << (8 * i);
    return value;
}

// Every other format stb_image reads begins with a magic whose second byte
// is above 1, which a TGA's colour-map type never is.
bool is_tga(const uint8_t* data, size_t size) { return size >= kTgaHeaderBytes && data[1] <= 1; }
bool is_bmp(const uint8_t* data, size_t size)
{
    return size >= kBmpFileHeaderBytes && data[0] == 'B' && data[1] == 'M';
}
bool is_jpeg(const uint8_t* data, size_t size) { return size >= 2 && data[0] == 0xFF && data[1] == 0xD8; }

uint64_t jpeg_min_bytes(uint64_t width, uint64_t height)
{
    const uint64_t blocks = (width + kJpegBlockEdge - 1) / kJpegBlockEdge *
                            ((height + kJpegBlockEdge - 1) / kJpegBlockEdge);
    return blocks / 8;
}

uint64_t tga_min_bytes(const uint8_t* data, uint64_t pixels)
{
    const uint64_t palette = data[1] == 1 ? uint64_t{read_le(data, 5, 2)} * ((data[7] + 7u) / 8u) : 0;
    const uint64_t pixel_bytes = (data[16] + 7u) / 8u;
    const uint64_t pixel_data = (data[2] & kTgaRunLength)
                                    ? (pixels + kTgaMaxRunPixels - 1) / kTgaMaxRunPixels * (1 + pixel_bytes)
                                    : pixels * pixel_bytes;
    return kTgaHeaderBytes + data[0] + palette + pixel_data;
}

// 0 for a compressed BMP (stb_image refuses those anyway).
uint64_t bmp_min_bytes(const uint8_t* data, size_t size, uint64_t width, uint64_t height)
{
    if (size < kBmpFileHeaderBytes + 4)
        return 0;
    const uint32_t info_bytes = read_le(data, 14, 4);
    uint32_t bits = 0;
    if (info_bytes == kBmpCoreHeaderBytes) {
        bits = read_le(data, 24, 2);
    } else {
        if (size < kBmpInfoFieldsEnd)
            return 0;
        const uint32_t compression = read_le(data, 30, 4);
        if (compression != kBmpPlain && compression != kBmpBitFields)
            return 0;
        bits = read_le(data, 28, 2);
    }
    const uint64_t row = (width * bits + 31) / 32 * 4;
    return kBmpFileHeaderBytes + info_bytes + row * height;
}

std::string size_text(uint32_t width, uint32_t height) { return std::to_string(width) + "x" + std::to_string(height); }

}  // namespace

bool read_image_header(const uint8_t* data, size_t size, ImageHeader& out, std::string& error)
{
    out = ImageHeader{};
    if (is_dds_file(data, size)) {
        DdsHeader dds;
        if (!read_dds_header(data, size, dds, error))
            return false;
        out = ImageHeader{dds.width, dds.height, dds.levels, dds.cube, dds.file_bytes};
    } else {
        if (size > static_cast<size_t>(INT_MAX)) {
            error = "file too large";
            return false;
        }
        int width = 0, height = 0, channels = 0;
        if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels)) {
            const char* reason = stbi_failure_reason();
            error = reason ? reason : "not an image file";
            return false;
        }
        out.width = static_cast<uint32_t>(std::max(width, 0));
        out.height = static_cast<uint32_t>(std::max(height, 0));
        const uint64_t pixels = uint64_t{out.width} * out.height;
        if (is_jpeg(data, size))
            out.min_file_bytes = jpeg_min_bytes(out.width, out.height);
        else if (is_bmp(data, size))
            out.min_file_bytes = bmp_min_bytes(data, size, out.width, out.height);
        else if (is_tga(data, size))
            out.min_file_bytes = tga_min_bytes(data, pixels);
    }
    if (out.width == 0 || out.height == 0 || out.width > kMaxImageEdge || out.height > kMaxImageEdge) {
        error = "size " + size_text(out.width, out.height) + " out of range";
        return false;
    }
    if (out.min_file_bytes > size) {
        error = "pixel data cut short (" + std::to_string(size) + " of " + std::to_string(out.min_file_bytes) +
                " bytes)";
        return false;
    }
    return true;
}

bool decode_image(const uint8_t* data, size_t size, uint32_t skip_levels, Image& out, std::string& error)
{
    out = Image{};
    ImageHeader header;
    if (!read_image_header(data, size, header, error))
        return false;
    if (is_dds_file(data, size))
        return read_dds(data, size, skip_levels, out, error);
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
    case ImageFileFormat::png:
        encoded = stbi_write_png_to_func(collect, &bytes, w, h, 4, rgba.data(), w * 4);
        break;
    case ImageFileFormat::bmp:
        encoded = stbi_write_bmp_to_func(collect, &bytes, w, h, 4, rgba.data());
        break;
    case ImageFileFormat::tga:
        encoded = stbi_write_tga_to_func(collect, &bytes, w, h, 4, rgba.data());
        break;
    case ImageFileFormat::jpg:
        encoded = stbi_write_jpg_to_func(collect, &bytes, w, h, 4, rgba.data(), kJpegQuality);
        break;
    case ImageFileFormat::dds:
        break;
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

}  // namespace zyn::platform
