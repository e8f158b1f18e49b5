// The extension set's battle operations: battle switches and collision
// windows that scripts change while the game runs (only the value in use
// changes; the key leaves its file, so the save at exit keeps what the file
// held), frames along a missile's path, the camera's frame and the entry
// points' cursors.

#include <array>

#include "config/battle_settings.h"
#include "config/config_values.h"
#include "core/math/position.h"
#include "extension/extension_families.h"
#include "mission/missiles/missile.h"
#include "mission/mission.h"
#include "operations/agents/agent_operands.h"
#include "operations/mission/mission_operands.h"
#include "operations/operand_values.h"
#include "script/interpreter/script_errors.h"

namespace zyn::extension {

namespace {

using operations::is_within;

constexpr const char* kBattleSection = "Battle";
constexpr int64_t kPercentEnd = 101;  // collision windows are given in percent 0..100
constexpr float kPercent = 100.0f;
constexpr int64_t kEntryPointEnd = 128;
constexpr float kParallelShare = 1e-6f;  // below this squared share off the y axis a direction lies along it
constexpr float kSamplesPerSecond = 1.0f / mission::kMissilePathStep;  // a step between points as a velocity

// One pair of [Battle] keys that bound an action's progress for a collision.
struct ProgressWindow {
    float config::settings::BattleSettings::*min;
    const char* min_key;
    float config::settings::BattleSettings::*max;
    const char* max_key;
};

constexpr ProgressWindow kAllyCollision = {
    &config::settings::BattleSettings::fMinActionProgressForAllyCollision,
    "fMinActionProgressForAllyCollision",
    &config::settings::BattleSettings::fMaxActionProgressForAllyCollision,
    "fMaxActionProgressForAllyCollision",
};
// By attack direction: thrust, swing right, swing left, overswing.
constexpr std::array<ProgressWindow, 4> kPropCollision = {{
    {&config::settings::BattleSettings::fMinActionProgressForPropCollisionThrust,
     "fMinActionProgressForPropCollisionThrust",
     &config::settings::BattleSettings::fMaxActionProgressForPropCollisionThrust,
     "fMaxActionProgressForPropCollisionThrust"},
    {&config::settings::BattleSettings::fMinActionProgressForPropCollisionSwingRight,
     "fMinActionProgressForPropCollisionSwingRight",
     &config::settings::BattleSettings::fMaxActionProgressForPropCollisionSwingRight,
     "fMaxActionProgressForPropCollisionSwingRight"},
    {&config::settings::BattleSettings::fMinActionProgressForPropCollisionSwingLeft,
     "fMinActionProgressForPropCollisionSwingLeft",
     &config::settings::BattleSettings::fMaxActionProgressForPropCollisionSwingLeft,
     "fMaxActionProgressForPropCollisionSwingLeft"},
    {&config::settings::BattleSettings::fMinActionProgressForPropCollisionOverswing,
     "fMinActionProgressForPropCollisionOverswing",
     &config::settings::BattleSettings::fMaxActionProgressForPropCollisionOverswing,
     "fMaxActionProgressForPropCollisionOverswing"},
}};

// Both bounds are checked before either changes.
void set_window(const ProgressWindow& window, int64_t min, int64_t max)
{
    if (!is_within(min, 0, kPercentEnd) || !is_within(max, 0, kPercentEnd))
        return;
    config::settings::battle.*window.min = static_cast<float>(min) / kPercent;
    config::settings::battle.*window.max = static_cast<float>(max) / kPercent;
    config::config_detach_setting(kBattleSection, window.min_key);
    config::config_detach_setting(kBattleSection, window.max_key);
}

void set_ally_collision_progress(script::OperationCall& call)
{
    set_window(kAllyCollision, call.values[0], call.values[1]);
}

void set_prop_collision_progress(script::OperationCall& call)
{
    if (is_within(call.values[0], 0, static_cast<int64_t>(kPropCollision.size())))
        set_window(kPropCollision[static_cast<size_t>(call.values[0])], call.values[1], call.values[2]);
}

template <bool config::settings::BattleSettings::*Switch>
void set_battle_switch(script::OperationCall& call, const char* key)
{
    config::settings::battle.*Switch = call.values[0] != 0;
    config::config_detach_setting(kBattleSection, key);
}

void set_horse_friendly_fire(script::OperationCall& call)
{
    set_battle_switch<&config::settings::BattleSettings::bHorseFriendlyFire>(call, "bHorseFriendlyFire");
}
void set_show_crosshair(script::OperationCall& call)
{
    set_battle_switch<&config::settings::BattleSettings::bShowCrosshair>(call, "bShowCrosshair");
}

void store_mission_template(script::OperationCall& call)
{
    const mission::Mission* m = operations::running_mission();
    call.store_int(m != nullptr ? m->template_no : -1);
}

// The live missile that operand i names; null after "Invalid Missile ID: %d".
mission::Missile* get_missile_operand(const script::OperationCall& call, int32_t operand)
{
    mission::Mission* m = operations::running_mission();
    const int32_t id = call.ints[operand];
    if (m != nullptr && m->is_live_missile(id))
        return &m->get_missile(id);
    script::report_script_error("Invalid Missile ID: %d", id);
    return nullptr;
}

void is_live_missile(script::OperationCall& call)
{
    const mission::Mission* m = operations::running_mission();
    call.condition = m != nullptr && m->is_live_missile(call.ints[0]);
}

// A frame at the point looking along the direction, up towards +y. A
// direction along y itself would leave no side axis, so that frame takes
// +z as up instead.
void set_missile_frame(core::Position& out, const core::Vec4& origin, const core::Vec4& forward)
{
    out.set_identity();
    out.origin = origin;
    out.f = forward;
    const float off_y = forward.x * forward.x + forward.z * forward.z;
    const float along = off_y + forward.y * forward.y;
    out.u = off_y > kParallelShare * along ? core::Vec4{0.0f, 1.0f, 0.0f, 0.0f} : core::Vec4{0.0f, 0.0f, 1.0f, 0.0f};
    out.orthonormalize();
}

// At a recorded point of the path, looking along the step that reached it
// (the launch direction at the first point).
void store_missile_path_frame(script::OperationCall& call)
{
    core::Position* out = operations::get_position_register(call, 0);
    if (out == nullptr || !is_within(call.values[1], 0, mission::kMissilePathSamples))
        return;
    const mission::Missile* missile = get_missile_operand(call, 2);
    if (missile == nullptr)
        return;
    const size_t point = static_cast<size_t>(call.values[1]);
    const core::Vec4 forward = point == 0 ? missile->launch_direction * missile->speed
                                          : (missile->path[point] - missile->path[point - 1]) * kSamplesPerSecond;
    set_missile_frame(*out, missile->path[point], forward);
}

// Where the missile is now: along its flight while it flies, else along its last step.
void store_missile_frame(script::OperationCall& call)
{
    core::Position* out = operations::get_position_register(call, 0);
    const mission::Missile* missile = out != nullptr ? get_missile_operand(call, 1) : nullptr;
    if (missile == nullptr)
        return;
    const core::Vec4 forward = missile->state == mission::kMissileFlying
                                   ? missile->get_velocity()
                                   : (missile->position - missile->previous_position) * kSamplesPerSecond;
    set_missile_frame(*out, missile->position, forward);
}

// Nothing without a mission: there is no camera of a battle to read.
void store_camera_frame(script::OperationCall& call)
{
    const mission::Mission* m = operations::running_mission();
    core::Position* out = m != nullptr ? operations::get_position_register(call, 0) : nullptr;
    if (out != nullptr)
        *out = m->camera_frame;
}

void advance_entry_point(script::OperationCall& call)
{
    mission::Mission* m = operations::running_mission();
    if (m != nullptr && is_within(call.values[0], 0, kEntryPointEnd))
        m->advance_entry_point(call.ints[0]);
}

constexpr operations::OperationEntry kBattleOperations[] = {
    {script::kOpStoreMissionTemplate, store_mission_template},
    {script::kOpSetAllyCollisionProgress, set_ally_collision_progress},
    {script::kOpStoreMissilePathFrame, store_missile_path_frame},
    {script::kOpIsLiveMissile, is_live_missile},
    {script::kOpStoreMissileFrame, store_missile_frame},
    {script::kOpSetPropCollisionProgress, set_prop_collision_progress},
    {script::kOpStoreCameraFrame, store_camera_frame},
    {script::kOpSetHorseFriendlyFire, set_horse_friendly_fire},
    {script::kOpSetShowCrosshair, set_show_crosshair},
    {script::kOpAdvanceEntryPoint, advance_entry_point},
};
static_assert(operations::entries_match(kBattleOperations, kBattleOpcodes));

}  // namespace

std::span<const operations::OperationEntry> battle_operations() { return kBattleOperations; }

}  // namespace zyn::extension
