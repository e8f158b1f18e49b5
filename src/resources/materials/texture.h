#pragma once
// Texture: a file texture named by a "texture" record and loaded from an
// image file (plain, cube map or an animated series of frames), or a render
// target made at run time (colour, depth-stencil or cube). File textures are
// searched in the module's and the game's texture folders, the language
// folders of localised ones and the high-resolution folder; mip levels are
// skipped by the texture quality. Render targets are pooled by the resource
// manager (render_target_textures.cpp).
//
// The "texture" record of a resource file:
//   name   string   resource name, normally with its extension ("cursor.dds")
//   flags  uint32   the flag word below; kTextureOnDemand is cleared on reading

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/gfx/gfx_types.h"
#include "resources/resource.h"

namespace zyn::resources {

// Flag word bits.
constexpr uint32_t kTextureNeverOnDemand = 0x1;
constexpr uint32_t kTextureFullDetail = 0x2;       // never on demand, no mip levels skipped
constexpr uint32_t kTextureLocalized = 0x8;        // looked for in the language folders
constexpr uint32_t kTextureSkipWithHdr = 0x10;     // not loaded while HDR rendering is on
constexpr uint32_t kTextureSkipWithoutHdr = 0x20;  // not loaded while it is off
constexpr uint32_t kTextureCubeMap = 0x40;
constexpr uint32_t kTextureNeverOnDemand2 = 0x80;
constexpr uint32_t kTextureAnimationMask = 0x0F000000;  // n in bits 24-27: 4n frames
constexpr uint32_t kTextureOnDemand = 0x10000000;
constexpr uint32_t kTextureOwnedByMaterial = 0x20000000;  // a render target of a render-target material

enum class TextureKind : uint32_t { file = 0, color_target = 1, depth_stencil = 2, cube_target = 3 };

class Texture final : public Resource {
public:
    Texture() = default;
    ~Texture() override;

    [[nodiscard]] ResourceType get_type() const override { return ResourceType::texture; }

    template <class Io>
    void transfer(Io& io);

    // Loads a file texture (does nothing when loaded). True when every frame
    // loaded; a texture whose file is missing or damaged stays unloaded (each
    // failure logged), so a later load tries again.
    bool load_from_file();
    // Makes a render target's device objects from its fields; a file texture
    // loads. Nothing while loaded or while the device is lost.
    void create_device_resources();
    // The same on the render thread when it runs.
    void create_device_resources_async();
    // Releases every device object and forgets the on-demand state.
    void release();
    // The texture to bind at `time` (seconds into an animation): none when
    // not loaded; the full-resolution version of an on-demand texture once
    // it is present (asking for it the first time).
    [[nodiscard]] platform::TextureId get_frame(float time);
    [[nodiscard]] platform::TextureId get_d3d_texture() const;
    void request_full_load();
    // Fills a colour or cube render target with the colour.
    void clear_targets(uint32_t argb);

    [[nodiscard]] bool is_cube() const { return (flags & kTextureCubeMap) != 0 || kind == TextureKind::cube_target; }
    [[nodiscard]] uint32_t animation_frames() const { return 4 * ((flags & kTextureAnimationMask) >> 24); }

    bool loaded = false;
    TextureKind kind = TextureKind::file;
    int32_t frame_count = 0;
    uint32_t width = 128;  // render targets only
    uint32_t height = 128;
    uint32_t auto_mipmaps = 0;
    platform::PixelFormat format = platform::PixelFormat::unknown;         // asked for
    platform::PixelFormat actual_format = platform::PixelFormat::unknown;  // made (a depth surface may fall back)
    uint32_t multisample = 0;
    std::vector<platform::TextureId> frames;
    platform::SurfaceId depth_surface = 0;
    platform::SurfaceId target_surface = 0;
    platform::TextureId cube_texture = 0;
    // On-demand state, shared with the loader and creator threads:
    // 0 small version only, 1 full version asked for, 2 full version made
    // (none after a failed load: the small one is used until it is retried).
    std::atomic<int32_t> ondemand_state{0};
    std::atomic<platform::TextureId> full_texture{0};
    std::atomic<int64_t> last_used{0};  // application-clock ticks of the last use of the full version
    int32_t rendered = 0;               // set by whoever draws into a render target
    int32_t unused_marker = -1;
    core::EngineString path;             // the image file loaded (frame 0's for animations)
    uint32_t clear_colour = 0xFF000000;  // packed ARGB; render targets start filled with it
    bool managed = false;                // made in the managed pool

private:
    bool load_frame(int32_t frame, uint32_t skip_levels);
    void create_render_target_objects();
};

// Bits per pixel of the formats the usage report sums up; 0 for the others.
[[nodiscard]] uint32_t usage_bits_per_pixel(platform::PixelFormat format);

}  // namespace zyn::resources
