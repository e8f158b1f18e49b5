#pragma once
// A stand-in for the battle window in the HUD's tests: a full-screen game
// window whose create builds the battle's screen root ("tactical") with its
// HUD container ("tactical_game_ui"), and whose update hands the frame to
// the test's step, so that the HUD's classes run inside the real window
// stack and UI manager on the keys the window harness presses.

#include <functional>
#include <memory>
#include <utility>

#include "core/text/engine_string.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/window_stack/game_window.h"

namespace zyn::windows {

class BattleHudTestWindow final : public ui::GameWindow {
public:
    using Step = std::function<void(BattleHudTestWindow&, float)>;

    explicit BattleHudTestWindow(Step step) : m_step(std::move(step)) {}

    [[nodiscard]] bool is_top_level() const override { return true; }
    [[nodiscard]] bool shows_cursor() const override { return cursor_shown; }
    void create() override
    {
        ui::ScreenRoot& root = ui::create_screen_root(core::EngineString("tactical"), false);
        game_ui = &static_cast<ui::WidgetContainer&>(
            root.add_child(std::make_unique<ui::WidgetContainer>(core::EngineString("tactical_game_ui"))));
        game_ui->set_extent(core::Vec2(1.0f, 0.75f));  // the screen, as the battle window's HUD
        if (on_create)
            on_create(*this);
    }
    void update(float seconds) override { m_step(*this, seconds); }

    ui::WidgetContainer* game_ui = nullptr;  // the UI tree's, from create on
    bool cursor_shown = false;
    std::function<void(BattleHudTestWindow&)> on_create;

private:
    Step m_step;
};

}  // namespace zyn::windows
