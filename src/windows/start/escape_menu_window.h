#pragma once
// EscapeMenuWindow (WindowId::escape_menu, root "escape"): the pause menu
// of a running game. It returns to the game (its button or Escape), opens
// the options, saves and leaves to the start; a game that allows saving at
// any time also offers to save, to save into another slot and to quit
// without saving. A game that is not a saved campaign (a tutorial, a custom
// battle, a multiplayer game) greys the saving buttons. It runs the
// module's "prsnt_game_escape" under its root. Whoever opens it sets its
// next window to its own id.

#include "windows/presentations/presentation_host_window.h"

namespace zyn::ui {
class ImageButton;
class Widget;
}  // namespace zyn::ui

namespace zyn::windows {

class EscapeMenuWindow final : public PresentationHostWindow {
public:
    static constexpr const char* kRootName = "escape";

    void create() override;
    void update(float seconds) override;

    ui::ImageButton* return_button = nullptr;
    ui::ImageButton* options_button = nullptr;
    ui::ImageButton* save_exit_button = nullptr;
    ui::ImageButton* save_button = nullptr;  // null without saving at any time
    ui::ImageButton* save_as_button = nullptr;
    ui::ImageButton* exit_button = nullptr;
    ui::Widget* logo = nullptr;
};

// Leaves a finished game for the start: the loading window builds the
// main-menu scene first when [General] bMainMenuScene is on.
void leave_to_start();

}  // namespace zyn::windows
