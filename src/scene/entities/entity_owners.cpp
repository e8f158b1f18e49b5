/*
 * Gives the neutral answers used while no mission has registered its own owners object, and one
 * process-wide seam through which callers reach the current one.
 */
#include "scene/entities/entity_owners.h"

namespace zyn::scene {

float EntityOwners::agent_time_scale(int32_t) const { return 1.0f; }

const resources::ScenePropInstance* EntityOwners::scene_prop_of_object(int32_t) const { return nullptr; }

void EntityOwners::ragdoll_contact(const RagdollBodyListener&, const platform::PhysicsBody&,
                                   const platform::PhysicsContactPoint&)
{
}

core::Seam<EntityOwners>& entity_owners_seam()
{
    // Made before the seam that is handed it, so it outlives the seam at exit.
    static EntityOwners no_owners;
    static core::Seam<EntityOwners> seam("scene: entity owners", no_owners);
    return seam;
}

EntityOwners& entity_owners() { return entity_owners_seam().get(); }

void set_entity_owners(EntityOwners* owners) { entity_owners_seam().set(owners); }

namespace {

// Made now, so all_seams() lists it before any caller reaches it.
[[maybe_unused]] const bool g_seams_made = (entity_owners_seam(), true);

}  // namespace

}  // namespace zyn::scene
