// Flora with a collision body: each placed tree or bush gets a copy of its
// variation's body in the scene's physics, and a sound occluder that muffles
// less than a wall.

#include <memory>

#include "core/math/position.h"
#include "resources/bodies/body.h"
#include "scene/physics/scene_static_collision.h"
#include "scene/scene.h"
#include "scene/terrain/terrain_generator.h"
#include "scene/terrain/terrain_scene_target.h"
#include "script/records/flora_kind.h"

namespace zyn::scene {

namespace {

constexpr uint32_t kFloraBodyFlag = 0x200;  // what flora bodies are to the queries that skip them
constexpr float kFloraSoundOcclusion = 0.5f;

}  // namespace

void TerrainGenerator::build_flora_bodies(FloraList& list, bool with_physics)
{
    // The scene cannot give bodies back: they are made once per generation.
    const bool make_bodies = with_physics && !flora_meshes.bodies_built;
    for (FloraInstance& instance : list.instances) {
        // Kinds without variations are never placed: they are skipped, with a
        // warning, when chosen or added.
        const script::FloraVariation* variation = flora_instance_variation(instance);
        if (!variation || !make_bodies || !variation->body_shape || !m_scene)
            continue;
        std::unique_ptr<resources::Body> body = variation->body_shape->clone();
        body->scale(instance.scale);
        body->set_frame(instance.frame);
        if (!(script::flora_kinds()[static_cast<size_t>(instance.kind)].flags & kFloraOnPlane))
            body->add_flags(kFloraBodyFlag, false);
        // The body's own points carry the scale already.
        (void)create_entity_sound_geometry(*body, instance.frame, core::Vec3{1.0f, 1.0f, 1.0f}, kFloraSoundOcclusion);
        (void)m_scene->scene().add_physics_body(std::move(body), instance.frame, false);
    }
}

}  // namespace zyn::scene
