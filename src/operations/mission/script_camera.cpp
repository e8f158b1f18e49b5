// The mission's script camera: a frame and a field of view that blend from
// where the camera is now to a target over a duration (with an S-shaped ease
// when asked), a second value blended the same way, the agents the camera
// follows and looks at, and the screen tint's colour and fade. Every blend
// starts from the camera's current values, so a move begun during another
// one carries on from where the camera stands. Without a mission each does
// nothing.

#include "core/context/game_context.h"
#include "mission/mission.h"
#include "operations/checks/id_checks.h"
#include "operations/mission/mission_operands.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"

namespace zyn::operations {

namespace {

// These handlers edit two records held by the running mission, scripted_camera and screen_tint,
// and read the present state through the mission's getters. A blend is a start value, a target, a
// duration and a timer; a zero duration means no blend, which is how the immediate setters cut one
// short. Frame and field of view share a single duration and timer, while the second value and the
// tint have their own. Where a blend starts from the present state, that state is read before the
// fields are overwritten.
constexpr int32_t kScriptCameraModeEnd = 2;  // modes 0 and 1
constexpr int32_t kScriptCameraFovLow = 9;   // degrees
// The end is exclusive, as with the modes, so a script's 200 becomes 149 and its 5 becomes 9.
constexpr int32_t kScriptCameraFovEnd = 150;
constexpr float kScriptCameraSecondsPerMs = 0.001f;
constexpr int32_t kScriptCameraNoAgent = -1;

// Points into the running mission, so the result is for use within the call and not for keeping.
mission::ScriptedCamera* script_camera()
{
    mission::Mission* m = running_mission();
    return m != nullptr ? &m->scripted_camera : nullptr;
}

// Script durations are whole milliseconds: 1500 becomes 1.5 seconds.
float camera_seconds(int64_t milliseconds) { return static_cast<float>(milliseconds) * kScriptCameraSecondsPerMs; }

// Gates the second value's setters to single player, and the second flag to every other network
// mode.
bool is_single_player() { return core::game_context().network_mode == core::NetworkMode::single_player; }

// A positive ease shapes the blend; anything else keeps it linear.
int32_t camera_ease(int32_t ease) { return ease > 0 ? ease : 0; }

// A transition of `duration_ms` from the current frame and field of view.
void start_camera_blend(mission::Mission& m, const core::Position& target, float target_fov, int64_t duration_ms,
                        int32_t ease)
{
    mission::ScriptedCamera& camera = m.scripted_camera;
    // Both current values are taken before any field is written; reading them later would mix the
    // old blend with the new one.
    const core::Position frame = m.get_scripted_camera_frame();
    const float fov = m.get_scripted_camera_fov();
    camera.from_frame = frame;
    camera.to_frame = target;
    camera.from_field_of_view = fov;
    camera.to_field_of_view = target_fov;
    camera.duration = camera_seconds(duration_ms);
    camera.timer.reset();
    camera.easing = camera_ease(ease);
    // A scripted blend gives up following an agent. The agent being looked at is kept in
    // second_object and isn't touched.
    camera.followed_object = kScriptCameraNoAgent;
}

void set_script_camera_mode(script::OperationCall& call)
{
    mission::Mission* m = running_mission();
    if (m == nullptr)
        return;
    mission::ScriptedCamera& camera = m->scripted_camera;
    // The view is captured before the mode changes, so it is the one on show when the script made
    // the call.
    const core::Position frame = m->get_scripted_camera_frame();
    const float fov = m->get_scripted_camera_fov();
    // Out-of-range modes are pulled in, not refused: -3 becomes 0 and 7 becomes 1.
    camera.mode = clamp_to_range(call.ints[0], 0, kScriptCameraModeEnd);
    // Only mode 0 with a positive duration blends. The captured view goes into the to_ fields
    // here, unlike in start_camera_blend, and the from_ fields are left alone.
    if (camera.mode == 0 && call.values[1] > 0) {
        // Back to the player's camera: the view blends from here into it.
        camera.to_frame = frame;
        camera.to_field_of_view = fov;
        camera.duration = camera_seconds(call.values[1]);
        camera.timer.reset();
        camera.easing = camera_ease(call.ints[2]);
    } else {
        // Entering mode 1, or returning to mode 0 without a time, drops a frame or field of view
        // blend still in progress.
        camera.duration = 0.0f;
    }
}

void store_script_camera_value2(script::OperationCall& call)
{
    if (mission::Mission* m = running_mission())
        call.store(to_fixed_point_truncated(m->get_scripted_camera_value2()));
}

void set_script_camera_value2(script::OperationCall& call)
{
    mission::ScriptedCamera* camera = script_camera();
    // Zero and negative values are ignored without a script error, as is the call outside single
    // player.
    if (camera == nullptr || !is_single_player() || call.values[0] <= 0)
        return;
    camera->value2 = from_fixed_point(call.values[0]);
    // Ends a running blend of this value, which would otherwise go on towards its old target.
    camera->value2_duration = 0.0f;
}

void blend_script_camera_value2(script::OperationCall& call)
{
    mission::Mission* m = running_mission();
    if (m == nullptr || !is_single_player() || call.values[0] <= 0 || call.values[1] <= 0)
        return;
    mission::ScriptedCamera& camera = m->scripted_camera;
    // The present value becomes the new start before the target and timer change: a blend from 1
    // to 3 interrupted at 2 carries on from 2.
    camera.value2 = m->get_scripted_camera_value2();
    camera.target_value2 = from_fixed_point(call.values[0]);
    camera.value2_duration = camera_seconds(call.values[1]);
    camera.value2_timer.reset();
}

void set_script_camera_second_flag(script::OperationCall& call)
{
    mission::ScriptedCamera* camera = script_camera();
    // Any nonzero operand sets the flag. In single player the call does nothing.
    if (camera != nullptr && !is_single_player())
        camera->second_flag = call.values[0] != 0;
}

void set_screen_tint(script::OperationCall& call)
{
    mission::Mission* m = running_mission();
    if (m == nullptr)
        return;
    m->screen_tint.colour = static_cast<uint32_t>(call.ints[0]);
    // Stops a fade in progress so that the new colour holds at once.
    m->screen_tint.duration = 0.0f;
}

void fade_screen_tint(script::OperationCall& call)
{
    mission::Mission* m = running_mission();
    if (m == nullptr)
        return;
    // The colour on show is fixed as the start first; once the target and timer are replaced, the
    // old fade's progress can't be worked out.
    m->screen_tint.colour = m->get_screen_tint_colour();
    m->screen_tint.target_colour = static_cast<uint32_t>(call.ints[0]);
    m->screen_tint.duration = camera_seconds(call.values[1]);
    m->screen_tint.timer.reset();
}

void store_script_camera_frame(script::OperationCall& call)
{
    mission::Mission* m = running_mission();
    if (m == nullptr)
        return;
    // The whole frame is copied, rotation and origin, as it stands at this moment, even halfway
    // through a blend.
    if (core::Position* frame = get_position_register(call, 0))
        *frame = m->get_scripted_camera_frame();
}

void set_script_camera_frame(script::OperationCall& call)
{
    mission::ScriptedCamera* camera = script_camera();
    if (camera == nullptr)
        return;
    if (const core::Position* frame = get_position_register(call, 0)) {
        camera->from_frame = *frame;
        // The duration is shared, so placing the frame also ends a field of view blend. The
        // followed agent isn't cleared here, unlike in the timed moves.
        camera->duration = 0.0f;
    }
}

void move_script_camera(script::OperationCall& call)
{
    mission::Mission* m = running_mission();
    if (m == nullptr)
        return;
    const core::Position* target = get_position_register(call, 0);
    // A move needs a positive duration; an immediate change goes through set_script_camera_frame.
    if (target == nullptr || call.values[1] <= 0)
        return;
    // The present field of view is passed as its own target, so it holds still during the move. If
    // it was going from 60 to 30 and stands at 45, it stays at 45.
    start_camera_blend(*m, *target, m->get_scripted_camera_fov(), call.values[1], call.ints[2]);
}

void store_script_camera_fov(script::OperationCall& call)
{
    // Stored as whole degrees and not in fixed point, with the fraction cut off: 59.9 reads as 59.
    if (mission::Mission* m = running_mission())
        call.store(static_cast<int64_t>(m->get_scripted_camera_fov()));
}

void set_script_camera_fov(script::OperationCall& call)
{
    mission::ScriptedCamera* camera = script_camera();
    if (camera == nullptr)
        return;
    camera->from_field_of_view = static_cast<float>(
        clamp_to_range(call.ints[0], kScriptCameraFovLow, kScriptCameraFovEnd));
    // Ends a frame move as well, since both run on the same duration.
    camera->duration = 0.0f;
}

void blend_script_camera_fov(script::OperationCall& call)
{
    mission::Mission* m = running_mission();
    if (m == nullptr || call.values[1] <= 0)
        return;
    const auto fov = static_cast<float>(clamp_to_range(call.ints[0], kScriptCameraFovLow, kScriptCameraFovEnd));
    // The mirror of move_script_camera: the present frame is its own target, so a move under way
    // stops where it is while the field of view changes. Following an agent ends too.
    start_camera_blend(*m, m->get_scripted_camera_frame(), fov, call.values[1], call.ints[2]);
}

void move_script_camera_with_fov(script::OperationCall& call)
{
    mission::Mission* m = running_mission();
    if (m == nullptr)
        return;
    const core::Position* target = get_position_register(call, 0);
    // With the field of view in operand 1, the duration moves to operand 2 and the ease to operand
    // 3, one place later than in move_script_camera.
    if (target == nullptr || call.values[2] <= 0)
        return;
    const auto fov = static_cast<float>(clamp_to_range(call.ints[1], kScriptCameraFovLow, kScriptCameraFovEnd));
    start_camera_blend(*m, *target, fov, call.values[2], call.ints[3]);
}

void set_script_camera_look_agent(script::OperationCall& call)
{
    mission::ScriptedCamera* camera = script_camera();
    // An id that fails the check leaves the previous look agent and its value in place.
    if (camera == nullptr || !check_agent_id(call.ints[0]))
        return;
    camera->second_object = call.ints[0];
    camera->look_value = call.ints[1];
}

void clear_script_camera_look_agent(script::OperationCall&)
{
    // Only the agent is cleared; look_value keeps its last setting until an agent is set again.
    if (mission::ScriptedCamera* camera = script_camera())
        camera->second_object = kScriptCameraNoAgent;
}

void set_script_camera_follow_agent(script::OperationCall& call)
{
    mission::ScriptedCamera* camera = script_camera();
    if (camera == nullptr)
        return;
    // The id isn't checked, so a script can pass -1, the value for no agent, to stop following.
    camera->followed_object = call.ints[0];
    // This is the timer the frame and field of view blends run on, so their elapsed time starts
    // again from here.
    camera->timer.reset();
}

constexpr OperationEntry kScriptCameraOperations[] = {
    {script::kOpSetScriptCameraMode, set_script_camera_mode},
    {script::kOpStoreScriptCameraValue2, store_script_camera_value2},
    {script::kOpSetScriptCameraValue2, set_script_camera_value2},
    {script::kOpBlendScriptCameraValue2, blend_script_camera_value2},
    {script::kOpSetScriptCameraSecondFlag, set_script_camera_second_flag},
    {script::kOpSetScreenTint, set_screen_tint},
    {script::kOpFadeScreenTint, fade_screen_tint},
    {script::kOpStoreScriptCameraFrame, store_script_camera_frame},
    {script::kOpSetScriptCameraFrame, set_script_camera_frame},
    {script::kOpMoveScriptCamera, move_script_camera},
    {script::kOpStoreScriptCameraFov, store_script_camera_fov},
    {script::kOpSetScriptCameraFov, set_script_camera_fov},
    {script::kOpBlendScriptCameraFov, blend_script_camera_fov},
    {script::kOpMoveScriptCameraWithFov, move_script_camera_with_fov},
    {script::kOpSetScriptCameraLookAgent, set_script_camera_look_agent},
    {script::kOpClearScriptCameraLookAgent, clear_script_camera_look_agent},
    {script::kOpSetScriptCameraFollowAgent, set_script_camera_follow_agent},
};
// Ties the table to the opcode list at build time; a handler left out of either one is caught
// before the game runs.
static_assert(entries_match(kScriptCameraOperations, kScriptCameraOpcodes));

}  // namespace

// The array lives as long as the program, so the returned view doesn't expire.
std::span<const OperationEntry> script_camera_operations() { return kScriptCameraOperations; }

}  // namespace zyn::operations
