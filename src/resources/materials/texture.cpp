/*
 * Takes a texture through its life on the device: creation, the choice of the handle to bind, and
 * release back to a state from which it can be created again. The loaded flag ties these together:
 * creation does nothing while it is set, and release returns the ordinary handles only while it is
 * set. On-demand textures add a second, full-resolution handle with an atomic state, because other
 * threads share them. With a threaded renderer, creation is queued instead of done at once.
 */
#include "resources/materials/texture.h"

#include "core/tasks/game_clock.h"
#include "platform/gfx/graphics_device.h"
#include "resources/files/resource_file_reader.h"
#include "resources/files/resource_file_writer.h"
#include "resources/gfx_device.h"
#include "resources/resource_manager.h"

namespace zyn::resources {

template <class Io>
void Texture::transfer(Io& io)
{
    // Reading and writing share this body, so the order of these calls is the record's layout in
    // both directions.
    io.string(name);
    io.u32(flags);
    // Whether a texture is on demand is decided anew by load_from_file, so a stored bit must not
    // count. Writing leaves the flags untouched.
    if constexpr (Io::kReading)
        flags &= ~kTextureOnDemand;
}
// The template's body is visible only in this source file, so other files can link against just
// these two instances.
template void Texture::transfer(ResourceFileReader&);
template void Texture::transfer(ResourceFileWriter&);

// The manager destroys textures only where the render thread cannot be
// drawing with them: at exit, after it has stopped, and when pruning render
// targets under the frame lock.
Texture::~Texture() { release(); }

void Texture::create_device_resources()
{
    // The loaded test keeps live handles from being overwritten and lost.
    if (loaded || gfx_device_lost() || !gfx_device())
        return;
    if (kind == TextureKind::file) {
        (void)load_from_file();
        return;
    }
    create_render_target_objects();
}

void Texture::create_device_resources_async()
{
    // The queue gets a plain pointer, so the texture has to outlive the call, and loaded may still
    // be false on return.
    if (threaded_renderer())
        queue_texture_render_call(kTextureCallCreate, this);
    else
        create_device_resources();
}

// Can be called repeatedly: the handles are zeroed, so a second call finds nothing to return.
// Without a device the handles are just forgotten.
void Texture::release()
{
    // The device is asked for only when there is something to give back: at
    // exit the manager goes after the device code.
    const bool holds_objects = loaded || full_texture != 0;
    platform::GraphicsDevice* device = holds_objects ? gfx_device() : nullptr;
    if (loaded && device) {
        if (cube_texture != 0)
            device->release_texture(cube_texture);
        if (target_surface != 0)
            device->release_surface(target_surface);
        for (platform::TextureId frame : frames) {
            if (frame != 0)
                device->release_texture(frame);
        }
        if (depth_surface != 0)
            device->release_surface(depth_surface);
    }
    cube_texture = 0;
    target_surface = 0;
    depth_surface = 0;
    loaded = false;
    ondemand_state = 0;
    // Swapping in 0 takes the handle in one atomic step, so two threads cannot both release it.
    const platform::TextureId full = full_texture.exchange(0);
    if (full != 0 && device)
        device->release_texture(full);
    frames.clear();
    rendered = 0;
    managed = false;
    frame_count = 0;
}

platform::TextureId Texture::get_frame(float time)
{
    if (!loaded)
        return 0;
    if (flags & kTextureOnDemand) {
        // The request is repeated on each call until the state leaves 0.
        if (ondemand_state == 0)
            request_full_load();
        if (ondemand_state == 2) {
            // State 2 can come with no full texture, after a failed load, and the small frame
            // below then serves. The handle is read once, so the value tested is the value
            // returned.
            if (const platform::TextureId full = full_texture; full != 0) {
                last_used = static_cast<int64_t>(core::clock_ticks[core::kApplicationClock]);
                return full;
            }
        }
        return frames.empty() ? 0 : frames[0];
    }
    if (is_cube())
        return cube_texture;
    if (frame_count > 1) {
        // One unit of time is one whole loop. With 8 frames, 0.3 gives frame 2, and 1.25 gives 10,
        // which wraps to 2. A time of -0.3 gives -2, raised by 8 to frame 6.
        const auto index = static_cast<int64_t>(static_cast<float>(frame_count) * time) % frame_count;
        return frames[static_cast<size_t>(index < 0 ? index + frame_count : index)];
    }
    return frames.empty() ? 0 : frames[0];
}

// Unlike get_frame, this neither asks for the full version nor stamps last_used, and an animation
// gives its first frame.
platform::TextureId Texture::get_d3d_texture() const
{
    if ((flags & kTextureOnDemand) && ondemand_state == 2) {
        if (const platform::TextureId full = full_texture; full != 0)
            return full;
    }
    if (!loaded)
        return 0;
    if (is_cube())
        return cube_texture;
    return frames.empty() ? 0 : frames[0];
}

void Texture::request_full_load() { (void)resource_manager().queue_ondemand_request(this); }

void Texture::clear_targets(uint32_t argb)
{
    platform::GraphicsDevice* device = gfx_device();
    if (!device)
        return;
    if (kind == TextureKind::cube_target && cube_texture != 0) {
        // Only the top level of each face is filled. Each surface fetched is released again, and a
        // face that cannot be fetched is skipped without stopping the rest.
        for (uint32_t face = 0; face < platform::kCubeFaceCount; ++face) {
            platform::SurfaceId surface = 0;
            if (!platform::gfx_succeeded(device->get_texture_surface(cube_texture, face, 0, surface)))
                continue;
            (void)device->color_fill(surface, nullptr, argb);
            device->release_surface(surface);
        }
    } else if (target_surface != 0) {
        (void)device->color_fill(target_surface, nullptr, argb);
    }
}

uint32_t usage_bits_per_pixel(platform::PixelFormat format)
{
    using platform::PixelFormat;
    switch (format) {
    case PixelFormat::a32b32g32r32f:
        return 128;
    case PixelFormat::a16b16g16r16:
    case PixelFormat::a16b16g16r16f:
        return 64;
    case PixelFormat::a8r8g8b8:
    case PixelFormat::x8r8g8b8:
    case PixelFormat::a2b10g10r10:
    case PixelFormat::a8b8g8r8:
    case PixelFormat::x8b8g8r8:
    case PixelFormat::d32:
    case PixelFormat::d24s8:
    case PixelFormat::d24x8:
    case PixelFormat::d32f_lockable:
    case PixelFormat::d24fs8:
    case PixelFormat::d32_lockable:
    case PixelFormat::g16r16f:
    case PixelFormat::r32f:
        return 32;
    case PixelFormat::r8g8b8:
        return 24;
    case PixelFormat::a4r4g4b4:
    case PixelFormat::d16:
    case PixelFormat::l16:
    case PixelFormat::r16f:
        return 16;
    case PixelFormat::a8:
    case PixelFormat::l8:
    case PixelFormat::s8_lockable:
        return 8;
    // The compressed formats store 4x4 pixel blocks: dxt1 takes 8 bytes for 16 pixels, so 4 bits
    // each, and the others take 16 bytes, so 8 bits.
    case PixelFormat::dxt1:
        return 4;
    case PixelFormat::dxt2:
    case PixelFormat::dxt3:
    case PixelFormat::dxt4:
    case PixelFormat::dxt5:
        return 8;
    default:
        return 0;
    }
}

}  // namespace zyn::resources
