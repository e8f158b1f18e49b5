/*
 * Renders a scene's shadow casters from the sun into a square map and, for flora shadows, tests
 * points against a copy in system memory. shadow_bounds_begin resets the light-space box, the
 * scene grows it, and shadow_bounds_finish derives its centre; recreate then places the light
 * camera, makes the targets, draws the passes and hands the texture to the scene. The scene's
 * SunShadowData carries the box and light camera between these steps, and the single ShadowMapper
 * holds the targets and the copy. Sampling uses the scene last begun, while drawing uses the
 * mapper's own scene pointer.
 */
#include "resources/renderer/shadow_maps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "config/campaign_settings.h"
#include "config/rendering_settings.h"
#include "core/log/log.h"
#include "graphics/render_device.h"
#include "platform/gfx/graphics_device.h"
#include "resources/gfx_device.h"
#include "resources/materials/material.h"
#include "resources/materials/texture.h"
#include "resources/renderer/renderer.h"
#include "resources/resource_manager.h"

namespace zyn::resources {

namespace {

using platform::PixelFormat;

constexpr int32_t kSmallestSize = 256;
constexpr float kLightDistanceMargin = 20.0f;
constexpr float kMinLightDepth = 1.0f;
constexpr float kRenderedDistanceFactor = 1000000.0f;
constexpr uint32_t kMaterialFlags = 0x108;
constexpr uint32_t kShadowVisibilityMask = 0x10000;
constexpr uint32_t kFirstPassFlags = kViewClearColor | kViewClearDepth | kViewKeepBatchOrder;
constexpr float kDepthTolerance = 0.001f;
constexpr float kInverseWeightSum = 0.13513513f;  // 1 / 7.4

struct Sample {
    int32_t dx;
    int32_t dy;
    float weight;
};
// Offsets in texels around the sampled texel. The weights add up to 1 + 4 x 0.9 + 4 x 0.7 = 7.4,
// so kInverseWeightSum must change with them.
constexpr Sample kSamples[] = {
    {0, 0, 1.0f}, {1, 1, 0.9f},  {1, -1, 0.9f}, {-1, 1, 0.9f}, {-1, -1, 0.9f},
    {2, 0, 0.7f}, {-2, 0, 0.7f}, {0, 2, 0.7f},  {0, -2, 0.7f},
};

ShadowCasterScene*& current_scene()
{
    static ShadowCasterScene* scene = nullptr;
    return scene;
}

// A frame whose u axis points to the sun: the light camera looks along -u.
core::Position light_frame_of(const core::Vec3& direction)
{
    core::Vec3 u = direction.normalized();
    // The helper axis must not run along u, or the cross product vanishes and cannot be
    // normalised; a sun within about 8 degrees of the z axis takes y instead.
    const core::Vec3 helper = std::fabs(u.z) < 0.99f ? core::Vec3(0.0f, 0.0f, 1.0f) : core::Vec3(0.0f, 1.0f, 0.0f);
    core::Vec3 s = helper.cross(u).normalized();
    core::Vec3 f = u.cross(s);
    core::Position frame;
    frame.s = {s.x, s.y, s.z, 0.0f};
    frame.f = {f.x, f.y, f.z, 0.0f};
    frame.u = {u.x, u.y, u.z, 0.0f};
    frame.origin = {0.0f, 0.0f, 0.0f, 1.0f};
    return frame;
}

bool created(const Texture* texture) { return texture && texture->loaded; }

}  // namespace

ShadowMapper& shadow_mapper()
{
    static ShadowMapper mapper;
    return mapper;
}

ShadowMapper::~ShadowMapper() = default;

void shadow_bounds_begin(ShadowCasterScene& scene)
{
    current_scene() = &scene;
    SunShadowData& data = scene.sun_shadow();
    // The box starts inside out, so a min and max with the first caster point replaces both
    // corners, as long as the point lies within 10000 of zero on each axis.
    data.bounds_min = {10000.0f, 10000.0f, 10000.0f};
    data.bounds_max = {-10000.0f, -10000.0f, -10000.0f};
    data.size = {1.0f, 1.0f, 1.0f};
    data.centre = data.world_centre = {};
    data.light_direction = scene.sun_direction().normalized();
    data.light_frame = light_frame_of(data.light_direction);
    shadow_mapper().update_size();
}

void forget_shadow_scene(const ShadowCasterScene& scene)
{
    if (current_scene() == &scene)
        current_scene() = nullptr;
    if (shadow_mapper().scene == &scene)
        shadow_mapper().scene = nullptr;
}

void shadow_bounds_finish(ShadowCasterScene& scene)
{
    SunShadowData& data = scene.sun_shadow();
    data.centre = (data.bounds_min + data.bounds_max) * 0.5f;
    // The bounds are in light space, so the light frame takes the centre back to the world, where
    // setup_light_view places the camera.
    data.world_centre = data.light_frame.transform_point(data.centre);
    data.size = data.bounds_max - data.bounds_min;
}

void ShadowMapper::release_readback()
{
    platform::GraphicsDevice* device = gfx_device();
    if (device && readback_surface != 0)
        device->release_surface(readback_surface);
    if (device && readback_texture != 0)
        device->release_texture(readback_texture);
    // Cleared even without a device, since a surface id of 0 is how read_back and
    // sample_sun_shadow know there is no copy.
    readback_surface = 0;
    readback_texture = 0;
}

// The targets and material are not destroyed here: their in_use is cleared and the pointers
// dropped. The size stays, so create_resources can halve it afterwards.
void ShadowMapper::release()
{
    release_readback();
    if (depth_target)
        depth_target->in_use = 0;
    depth_target = nullptr;
    if (material) {
        material->in_use = 0;
        if (Texture* texture = material->textures[0])
            texture->in_use = 0;
    }
    material = nullptr;
    view.current_color_target = view.current_depth_target = nullptr;
}

void ShadowMapper::update_size()
{
    platform::DeviceCaps caps;
    // Remembers the setting before the device limit cuts it: with 4096 asked and 2048 allowed,
    // size becomes 2048, but needs_rebuild compares 4096 and does not ask for a rebuild again and
    // again.
    m_size_setting = config::settings::shadow_map.iShadowMapTextureSize;
    int32_t limit = m_size_setting;
    if (platform::GraphicsDevice* device = gfx_device(); device && platform::gfx_succeeded(device->get_caps(caps)))
        limit = std::min(limit, static_cast<int32_t>(caps.max_texture_width));
    // A size halved by create_resources differs from the limit here, so the next rebuild starts
    // again from the full size.
    if (limit == size)
        return;
    release();
    size = limit;
}

bool ShadowMapper::needs_rebuild() const
{
    // The size may have halved since (a refusing device), so the setting is
    // what is compared, not the size.
    return needs_recreate || (scene && m_size_setting != config::settings::shadow_map.iShadowMapTextureSize);
}

void ShadowMapper::recreate_locked()
{
    RenderThreadPause pause;  // nothing without the threaded renderer
    recreate();
}

void ShadowMapper::recreate()
{
    if (!gfx_device() || gfx_device_lost()) {
        needs_recreate = true;
        return;
    }
    // Cleared before the work because create_resources sets it again when a pass fails to draw.
    needs_recreate = false;
    setup_light_view();
    view.visibility_mask = kShadowVisibilityMask;
    if (!create_resources())
        return;
    bind_to_scene();
    // Flora shadows computed on the processor need the copy; with hardware shadow maps the setting
    // itself is switched off instead.
    if (config::settings::flora.iFloraShadows == 1) {
        if (graphics::render_device().hardware_shadow_maps)
            config::settings::flora.iFloraShadows = 0;
        else
            read_back();
    }
}

void ShadowMapper::setup_light_view()
{
    update_size();
    view.viewport = {0, 0, static_cast<uint32_t>(size), static_cast<uint32_t>(size), 0.0f, 1.0f};
    if (!scene)
        return;
    SunShadowData& data = scene->sun_shadow();
    // A flat box (level ground and nothing on it) still gets a depth range:
    // an empty one would make the light's projection divide by zero.
    const float depth = std::max(data.bounds_max.z - data.bounds_min.z, kMinLightDepth);
    core::Camera& camera = data.light_camera;
    camera.frame = data.light_frame;
    // The light stands 20 units outside the box, so near and far fall on its faces: with a depth
    // of 100 it is 70 from the centre, near 20 is 50 in front of the centre and far 120 is 50
    // behind it.
    const core::Vec3 origin = data.world_centre + data.light_direction * (depth / 2.0f + kLightDistanceMargin);
    camera.frame.origin = {origin.x, origin.y, origin.z, 1.0f};
    camera.perspective = false;
    camera.near = kLightDistanceMargin;
    camera.far = depth + kLightDistanceMargin;
    // The camera stands on the axis through the centre, so its sides are offsets from the centre,
    // not light-space coordinates.
    camera.left = data.bounds_min.x - data.centre.x;
    camera.right = data.bounds_max.x - data.centre.x;
    camera.top = data.bounds_max.y - data.centre.y;
    camera.bottom = data.bounds_min.y - data.centre.y;
    camera.update_frustum();
    // Drawing uses this copy while sample_sun_shadow uses the scene's light_camera; the two must
    // stay equal for points to land on the right texels.
    view.camera = camera;
    view.shadow_pass = true;
}

bool ShadowMapper::create_target_material()
{
    if (material)
        return true;
    const PixelFormat format = graphics::render_device().hardware_shadow_maps ? PixelFormat::r16f : PixelFormat::r32f;
    material = resource_manager().acquire_render_target_material(static_cast<uint32_t>(size),
                                                                 static_cast<uint32_t>(size), format, 0);
    if (!material)
        return false;
    material->shader_name = "shadow_shader";
    material->bind_shader();
    material->flags = kMaterialFlags;
    if (Texture* texture = material->textures[0]) {
        if (threaded_renderer())
            texture->create_device_resources();
        texture->flags = kTextureOwnedByMaterial;
    }
    return true;
}

// Targets the device refuses are tried again at half the size, down to
// 256 texels; below that the scene draws without shadows.
bool ShadowMapper::create_resources()
{
    view.batches.clear();
    if (!config::settings::shadow_map.bShadowMap)
        return true;
    ResourceManager& manager = resource_manager();
    const bool hardware = graphics::render_device().hardware_shadow_maps;
    for (;;) {
        if (!depth_target) {
            const auto side = static_cast<uint32_t>(size);
            // With hardware maps bind_to_scene gives the scene this depth texture itself;
            // otherwise it gives the colour texture, and this one is just the depth buffer.
            if (hardware) {
                depth_target = manager.acquire_render_target_texture(side, side, PixelFormat::d16,
                                                                     TextureKind::color_target, 0, 0);
                view.clear_color = 0x00FFFFFF;
            } else {
                depth_target = manager.acquire_render_target_texture(side, side, PixelFormat::d16,
                                                                     TextureKind::depth_stencil, 0, 0);
                view.clear_color = 0xFFFFFFFF;
            }
        }
        view.depth_bias = config::settings::shadow_map.fShadowMapDepthBias;
        view.slope_scale_depth_bias = config::settings::shadow_map.fShadowMapSlopeScaledDepthBias;
        view.shadow_cull = true;
        if (!create_target_material() || !depth_target)
            return false;
        Texture* color = material->textures[0];
        if (created(color) && created(depth_target))
            break;
        (void)manager.prune_render_target_textures(true);
        color->create_device_resources();
        depth_target->create_device_resources();
        if (created(color) && created(depth_target))
            break;
        // Tests the size that just failed: from 1024 the tries are 1024, 512, 256 and 128, and a
        // failure at 128 gives up.
        if (size < kSmallestSize) {
            release();
            if (scene)
                scene->set_shadow_map(nullptr, false);
            if (!m_unable_logged) {
                core::log_message("Unable to create shadowmap resources");
                m_unable_logged = true;
            }
            return false;
        }
        // Releasing before the halving makes the next turn acquire both targets anew and read_back
        // make a copy of the new size.
        release();
        size /= 2;
        view.viewport.width = view.viewport.height = static_cast<uint32_t>(size);
    }
    if (!scene)
        return true;
    const float old_factor = scene->distance_factor();
    // Put back after the loop, which is why a failed pass breaks out rather than returning.
    scene->set_distance_factor(kRenderedDistanceFactor);
    Texture* color = material->textures[0];
    view.current_color_target = color;
    view.current_depth_target = depth_target;
    view.enabled = false;
    for (int32_t pass = 0; pass < config::settings::shadow_map.iShadowMapNumPasses; ++pass) {
        // The first pass alone clears, so later passes add their casters to the same map.
        view.flags = pass == 0 ? kFirstPassFlags : kViewKeepBatchOrder;
        scene->render_to_shadow_view(view, pass);
        resource_manager().flush_ondemand_textures();
        if (!renderer().render_frame(&view)) {
            needs_recreate = true;
            break;
        }
        (void)gfx_device()->present();
    }
    scene->set_distance_factor(old_factor);
    return true;
}

void ShadowMapper::bind_to_scene()
{
    if (!scene)
        return;
    Texture* texture = nullptr;
    if (material)
        texture = graphics::render_device().hardware_shadow_maps ? depth_target : material->textures[0];
    if (texture) {
        scene->set_shadow_map(texture, true);
        return;
    }
    release();
    scene->set_shadow_map(nullptr, false);
}

void ShadowMapper::read_back()
{
    platform::GraphicsDevice* device = gfx_device();
    if (!device || !material || !material->textures[0])
        return;
    // The copy is reused between calls; its size stays right because each resize releases it
    // first.
    if (readback_surface == 0) {
        platform::TextureDesc desc;
        desc.width = desc.height = static_cast<uint32_t>(size);
        desc.levels = 1;
        desc.usage = platform::kUsageDynamic;
        desc.format = graphics::render_device().hardware_shadow_maps ? PixelFormat::r16f : PixelFormat::r32f;
        desc.pool = platform::MemoryPool::system_memory;
        if (!platform::gfx_succeeded(device->create_texture(desc, readback_texture)) ||
            !platform::gfx_succeeded(device->get_texture_surface(readback_texture, 0, 0, readback_surface))) {
            // The texture may exist when its surface does not, so the pair is dropped together and
            // flora shadows are turned off.
            release_readback();
            config::settings::flora.iFloraShadows = 0;
            return;
        }
    }
    (void)device->get_render_target_data(material->textures[0]->target_surface, readback_surface);
}

// Reads one texel of the copy, which the caller keeps inside the map. Without a copy or a lock it
// answers 1, the far plane's depth, so a point within the light's range counts as lit.
float ShadowMapper::read_shadow_depth(int32_t x, int32_t y)
{
    platform::GraphicsDevice* device = gfx_device();
    if (!device || readback_surface == 0)
        return 1.0f;
    const platform::Rect texel{x, y, x + 1, y + 1};
    platform::LockedRect locked;
    if (!platform::gfx_succeeded(
            device->lock_surface(readback_surface, &texel,
                                 platform::kLockReadOnly | platform::kLockNoSysLock | platform::kLockNoDirtyUpdate,
                                 locked)))
        return 1.0f;
    float depth = 1.0f;
    std::memcpy(&depth, locked.bits, sizeof depth);
    (void)device->unlock_surface(readback_surface);
    return depth;
}

bool sample_sun_shadow(const core::Vec3& point, float& lit)
{
    lit = 1.0f;
    ShadowMapper& mapper = shadow_mapper();
    ShadowCasterScene* scene = current_scene();
    if (!scene || mapper.readback_surface == 0)
        return false;
    const core::Vec3 projected = scene->sun_shadow().light_camera.world_to_view(point);
    if (projected.x < 0.0f || projected.x >= 1.0f || projected.y < 0.0f || projected.y >= 1.0f)
        return true;
    lit = 0.0f;
    const int32_t side = mapper.size;
    const auto x0 = static_cast<int32_t>(std::floor(projected.x * static_cast<float>(side)));
    // Texture rows run downwards while projected y runs upwards: with 1024 texels, y = 0.25 gives
    // row 768. y = 0 gives row 1024, which the clamp below brings back to 1023.
    const auto y0 = static_cast<int32_t>(std::floor((1.0f - projected.y) * static_cast<float>(side)));
    for (const Sample& sample : kSamples) {
        const int32_t x = std::clamp(x0 + sample.dx, 0, side - 1);
        const int32_t y = std::clamp(y0 + sample.dy, 0, side - 1);
        // The tolerance keeps a surface from shadowing itself: against a stored 0.5, a point at
        // 0.5005 is lit and one at 0.502 is not.
        if (mapper.read_shadow_depth(x, y) >= projected.z - kDepthTolerance)
            lit += sample.weight;
    }
    lit *= kInverseWeightSum;
    return true;
}

}  // namespace zyn::resources
