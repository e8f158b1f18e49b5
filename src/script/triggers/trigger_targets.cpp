#include "script/triggers/trigger_targets.h"

#include "script/interpreter/script_host.h"
#include "script/triggers/trigger_context.h"

namespace zyn::script {

namespace {

// The trigger codes that name a target, grouped by what they act on.
enum TargetKind {
    kNoTarget,
    kMissionObject,      // -104, -101: the Mission's current trigger object
    kScenePropMeshes,    // -100, -76, -48..-42: a scene prop instance and its own meshes
    kScenePropItem,      // -40: a scene prop instance with the Game's current mesh
    kMeshOnly,           // -70: the Game's current mesh
    kAgent,              // -51: an agent
    kAgentItem,          // -50: an agent (or a scene prop instance) with the Game's current mesh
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

}  // namespace

scene::Entity* get_trigger_target_entity(int32_t trigger_code)
{
    ScriptHost& host = script_host();
    switch (target_kind(trigger_code)) {
    case kMissionObject:
        return host.trigger_object_entity();
    case kScenePropMeshes:
    case kScenePropItem:
        return host.trigger_scene_prop_entity();
    case kAgent:
        return host.trigger_agent_entity();
    case kAgentItem:
        if (scene::Entity* entity = host.trigger_agent_entity())
            return entity;
        return host.trigger_scene_prop_entity();
    default:
        return nullptr;
    }
}

resources::Mesh* get_trigger_target_mesh(int32_t trigger_code)
{
    ScriptHost& host = script_host();
    switch (target_kind(trigger_code)) {
    case kScenePropMeshes: {
        scene::Entity* entity = host.trigger_scene_prop_entity();
        return entity != nullptr ? host.first_mesh_of(entity) : nullptr;
    }
    case kScenePropItem:
    case kMeshOnly:
    case kAgentItem:
        return trigger_context().current_mesh;
    default:
        return nullptr;
    }
}

resources::MetaMesh* get_trigger_target_mesh_set(int32_t trigger_code)
{
    ScriptHost& host = script_host();
    switch (target_kind(trigger_code)) {
    case kMissionObject:
    case kScenePropItem:
    case kAgent:
    case kAgentItem:
        return trigger_context().current_meta_mesh;
    case kScenePropMeshes: {
        scene::Entity* entity = host.trigger_scene_prop_entity();
        return entity != nullptr ? host.first_mesh_set_of(entity) : nullptr;
    }
    default:
        return nullptr;
    }
}

int32_t get_trigger_target_weapon_class(int32_t trigger_code)
{
    if (trigger_code != -50 && trigger_code != -51)
        return -1;
    return script_host().trigger_weapon_class();
}

}  // namespace zyn::script
