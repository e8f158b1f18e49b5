// The mission the game flow starts next, when a menu or a script asks for a
// battle or a mission: its scene, its template and the player's entry point,
// kept in the campaign game until the request is served. Choosing a template
// also puts its groups' equipment back as the module wrote it, so that the
// overrides a script gave for one battle do not follow into the next. Each
// needs the campaign game and does nothing without one.

#include "campaign/game.h"
#include "mission/start/entry_point.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_errors.h"
#include "script/records/mission_template.h"

namespace zyn::operations {

namespace {

void set_next_mission_scene(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    if (game && script::check_scene_id(call.ints[0]))
        game->request_site = call.ints[0];
}

void set_next_mission_template(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    if (!game || !script::check_mission_template_id(call.ints[0]))
        return;
    game->request_template = call.ints[0];
    script::get_mission_template(call.ints[0]).restore_group_overrides();
}

// An entry point the mission does not have is left out without a word.
void set_next_mission_entry_point(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    const int32_t entry = call.ints[0];
    if (game && entry >= 0 && entry < mission::kEntryPointCount)
        game->request_value = entry;
}

constexpr OperationEntry kNextMissionOperations[] = {
    {script::kOpSetNextMissionScene, set_next_mission_scene},
    {script::kOpSetNextMissionTemplate, set_next_mission_template},
    {script::kOpSetNextMissionEntryPoint, set_next_mission_entry_point},
};
static_assert(entries_match(kNextMissionOperations, kNextMissionOpcodes));

}  // namespace

std::span<const OperationEntry> next_mission_operations() { return kNextMissionOperations; }

}  // namespace zyn::operations
