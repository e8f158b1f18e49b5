// The extension set's operations on an agent's body in the scene: the prop
// it stands on, its entity's level-of-detail field and fades, the vertex
// animations and visibility of the meta meshes its figure hangs in its
// slots, its forward speed, and the navigation face under it.

#include <cmath>

#include "core/math/numeric_helpers.h"
#include "extension/extension_families.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "operations/agents/agent_operands.h"
#include "operations/operand_values.h"
#include "resources/characters/agent_visual.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity.h"
#include "scene/navigation/nav_face.h"

namespace zyn::extension {

namespace {

using mission::Agent;
using operations::get_agent_operand;
using operations::is_within;

constexpr int64_t kEntityFieldEnd = 6;           // scripts give the entity field 0..5
constexpr uint32_t kMeshShown = 0xFFFF;          // drawn in every pass
constexpr uint32_t kMeshShownInNoPass = 0x2000;  // kept only for a pass nothing draws
// The gait bits of a horse's movement flags that a spur and a rein-in set.
constexpr uint32_t kHorseSpurred = 0x10;
constexpr uint32_t kHorseReinedIn = 0x20;
constexpr float kMillisecond = 0.001f;

// The scene prop the agent stands on: its ground names an entity that a
// mission object of a scene prop kind owns.
void store_ground_prop(script::OperationCall& call)
{
    const Agent* agent = get_agent_operand(call, 1);
    if (agent == nullptr)
        return;
    const mission::Mission& m = *operations::running_mission();
    const scene::Entity* ground = agent->get_ground_entity();
    int32_t prop = -1;
    if (ground != nullptr && ground->kind == scene::kMissionObjectEntityKind &&
        m.is_live_mission_object(ground->owner_index) && m.get_mission_object(ground->owner_index).is_scene_prop())
        prop = ground->owner_index;
    call.store_int(prop);
}

// The four bits of the flag word that force a level of detail: the value
// stored is that level + 1, 0 leaving the choice to the distance.
void set_entity_field(script::OperationCall& call)
{
    Agent* agent = get_agent_operand(call, 0);
    if (agent != nullptr && agent->entity != nullptr && is_within(call.values[1], 0, kEntityFieldEnd))
        agent->entity->set_forced_lod(call.ints[1] - 1);
}

// The meta mesh in the figure's slot that operand i names; null (silently)
// for a slot out of range or empty, and for an agent without a figure.
resources::MetaMesh* get_slot_mesh(const script::OperationCall& call, int32_t agent_operand, int32_t slot_operand)
{
    Agent* agent = get_agent_operand(call, agent_operand);
    if (agent == nullptr || agent->visual == nullptr)
        return nullptr;
    const uint32_t slot = static_cast<uint32_t>(call.ints[slot_operand]);
    if (slot >= static_cast<uint32_t>(resources::kVisualSlotCount))
        return nullptr;
    return agent->visual->slots[slot].mesh;
}

void set_mesh_anim_time(script::OperationCall& call)
{
    if (resources::MetaMesh* mesh = get_slot_mesh(call, 0, 1))
        mesh->set_vertex_anim_time(static_cast<float>(call.ints[2]));
}

void set_mesh_visible(script::OperationCall& call)
{
    if (resources::MetaMesh* mesh = get_slot_mesh(call, 0, 1))
        mesh->set_visibility_mask(call.ints[2] != 0 ? kMeshShown : kMeshShownInNoPass);
}

template <resources::VertexAnimMode Mode>
void start_mesh_anim(script::OperationCall& call)
{
    if (resources::MetaMesh* mesh = get_slot_mesh(call, 0, 1))
        mesh->start_vertex_anim(static_cast<float>(call.ints[2]), static_cast<float>(call.ints[3]), Mode,
                                static_cast<float>(call.ints[4]) * kMillisecond);
}

void store_mesh_anim_progress(script::OperationCall& call)
{
    if (const resources::MetaMesh* mesh = get_slot_mesh(call, 1, 2))
        call.store(core::truncate_float_to_int64(mesh->get_vertex_anim_progress() * 100.0f));
}

void store_mesh_anim_time(script::OperationCall& call)
{
    if (const resources::MetaMesh* mesh = get_slot_mesh(call, 1, 2))
        call.store(core::round_to_int64(mesh->get_vertex_anim_time()));
}

// A horse's gait follows the speed's sign: spurred on forward, reined in backward.
void set_forward_speed(script::OperationCall& call)
{
    Agent* agent = get_agent_operand(call, 0);
    if (agent == nullptr)
        return;
    agent->local_speed[1] = static_cast<float>(call.ints[1]) / 100.0f;
    if (agent->is_human())
        return;
    agent->movement_flags &= ~(kHorseSpurred | kHorseReinedIn);
    if (call.ints[1] > 0)
        agent->movement_flags |= kHorseSpurred;
    else if (call.ints[1] < 0)
        agent->movement_flags |= kHorseReinedIn;
}

void store_nav_face_group(script::OperationCall& call)
{
    Agent* agent = get_agent_operand(call, 1);
    if (agent == nullptr)
        return;
    const scene::NavFace* face = agent->update_nav_face();
    call.store_int(face != nullptr ? face->group : -1);
}

// The entity turns transparent (or opaque) over the fixed-point seconds and
// stays so: the agent keeps its entity.
template <bool FadeOut>
void fade_agent(script::OperationCall& call)
{
    Agent* agent = get_agent_operand(call, 0);
    if (agent != nullptr && agent->entity != nullptr)
        operations::running_mission()->fade_entity_in_place(*agent->entity,
                                                            operations::from_fixed_point(call.values[1]), FadeOut);
}

constexpr operations::OperationEntry kAgentBodyOperationsTable[] = {
    {script::kOpStoreAgentGroundProp, store_ground_prop},
    {script::kOpSetAgentEntityField, set_entity_field},
    {script::kOpSetAgentMeshAnimTime, set_mesh_anim_time},
    {script::kOpSetAgentMeshVisible, set_mesh_visible},
    {script::kOpStartAgentMeshAnim, start_mesh_anim<resources::VertexAnimMode::once>},
    {script::kOpLoopAgentMeshAnim, start_mesh_anim<resources::VertexAnimMode::looping>},
    {script::kOpStoreAgentMeshAnimProgress, store_mesh_anim_progress},
    {script::kOpStoreAgentMeshAnimTime, store_mesh_anim_time},
    {script::kOpSetForwardSpeed, set_forward_speed},
    {script::kOpStoreAgentNavGroup, store_nav_face_group},
    {script::kOpFadeInAgent, fade_agent<false>},
    {script::kOpFadeOutAgent, fade_agent<true>},
};
static_assert(operations::entries_match(kAgentBodyOperationsTable, kAgentBodyOpcodes));

}  // namespace

std::span<const operations::OperationEntry> agent_body_operations() { return kAgentBodyOperationsTable; }

}  // namespace zyn::extension
