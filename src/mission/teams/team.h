#pragma once
// Team: the command record of one command group. It owns the divisions
// that the group's agents belong to and that take orders. The mission keeps
// [Network] iNumPlayersLimit + 1 of them: in single player records 0..7
// serve the eight relation teams; in network games record i belongs to
// network player i and the last record takes every agent whose command
// group lies outside.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/math/vec4.h"
#include "mission/teams/division.h"

namespace zyn::mission {

struct OrderMessage;

constexpr int32_t kTeamDivisionCount = 9;  // divisions after a reset; the player may add more

struct Team {
    int32_t index = 0;                // the command group number of this record
    std::vector<Division> divisions;  // nine after a reset

    // Gives the record its number and nine fresh divisions, their volley
    // timers on the mission clock from now.
    void reset(int32_t command_group);
    // Appends a fresh division (volley timers on the mission clock from
    // now); its index.
    int32_t add_division();
    // Single player: a relation team (index below 8). Network games: the
    // last record (`team_count` records), or a player whose peer is connected.
    [[nodiscard]] bool is_active(int32_t team_count) const;
    // No check.
    [[nodiscard]] Division& get_division(int32_t i) { return divisions[static_cast<size_t>(i)]; }
    [[nodiscard]] const Division& get_division(int32_t i) const { return divisions[static_cast<size_t>(i)]; }
    // Division i's order target; an index outside 0..8 reads division 0's.
    [[nodiscard]] const core::Vec4& get_division_target(int32_t i) const;
    // Follows division i's links to the division that leads the shared formation.
    [[nodiscard]] int32_t resolve_division(int32_t i) const;

    // Commanders (team_commanders.cpp). The agent takes each of the first
    // nine divisions (three in network games) that prefers it; in single
    // player, unless told to keep them, it then gives up the divisions
    // numbered 9 and above that it led.
    void update_commander(int32_t agent, bool keep_others);
    // Makes the agent (or -1) the division's commander; a server tells the
    // record's player.
    void set_division_commander(int32_t division, int32_t agent);
    // A negative division: the agent gives up every division; 9 or above:
    // update_commander without keeping; else, unless told to keep others,
    // it gives them up first, then takes the division when it may.
    void select_division(int32_t agent, int32_t division, bool keep_others);
    // Every division the agent commands gets no commander (its last
    // commander stays); a server tells the record's player of each.
    void clear_commander(int32_t agent);
    // Appends to the message the divisions the agent commands: -1 alone for
    // all of the first nine (three in network games, which consider only
    // those), else each in ascending order.
    void list_commanded_divisions(int32_t agent, OrderMessage& message) const;
};

}  // namespace zyn::mission
