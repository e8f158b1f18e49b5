#include "campaign/flow/game_flow_windows.h"

namespace zyn::campaign {

core::Seam<GameFlowWindows>& game_flow_windows_seam()
{
    static GameFlowWindows nothing;
    static core::Seam<GameFlowWindows> seam("campaign: game flow windows", nothing);
    return seam;
}

GameFlowWindows& game_flow_windows() { return game_flow_windows_seam().get(); }

void set_game_flow_windows(GameFlowWindows* windows) { game_flow_windows_seam().set(windows); }

namespace {

// Made now, so all_seams() lists it before any caller reaches it.
[[maybe_unused]] core::Seam<GameFlowWindows>& g_game_flow_windows_seam_made = game_flow_windows_seam();

}  // namespace

}  // namespace zyn::campaign
