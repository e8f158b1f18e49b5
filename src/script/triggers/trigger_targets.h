#pragma once
// What the trigger being handled refers to, by its (negative) trigger code:
// the entity, mesh and mesh set that a scene prop, agent, item or mission
// object trigger acts on, and the weapon class of an agent's item. Every
// other code answers null or -1. The Game and the Mission fill the current
// trigger's fields before they fire the trigger; these only read them.

#include <cstdint>

namespace zyn::resources {
class Mesh;
class MetaMesh;
}  // namespace zyn::resources
namespace zyn::scene { class Entity; }

namespace zyn::script {

[[nodiscard]] scene::Entity* get_trigger_target_entity(int32_t trigger_code);
[[nodiscard]] resources::Mesh* get_trigger_target_mesh(int32_t trigger_code);
[[nodiscard]] resources::MetaMesh* get_trigger_target_mesh_set(int32_t trigger_code);
// Codes -50 and -51 only; -1 otherwise and for an empty slot.
[[nodiscard]] int32_t get_trigger_target_weapon_class(int32_t trigger_code);

}  // namespace zyn::script
