// The troops a mission spawns at a site's entry points, as scripts list
// them before the mission starts: each entry point's troops (with their
// teams and command groups in network games) and its seed; a troop's own
// site and entry; and the hour a mission starting now plays at.

#include <vector>

#include "campaign/game.h"
#include "core/context/game_context.h"
#include "mission/mission.h"
#include "operations/checks/id_checks.h"
#include "operations/operation_families.h"
#include "scene/sites/site.h"
#include "script/interpreter/script_errors.h"
#include "script/records/troop.h"

namespace zyn::operations {

namespace {

constexpr int64_t kClearEntryTroops = -1;
constexpr int32_t kAnyGroup = -1;
constexpr int32_t kNetworkTeamCount = 2;
constexpr int64_t kHoursPerDay = 24;
// A list longer than any mission spawns from; a bigger count is a script's
// slip and would only exhaust the memory.
constexpr int32_t kMaxEntryListLength = 100000;
// The context word of a mission's start trigger: the only time the hour may change.
constexpr int32_t kMissionStartContext = -19;

void set_troop_site(script::OperationCall& call)
{
    if (script::check_troop_id(call.ints[0]))
        script::get_troop(call.ints[0]).set_site(call.ints[1], call.ints[2]);
}

void clear_troop_site(script::OperationCall& call)
{
    if (script::check_troop_id(call.ints[0]))
        script::get_troop(call.ints[0]).set_site(0, 0);
}

void set_entry_list_site(script::OperationCall& call)
{
    if (campaign::Game* game = campaign::game())
        game->entry_list_site = call.ints[0];
}

// The entry-list site, after the site check; null when it fails.
scene::Site* entry_list_site()
{
    campaign::Game* game = campaign::game();
    if (!game || !script::check_scene_id(game->entry_list_site))
        return nullptr;
    return game->find_site(game->entry_list_site);
}

// Entry point `entry` of the entry-list site; null (silently) outside the
// entry points, or after the site check reported a bad site.
scene::SiteEntrySlot* entry_slot(int32_t entry)
{
    if (entry < 0 || entry >= scene::kSiteEntrySlotCount)
        return nullptr;
    scene::Site* site = entry_list_site();
    return site ? &site->entry_slots[static_cast<size_t>(entry)] : nullptr;
}

// Whether `count` more troops fit in the slot's list; reported when not.
bool list_has_room(const scene::SiteEntrySlot& slot, int32_t count)
{
    if (count <= kMaxEntryListLength - static_cast<int32_t>(slot.values.size()))
        return true;
    script::report_script_error("Too many troops for an entry point: %d more after %d", count,
                                static_cast<int32_t>(slot.values.size()));
    return false;
}

// The entry points may spawn from their lists again.
void clear_spawn_marks()
{
    if (mission::Mission* running = mission::mission())
        running->group_exhausted.fill(false);
}

void clear_entry_lists(script::OperationCall&)
{
    if (scene::Site* site = entry_list_site())
        site->clear_entry_slots();
}

void add_entry_list_troop(script::OperationCall& call)
{
    if (call.ints[0] < 0 || call.ints[0] >= scene::kSiteEntrySlotCount)
        return;
    if (call.values[1] != kClearEntryTroops && !script::check_troop_id(call.ints[1]))
        return;
    scene::SiteEntrySlot* slot = entry_slot(call.ints[0]);
    if (!slot)
        return;
    if (call.values[1] == kClearEntryTroops) {
        slot->values.clear();
    } else {
        if (!list_has_room(*slot, 1))
            return;
        slot->values.push_back(call.ints[1]);
        if (call.values[2] != 0)
            slot->value = static_cast<int32_t>(call.values[2]);
    }
    clear_spawn_marks();
}

void add_entry_list_troops(script::OperationCall& call)
{
    if (call.ints[0] < 0 || call.ints[0] >= scene::kSiteEntrySlotCount || call.ints[2] <= 0 ||
        !script::check_troop_id(call.ints[1]))
        return;
    scene::SiteEntrySlot* slot = entry_slot(call.ints[0]);
    if (!slot || !list_has_room(*slot, call.ints[2]))
        return;
    slot->values.insert(slot->values.end(), static_cast<size_t>(call.ints[2]), call.ints[1]);
    slot->value = scene::kEmptyEntrySlotValue;
    clear_spawn_marks();
}

// In network games the team must be one of the two and the group a live
// command group (or -1); a single-player mission takes them as given.
void add_entry_list_team_troops(script::OperationCall& call)
{
    const int32_t count = call.ints[2];
    const int32_t team = call.ints[3];
    const int32_t group = call.ints[4];
    if (call.ints[0] < 0 || call.ints[0] >= scene::kSiteEntrySlotCount || count <= 0 ||
        !script::check_troop_id(call.ints[1]))
        return;
    if (core::game_context().is_multiplayer() &&
        (team >= kNetworkTeamCount || (group != kAnyGroup && !check_group_id(group))))
        return;
    scene::SiteEntrySlot* slot = entry_slot(call.ints[0]);
    if (!slot || !list_has_room(*slot, count))
        return;
    const auto n = static_cast<size_t>(count);
    slot->values.insert(slot->values.end(), n, call.ints[1]);
    slot->teams.insert(slot->teams.end(), n, team);
    slot->groups.insert(slot->groups.end(), n, group);
    slot->value = scene::kEmptyEntrySlotValue;
}

void set_mission_hour(script::OperationCall& call)
{
    mission::Mission* running = mission::mission();
    if (call.trigger_code != kMissionStartContext || call.values[0] < 0 || !running)
        return;
    running->weather.hour = static_cast<float>(call.values[0] % kHoursPerDay);
}

constexpr OperationEntry kSiteEntryListsTable[] = {
    {script::kOpSetTroopSite, set_troop_site},
    {script::kOpClearTroopSite, clear_troop_site},
    {script::kOpSetEntryListSite, set_entry_list_site},
    {script::kOpClearEntryLists, clear_entry_lists},
    {script::kOpAddEntryListTroop, add_entry_list_troop},
    {script::kOpAddEntryListTroops, add_entry_list_troops},
    {script::kOpAddEntryListTeamTroops, add_entry_list_team_troops},
    {script::kOpSetMissionHour, set_mission_hour},
};
static_assert(entries_match(kSiteEntryListsTable, kSiteEntryListOpcodes));

}  // namespace

std::span<const OperationEntry> site_entry_list_operations() { return kSiteEntryListsTable; }

}  // namespace zyn::operations
