#pragma once
// The rules a texture call keeps on every device, written once for the
// headless and the GL device alike: what a new texture may be, which of
// its levels may be locked and how, and which copy between textures is
// allowed; and the sums both need (the level count, a level's bytes, where
// a lock's first byte lies). A broken rule answers invalid_call and is told
// to the device's misuse sink. The formats a device offers and the
// failures a test injects stay with the device.

#include <cstdint>
#include <vector>

#include "platform/gfx/gfx_types.h"

namespace zyn::platform {

class DeviceMisuse;

// The levels a texture of the description gets: the whole chain when it
// asks for none, for more than the chain or for generated mip maps.
[[nodiscard]] uint32_t texture_level_count(const TextureDesc& desc);
// Faces of the texture: six for a cube, else one.
[[nodiscard]] uint32_t texture_face_count(const TextureDesc& desc);

// A new texture: a size within the device's limits (a cube's square),
// render targets and depth textures in the default pool, no dynamic
// texture managed, depth textures of one level.
GfxResult check_new_texture(const TextureDesc& desc, uint32_t max_width, uint32_t max_height, DeviceMisuse& misuse,
                            const char* call);

// A lock of level `level` of face `face` (desc with its levels filled in):
// the level exists, is not a render target's, not of a static default-pool
// texture and not locked already.
GfxResult check_level_lock(const TextureDesc& desc, const std::vector<bool>& locked, uint32_t face, uint32_t level,
                           DeviceMisuse& misuse, const char* call);
// Where the lock of `rect` (null: the whole level) starts in the level's
// bytes, and its pitch; invalid_call for an empty rectangle.
GfxResult locate_level_lock(const TextureDesc& desc, std::vector<uint8_t>& bytes, uint32_t level, const Rect* rect,
                            LockedRect& out, DeviceMisuse& misuse, const char* call);
// An unlock of a level that is locked.
GfxResult check_level_unlock(const TextureDesc& desc, const std::vector<bool>& locked, uint32_t face, uint32_t level,
                             DeviceMisuse& misuse);
// The index of a face's level among a texture's levels.
[[nodiscard]] inline size_t level_index(const TextureDesc& desc, uint32_t face, uint32_t level)
{
    return static_cast<size_t>(face) * desc.levels + level;
}
// The level's bytes, sized (zeros) on first use.
std::vector<uint8_t>& level_bytes(const TextureDesc& desc, std::vector<std::vector<uint8_t>>& levels, uint32_t face,
                                  uint32_t level);

// update_texture: a system-memory source of the destination's format, size
// and kind, with at least its levels, into a default-pool destination.
GfxResult check_texture_update(const TextureDesc& from, const TextureDesc& to, DeviceMisuse& misuse);

}  // namespace zyn::platform
