#pragma once
// PresentationHostWindow: the family of full-screen windows whose content is
// a module presentation (the main and escape menus, the credits, the
// presentation and quick battle windows, ...). Each keeps its screen root
// and one embedded presentation, idle after construction: no presentation,
// duration 1.0 s, its timer on the application clock. The presentation's
// overlays live in the UI under the root, so the window stops it before the
// UI is reset, and destruction stops it only while its root is still shown.

#include <cstdint>

#include "ui/window_stack/game_window.h"
#include "ui/window_stack/presentation.h"

namespace zyn::ui {
class ScreenRoot;
}

namespace zyn::windows {

class PresentationHostWindow : public ui::GameWindow {
public:
    PresentationHostWindow() = default;
    ~PresentationHostWindow() override;
    PresentationHostWindow(const PresentationHostWindow&) = delete;
    PresentationHostWindow& operator=(const PresentationHostWindow&) = delete;

    // Stops the presentation, then clears the whole UI.
    void close() override;
    [[nodiscard]] bool is_top_level() const override { return true; }

    ui::ScreenRoot* root = nullptr;  // the UI manager's; gone at its reset
    ui::Presentation presentation;

protected:
    // A fresh UI with a screen root of that name (no background) and the
    // presentation started in it; a negative id starts nothing.
    void start_screen(const char* root_name, int32_t presentation_id);
    // Without the presentation (a negative id) or a background of its own,
    // the root shows the "load_window" mesh, so the screen is still covered.
    void cover_with_load_window(int32_t presentation_id);
    // The presentation has run longer than its duration.
    [[nodiscard]] bool presentation_finished() const;
};

}  // namespace zyn::windows
