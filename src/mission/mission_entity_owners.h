#pragma once
// The mission's answers to the scene's entities about their owners: each
// agent's time scale (agents are addressed by index) and the scene prop each
// mission object stands for. The agent and mission-object code write them
// as agents spawn and objects are placed; the scene reads them every frame.
// Contacts of ragdoll bones are kept until the agent code takes them.

#include <cstdint>
#include <vector>

#include "platform/physics/physics_world.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity_owners.h"

namespace zyn::mission {

// One contact of a ragdoll bone: the bone's body, the body it touched, the
// flag the agent code gave the bone, and the point.
struct RagdollContact {
    const platform::PhysicsBody* body = nullptr;
    const platform::PhysicsBody* other = nullptr;
    int32_t flag = 0;
    platform::PhysicsContactPoint point;
};

class MissionEntityOwners final : public scene::EntityOwners {
public:
    [[nodiscard]] float agent_time_scale(int32_t agent_index) const override;
    [[nodiscard]] const resources::ScenePropInstance* scene_prop_of_object(int32_t object_index) const override;
    // Kept until taken, at most kMaxRagdollContacts; further ones are dropped.
    void ragdoll_contact(const scene::RagdollBodyListener& listener, const platform::PhysicsBody& other,
                         const platform::PhysicsContactPoint& point) override;
    // The contacts since the last call, oldest first.
    [[nodiscard]] std::vector<RagdollContact> take_ragdoll_contacts();

    // A frame of a hundred lying ragdolls touches the ground at a few thousand points.
    static constexpr size_t kMaxRagdollContacts = 8192;

    // Negative indices are refused (false).
    bool set_agent_time_scale(int32_t agent_index, float scale);
    bool set_object_scene_prop(int32_t object_index, const resources::ScenePropInstance& prop);
    // A new mission: every agent at normal speed, no object a prop, no contacts.
    void clear();

private:
    std::vector<float> m_time_scales;                   // by agent index; 1 where unset
    std::vector<resources::ScenePropInstance> m_props;  // by object index; kind null where none
    std::vector<RagdollContact> m_ragdoll_contacts;
};

MissionEntityOwners& mission_entity_owners();

}  // namespace zyn::mission
