#include "operations/checks/trigger_targets.h"

#include "mission/agent/agent.h"
#include "mission/missiles/missile.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "operations/mission/mission_operands.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity.h"
#include "script/items/item_kind.h"
#include "script/triggers/trigger_context.h"

namespace zyn::operations {

namespace {

// The trigger codes that name a target, grouped by what they act on.
enum TargetKind {
    kNoTarget,
    kMissionObject,    // -104, -101: the mission's current trigger object, the missile being launched
    kScenePropMeshes,  // -100, -76, -48..-42: a scene prop instance and its own meshes
    kScenePropItem,    // -40: a scene prop instance with the Game's current mesh
    kMeshOnly,         // -70: the Game's current mesh
    kAgent,            // -51: an agent
    kAgentItem,        // -50: an agent (or a scene prop instance) with the Game's current mesh
};

TargetKind target_kind(int32_t code)
{
    switch (code) {
    case -104:
    case -101:
        return kMissionObject;
    case -100:
    case -76:
        return kScenePropMeshes;
    case -40:
        return kScenePropItem;
    case -70:
        return kMeshOnly;
    case -51:
        return kAgent;
    case -50:
        return kAgentItem;
    default:
        return code >= -48 && code <= -42 ? kScenePropMeshes : kNoTarget;
    }
}

// The missile whose launch trigger runs.
scene::Entity* trigger_object_entity()
{
    const mission::Mission* m = running_mission();
    return m != nullptr && m->launching_missile != nullptr ? m->launching_missile->entity : nullptr;
}

// The entity of the context's scene prop instance, while it is live.
scene::Entity* trigger_scene_prop_entity()
{
    mission::Mission* m = running_mission();
    const int32_t id = script::trigger_context().current_object;
    return m != nullptr && m->is_live_mission_object(id) ? m->get_mission_object(id).entity : nullptr;
}

// The entity of the context's agent, while it is live.
scene::Entity* trigger_agent_entity()
{
    mission::Mission* m = running_mission();
    const int32_t id = script::trigger_context().current_agent;
    return m != nullptr && m->is_live_agent(id) ? m->get_agent(id).entity : nullptr;
}

resources::Mesh* first_mesh_of(const scene::Entity* entity)
{
    return entity == nullptr || entity->meshes.empty() ? nullptr : entity->meshes.front().get();
}

resources::MetaMesh* first_mesh_set_of(const scene::Entity* entity)
{
    return entity == nullptr || entity->meta_meshes.empty() ? nullptr : entity->meta_meshes.front().get();
}

}  // namespace

scene::Entity* get_trigger_target_entity(int32_t trigger_code)
{
    switch (target_kind(trigger_code)) {
    case kMissionObject:
        return trigger_object_entity();
    case kScenePropMeshes:
    case kScenePropItem:
        return trigger_scene_prop_entity();
    case kAgent:
        return trigger_agent_entity();
    case kAgentItem:
        if (scene::Entity* entity = trigger_agent_entity())
            return entity;
        return trigger_scene_prop_entity();
    default:
        return nullptr;
    }
}

resources::Mesh* get_trigger_target_mesh(int32_t trigger_code)
{
    switch (target_kind(trigger_code)) {
    case kScenePropMeshes:
        return first_mesh_of(trigger_scene_prop_entity());
    case kScenePropItem:
    case kMeshOnly:
    case kAgentItem:
        return script::trigger_context().current_mesh;
    default:
        return nullptr;
    }
}

resources::MetaMesh* get_trigger_target_mesh_set(int32_t trigger_code)
{
    switch (target_kind(trigger_code)) {
    case kMissionObject:
    case kScenePropItem:
    case kAgent:
    case kAgentItem:
        return script::trigger_context().current_meta_mesh;
    case kScenePropMeshes:
        return first_mesh_set_of(trigger_scene_prop_entity());
    default:
        return nullptr;
    }
}

int32_t get_trigger_target_weapon_class(int32_t trigger_code)
{
    if (trigger_code != -50 && trigger_code != -51)
        return -1;
    const script::TriggerContext& context = script::trigger_context();
    const mission::Mission* m = running_mission();
    const int32_t slot = context.current_weapon_slot;
    if (m == nullptr || slot < 0 || slot >= mission::kAgentItemSlotCount || !m->is_live_agent(context.current_agent))
        return -1;
    const script::ItemKind* kind = m->get_agent(context.current_agent).items[static_cast<size_t>(slot)].find_kind();
    return kind != nullptr ? kind->get_weapon_class() : -1;
}

}  // namespace zyn::operations
