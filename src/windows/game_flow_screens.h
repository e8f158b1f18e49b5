#pragma once
// What the game flow asks of the screens it opens beyond their window ids:
// the menu window back to its start, and the dialogue the conversation
// window shows started. The in-battle window's reset and the notice box
// keep the seam's defaults until their screens are built.

#include "campaign/flow/game_flow_windows.h"

namespace zyn::windows {

class GameFlowScreens final : public campaign::GameFlowWindows {
public:
    void reset_menu_window() override;
    void start_dialogue(int32_t troop, int32_t agent, int32_t party, int32_t token, bool on_map) override;
};

GameFlowScreens& game_flow_screens();

}  // namespace zyn::windows
