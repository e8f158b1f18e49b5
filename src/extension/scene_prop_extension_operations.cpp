// The extension set's operations on scene props and the mission around
// them: the mission's switches, a prop's entity field, particle systems and
// the two values scripts keep on it, the particle systems of the running
// trigger's target, the campaign's cheat switch, a ray
// cast at the agents' bones, and groups of the navigation mesh moved whole.

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "campaign/game.h"
#include "config/application_settings.h"
#include "core/context/script_registers.h"
#include "core/math/position.h"
#include "extension/extension_families.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "operations/agents/agent_operands.h"
#include "operations/mission/mission_operands.h"
#include "operations/operand_values.h"
#include "operations/checks/trigger_targets.h"
#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity.h"
#include "scene/navigation/ai_mesh.h"

namespace zyn::extension {

namespace {

using operations::is_within;

constexpr int64_t kEntityFieldEnd = 6;  // scripts give the entity field 0..5
constexpr int32_t kAllParticleKinds = -1;
constexpr float kRayRadius = 0.0001f;
constexpr float kEndlessRay = 10000.0f;  // metres, for a length of 0
constexpr float kRayReachMargin = 5.0f;  // agents this much beyond the ray's length may still reach into it
constexpr size_t kMaxRayCandidates = 1024;
constexpr int32_t kBoneRegister = 0;

void set_mission_switch(script::OperationCall& call)
{
    mission::Mission* m = operations::running_mission();
    if (m != nullptr && is_within(call.values[0], 0, mission::kHudSwitchCount))
        m->hud_switches[static_cast<size_t>(call.values[0])] = call.values[1] != 0;
}

// The four bits of the flag word that force a level of detail: the value
// stored is that level + 1, 0 leaving the choice to the distance.
void set_prop_entity_field(script::OperationCall& call)
{
    mission::MissionObject* prop = operations::get_instance_operand(call.ints[0]);
    if (prop != nullptr && prop->entity != nullptr && is_within(call.values[1], 0, kEntityFieldEnd))
        prop->entity->set_forced_lod(call.ints[1] - 1);
}

template <size_t Value>
void set_prop_script_value(script::OperationCall& call)
{
    if (mission::MissionObject* prop = operations::get_instance_operand(call.ints[0]))
        prop->script_values[Value] = call.ints[1];
}

// Nothing outside cheat mode, nor without a campaign game.
void set_campaign_cheat_switch(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    if (config::settings::general.bCheatMode && game != nullptr)
        game->cheat_switch = call.values[0] != 0;
}

// From the running trigger's target: its mesh, else its mesh set, else its entity.
void remove_target_particles(script::OperationCall& call)
{
    const int32_t kind = call.operand_count() < 1 ? kAllParticleKinds : call.ints[0];
    if (resources::Mesh* mesh = operations::get_trigger_target_mesh(call.trigger_code))
        mesh->remove_particle_systems(kind);
    else if (resources::MetaMesh* mesh_set = operations::get_trigger_target_mesh_set(call.trigger_code))
        mesh_set->remove_particle_systems(kind);
    else if (scene::Entity* entity = operations::get_trigger_target_entity(call.trigger_code))
        entity->remove_particle_systems(kind);
}

void remove_prop_particles(script::OperationCall& call)
{
    mission::MissionObject* prop = operations::get_instance_operand(call.ints[0]);
    const int32_t kind = call.operand_count() < 2 ? kAllParticleKinds : call.ints[1];
    if (prop != nullptr && prop->entity != nullptr)
        prop->entity->remove_particle_systems(kind);
}

struct RayCandidate {
    float distance;
    bool horse;
    int32_t agent;
};

// A thin capsule along the ray frame's forward axis against the bones of the
// agents near its start, nearest first (a horse before its rider at the same
// distance): the first one struck is stored with the bone in register 0 and
// the contact in the hit frame; none stores -1 and fails.
void cast_ray_at_agents(script::OperationCall& call)
{
    core::Position* hit = nullptr;
    core::Position* ray = nullptr;
    if (!operations::get_position_registers(call, 1, hit, ray))
        return;
    call.condition = false;
    mission::Mission* m = operations::running_mission();
    const float given = operations::from_fixed_point(call.values[3]);
    const float length = call.values[3] == 0 ? kEndlessRay : given;
    resources::CapsuleBody capsule;
    capsule.set_segment(kRayRadius, ray->origin, ray->origin + ray->f * length);

    std::vector<RayCandidate> candidates;
    for (int32_t id = m != nullptr ? m->agent_pool.first_live_index() : 0;
         m != nullptr && id < m->agent_pool.count_in_use(); m->agent_pool.next_live_index(id)) {
        const mission::Agent& agent = m->get_agent(id);
        const core::Vec4 offset = agent.position - ray->origin;
        const float distance = offset.to_vec3().length();
        if (distance < length + kRayReachMargin && candidates.size() < kMaxRayCandidates)
            candidates.push_back({distance, !agent.is_human(), id});
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const RayCandidate& a, const RayCandidate& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.horse && !b.horse);
    });
    for (const RayCandidate& candidate : candidates) {
        core::Vec4 near_point;
        core::Vec4 far_point;
        resources::Contact contact;
        int32_t bone = -1;
        if (!m->get_agent(candidate.agent).find_bone_contact(capsule, near_point, far_point, contact, bone))
            continue;
        core::script_registers().registers[kBoneRegister] = bone;
        hit->set_identity();
        hit->origin = core::Vec4{contact.point.x, contact.point.y, contact.point.z, 0.0f};
        hit->f = core::Vec4{contact.normal.x, contact.normal.y, contact.normal.z, 0.0f};
        hit->u = core::Vec4{0.0f, 0.0f, 1.0f, 0.0f};
        hit->orthonormalize();
        call.store_int(candidate.agent);
        call.condition = true;
        return;
    }
    call.store_int(-1);
}

// Every face of the group moves by the register's origin. A corner or an
// edge that faces share moves once, and a face's centre moves with its
// corners, once.
void move_nav_face_group(script::OperationCall& call)
{
    mission::Mission* m = operations::running_mission();
    const core::Position* by = m != nullptr ? operations::get_position_register(call, 1) : nullptr;
    if (by == nullptr)
        return;
    const core::Vec3 shift = by->origin.to_vec3();
    std::unordered_set<scene::NavVertex*> moved_corners;
    std::unordered_set<scene::NavEdge*> moved_edges;
    for (scene::NavFace* face : m->ai_mesh.faces) {
        if (face->group != call.ints[0])
            continue;
        face->centre += shift;
        for (int32_t i = 0; i < face->count; ++i) {
            scene::NavVertex* corner = face->corners[static_cast<size_t>(i)];
            if (corner != nullptr && moved_corners.insert(corner).second)
                corner->position += shift;
            scene::NavEdge* edge = face->edges[static_cast<size_t>(i)];
            if (edge != nullptr && moved_edges.insert(edge).second)
                edge->midpoint += shift;
        }
    }
}

constexpr operations::OperationEntry kScenePropExtensionOperations[] = {
    {script::kOpSetMissionSwitch, set_mission_switch},
    {script::kOpSetPropEntityField, set_prop_entity_field},
    {script::kOpSetPropScriptValue1, set_prop_script_value<0>},
    {script::kOpSetPropScriptValue2, set_prop_script_value<1>},
    {script::kOpSetCampaignCheatSwitch, set_campaign_cheat_switch},
    {script::kOpRemovePropParticles, remove_prop_particles},
    {script::kOpCastRayAtAgents, cast_ray_at_agents},
    {script::kOpMoveNavFaceGroup, move_nav_face_group},
    {script::kOpRemoveTargetParticles, remove_target_particles},
};
static_assert(operations::entries_match(kScenePropExtensionOperations, kScenePropExtensionOpcodes));

}  // namespace

std::span<const operations::OperationEntry> scene_prop_extension_operations() { return kScenePropExtensionOperations; }

}  // namespace zyn::extension
