#pragma once
// The sun's shadow map: a depth image rendered from the sun over the box
// that holds a scene's shadow casters. The scene collects its casters'
// bounds between shadow_bounds_begin and shadow_bounds_finish, then asks the
// mapper to (re)make its targets and render the map with its own view,
// outside the frame's queue. Where flora shadows are computed on the
// processor the map is copied into system memory, and sample_sun_shadow
// tests points against the copy.

#include <cstdint>

#include "core/math/camera.h"
#include "core/math/vec3.h"
#include "platform/gfx/gfx_types.h"
#include "resources/renderer/render_view.h"

namespace zyn::resources {

class Material;
class Texture;

// The shadow data a scene owns and the mapper writes.
struct SunShadowData {
    core::Vec3 bounds_min;  // of the casters, in light space
    core::Vec3 bounds_max;
    core::Vec3 size;
    core::Vec3 centre;  // light space
    core::Vec3 world_centre;
    core::Position light_frame;
    core::Vec3 light_direction;  // towards the sun
    core::Camera light_camera;
};

// What the mapper asks of the scene it shadows; the scene implements it.
class ShadowCasterScene {
public:
    virtual ~ShadowCasterScene() = default;
    virtual SunShadowData& sun_shadow() = 0;
    // The texture the scene pass samples ("shadowmap_texture"), null when
    // there is none; `ready` whether it holds a map.
    virtual void set_shadow_map(Texture* texture, bool ready) = 0;
    [[nodiscard]] virtual core::Vec3 sun_direction() const = 0;  // towards the sun
    // The level-of-detail distance factor, raised while shadows render.
    [[nodiscard]] virtual float distance_factor() const = 0;
    virtual void set_distance_factor(float factor) = 0;
    // Submits the shadow casters of pass `pass` into the view.
    virtual void render_to_shadow_view(RenderView& view, int32_t pass) = 0;
};

class ShadowMapper {
public:
    ShadowMapper() = default;
    ~ShadowMapper();
    ShadowMapper(const ShadowMapper&) = delete;
    ShadowMapper& operator=(const ShadowMapper&) = delete;

    // The size from the device's limit and [ShadowMap] iShadowMapTextureSize;
    // a change lets go of the targets and the copy.
    void update_size();
    // Marked for making again (the device could not make or draw it), or
    // made at another size than the settings and the device now ask for.
    [[nodiscard]] bool needs_rebuild() const;
    // Renders the map; with the threaded renderer under the render-thread lock.
    void recreate_locked();
    void recreate();
    void setup_light_view();
    [[nodiscard]] bool create_resources();
    void bind_to_scene();
    void read_back();
    [[nodiscard]] float read_shadow_depth(int32_t x, int32_t y);
    // Lets go of the targets, the material and the copy.
    void release();
    void release_readback();

    Material* material = nullptr;     // its texture is the map's colour target
    Texture* depth_target = nullptr;  // D16
    platform::TextureId readback_texture = 0;
    platform::SurfaceId readback_surface = 0;
    int32_t size = 0;  // side of the square map, texels
    RenderView view;   // the map's own view, never queued
    ShadowCasterScene* scene = nullptr;
    bool needs_recreate = false;

private:
    bool create_target_material();
    bool m_unable_logged = false;
    int32_t m_size_setting = -1;  // [ShadowMap] iShadowMapTextureSize when the size was last taken
};

ShadowMapper& shadow_mapper();

// Makes the scene the current shadow scene with empty bounds and its light frame.
void shadow_bounds_begin(ShadowCasterScene& scene);
// A scene that goes is no longer the current shadow scene nor the mapper's.
void forget_shadow_scene(const ShadowCasterScene& scene);
// Centre, world centre and size of the collected bounds.
void shadow_bounds_finish(ShadowCasterScene& scene);
// `lit` in [0, 1] for the point from nine weighted samples of the copy;
// false (lit 1) without a current shadow scene or copy. Outside the map: lit.
bool sample_sun_shadow(const core::Vec3& point, float& lit);

}  // namespace zyn::resources
