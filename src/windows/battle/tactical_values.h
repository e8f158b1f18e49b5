#pragma once
// The battle values the tactical window shares with the parts of its HUD,
// its keys and the scripts, that no other library keeps yet: the battle's
// pause, the edit-mode flags, the answers
// of the questions asked during a battle, the destructible prop's health
// bar, the multiplayer round's freeze and the mission values the window's
// keys read. The slow-motion switch is the window stack's battle state
// (ui::battle_window_state().slow_motion) and the prop-use bar the
// mission's (Mission::prop_use_progress), the chat line's mode the battle
// window's BattleChat, the walk toggle and the camera distance the player
// input's battle_input_globals(), first person the mission's. Main thread only.

#include <cstdint>

#include "core/tasks/timer.h"

namespace zyn::windows {

struct TacticalValues {
    TacticalValues();

    bool paused = false;           // the mission runs with a time step of 0
    bool edit_mode = false;        // scene edit mode: the battle stands still
    bool edit_changes = false;     // the scene was edited since edit mode began
    int32_t edit_answer = -1;      // answer to "save the changes?", -1 none
    int32_t question_answer = -1;  // a script's question during the battle, -1 none
    int32_t pending_scene = -1;    // a script moves the player to this scene, -1 none
    int32_t trigger_target_instance = -1;

    // The health bar of the destructible prop the player aims at: negative hides it.
    float target_health_fraction = -1.0f;
    core::Timer target_health_timer;  // application clock; its stamp is when the bar expires

    // A multiplayer round that ended waits, frozen, for the next map.
    bool round_end_freeze = false;
    core::Timer next_map_timer;  // application clock; its stamp is when the next map starts

    bool inventory_visited = false;  // the inventory was opened from the battle
    bool networked_campaign = false;

    // The mission's values the battle keys read.
    int32_t leave_allowance = 0;          // above 0: a battle may be left without the enemy check
    bool duel_mission = false;            // using an agent offers a duel
    bool target_refresh_request = false;  // a new round asks for a new action target
    int32_t menu_item_value = -1;         // a passage's first variation value, when the player goes through it
};

TacticalValues& tactical_values();
// Every value to its start (tests).
void reset_tactical_values();

}  // namespace zyn::windows
