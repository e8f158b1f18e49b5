#pragma once
// What the trigger being handled refers to, by its (negative) trigger code:
// the entity, mesh and mesh set that a scene prop, agent, item or missile
// trigger acts on, and the weapon class of an agent's item. Every other code
// answers null or -1. The code that fires a trigger fills the trigger
// context (script/triggers/trigger_context.h) and the running mission's
// launching missile first; these only read them and the mission's records.

#include <cstdint>

namespace zyn::resources {
class Mesh;
class MetaMesh;
}  // namespace zyn::resources
namespace zyn::scene {
class Entity;
}

namespace zyn::operations {

[[nodiscard]] scene::Entity* get_trigger_target_entity(int32_t trigger_code);
[[nodiscard]] resources::Mesh* get_trigger_target_mesh(int32_t trigger_code);
[[nodiscard]] resources::MetaMesh* get_trigger_target_mesh_set(int32_t trigger_code);
// Codes -50 and -51 only, while the context's item slot is not negative and
// its agent lives; -1 otherwise and for an empty slot.
[[nodiscard]] int32_t get_trigger_target_weapon_class(int32_t trigger_code);

}  // namespace zyn::operations
