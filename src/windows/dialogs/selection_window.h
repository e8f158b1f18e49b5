#pragma once
// The selection window (WindowId::selection): a small modal chooser, a box
// with a question and a column of option buttons opened over the window on
// top. A caller fills it with setup, pushes it, and reads `selected` once
// the window has popped itself: the index of the clicked option (0 for the
// first). Only a click answers; Escape and Enter do nothing.

#include <array>
#include <cstdint>

#include "ui/window_stack/game_window.h"

namespace zyn::ui {
class Widget;
}

namespace zyn::windows {

class DialogBox;

class SelectionWindow final : public ui::GameWindow {
public:
    static constexpr int32_t kOptionSlots = 6;
    static constexpr int32_t kShownOptions = 2;  // setup shows the first two
    static constexpr int32_t kNoSelection = -1;

    SelectionWindow();
    ~SelectionWindow() override;

    void setup(const core::EngineString& question, const std::array<core::EngineString, kOptionSlots>& captions);

    // Builds the box: the question above the option buttons, the last option lowest.
    void create() override;
    // The clicked option (the highest when several were clicked in one frame) is kept and the window pops.
    void update(float seconds) override;
    // Takes the box off the screen.
    void close() override;
    [[nodiscard]] bool is_top_level() const override { return false; }
    [[nodiscard]] bool shows_cursor() const override { return true; }

    DialogBox* root = nullptr;  // valid while the box shows (null otherwise)
    ui::Widget* question_label = nullptr;
    std::array<ui::Widget*, kOptionSlots> option_buttons{};  // null beyond option_count
    int32_t selected = kNoSelection;
    int32_t option_count = 0;
    std::array<core::EngineString, kOptionSlots> options;
};

}  // namespace zyn::windows
