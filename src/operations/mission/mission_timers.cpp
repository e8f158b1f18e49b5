// The running mission's three stopwatches (read in milliseconds or whole
// seconds, restarted by scripts and at every mission start), the highest
// team with a live man, the switch the AI's engagement rule reads, and the
// strength of the teams and of the player's and the other side. Without a
// mission each does nothing.

#include "campaign/flow/game_flow.h"
#include "core/math/numeric_helpers.h"
#include "mission/mission.h"
#include "operations/mission/mission_operands.h"
#include "operations/operation_families.h"

namespace zyn::operations {

namespace {

constexpr float kTimerMillisecondsPerSecond = 1000.0f;
constexpr int32_t kStrengthTeamCount = 8;

template <int32_t Stopwatch>
void store_mission_timer_ms(script::OperationCall& call)
{
    if (mission::Mission* m = running_mission())
        call.store(
            core::round_to_int64(m->script_timers[Stopwatch].get_elapsed_seconds() * kTimerMillisecondsPerSecond));
}

template <int32_t Stopwatch>
void store_mission_timer_seconds(script::OperationCall& call)
{
    if (mission::Mission* m = running_mission())
        call.store(core::round_to_int64(m->script_timers[Stopwatch].get_elapsed_seconds()));
}

template <int32_t Stopwatch>
void reset_mission_timer(script::OperationCall&)
{
    if (mission::Mission* m = running_mission())
        m->script_timers[Stopwatch].reset();
}

void store_highest_active_team(script::OperationCall& call)
{
    if (mission::Mission* m = running_mission())
        call.store_int(m->get_highest_active_team());
}

void set_ai_engage_switch(script::OperationCall& call)
{
    if (mission::Mission* m = running_mission())
        m->ai_casualty_switch = call.values[0] != 0;
}

template <int32_t Team>
void store_fixed_team_strength(script::OperationCall& call)
{
    if (mission::Mission* m = running_mission())
        call.store_int(m->get_scaled_team_count(Team));
}

// The teams of the player's side and of the other: the mission's side word,
// or the side the game flow chose when the mission leaves it open.
struct SideTeams {
    int32_t own;
    int32_t other;
};

SideTeams side_teams(const mission::Mission& m)
{
    switch (m.side_mode) {
    case 0:
        return {0, 1};
    case 1:
        return {1, 0};
    default:
        break;
    }
    switch (campaign::game_flow().player_side) {
    case 0:
        return {1, 0};
    case 1:
        return {0, 1};
    default:
        return {0, 0};
    }
}

void store_player_side_strength(script::OperationCall& call)
{
    if (mission::Mission* m = running_mission())
        call.store_int(m->get_scaled_team_count(side_teams(*m).own));
}

void store_other_side_strength(script::OperationCall& call)
{
    if (mission::Mission* m = running_mission())
        call.store_int(m->get_scaled_team_count(side_teams(*m).other));
}

void store_team_strength(script::OperationCall& call)
{
    mission::Mission* m = running_mission();
    if (m == nullptr)
        return;
    const int32_t team = call.ints[1];
    call.store_int(team >= 0 && team < kStrengthTeamCount ? m->get_scaled_team_count(team) : 0);
}

constexpr OperationEntry kMissionTimerOperations[] = {
    {script::kOpStoreHighestActiveTeam, store_highest_active_team},
    {script::kOpStoreMissionTimerAMs, store_mission_timer_ms<0>},
    {script::kOpStoreMissionTimerBMs, store_mission_timer_ms<1>},
    {script::kOpStoreMissionTimerCMs, store_mission_timer_ms<2>},
    {script::kOpStoreMissionTimerA, store_mission_timer_seconds<0>},
    {script::kOpStoreMissionTimerB, store_mission_timer_seconds<1>},
    {script::kOpStoreMissionTimerC, store_mission_timer_seconds<2>},
    {script::kOpResetMissionTimerA, reset_mission_timer<0>},
    {script::kOpResetMissionTimerB, reset_mission_timer<1>},
    {script::kOpResetMissionTimerC, reset_mission_timer<2>},
    {script::kOpSetAiEngageSwitch, set_ai_engage_switch},
    {script::kOpStoreTeam1Strength, store_fixed_team_strength<1>},
    {script::kOpStoreTeam0Strength, store_fixed_team_strength<0>},
    {script::kOpStorePlayerSideStrength, store_player_side_strength},
    {script::kOpStoreOtherSideStrength, store_other_side_strength},
    {script::kOpStoreTeamStrength, store_team_strength},
};
static_assert(entries_match(kMissionTimerOperations, kMissionTimerOpcodes));

}  // namespace

std::span<const OperationEntry> mission_timer_operations() { return kMissionTimerOperations; }

}  // namespace zyn::operations
