// Scene props an agent uses: whether it can reach one (its reach around
// the eyes touches the prop, nobody stands on it and, for the player, no
// wall or other prop lies between), and the change of the prop in use,
// which runs the old prop kind's stop triggers and the new one's start
// triggers.

#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"
#include "scene/entities/entity.h"
#include "script/records/scene_prop_kind.h"

namespace zyn::mission {

namespace {

constexpr float kPropReach = 2.7f;        // metres around the eyes, times the agent's scale
constexpr uint32_t kBodyNotUsable = 0x2;  // a prop body with it cannot be used
constexpr uint64_t kPropTypeMask = 0xFF;
constexpr uint64_t kPropTypeAlwaysReachable = 11;  // no line of sight needed
constexpr int32_t kPropUseStopTrigger = -48;
constexpr int32_t kPropUseStartTrigger = -47;

// The body of the object's entity (its own collision body, else the one in
// the scene's bodies) when it can be used; null otherwise.
resources::Body* usable_prop_body(const Mission& m, int32_t object)
{
    if (!m.is_live_mission_object(object))
        return nullptr;
    const scene::Entity* entity = m.get_mission_object(object).entity;
    if (!entity)
        return nullptr;
    resources::Body* body = entity->collision_body ? entity->collision_body.get() : entity->physics_body;
    return body && (body->flags & kBodyNotUsable) == 0 ? body : nullptr;
}

// The prop kind's triggers of the code, with the agent and the object in registers 0 and 1.
void run_prop_use_triggers(Mission& m, int32_t agent, int32_t object, int32_t code)
{
    if (!m.is_live_mission_object(object))
        return;
    const MissionObject& prop = m.get_mission_object(object);
    if (!prop.is_scene_prop() || !prop.has_valid_prop_kind())
        return;
    core::ScriptRegisters& registers = core::script_registers();
    registers.registers[0] = agent;
    registers.registers[1] = object;
    script::SimpleTriggerList& triggers = prop.get_kind().triggers;
    for (int32_t i = 0; i < triggers.count(); ++i)
        triggers.get(i).run(code);
}

}  // namespace

bool Agent::can_reach_scene_prop(int32_t object) const
{
    const Mission& m = *mission();
    // Both need a collision body, the prop's a usable one.
    if (!entity || !entity->collision_body)
        return false;
    resources::Body* body = usable_prop_body(m, object);
    if (!body)
        return false;
    // Within reach of the eyes.
    const core::Vec4 eyes = position + core::Vec4{0.0f, 0.0f, get_height(), 0.0f};
    resources::SphereBody reach(kPropReach * scale, eyes);
    if (resources::collide_bodies(reach, *body, 0, nullptr, false) == 0)
        return false;
    // Nobody may stand on it.
    if (m.is_agent_on_object(object))
        return false;
    // Some props are used without seeing them; the player must see the others.
    const MissionObject& target = m.get_mission_object(object);
    if (target.is_scene_prop() && target.has_valid_prop_kind() &&
        (target.get_kind().flags & kPropTypeMask) == kPropTypeAlwaysReachable)
        return true;
    if (m.player_agent != id())
        return true;
    const core::Vec4 centre = (body->get_min() + body->get_max()) * 0.5f;
    resources::Body* face = nullptr;
    scene::Entity* between = nullptr;
    m.find_nearest_body_on_segment(eyes, centre, face, between);
    return !face && (!between || between == m.get_mission_object(object).entity);
}

void Agent::set_used_scene_prop(int32_t object)
{
    // A client follows the server's word and runs nothing.
    if (!core::game_context().is_client() && object != used_prop) {
        Mission& m = *mission();
        run_prop_use_triggers(m, id(), used_prop, kPropUseStopTrigger);
        run_prop_use_triggers(m, id(), object, kPropUseStartTrigger);
    }
    used_prop = object;
}

}  // namespace zyn::mission
