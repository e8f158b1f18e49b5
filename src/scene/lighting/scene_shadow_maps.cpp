// The sun's shadow map of a scene. The map covers the light-space box of
// the scene's static collision (the ground and the props built into it),
// so its resolution is spent where shadows can fall; the mapper then draws
// the scene's casters into it from the sun and hands the map to the
// scene's environment, through which every view of the scene samples it.

#include <algorithm>

#include "resources/bodies/manifold.h"
#include "resources/renderer/shadow_maps.h"
#include "scene/lighting/scene_shadow_caster.h"
#include "scene/scene.h"

namespace zyn::scene {

namespace {

// Grows the light-space bounds by every vertex of the manifold; false when
// it has none.
bool grow_bounds_by_manifold(resources::SunShadowData& data, const resources::Manifold& manifold)
{
    const core::Position& light = data.light_frame;
    const core::Vec3 origin = light.origin.to_vec3();
    for (const resources::ManifoldVertex& vertex : manifold.vertices) {
        const core::Vec3 d = vertex.position - origin;
        const core::Vec3 p{light.s.dot3(d), light.f.dot3(d), light.u.dot3(d)};
        data.bounds_min = {std::min(data.bounds_min.x, p.x), std::min(data.bounds_min.y, p.y),
                           std::min(data.bounds_min.z, p.z)};
        data.bounds_max = {std::max(data.bounds_max.x, p.x), std::max(data.bounds_max.y, p.y),
                           std::max(data.bounds_max.z, p.z)};
    }
    return !manifold.vertices.empty();
}

}  // namespace

void Scene::prepare_shadow_maps()
{
    if (!m_shadow_caster)
        m_shadow_caster = std::make_unique<SceneShadowCaster>(*this);
    SceneShadowCaster& caster = *m_shadow_caster;
    resources::shadow_bounds_begin(caster);
    const bool has_bounds = collision_manifold && grow_bounds_by_manifold(caster.sun_shadow(), *collision_manifold);
    resources::shadow_bounds_finish(caster);
    resources::ShadowMapper& mapper = resources::shadow_mapper();
    if (!has_bounds) {
        // Without static collision the box stays inverted: there is nothing
        // to cover, and a light camera over it would project nonsense.
        if (mapper.scene == &caster)
            mapper.scene = nullptr;
        caster.set_shadow_map(nullptr, false);
        return;
    }
    // A map the device could not make or draw last time is tried again here.
    mapper.scene = &caster;
    mapper.recreate_locked();
}

bool Scene::casts_current_shadows() const
{
    return m_shadow_caster && resources::shadow_mapper().scene == m_shadow_caster.get();
}

}  // namespace zyn::scene
