#pragma once
// The mission's answers to the scene's entities about their owners: each
// agent's time scale (agents are addressed by index) and the scene prop each
// mission object stands for. The agent and mission-object code write them
// as agents spawn and objects are placed; the scene reads them every frame.

#include <cstdint>
#include <vector>

#include "resources/meta_mesh.h"
#include "scene/entity_owners.h"

class MissionEntityOwners final : public EntityOwners {
public:
    [[nodiscard]] float agent_time_scale(int32_t agent_index) const override;
    [[nodiscard]] const ScenePropInstance* scene_prop_of_object(int32_t object_index) const override;

    // Negative indices are refused (false).
    bool set_agent_time_scale(int32_t agent_index, float scale);
    bool set_object_scene_prop(int32_t object_index, const ScenePropInstance& prop);
    // A new mission: every agent at normal speed, no object a prop.
    void clear();

private:
    std::vector<float> m_time_scales;  // by agent index; 1 where unset
    std::vector<ScenePropInstance> m_props;  // by object index; kind null where none
};

MissionEntityOwners& mission_entity_owners();
