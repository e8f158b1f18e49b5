// What scripts make at the effect frame and on the running trigger's object:
// lights in the colour and at the offset set before, particle systems and
// particle bursts, a loose item with one use taken, an agent's ammunition
// read; and whether the player may talk to agents (and whom once the
// mission ends), the mission's leave block, its reinforcements, the working
// equipment of a mission template's groups and whether they have spawned.

#include <algorithm>
#include <memory>

#include "core/context/game_context.h"
#include "core/math/light.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "operations/agents/agent_operands.h"
#include "operations/checks/trigger_targets.h"
#include "operations/mission/mission_operands.h"
#include "operations/mission/mission_scene_queries.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity.h"
#include "scene/entities/particle_system.h"
#include "scene/scene.h"
#include "scene/sites/site.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"
#include "script/items/item_modifier.h"
#include "script/items/item_slot.h"
#include "script/records/mission_template.h"
#include "script/triggers/trigger_context.h"

namespace zyn::operations {

namespace {

constexpr float kEffectHundredths = 100.0f;
constexpr int32_t kEffectModifierShift = 24;
constexpr int32_t kEffectBurstDefaultCount = 100;
constexpr int32_t kEffectAgentSlotEnd = 10;
constexpr int32_t kEffectTriggerCodeItem = -50;

float hundredths(int32_t value) { return static_cast<float>(value) / kEffectHundredths; }

std::unique_ptr<core::Light> script_light(const script::OperationCall& call)
{
    return mission::Mission::create_light(hundredths(call.ints[0]), hundredths(call.ints[1]),
                                          static_cast<float>(call.ints[2]));
}

// A light on the trigger's mesh (replacing the one it had), on the first
// mesh of its mesh set, on its entity, or with no target at the effect frame
// in the mission's scene.
void attach_light(script::OperationCall& call)
{
    if (call.ints[0] < 0 || call.ints[1] < 0)
        return;
    std::unique_ptr<core::Light> light = script_light(call);
    resources::Mesh* mesh = get_trigger_target_mesh(call.trigger_code);
    if (mesh == nullptr) {
        if (resources::MetaMesh* set = get_trigger_target_mesh_set(call.trigger_code))
            mesh = set->get_mesh(0, 0);
    }
    if (mesh != nullptr) {
        auto record = std::make_unique<resources::MeshLight>();
        record->offset = light->position.to_vec3();
        record->light = *light;
        mesh->set_light(std::move(record));
        return;
    }
    if (scene::Entity* entity = get_trigger_target_entity(call.trigger_code)) {
        entity->attach_light(std::move(light));
        return;
    }
    mission::Mission* m = running_mission();
    if (m == nullptr || m->scene == nullptr)
        return;
    const core::Vec3 at = script::trigger_context().current_position.transform_point(light->position.to_vec3());
    light->position = core::Vec4{at.x, at.y, at.z, 1.0f};
    (void)m->scene->add_light(std::move(light));
}

// Only on an entity; an item's trigger without a weapon class has none to hang it on.
void attach_entity_light(script::OperationCall& call)
{
    if (call.ints[0] < 0 || call.ints[1] < 0)
        return;
    scene::Entity* entity = get_trigger_target_entity(call.trigger_code);
    if (entity == nullptr)
        return;
    if (call.trigger_code == kEffectTriggerCodeItem && get_trigger_target_weapon_class(call.trigger_code) < 0)
        return;
    entity->attach_light(script_light(call));
}

// On the trigger's entity, or with no target at the effect frame in the mission's scene.
void attach_particle_system(script::OperationCall& call)
{
    if (!script::check_particle_system_id(call.ints[0]))
        return;
    mission::Mission* m = running_mission();
    const int32_t clock = m != nullptr && m->scene != nullptr ? m->scene->particle_clock : 0;
    const core::Vec3 offset = script::trigger_context().effect_offset.to_vec3();
    if (scene::Entity* entity = get_trigger_target_entity(call.trigger_code)) {
        if (std::unique_ptr<scene::ParticleSystem> system = scene::create_particle_system(call.ints[0], offset, clock))
            entity->attach_particle_system(std::move(system));
        return;
    }
    if (get_trigger_target_mesh(call.trigger_code) != nullptr || get_trigger_target_mesh_set(call.trigger_code))
        return;
    if (m == nullptr || m->scene == nullptr)
        return;
    const core::Vec3 at = script::trigger_context().current_position.transform_point(offset);
    if (std::unique_ptr<scene::ParticleSystem> system = scene::create_particle_system(call.ints[0], at, clock))
        m->scene->add_particle_system(std::move(system));
}

int32_t burst_count(int32_t count) { return count == 0 ? kEffectBurstDefaultCount : count; }

void burst_local_particles(script::OperationCall& call)
{
    mission::Mission* m = running_mission();
    if (m == nullptr || !script::check_particle_system_id(call.ints[0]))
        return;
    if (const core::Position* frame = get_position_register(call, 1))
        (void)m->spawn_particle_burst(call.ints[0], *frame, burst_count(call.ints[2]));
}

// Players farther than this beyond half the particle count do not see the burst.
constexpr float kEffectBurstReachMargin = 20.0f;

// The networked form: a server also tells the players near the burst of it.
void burst_particles(script::OperationCall& call)
{
    mission::Mission* m = running_mission();
    if (m == nullptr || !script::check_particle_system_id(call.ints[0]))
        return;
    const core::Position* frame = get_position_register(call, 1);
    if (frame == nullptr)
        return;
    const int32_t count = burst_count(call.ints[2]);
    (void)m->spawn_particle_burst(call.ints[0], *frame, count);
    if (!core::game_context().is_server())
        return;
    mission::MissionEvent event;
    event.kind = mission::MissionEventKind::particle_burst;
    event.value = call.ints[0];
    event.frame = *frame;
    event.strength = static_cast<float>(count);
    event.radius = static_cast<float>(count / 2) + kEffectBurstReachMargin;
    mission::mission_network().send_event(event);
}

// The trigger's entity: its running system of the kind emits that many more
// particles from now. The entity carries its systems itself, whatever slot
// of an agent's figure the item's weapon class names.
void set_particle_emission(script::OperationCall& call)
{
    if (!script::check_particle_system_id(call.ints[0]))
        return;
    scene::Entity* entity = get_trigger_target_entity(call.trigger_code);
    if (entity == nullptr)
        return;
    const int32_t index = entity->find_particle_system(call.ints[0]);
    if (index >= 0)
        entity->particle_systems[static_cast<size_t>(index)]->start_emission(call.ints[1]);
}

void spawn_item_with_amount(script::OperationCall& call)
{
    mission::Mission* m = running_mission();
    if (m == nullptr || !has_mission_scene() || !script::check_item_kind_id(call.ints[0]))
        return;
    const int32_t modifier = call.ints[1];
    const uint32_t word = (modifier >= 0 && modifier < script::kItemModifierCount
                               ? static_cast<uint32_t>(modifier) << kEffectModifierShift
                               : 0u) +
                          1u;
    script::script_context().registers[0] = m->spawn_item(script::ItemSlot(call.ints[0], word), call.ints[2]);
}

void store_agent_slot_ammo(script::OperationCall& call)
{
    const mission::Agent* agent = get_agent_operand(call, 1);
    if (agent == nullptr || call.ints[2] < 0 || call.ints[2] >= kEffectAgentSlotEnd)
        return;
    call.store_int(agent->items[static_cast<size_t>(call.ints[2])].get_ammo_left());
}

void allow_talk(script::OperationCall&)
{
    if (mission::Mission* m = running_mission()) {
        m->talk_enabled = true;
        m->talk_disabled = false;
    }
}

void forbid_talk(script::OperationCall&)
{
    if (mission::Mission* m = running_mission()) {
        m->talk_disabled = true;
        m->talk_enabled = false;
    }
}

// The last live agent of the troop, whom the player talks to once the
// mission ends; -1 when none lives.
void set_conversation_end_troop(script::OperationCall& call)
{
    mission::Mission* m = running_mission();
    if (m == nullptr || !script::check_troop_id(call.ints[0]))
        return;
    int32_t chosen = -1;
    for (int32_t id = m->agent_pool.first_live_index(); id < m->agent_pool.count_in_use();
         m->agent_pool.next_live_index(id)) {
        const mission::Agent& agent = m->get_agent(id);
        if (m->is_live_agent(id) && agent.is_alive() && agent.troop == call.ints[0])
            chosen = id;
    }
    m->conversation_end_agent = chosen;
}

constexpr uint32_t kEffectGroupFromSite = 0x10;  // the group's troops are the site's visitors of its entry

// False while a group still waits for what it spawns from: a visitors'
// group whose site entry lists nobody, or a group with troops that has
// spawned none yet.
void mission_groups_are_spawned(script::OperationCall& call)
{
    mission::Mission* m = running_mission();
    if (m == nullptr || !script::check_scene_id(m->site) || !script::check_mission_template_id(m->template_no))
        return;
    const script::MissionTemplate& battle = m->get_template();
    const scene::Site& site = m->get_site();
    for (int32_t j = 0; j < battle.group_count(); ++j) {
        const script::MissionTemplateGroup& group = battle.groups[static_cast<size_t>(j)];
        const bool from_site = (group.spawn_flags & kEffectGroupFromSite) != 0;
        const bool site_entry_empty = j >= scene::kSiteEntrySlotCount ||
                                      site.entry_slots[static_cast<size_t>(j)].values.empty();
        if ((from_site && site_entry_empty) || (group.troop_count > 0 && group.spawned_count == 0)) {
            call.condition = false;
            return;
        }
    }
}

void set_leave_block(script::OperationCall& call)
{
    if (mission::Mission* m = running_mission())
        m->set_script_hold_value(call.ints[0]);
}

void add_reinforcements(script::OperationCall& call)
{
    if (mission::Mission* m = running_mission())
        m->add_reinforcements(call.ints[0], call.ints[1]);
}

script::MissionTemplateGroup* template_group(const script::OperationCall& call)
{
    if (!script::check_mission_template_id(call.ints[0]))
        return nullptr;
    script::MissionTemplate& battle = script::get_mission_template(call.ints[0]);
    const int32_t group = call.ints[1];
    return group >= 0 && group < battle.group_count() ? &battle.groups[static_cast<size_t>(group)] : nullptr;
}

void set_group_equipment_flags(script::OperationCall& call)
{
    if (script::MissionTemplateGroup* group = template_group(call))
        group->equipment_flags = static_cast<uint32_t>(call.ints[2]);
}

void clear_group_overrides(script::OperationCall& call)
{
    if (script::MissionTemplateGroup* group = template_group(call)) {
        group->override_count = 0;
        group->overrides.fill(script::kNoOverride);
    }
}

void add_group_override(script::OperationCall& call)
{
    script::MissionTemplateGroup* group = template_group(call);
    if (group == nullptr || group->override_count >= script::kMaxGroupOverrides)
        return;
    group->overrides[static_cast<size_t>(group->override_count++)] = call.ints[2];
}

constexpr OperationEntry kMissionEffectOperations[] = {
    {script::kOpSpawnItemWithAmount, spawn_item_with_amount},
    {script::kOpStoreAgentSlotAmmo, store_agent_slot_ammo},
    {script::kOpAttachLight, attach_light},
    {script::kOpAttachEntityLight, attach_entity_light},
    {script::kOpAttachParticleSystem, attach_particle_system},
    {script::kOpBurstParticles, burst_particles},
    {script::kOpBurstLocalParticles, burst_local_particles},
    {script::kOpAllowTalk, allow_talk},
    {script::kOpForbidTalk, forbid_talk},
    {script::kOpSetLeaveBlock, set_leave_block},
    {script::kOpAddReinforcements, add_reinforcements},
    {script::kOpSetGroupEquipmentFlags, set_group_equipment_flags},
    {script::kOpClearGroupOverrides, clear_group_overrides},
    {script::kOpAddGroupOverride, add_group_override},
    {script::kOpSetConversationEndTroop, set_conversation_end_troop},
    {script::kOpMissionGroupsAreSpawned, mission_groups_are_spawned},
    {script::kOpSetParticleEmission, set_particle_emission},
};
static_assert(entries_match(kMissionEffectOperations, kMissionEffectOpcodes));

}  // namespace

std::span<const OperationEntry> mission_effect_operations() { return kMissionEffectOperations; }

}  // namespace zyn::operations
