#pragma once
// MenuWindow (WindowId::game_menu, root "menu"): shows the game menu the
// Game's window_state names: its translated text in a scrolling panel, its
// background mesh or a picture the menu's operations asked for, and up to 16
// buttons for the options whose conditions hold. A chosen option runs its
// consequences; the menu's operations and the consequences say where to go
// next by a pending-screen entry, which the window hands over to another
// window or to the game flow (menu_hand_over.cpp). A menu id outside the
// module's menus closes to the map with a message.

#include <array>
#include <cstdint>

#include "ui/window_stack/game_window.h"
#include "ui/window_stack/presentation.h"

namespace zyn::ui {
class ImageButton;
class ScreenRoot;
class ScrollPanel;
class Widget;
}  // namespace zyn::ui

namespace zyn::windows {

class MenuWindow : public ui::GameWindow {
public:
    static constexpr int32_t kMaxShownOptions = 16;
    static constexpr const char* kRootName = "menu";

    ~MenuWindow() override;

    void create() override;
    void update(float seconds) override;
    void close() override;
    [[nodiscard]] bool is_top_level() const override { return true; }
    // Runs the options' conditions again and lays the offered ones out.
    virtual void refresh_options();

    ui::ScreenRoot* menu_root = nullptr;
    ui::Presentation menu_presentation;
    std::array<ui::ImageButton*, kMaxShownOptions> option_buttons{};
    int32_t shown_count = 0;
    std::array<int32_t, kMaxShownOptions> shown_items{};
    ui::Widget* text_widget = nullptr;
    ui::ScrollPanel* text_panel = nullptr;
    ui::ScrollPanel* options_panel = nullptr;
    ui::Widget* picture = nullptr;

private:
    void build_widgets(bool show_menu, uint32_t text_color, uint32_t menu_flags);
    // The window keys of a menu that allows them; true when one switched windows.
    bool handle_keys(uint32_t menu_flags);
    // The option chosen this frame (auto-selected or clicked), or -1.
    [[nodiscard]] int32_t chosen_option(uint32_t menu_flags);
    // What the top pending-screen entry asks for.
    void hand_over();
    // A menu id outside the module's menus: back to the map, with a message.
    void close_to_map();
    bool m_bad_menu = false;
};

}  // namespace zyn::windows
