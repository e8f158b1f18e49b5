#pragma once
// A decoded image: one or six faces (a cube map) of a mip chain, each level
// in the pixel format it will have on the device, rows packed without
// padding (rows of 4 x 4 blocks for compressed formats).

#include <cstdint>
#include <vector>

#include "platform/gfx/gfx_types.h"

namespace zyn::platform {

// No image file is read whose edge is longer, whatever device it is meant for.
constexpr uint32_t kMaxImageEdge = 16384;

struct ImageLevel {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bytes;
};

struct Image {
    PixelFormat format = PixelFormat::unknown;
    bool cube = false;
    uint32_t levels = 0;
    std::vector<ImageLevel> surfaces;  // face × levels + level

    [[nodiscard]] uint32_t face_count() const { return cube ? kCubeFaceCount : 1; }
    [[nodiscard]] const ImageLevel& level(uint32_t face, uint32_t index) const
    {
        return surfaces[face * levels + index];
    }
    [[nodiscard]] uint32_t width() const { return surfaces.empty() ? 0 : surfaces[0].width; }
    [[nodiscard]] uint32_t height() const { return surfaces.empty() ? 0 : surfaces[0].height; }
};

}  // namespace zyn::platform
