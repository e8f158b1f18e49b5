// The scene's frame: new entities admitted, parents followed, every entity
// and particle system updated, moved bodies placed in the grid again, and
// the skeleton jobs of the task pool waited for before anyone reads bones.

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/tasks/task_pool.h"
#include "resources/bodies/body.h"
#include "scene/entities/entity.h"
#include "scene/entities/entity_animator.h"
#include "scene/entities/particle_system.h"
#include "scene/scene.h"

namespace zyn::scene {

namespace {

// Whether the entity's links lie in exactly the cells its grid box covers
// now. Linking makes one link per cell of that rectangle, so the links
// cover the same cells when there are as many of them and each lies in it.
bool links_cover_grid_box(const Scene& scene, const Entity& entity)
{
    const GridCellIndex low = scene.cell_of_point(entity.grid_box_min.to_vec3());
    const GridCellIndex high = scene.cell_of_point(entity.grid_box_max.to_vec3());
    const int64_t columns = std::max(0, high.x - low.x + 1);
    const int64_t rows = std::max(0, high.y - low.y + 1);
    int64_t left = columns * rows;
    for (const EntityCellRef* ref = entity.cell_refs; ref != nullptr; ref = ref->next) {
        if (ref->cell_x < low.x || ref->cell_x > high.x || ref->cell_y < low.y || ref->cell_y > high.y)
            return false;
        --left;
    }
    return left == 0;
}

// A moved body's entity is placed in the grid again. Most stay within the
// cells they were in: their links keep their places, and already carry the
// new box (the body's bounds write it into them with the entity's, so no
// cold link is written here again). Only the order of the links in a cell
// differs from unlinking and linking again, and no query depends on it
// (they order what they find by entity id).
void place_moved_entity(Scene& scene, Entity& entity)
{
    if (!links_cover_grid_box(scene, entity)) {
        scene.unlink_entity(entity);
        scene.link_entity(entity);
    }
}

}  // namespace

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
    // What an entity's update reads is asked for in stages, each an entity
    // nearer than the one before: the entity's record, its animator, the
    // skeleton animator's record, then its channels and bones. Each stage
    // reads only what the one before fetched, and the bones arrive while
    // the entity before updates.
    for (size_t i = 0; i < entities.size(); ++i) {
        if (i + 4 < entities.size())
            entities[i + 4]->prefetch_record();
        if (i + 3 < entities.size() && entities[i + 3]->animator)
            __builtin_prefetch(entities[i + 3]->animator.get());
        if (i + 2 < entities.size() && entities[i + 2]->animator)
            entities[i + 2]->animator->prefetch_record();
        if (i + 1 < entities.size() && entities[i + 1]->animator)
            entities[i + 1]->animator->prefetch_update();
        entities[i]->update(dt, camera);
    }
    for (size_t i = 0; i < entities.size(); ++i) {
        Entity& entity = *entities[i];
        if (entity.collision_body && (entity.body_moved || entity.body_moved_last_frame))
            place_moved_entity(*this, entity);
    }

    core::Position identity;
    identity.set_identity();
    for (const std::unique_ptr<ParticleSystem>& system : particle_systems)
        system->update(dt, identity, camera);

    pool.wait_all();
    compact_particle_systems();
}

}  // namespace zyn::scene
