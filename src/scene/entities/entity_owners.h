#pragma once
// What entities ask of the objects that own them, which live above the
// scene (agents and mission objects of the mission): an agent's time scale,
// the scene prop a mission object stands for, and the contacts of ragdoll
// bones. The mission answers
// through this seam; without a mission every agent runs at normal speed
// and no entity stands for a scene prop.

#include <cstdint>

#include "core/seam.h"

namespace zyn::platform {
class PhysicsBody;
struct PhysicsContactPoint;
}  // namespace zyn::platform
namespace zyn::resources {
struct ScenePropInstance;
}

namespace zyn::scene {

class RagdollBodyListener;

class EntityOwners {
public:
    virtual ~EntityOwners() = default;
    // The factor by which an agent's entity scales its frame time; 1 for an unknown agent.
    [[nodiscard]] virtual float agent_time_scale(int32_t agent_index) const;
    // The scene prop the mission object stands for; null when it is none.
    [[nodiscard]] virtual const resources::ScenePropInstance* scene_prop_of_object(int32_t object_index) const;
    // A bone of a lying ragdoll touches another body (after a physics step):
    // the listener holds the bone's body and the agent code's flag.
    virtual void ragdoll_contact(const RagdollBodyListener& listener, const platform::PhysicsBody& other,
                                 const platform::PhysicsContactPoint& point);
};

core::Seam<EntityOwners>& entity_owners_seam();
EntityOwners& entity_owners();
void set_entity_owners(EntityOwners* owners);  // null restores the default

}  // namespace zyn::scene
