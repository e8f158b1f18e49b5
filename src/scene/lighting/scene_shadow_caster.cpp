#include "scene/lighting/scene_shadow_caster.h"

#include "core/math/light.h"
#include "scene/scene.h"

namespace zyn::scene {

namespace {

// Straight down when the scene has no sun: the map is then drawn from above.
const core::Vec3 kDefaultTowardsSun{0.0f, 0.0f, 1.0f};

}  // namespace

void SceneShadowCaster::set_shadow_map(resources::Texture* texture, bool ready)
{
    // The scene pass samples the map through the scene's environment, with
    // the light's camera the map was drawn from.
    resources::SceneEnvironment& environment = m_scene.environment;
    environment.shadow_texture = texture;
    environment.shadow_ready = ready;
    environment.shadow_camera = m_data.light_camera;
}

core::Vec3 SceneShadowCaster::sun_direction() const
{
    const core::Light* sun = m_scene.find_sun_light();
    if (!sun)
        return kDefaultTowardsSun;
    const core::Vec3 travels = sun->direction.to_vec3();
    return travels.length() > 0.0f ? -travels : kDefaultTowardsSun;
}

float SceneShadowCaster::distance_factor() const { return m_scene.lod_factor; }

void SceneShadowCaster::set_distance_factor(float factor) { m_scene.lod_factor = factor; }

void SceneShadowCaster::render_to_shadow_view(resources::RenderView& view, int32_t pass)
{
    m_scene.render_to_shadow_view(view, pass);
}

}  // namespace zyn::scene
