#pragma once
// MultiplayerOptionsWindow (WindowId::multiplayer_options, root
// "multiplayer_options"): the chat lines and kill messages a multiplayer
// game shows, and the ports the program binds. Every change is written at
// once; the randomize switch lets the system pick the client's port (the
// client port box is then disabled), and the port boxes are what the next
// client or server binds.

#include "windows/options/options_tab_window.h"

namespace zyn::ui {
class CheckBox;
class ComboBox;
class NumberBox;
class Widget;
}  // namespace zyn::ui

namespace zyn::windows {

class MultiplayerOptionsWindow final : public OptionsTabWindow {
public:
    static constexpr const char* kRootName = "multiplayer_options";
    static constexpr int32_t kRowCount = 6;
    // The kill messages the combo offers, in value order (0 .. 4).
    static constexpr int32_t kKillMessageChoices = 5;

    void create() override;
    void update(float seconds) override;

    ui::CheckBox* chat_check = nullptr;
    ui::CheckBox* team_chat_check = nullptr;
    ui::Widget* kills_label = nullptr;
    ui::ComboBox* kills_combo = nullptr;
    ui::CheckBox* randomize_check = nullptr;
    ui::Widget* client_port_label = nullptr;
    ui::NumberBox* client_port_box = nullptr;
    ui::Widget* server_port_label = nullptr;
    ui::NumberBox* server_port_box = nullptr;

private:
    // The client port box follows the randomize switch.
    void show_client_port_state();
};

}  // namespace zyn::windows
