#pragma once
// PresentationWindow (WindowId::presentation, root "presentation"): runs the
// module presentation whose id is its mode. Game flow opens it when a script
// asks for a presentation outside a battle, and the window stack opens it in
// place of the inventory, party or character window when the module's
// "zyn_window_opened" names a presentation. Each frame it runs the
// presentation, starts a pending meeting, leaves for next_window (100: game
// flow decides) once the presentation's time is up, and otherwise opens the
// screen the top pending-screen request of the game asks for.

#include "windows/presentations/presentation_host_window.h"

namespace zyn::windows {

class PresentationWindow final : public PresentationHostWindow {
public:
    static constexpr const char* kRootName = "presentation";

    void create() override;
    void update(float seconds) override;

private:
    // The screen the top pending-screen request asks for, if any.
    void serve_pending_screen();
};

}  // namespace zyn::windows
