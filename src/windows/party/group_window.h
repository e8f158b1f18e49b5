#pragma once
// GroupWindow (WindowId::group, box "group"): a small panel over the party
// window that puts the selected troop into one of the player's nine named
// groups. Its list shows the names from the ninth group down to the
// first, so entry k is group 8 - k; picking an entry moves the troop at
// once, and Rename asks for a new name for the troop's group through the
// message window. Everything changes the live records: nothing to confirm.

#include <cstdint>

#include "core/text/engine_string.h"
#include "ui/window_stack/game_window.h"

namespace zyn::ui {
class ImageButton;
class ListBox;
class Widget;
}  // namespace zyn::ui

namespace zyn::windows {

class DialogBox;

class GroupWindow final : public ui::GameWindow {
public:
    static constexpr const char* kRootName = "group";

    ~GroupWindow() override;
    void create() override;
    void close() override;
    void resume() override;
    void update(float seconds) override;
    [[nodiscard]] bool is_top_level() const override { return false; }

    // Fills the panel for the troop; the party window calls it right after the push.
    void setup_for_troop(int32_t troop_id);
    void refresh_information();

    DialogBox* root = nullptr;
    ui::ListBox* group_list = nullptr;
    ui::Widget* information = nullptr;
    ui::ImageButton* rename_button = nullptr;
    ui::ImageButton* close_button = nullptr;
    int32_t shown_value = -1;
    core::EngineString group_name;
    int32_t troop = -1;
    int32_t group = 0;
};

}  // namespace zyn::windows
