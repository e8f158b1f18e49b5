#pragma once
// QuickBattleWindow (WindowId::quick_battle, root "quick_battle"): runs the
// module's "prsnt_game_custom_battle_designer", with the "load_window" mesh
// behind it when the module has none. When the presentation's time is up
// it stops it and answers the top pending-screen request each frame: none
// ends the game and returns to the main menu, a battle starts the mission,
// a presentation restarts in place, a game menu opens it.

#include "windows/presentations/presentation_host_window.h"

namespace zyn::windows {

class QuickBattleWindow final : public PresentationHostWindow {
public:
    static constexpr const char* kRootName = "quick_battle";
    // The loading window's mode that rebuilds the main menu scene and opens the main menu.
    static constexpr int32_t kLoadMainMenuSceneMode = 5;

    void create() override;
    void update(float seconds) override;

private:
    // The game ends: back to the main menu (through its scene when it has one).
    void return_to_main_menu();
};

}  // namespace zyn::windows
