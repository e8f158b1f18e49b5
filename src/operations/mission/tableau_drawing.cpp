// What a tableau's script draws while its tableau is being rendered: the
// view's character shadow pass and clear colour, the ambient light, the
// camera's frame and box, point and directional lights, meshes (a tableau's
// own, module meshes and map icons, scaled, faded and coloured), troop and
// horse figures and the items figures wear. Outside a tableau rendering each
// does nothing; a failed register or record check reports its error and
// changes nothing. Three more put a tableau's material on the object of the
// running trigger instead, and one on the figure of the trigger's agent.

#include "campaign/map/map_icon.h"
#include "core/math/color.h"
#include "operations/checks/trigger_targets.h"
#include "resources/characters/agent_visual.h"
#include "resources/files/module_meshes.h"
#include "resources/materials/tableau_material.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/resource_manager.h"
#include "mission/agent/agent.h"
#include "mission/agent/animation/action.h"
#include "operations/agents/agent_operands.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "scene/entities/agent_visual_entity.h"
#include "scene/rendering/tableau_scene.h"
#include "script/interpreter/script_errors.h"
#include "script/triggers/trigger_context.h"

namespace zyn::operations {

namespace {

// Red, green and blue from three fixed-point operands from the first.
core::Color tableau_color(const script::OperationCall& call, int32_t first)
{
    return core::Color(from_fixed_point(call.ints[first]), from_fixed_point(call.ints[first + 1]),
                       from_fixed_point(call.ints[first + 2]));
}

void set_tableau_shadow_pass(script::OperationCall&)
{
    if (scene::tableau_has_scene())
        scene::tableau_set_flag(true);
}

void set_tableau_background(script::OperationCall& call)
{
    if (scene::tableau_has_scene())
        scene::tableau_set_background(static_cast<uint32_t>(call.ints[0]));
}

void set_tableau_ambient_light(script::OperationCall& call)
{
    if (scene::tableau_has_scene())
        scene::tableau_set_ambient_light(tableau_color(call, 0));
}

void set_tableau_camera_frame(script::OperationCall& call)
{
    if (!scene::tableau_has_scene())
        return;
    if (const core::Position* frame = get_position_register(call, 0))
        scene::tableau_set_camera_frame(*frame);
}

void set_tableau_camera_box(script::OperationCall& call)
{
    if (scene::tableau_has_scene())
        scene::tableau_set_camera_box(from_fixed_point(call.ints[1]), from_fixed_point(call.ints[2]), call.ints[0] != 0,
                                      from_fixed_point(call.ints[3]), from_fixed_point(call.ints[4]));
}

void add_tableau_point_light(script::OperationCall& call)
{
    if (!scene::tableau_has_scene())
        return;
    if (const core::Position* frame = get_position_register(call, 0))
        scene::tableau_add_point_light(*frame, tableau_color(call, 1));
}

void add_tableau_sun_light(script::OperationCall& call)
{
    if (!scene::tableau_has_scene())
        return;
    if (const core::Position* frame = get_position_register(call, 0))
        scene::tableau_add_sun_light(*frame, tableau_color(call, 1));
}

// The figure stands at the register's frame in the first frame of the
// action's first sequence; an action the module lacks (or one without a
// sequence) leaves it in its skeleton's rest pose.
void add_tableau_figure(int32_t agent, int32_t troop_or_horse, const core::Position& frame, int32_t action)
{
    scene::AgentVisualRequest request;
    request.agent = agent;
    request.troop_or_horse = troop_or_horse;
    request.frame = frame;
    const mission::ActionTable& actions = mission::action_table();
    if (action >= 0 && action < actions.count() && actions.get(action).sequence_count > 0) {
        request.action = action;
        request.first_sequence = &actions.get(action).sequence(0).animation;
    }
    (void)scene::tableau_add_figure(request);
}

void add_tableau_troop_figure(script::OperationCall& call)
{
    if (!scene::tableau_has_scene() || !script::check_troop_id(call.ints[0]))
        return;
    if (const core::Position* frame = get_position_register(call, 1))
        add_tableau_figure(call.ints[0], call.ints[0], *frame, call.ints[2]);
}

// A horse figure has no agent of its own.
constexpr int32_t kTableauHorseAgent = -1;

void add_tableau_horse_figure(script::OperationCall& call)
{
    if (!scene::tableau_has_scene() || !script::check_item_kind_id(call.ints[0]))
        return;
    if (const core::Position* frame = get_position_register(call, 1))
        add_tableau_figure(kTableauHorseAgent, call.ints[0], *frame, call.ints[2]);
}

// A fixed-point scale; 0 means unscaled.
float tableau_scale(int64_t value) { return value == 0 ? 1.0f : from_fixed_point(value); }

void add_tableau_tableau_mesh(script::OperationCall& call)
{
    if (!scene::tableau_has_scene() || !script::check_tableau_id(call.ints[0]))
        return;
    const core::Position* frame = get_position_register(call, 2);
    if (frame == nullptr)
        return;
    const float scale = tableau_scale(call.values[3]);
    (void)scene::tableau_add_tableau_mesh(call.ints[0], call.ints[1], *frame, core::Vec3(scale, scale, scale));
}

constexpr int64_t kTableauNoColour = -1;

// A copy of module mesh op0 at register op1's frame, scaled by `axes` (null:
// uniformly by op2), faded by the alpha of operand `alpha_operand` and
// coloured by the ARGB of the operand after it when there is one.
void add_tableau_module_mesh(const script::OperationCall& call, const core::Vec3* axes, int32_t alpha_operand,
                             bool coloured)
{
    std::unique_ptr<resources::Mesh> mesh = resources::create_module_mesh_instance(call.ints[0]);
    const core::Position* frame = get_position_register(call, 1);
    if (mesh == nullptr || frame == nullptr)
        return;
    float scale = 1.0f;
    if (axes != nullptr)
        mesh->scale_axes(*axes, false, 1.0f);
    else
        scale = tableau_scale(call.values[2]);
    const float alpha = tableau_scale(call.values[alpha_operand]);
    const int64_t colour = coloured ? static_cast<int64_t>(call.ints[alpha_operand + 1]) : kTableauNoColour;
    (void)scene::tableau_add_map_icon_mesh(std::move(mesh), *frame, scale, colour, alpha);
}

constexpr int32_t kTableauMeshAlpha = 3;  // the operand of a mesh's alpha

void add_tableau_mesh(script::OperationCall& call)
{
    if (scene::tableau_has_scene() && script::check_mesh_id(call.ints[0]))
        add_tableau_module_mesh(call, nullptr, kTableauMeshAlpha, false);
}

void add_tableau_coloured_mesh(script::OperationCall& call)
{
    if (scene::tableau_has_scene() && script::check_mesh_id(call.ints[0]))
        add_tableau_module_mesh(call, nullptr, kTableauMeshAlpha, true);
}

// The scale per axis is the second register's origin (which the position
// operations fill from fixed point already): only all three outside the
// band around 1 scale the mesh.
void add_tableau_scaled_mesh(script::OperationCall& call)
{
    if (!scene::tableau_has_scene() || !script::check_mesh_id(call.ints[0]))
        return;
    const core::Position* scale = get_position_register(call, 2);
    if (scale == nullptr)
        return;
    const core::Vec3 axes(scale->origin.x, scale->origin.y, scale->origin.z);
    constexpr float kLow = 0.99999f;
    constexpr float kHigh = 1.00001f;
    const bool all_low = axes.x < kLow && axes.y < kLow && axes.z < kLow;
    const bool all_high = axes.x >= kHigh && axes.y >= kHigh && axes.z >= kHigh;
    const core::Vec3 unscaled(1.0f, 1.0f, 1.0f);
    add_tableau_module_mesh(call, all_low || all_high ? &axes : &unscaled, kTableauMeshAlpha, true);
}

void add_tableau_map_icon(script::OperationCall& call)
{
    if (!scene::tableau_has_scene() || !script::check_map_icon_id(call.ints[0]))
        return;
    const core::Position* frame = get_position_register(call, 1);
    const campaign::MapIcon* icon = campaign::find_map_icon(call.ints[0]);
    if (frame == nullptr || icon == nullptr)
        return;
    resources::Mesh* source = resources::resource_manager().get_mesh(icon->mesh_name);
    if (source == nullptr)
        return;
    (void)scene::tableau_add_map_icon_mesh(source->create_light_copy(), *frame, tableau_scale(call.values[2]),
                                           kTableauNoColour, 1.0f);
}

void set_tableau_item_mode(script::OperationCall& call)
{
    if (scene::tableau_has_scene())
        scene::tableau_set_override_flags(static_cast<uint32_t>(call.ints[0]));
}

void clear_tableau_items(script::OperationCall&)
{
    if (scene::tableau_has_scene())
        scene::tableau_clear_override_items();
}

void add_tableau_item(script::OperationCall& call)
{
    if (scene::tableau_has_scene())
        (void)scene::tableau_add_override_item(call.ints[0]);
}

// The tableau's material for the key, for the object of the running trigger.
constexpr int32_t kTriggerCodeItemMeshSet = -50;
constexpr int32_t kTriggerCodeItemMesh = -40;
constexpr int32_t kTriggerCodePropMesh = -70;

resources::Material* tableau_instance(const script::OperationCall& call)
{
    if (!script::check_tableau_id(call.ints[0]))
        return nullptr;
    resources::TableauMaterial* tableau = resources::find_tableau_material(call.ints[0]);
    return tableau != nullptr ? tableau->get_material_instance(call.ints[1]) : nullptr;
}

enum class TableauTarget { mesh_set_first, mesh_first, mesh_only };

void put_tableau_on_target(const script::OperationCall& call, int32_t required_code, TableauTarget order)
{
    if (call.trigger_code != required_code)
        return;
    resources::Material* material = tableau_instance(call);
    if (material == nullptr)
        return;
    resources::MetaMesh* mesh_set = order == TableauTarget::mesh_only ? nullptr
                                                                      : get_trigger_target_mesh_set(call.trigger_code);
    resources::Mesh* mesh = get_trigger_target_mesh(call.trigger_code);
    if (order == TableauTarget::mesh_first && mesh != nullptr)
        mesh->set_material(material);
    else if (mesh_set != nullptr)
        mesh_set->set_material(material);
    else if (mesh != nullptr)
        mesh->set_material(material);
}

void set_target_mesh_set_tableau(script::OperationCall& call)
{
    put_tableau_on_target(call, kTriggerCodeItemMeshSet, TableauTarget::mesh_set_first);
}

void set_target_mesh_tableau(script::OperationCall& call)
{
    put_tableau_on_target(call, kTriggerCodeItemMesh, TableauTarget::mesh_first);
}

void set_target_mesh_only_tableau(script::OperationCall& call)
{
    put_tableau_on_target(call, kTriggerCodePropMesh, TableauTarget::mesh_only);
}

// The first mesh of the first level of the figure's first filled slot (its
// head, for a dressed human): where a tableau drawn for the agent goes.
resources::Mesh* first_figure_mesh(const resources::VisualSlots& figure)
{
    for (const resources::VisualSlot& slot : figure.slots) {
        if (slot.mesh != nullptr)
            return slot.mesh->get_mesh(0, 0);
    }
    return nullptr;
}

// Any trigger: the agent the running trigger is about must be live and
// have a figure.
void set_trigger_agent_tableau(script::OperationCall& call)
{
    const mission::Agent* agent = get_agent_operand(script::trigger_context().current_agent);
    if (agent == nullptr || agent->visual == nullptr)
        return;
    resources::Material* material = tableau_instance(call);
    resources::Mesh* mesh = material != nullptr ? first_figure_mesh(*agent->visual) : nullptr;
    if (mesh != nullptr)
        mesh->set_material(material);
}

constexpr OperationEntry kTableauDrawingOperations[] = {
    {script::kOpSetTableauShadowPass, set_tableau_shadow_pass},
    {script::kOpSetTableauBackground, set_tableau_background},
    {script::kOpSetTableauAmbientLight, set_tableau_ambient_light},
    {script::kOpSetTableauCameraFrame, set_tableau_camera_frame},
    {script::kOpSetTableauCameraBox, set_tableau_camera_box},
    {script::kOpAddTableauPointLight, add_tableau_point_light},
    {script::kOpAddTableauSunLight, add_tableau_sun_light},
    {script::kOpAddTableauTroopFigure, add_tableau_troop_figure},
    {script::kOpAddTableauTableauMesh, add_tableau_tableau_mesh},
    {script::kOpSetTargetMeshSetTableau, set_target_mesh_set_tableau},
    {script::kOpSetTargetMeshTableau, set_target_mesh_tableau},
    {script::kOpSetTargetMeshOnlyTableau, set_target_mesh_only_tableau},
    {script::kOpAddTableauMesh, add_tableau_mesh},
    {script::kOpAddTableauColouredMesh, add_tableau_coloured_mesh},
    {script::kOpAddTableauMapIcon, add_tableau_map_icon},
    {script::kOpAddTableauHorseFigure, add_tableau_horse_figure},
    {script::kOpSetTableauItemMode, set_tableau_item_mode},
    {script::kOpClearTableauItems, clear_tableau_items},
    {script::kOpAddTableauItem, add_tableau_item},
    {script::kOpAddTableauScaledMesh, add_tableau_scaled_mesh},
    {script::kOpSetTriggerAgentTableau, set_trigger_agent_tableau},
};
static_assert(entries_match(kTableauDrawingOperations, kTableauDrawingOpcodes));

}  // namespace

std::span<const OperationEntry> tableau_drawing_operations() { return kTableauDrawingOperations; }

}  // namespace zyn::operations
