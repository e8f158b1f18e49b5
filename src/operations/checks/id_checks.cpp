/*
 * Each check looks up the current owner of an id, tests for a null owner before asking it about
 * the id, and passes the result to one shared helper that reports a failure. Nothing is cached
 * between calls, so an answer describes only the moment of the call. Group and player ids also
 * depend on the game mode and the configured player limit.
 */
#include "operations/checks/id_checks.h"

#include "campaign/game.h"
#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "mission/mission.h"
#include "mission/network/network_players.h"
#include "mission/teams/team_relations.h"
#include "operations/mission/mission_operands.h"
#include "script/interpreter/script_errors.h"
#include "ui/window_stack/presentation.h"

namespace zyn::operations {

namespace {

bool is_multiplayer() { return core::game_context().is_multiplayer(); }

int32_t player_limit() { return config::settings::network.iNumPlayersLimit; }

// Reports the message with the id unless `valid`; answers `valid`.
bool checked(bool valid, const char* message, int32_t id)
{
    if (!valid)
        script::report_script_error(message, id);
    return valid;
}

// Needs a non-negative id: only the upper bound is tested here, and a negative one would become a
// huge index in the cast. check_group_id tests the sign first.
bool is_group_in_use(int32_t id)
{
    const mission::Mission* m = running_mission();
    return m != nullptr && id < m->team_count() && m->teams[static_cast<size_t>(id)].is_active(m->team_count());
}

}  // namespace

bool check_overlay_id(int32_t id)
{
    // No running presentation, no overlays: every id fails.
    const ui::Presentation* running = ui::running_presentation();
    return checked(running != nullptr && id >= 0 && id < running->overlay_count(), "Invalid Overlay ID: %d", id);
}

bool check_party_id(int32_t id)
{
    const campaign::Game* game = campaign::game();
    return checked(game != nullptr && game->party_exists(id), "Invalid Party ID: %d", id);
}

bool check_scene_prop_instance_id(int32_t id)
{
    const mission::Mission* m = running_mission();
    return checked(m != nullptr && m->is_live_mission_object(id), "Invalid Scene_prop Instance ID: %d", id);
}

bool check_agent_id(int32_t id)
{
    const mission::Mission* m = running_mission();
    return checked(m != nullptr && m->is_live_agent(id), "Invalid Agent ID: %d", id);
}

bool check_group_id(int32_t id)
{
    // The multiplayer range has one id more than the player range: with a limit of 64, group 64
    // can pass but player 64 cannot. Single player tests the range alone, so an id can pass with
    // no mission running.
    const bool valid = is_multiplayer() ? id >= 0 && id < player_limit() + 1 && is_group_in_use(id)
                                        : id >= 0 && id < mission::kRelationTeamCount;
    return checked(valid, "Invalid Group ID: %d", id);
}

bool check_player_id(int32_t id)
{
    // The range is tested before the peer table is asked, so an out-of-range id never reaches it.
    // In single player every id fails and is reported.
    return checked(is_multiplayer() && id >= 0 && id < player_limit() && is_player_connected(id),
                   "Invalid Player ID: %d", id);
}

bool check_missile_id(int32_t id)
{
    const mission::Mission* m = running_mission();
    return checked(m != nullptr && m->is_live_missile(id), "Invalid Missile ID: %d", id);
}

bool is_player_connected(int32_t slot)
{
    // The network session's peer table, under its lock, as the mission's
    // command groups see it too (Team::is_active).
    return mission::network_players().is_peer_connected(slot);
}

}  // namespace zyn::operations
