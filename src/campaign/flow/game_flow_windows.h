#pragma once
// What the game flow asks of screens that live above the campaign (the
// in-battle window, the menu window, the conversation window and the UI's
// notice box) beyond opening them by id: the flow resets them before it
// opens them and starts a dialogue for the conversation window. Those
// screens are not built yet; until the program sets this seam nothing
// happens, and the flow still opens the window slots through the window
// stack.

#include <cstdint>

#include "core/seam.h"

namespace zyn::campaign {

class GameFlowWindows {
public:
    virtual ~GameFlowWindows() = default;
    // The in-battle window back to its start before a battle opens it.
    virtual void reset_battle_window() {}
    // The menu window back to its start before the flow opens it.
    virtual void reset_menu_window() {}
    // The notice box at (0.5, 0.65), scale 0.017, not centred, no text, for a new mission.
    virtual void reset_notice_box() {}
    // A conversation with the troop (its agent -1 for none) of the party,
    // from the dialogue token, begun on the map or in a mission.
    virtual void start_dialogue(int32_t troop, int32_t agent, int32_t party, int32_t token, bool on_map) {}
};

core::Seam<GameFlowWindows>& game_flow_windows_seam();
GameFlowWindows& game_flow_windows();
void set_game_flow_windows(GameFlowWindows* windows);  // null restores the default

}  // namespace zyn::campaign
