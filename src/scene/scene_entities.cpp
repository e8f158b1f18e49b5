// The scene's entities, particle systems and lights: making, finding and
// removing them, and emptying the scene.

#include <algorithm>
#include <cmath>
#include <utility>

#include "config/campaign_settings.h"
#include "core/log/log.h"
#include "core/math/light.h"
#include "resources/bodies/body.h"
#include "resources/bodies/manifold.h"
#include "resources/resource_manager.h"
#include "scene/entities/entity.h"
#include "scene/entities/particle_system.h"
#include "scene/physics/physics_bridge.h"
#include "scene/scene.h"
#include "scene/terrain/terrain_grid.h"

namespace zyn::scene {

namespace {

// The density is 3 / end, so these bounds bite when the end is nearer than about 3.2 units or
// farther than 3000.
constexpr float kMinFogDensity = 0.001f;
constexpr float kMaxFogDensity = 0.95f;

// Removes the entity's owning pointer from the list; null when it is not there.
std::unique_ptr<Entity> take_from(std::vector<std::unique_ptr<Entity>>& list, const Entity& entity)
{
    auto it = std::find_if(list.begin(), list.end(),
                           [&entity](const std::unique_ptr<Entity>& held) { return held.get() == &entity; });
    if (it == list.end())
        return nullptr;
    // The pointer is moved out before the erase, which would otherwise delete the entity. The
    // later entries shift down one place, so the list keeps its order.
    std::unique_ptr<Entity> taken = std::move(*it);
    list.erase(it);
    return taken;
}

}  // namespace

// The cell arrays keep their size, so the scene can be filled again without another init_grid.
void Scene::clear()
{
    clear_entities();
    clear_grid();
    collision_manifold.reset();
    // Only the link is dropped, not the mesh. The cells' pointers to its faces already went with
    // clear_grid.
    ai_mesh = nullptr;
    terrain_grid.reset();
    environment.shadow_ready = false;
}

void Scene::clear_entities()
{
    // These three hold plain pointers to entities about to be deleted, so they are emptied first.
    flora_entities.clear();
    sky_entity = nullptr;
    flora_substitute = nullptr;
    // Entities leave their links first, so no teardown finds a parent or a
    // grid registration that is already gone.
    for (auto* list : {&entities, &pending_entities}) {
        for (const std::unique_ptr<Entity>& entity : *list) {
            entity->parent = nullptr;
            unlink_entity(*entity);
        }
    }
    entities.clear();
    pending_entities.clear();
    entity_map.clear();
    lights.clear();
    clear_particle_systems();
    // Ids start again here, so an id kept from before the clear can name a different entity
    // afterwards.
    next_entity_id = 1;
}

void Scene::clear_particle_systems()
{
    particle_systems.clear();
    // The live count indexes the list in create_particle_system and add_particle_system, so it
    // must never exceed the list's size.
    live_particle_systems = 0;
}

Entity* Scene::add_entity()
{
    auto entity = std::make_unique<Entity>();
    entity->id = next_entity_id++;
    entity->scene = this;
    // Taken before the move below, which leaves the local pointer null.
    Entity* added = entity.get();
    pending_entities.push_back(std::move(entity));
    entity_map.emplace(added->id, added);
    return added;
}

// The released entity still carries its old id and scene pointer; adopt_entity overwrites both.
std::unique_ptr<Entity> Scene::release_entity(Entity& entity) { return detach_entity(entity); }

// Null gives null. An entity released as id 7 while the next id is 12 comes back as 12, and a
// search for 7 finds nothing. Grid links, the parent links of other entities and the flora or sky
// role are not restored here.
Entity* Scene::adopt_entity(std::unique_ptr<Entity> entity)
{
    if (!entity)
        return nullptr;
    entity->id = next_entity_id++;
    entity->scene = this;
    Entity* added = entity.get();
    pending_entities.push_back(std::move(entity));
    entity_map.emplace(added->id, added);
    return added;
}

Entity* Scene::add_flora_entity()
{
    Entity* entity = add_entity();
    flora_entities.push_back(entity);
    entity->set_forced_lod(config::settings::flora.iFloraLod);
    return entity;
}

void Scene::refresh_flora_lod()
{
    for (Entity* entity : flora_entities)
        entity->set_forced_lod(config::settings::flora.iFloraLod);
}

// Finds pending entities too, since the map gets its entry as soon as an entity is added or
// adopted.
Entity* Scene::find_entity(int32_t id) const
{
    auto it = entity_map.find(id);
    return it == entity_map.end() ? nullptr : it->second;
}

void Scene::remove_entity(int32_t id)
{
    Entity* entity = find_entity(id);
    // The lines below use the pointer unchecked, so they rely on fatal_error not returning.
    if (!entity)
        core::fatal_error("unable to remove entity %d \n", id);
    std::unique_ptr<Entity> removed = detach_entity(*entity);
    removed.reset();
}

// Drops every reference to the entity before giving up its ownership. Returns null when neither
// list holds it.
std::unique_ptr<Entity> Scene::detach_entity(Entity& entity)
{
    if (sky_entity == &entity)
        sky_entity = nullptr;
    if (flora_substitute == &entity)
        flora_substitute = nullptr;
    std::erase(flora_entities, &entity);
    forget_parent_links(entity);
    // The physics body stays in the static bodies (the scene owns it); it
    // no longer belongs to an entity.
    if (entity.physics_body)
        entity.physics_body->set_owner(-1);
    // The rigid body does not travel with the entity: after release_entity and adopt_entity it has
    // none until one is made again.
    if (entity.rigid_body) {
        (void)physics_bridge().remove_rigid_body(entity.rigid_body);
        entity.rigid_body = nullptr;
    }
    // The cell registrations come from this scene's pool, so they go back before the entity
    // leaves.
    unlink_entity(entity);
    entity_map.erase(entity.id);
    std::unique_ptr<Entity> taken = take_from(entities, entity);
    if (!taken)
        taken = take_from(pending_entities, entity);
    return taken;
}

// Children are not removed with their parent, they only lose the link. Each call walks both lists
// in full.
void Scene::forget_parent_links(const Entity& entity)
{
    for (auto* list : {&entities, &pending_entities}) {
        for (const std::unique_ptr<Entity>& other : *list) {
            if (other->parent == &entity)
                other->parent = nullptr;
        }
    }
}

// The first live_particle_systems entries run and the rest are kept for reuse. With 5 systems and
// 3 live, this returns entry 3 and the live count becomes 4.
ParticleSystem* Scene::create_particle_system()
{
    if (live_particle_systems < static_cast<int32_t>(particle_systems.size()))
        return particle_systems[static_cast<size_t>(live_particle_systems++)].get();
    particle_systems.push_back(std::make_unique<ParticleSystem>(particle_clock));
    ++live_particle_systems;
    return particle_systems.back().get();
}

void Scene::add_particle_system(std::unique_ptr<ParticleSystem> system)
{
    // The kept instance at the live border moves behind the new one.
    particle_systems.push_back(std::move(system));
    // With 2 live of 4, the new system lands at entry 4 and trades places with entry 2. With no
    // kept instance the border is the new entry itself and nothing moves.
    std::swap(particle_systems[static_cast<size_t>(live_particle_systems)], particle_systems.back());
    ++live_particle_systems;
}

int32_t Scene::compact_particle_systems()
{
    // Counts every system as live again, so a kept one that has something to emit rejoins the live
    // part.
    live_particle_systems = static_cast<int32_t>(particle_systems.size());
    int32_t i = 0;
    while (i < live_particle_systems) {
        const ParticleSystem& system = *particle_systems[static_cast<size_t>(i)];
        if (system.emit_remaining <= 0 && system.particles.empty()) {
            // The system swapped in from the end is unchecked, so i stays. With A and C finished,
            // A B C becomes C B A, then B C A, and 1 is returned. The order of the live systems
            // can change.
            --live_particle_systems;
            std::swap(particle_systems[static_cast<size_t>(i)],
                      particle_systems[static_cast<size_t>(live_particle_systems)]);
        } else {
            ++i;
        }
    }
    return live_particle_systems;
}

core::Light* Scene::add_light(std::unique_ptr<core::Light> light)
{
    // The list holds pointers, so the returned address stays valid while the list grows, until the
    // light is removed or the entities are cleared.
    lights.push_back(std::move(light));
    return lights.back().get();
}

void Scene::remove_light(const core::Light* light)
{
    std::erase_if(lights, [light](const std::unique_ptr<core::Light>& held) { return held.get() == light; });
}

const core::Light* Scene::find_sun_light() const
{
    for (const std::unique_ptr<core::Light>& light : lights) {
        if (light->kind == core::kLightDirectional && !(light->flags & core::kLightFill))
            return light.get();
    }
    return nullptr;
}

const core::Light* Scene::find_fill_light() const
{
    for (const std::unique_ptr<core::Light>& light : lights) {
        if (light->kind == core::kLightDirectional && (light->flags & core::kLightFill))
            return light.get();
    }
    return nullptr;
}

void Scene::set_fog(float start, float end, uint32_t color)
{
    environment.fog_start = start;
    environment.fog_end = end;
    environment.fog_color = color;
    environment.fog_on = true;
    // The end alone sets the density: 300 gives 0.01, 2 would give 1.5 and is held at 0.95, and
    // 6000 is raised to 0.001.
    environment.fog_density = std::clamp(3.0f / end, kMinFogDensity, kMaxFogDensity);
}

int32_t Scene::request_textures()
{
    if (!resources::resource_manager().ondemand_enabled)
        return 0;
    int32_t requests = 0;
    for (auto* list : {&entities, &pending_entities}) {
        for (const std::unique_ptr<Entity>& entity : *list)
            requests += entity->count_pending_textures();
    }
    return requests;
}

}  // namespace zyn::scene
