#pragma once
// MainMenuWindow (WindowId::main_menu, root "initial"): the first screen once
// the module has loaded, and the one a finished game returns to. It plays
// the menu music and runs the module's "prsnt_game_start" under its root,
// which draws the menu; a module without that presentation gets an empty
// screen. The engine's own menu buttons, versions, background and scene
// are not part of it yet.

#include "windows/presentations/presentation_host_window.h"

namespace zyn::windows {

class MainMenuWindow final : public PresentationHostWindow {
public:
    static constexpr const char* kRootName = "initial";

    void create() override;
    void update(float seconds) override;
};

}  // namespace zyn::windows
