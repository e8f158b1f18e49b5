/*
 * Judges texture calls against a device's rules and works out where a level's bytes lie. Nothing
 * is kept here: descriptions, lock marks and level bytes belong to the caller, and the marks are
 * only read, so setting and clearing them is the caller's part. A lock goes through
 * check_level_lock, then level_bytes, then locate_level_lock, because each step relies on what the
 * one before settled. The checks stop at the first broken rule and report that one alone.
 */
#include "platform/gfx/device_texture_rules.h"

#include <string>

#include "platform/gfx/device_bookkeeping.h"
#include "platform/gfx/headless/headless_pixel_ops.h"
#include "platform/gfx/pixel_format.h"

namespace zyn::platform {

uint32_t texture_level_count(const TextureDesc& desc)
{
    const uint32_t full = full_mip_chain_levels(desc.width, desc.height);
    if (desc.usage & kUsageAutoGenMipmap)
        return full;
    // With a full chain of 9 levels, a request for 0 or 12 gives 9 and a request for 4 gives 4.
    return desc.levels == 0 || desc.levels > full ? full : desc.levels;
}

uint32_t texture_face_count(const TextureDesc& desc) { return desc.cube ? kCubeFaceCount : 1; }

GfxResult check_new_texture(const TextureDesc& desc, uint32_t max_width, uint32_t max_height, DeviceMisuse& misuse,
                            const char* call)
{
    const auto refuse = [&](const std::string& why) {
        misuse.report(std::string(call) + ": " + why);
        return GfxResult::invalid_call;
    };
    if (desc.width == 0 || desc.height == 0 || (desc.cube && desc.width != desc.height))
        return refuse("size " + std::to_string(desc.width) + "x" + std::to_string(desc.height));
    if (desc.width > max_width || desc.height > max_height)
        return refuse("larger than the device's textures");
    if ((desc.usage & (kUsageRenderTarget | kUsageDepthStencil)) && desc.pool != MemoryPool::default_pool)
        return refuse("render targets live in the default pool");
    if ((desc.usage & kUsageDynamic) && desc.pool == MemoryPool::managed)
        return refuse("dynamic textures cannot be managed");
    // The count is compared as asked, so 0 is refused too, although texture_level_count reads it
    // as the whole chain.
    if ((desc.usage & kUsageDepthStencil) && desc.levels != 1)
        return refuse("depth textures have one level");
    return GfxResult::ok;
}

GfxResult check_level_lock(const TextureDesc& desc, const std::vector<bool>& locked, uint32_t face, uint32_t level,
                           DeviceMisuse& misuse, const char* call)
{
    const auto refuse = [&](const std::string& why) {
        misuse.report(std::string(call) + ": " + why);
        return GfxResult::invalid_call;
    };
    // Has to come before the read of `locked` below, whose index is not bounds-checked. If
    // desc.levels were still 0, each level would be refused here.
    if (face >= texture_face_count(desc) || level >= desc.levels)
        return refuse("no level " + std::to_string(face) + "/" + std::to_string(level));
    if (desc.usage & (kUsageRenderTarget | kUsageDepthStencil))
        return refuse("render targets cannot be locked");
    if (desc.pool == MemoryPool::default_pool && !(desc.usage & kUsageDynamic))
        return refuse("a default-pool texture without dynamic usage");
    if (locked[level_index(desc, face, level)])
        return refuse("level locked twice");
    return GfxResult::ok;
}

GfxResult locate_level_lock(const TextureDesc& desc, std::vector<uint8_t>& bytes, uint32_t level, const Rect* rect,
                            LockedRect& out, DeviceMisuse& misuse, const char* call)
{
    const uint32_t width = mip_edge(desc.width, level);
    const uint32_t height = mip_edge(desc.height, level);
    Rect area;
    if (!headless::clip_rect(rect, width, height, area)) {
        misuse.report(std::string(call) + ": empty rectangle");
        return GfxResult::invalid_call;
    }
    // The pitch is that of the whole level, not of the rectangle, so adding it to a pointer moves
    // down one row of the level.
    out.pitch = format_row_pitch(desc.format, width);
    // A block-compressed level's rows are rows of 4 x 4 blocks.
    const uint32_t row = is_block_compressed(desc.format) ? static_cast<uint32_t>(area.top) / 4 : area.top;
    // Skips the whole rows above the area, then the bytes to its left. With four-byte pixels and
    // tight rows, a level 256 wide locked at left 10, top 3 starts at 3 * 1024 + 40 = 3112. In a
    // block-compressed level, top 8 means row 2.
    out.bits = bytes.data() + static_cast<size_t>(row) * out.pitch +
               format_row_pitch(desc.format, static_cast<uint32_t>(area.left));
    return GfxResult::ok;
}

GfxResult check_level_unlock(const TextureDesc& desc, const std::vector<bool>& locked, uint32_t face, uint32_t level,
                             DeviceMisuse& misuse)
{
    const size_t index = level_index(desc, face, level);
    if (face >= texture_face_count(desc) || index >= locked.size() || !locked[index]) {
        misuse.report("unlock_texture: level not locked");
        return GfxResult::invalid_call;
    }
    return GfxResult::ok;
}

std::vector<uint8_t>& level_bytes(const TextureDesc& desc, std::vector<std::vector<uint8_t>>& levels, uint32_t face,
                                  uint32_t level)
{
    std::vector<uint8_t>& bytes = levels[level_index(desc, face, level)];
    // Bytes once sized are kept as they are, so what an earlier lock wrote is still there at the
    // next one.
    if (bytes.empty()) {
        bytes.assign(static_cast<size_t>(
                         format_level_bytes(desc.format, mip_edge(desc.width, level), mip_edge(desc.height, level))),
                     0);
    }
    return bytes;
}

GfxResult check_texture_update(const TextureDesc& from, const TextureDesc& to, DeviceMisuse& misuse)
{
    // The source may have more levels than the destination: 5 into 3 passes, 3 into 5 does not.
    if (from.pool != MemoryPool::system_memory || to.pool != MemoryPool::default_pool || from.format != to.format ||
        from.width != to.width || from.height != to.height || from.cube != to.cube || from.levels < to.levels) {
        misuse.report("update_texture: needs a system-memory source matching a default-pool destination");
        return GfxResult::invalid_call;
    }
    return GfxResult::ok;
}

}  // namespace zyn::platform
