// What a tableau's script draws while its tableau is being rendered: the
// view's character shadow pass and clear colour, the ambient light, the
// camera's frame and box, point and directional lights, and troop figures.
// Outside a tableau rendering each does nothing; a failed register or
// record check reports its error and changes nothing.

#include "core/math/color.h"
#include "mission/agent/animation/action.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "scene/entities/agent_visual_entity.h"
#include "scene/rendering/tableau_scene.h"
#include "script/interpreter/script_errors.h"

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
void add_tableau_troop_figure(script::OperationCall& call)
{
    if (!scene::tableau_has_scene() || !script::check_troop_id(call.ints[0]))
        return;
    const core::Position* frame = get_position_register(call, 1);
    if (!frame)
        return;
    scene::AgentVisualRequest request;
    request.agent = call.ints[0];
    request.troop_or_horse = call.ints[0];
    request.frame = *frame;
    const mission::ActionTable& actions = mission::action_table();
    const int32_t action = call.ints[2];
    if (action >= 0 && action < actions.count() && actions.get(action).sequence_count > 0) {
        request.action = action;
        request.first_sequence = &actions.get(action).sequence(0).animation;
    }
    (void)scene::tableau_add_figure(request);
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
};
static_assert(entries_match(kTableauDrawingOperations, kTableauDrawingOpcodes));

}  // namespace

std::span<const OperationEntry> tableau_drawing_operations() { return kTableauDrawingOperations; }

}  // namespace zyn::operations
