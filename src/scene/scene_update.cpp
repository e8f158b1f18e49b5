// The scene's frame: new entities admitted, parents followed, every entity
// and particle system updated, moved bodies placed in the grid again, and
// the skeleton jobs of the task pool waited for before anyone reads bones.

#include <utility>

#include "core/tasks/task_pool.h"
#include "resources/bodies/body.h"
#include "scene/entities/entity.h"
#include "scene/entities/particle_system.h"
#include "scene/scene.h"

namespace zyn::scene {

void Scene::update(float dt)
{
    core::TaskPool& pool = core::task_pool();
    pool.begin();

    // Admission: an entity made during the last frame joins the update. One
    // with a body enters the object grid here, whatever set its frame: only
    // a body that moves later is linked again below, so an entity placed
    // once (set_frame_scaled leaves no moved flag) would never be found.
    for (std::unique_ptr<Entity>& entity : pending_entities) {
        entity->previous_frame = entity->frame;
        if (entity->collision_body) {
            entity->sync_bounds_from_body();
            unlink_entity(*entity);
            link_entity(*entity);
        } else {
            entity->grid_box_min = entity->frame.origin;
            entity->grid_box_max = entity->frame.origin;
        }
        entities.push_back(std::move(entity));
    }
    pending_entities.clear();

    const core::Vec3 camera = camera_position.to_vec3();
    // Entities made by the updates below wait in the pending list, so these
    // walks see only the admitted ones; index loops keep them safe anyway.
    for (size_t i = 0; i < entities.size(); ++i)
        entities[i]->follow_parent(dt);
    for (size_t i = 0; i < entities.size(); ++i)
        entities[i]->update(dt, camera);
    for (size_t i = 0; i < entities.size(); ++i) {
        Entity& entity = *entities[i];
        if (entity.collision_body && (entity.body_moved || entity.body_moved_last_frame)) {
            unlink_entity(entity);
            link_entity(entity);
        }
    }

    core::Position identity;
    identity.set_identity();
    for (const std::unique_ptr<ParticleSystem>& system : particle_systems)
        system->update(dt, identity, camera);

    pool.wait_all();
    compact_particle_systems();
}

}  // namespace zyn::scene
