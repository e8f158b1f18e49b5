// Items lying in the scene for scripts (those the scene file placed and
// those dropped or spawned loose), a division's float value, whether the
// mission's site is flagged, the names of the player's command groups, and
// the kinds the mission start's template triggers swap in before anyone
// sees the scene.

#include "campaign/game.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "operations/checks/id_checks.h"
#include "operations/mission/mission_operands.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "script/interpreter/script_errors.h"

namespace zyn::operations {

namespace {

constexpr int32_t kDivisionCount = 9;
constexpr int32_t kSiteFlag800 = 0x800;
// The context words of the two template triggers the mission start runs.
constexpr int32_t kMissionStartTrigger = -19;
constexpr int32_t kMissionStartTriggerLate = -20;

bool runs_in_mission_start(const script::OperationCall& call)
{
    return call.trigger_code == kMissionStartTrigger || call.trigger_code == kMissionStartTriggerLate;
}

// The mission's count of the item kind's objects of a type, and its n-th.
using CountItems = int32_t (mission::Mission::*)(int32_t) const;
using FindItem = int32_t (mission::Mission::*)(int32_t, int32_t) const;

template <CountItems Count>
void store_item_count(script::OperationCall& call)
{
    const mission::Mission* m = running_mission();
    if (script::check_item_kind_id(call.ints[1]) && m)
        call.store_int((m->*Count)(call.ints[1]));
}

// Fails, storing nothing, when the index names no item.
template <FindItem Find>
void store_item(script::OperationCall& call)
{
    const mission::Mission* m = running_mission();
    if (!script::check_item_kind_id(call.ints[1]) || !m)
        return;
    const int32_t id = (m->*Find)(call.ints[1], call.ints[2]);
    if (id < 0) {
        call.condition = false;
        return;
    }
    call.store_int(id);
}

void store_division_value(script::OperationCall& call)
{
    mission::Mission* m = running_mission();
    const int32_t team = call.ints[1];
    if (!check_group_id(team) || !m || team >= m->team_count() || call.values[2] < 0 ||
        call.values[2] >= kDivisionCount)
        return;
    const float value = m->get_team(team).get_division(call.ints[2]).formation_offset;
    call.store_int(static_cast<int32_t>(value));
}

// A site outside the table counts as unflagged.
void site_lacks_flag_800(script::OperationCall& call)
{
    const mission::Mission* m = running_mission();
    if (!m)
        return;
    const scene::Site* site = scene::find_site(m->site);
    call.condition = site == nullptr || (site->flags & kSiteFlag800) == 0;
}

void set_group_name(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    if (!game || call.values[0] < 0 || call.values[0] >= campaign::kGroupNameCount || !check_string_operand(call, 1))
        return;
    game->group_names[static_cast<size_t>(call.ints[0])] = get_expanded_string_operand(call, 1);
}

void set_prop_kind(script::OperationCall& call)
{
    if (!runs_in_mission_start(call))
        return;
    mission::MissionObject* prop = get_instance_operand(call.ints[0]);
    if (prop && script::check_scene_prop_id(call.ints[1]) && prop->is_scene_prop())
        prop->set_prop_kind(call.ints[1]);
}

void replace_prop_kind(script::OperationCall& call)
{
    mission::Mission* m = running_mission();
    if (runs_in_mission_start(call) && m && script::check_scene_prop_id(call.ints[0]) &&
        script::check_scene_prop_id(call.ints[1]))
        m->replace_scene_props(call.ints[0], call.ints[1]);
}

void replace_scene_items(script::OperationCall& call)
{
    mission::Mission* m = running_mission();
    if (runs_in_mission_start(call) && m && script::check_item_kind_id(call.ints[0]) &&
        script::check_scene_prop_id(call.ints[1]))
        m->replace_scene_items_with_props(call.ints[0], call.ints[1]);
}

constexpr OperationEntry kSceneItemsOperations[] = {
    {script::kOpStoreDivisionValue, store_division_value},
    {script::kOpStoreSceneItemCount, store_item_count<&mission::Mission::count_scene_items>},
    {script::kOpStoreSceneItem, store_item<&mission::Mission::find_scene_item>},
    {script::kOpStoreDroppedItemCount, store_item_count<&mission::Mission::count_loose_items>},
    {script::kOpStoreDroppedItem, store_item<&mission::Mission::find_loose_item>},
    {script::kOpMissionSiteLacksFlag800, site_lacks_flag_800},
    {script::kOpSetGroupName, set_group_name},
    {script::kOpSetPropKind, set_prop_kind},
    {script::kOpReplacePropKind, replace_prop_kind},
    {script::kOpReplaceSceneItems, replace_scene_items},
};
static_assert(entries_match(kSceneItemsOperations, kSceneItemOpcodes));

}  // namespace

std::span<const OperationEntry> scene_item_operations() { return kSceneItemsOperations; }

}  // namespace zyn::operations
