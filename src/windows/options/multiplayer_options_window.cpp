/*
 * Builds the tab for multiplayer chat, kill messages and ports, and keeps the global message and
 * network settings in step with its widgets. Creation copies the settings into the widgets, and
 * each update copies back the value of a widget that reports an event. The randomize switch has a
 * second effect: it enables or disables the client port box, worked out from the stored setting,
 * so the setting has to be written before the box is refreshed.
 */
#include "windows/options/multiplayer_options_window.h"

#include "config/application_settings.h"
#include "core/text/engine_string.h"
#include "core/text/language_table.h"
#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/number_box.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/window_stack/window_id.h"

namespace zyn::windows {

namespace {

constexpr float kMultiplayerControlScale = 0.02f;
constexpr float kMultiplayerPortBoxWidth = 0.1f;
// The ports a box takes; the ends are one past the highest port.
constexpr int32_t kLowestClientPort = 0;  // 0: the system picks one
// The server's box starts at 1, so 0 is left to the client. With the shared end of 65536, the last
// port either box takes is 65535.
constexpr int32_t kLowestServerPort = 1;
constexpr int32_t kPortsEnd = 65536;

// The position in this table is the value stored in iMultiplayerKills: 0 is "ui_none" and 4 is
// "ui_own_kills_and_player_deaths". Reordering the texts would change the meaning of saved
// settings. The array's size comes from kKillMessageChoices, and raising that without adding a
// text would leave a null pointer for create to read.
const char* const kKillMessageTexts[MultiplayerOptionsWindow::kKillMessageChoices] = {"ui_none", "ui_own",
                                                                                      "ui_all_kills",
                                                                                      "ui_player_deaths",
                                                                                      "ui_own_kills_and_player_deaths"};

}  // namespace

void MultiplayerOptionsWindow::create()
{
    // Six rows follow, separated by five next_row calls; kRowCount has to agree with them, as the
    // frame counts down from the top row.
    start_options_tab(kRootName, ui::window_slot(ui::WindowId::multiplayer_options), kRowCount);
    config::settings::MessagesSettings& messages = config::settings::messages;
    config::settings::NetworkSettings& network = config::settings::network;
    ui::WidgetContainer& rows = frame.rows_container();

    chat_check = &frame.add_check_box(core::EngineString("show_multiplayer_chat"),
                                      core::EngineString("ui_show_multiplayer_chat"));
    chat_check->set_bool_value(messages.bShowMultiplayerChat);
    frame.next_row();
    team_chat_check = &frame.add_check_box(core::EngineString("show_multiplayer_team_chat"),
                                           core::EngineString("ui_show_multiplayer_team_chat"));
    team_chat_check->set_bool_value(messages.bShowMultiplayerTeamChat);
    frame.next_row();

    kills_label = &frame.add_row_label(core::EngineString("multiplayer_kills_text"),
                                       core::EngineString("ui_multiplayer_kills"));
    kills_combo = &ui::create_combo_box(rows, core::EngineString("multiplayer_kills_button"), frame.combo_x,
                                        frame.control_y, kMultiplayerControlScale);
    // The items are localized here, whereas the row labels are given their keys, from which the
    // frame also derives the tooltips.
    for (const char* text : kKillMessageTexts)
        kills_combo->add_item(core::localize(core::EngineString(text)));
    kills_combo->set_int_value(messages.iMultiplayerKills);
    frame.next_row();

    randomize_check = &frame.add_check_box(core::EngineString("randomize_client_port"),
                                           core::EngineString("ui_randomize_client_port"));
    randomize_check->set_bool_value(network.bAutoSelectClientPort);
    frame.next_row();

    client_port_label = &frame.add_row_label(core::EngineString("client_port_text"),
                                             core::EngineString("ui_client_port"));
    client_port_box = &ui::create_number_box(rows, core::EngineString("client_port_box"), kLowestClientPort, kPortsEnd,
                                             frame.combo_x, frame.control_y, kMultiplayerPortBoxWidth,
                                             kMultiplayerControlScale);
    // The stored port is shown even while the system picks one; the randomize switch does not
    // overwrite it, so it is still there when the switch is turned off.
    client_port_box->set_int_value(network.iClientPort);
    frame.next_row();

    server_port_label = &frame.add_row_label(core::EngineString("server_port_text"),
                                             core::EngineString("ui_server_port"));
    server_port_box = &ui::create_number_box(rows, core::EngineString("server_port_box"), kLowestServerPort, kPortsEnd,
                                             frame.combo_x, frame.control_y, kMultiplayerPortBoxWidth,
                                             kMultiplayerControlScale);
    server_port_box->set_int_value(network.iServerPort);

    // Comes after the client port box is made, because without the box the call returns having
    // done nothing. It gives a freshly built tab the right enabled state.
    show_client_port_state();
    // The panel is fitted last, once all six rows are in it.
    frame.scroll_panel->fit_to_children();
}

// Reads the stored setting and not the check box, so create and update can share it. Callers that
// change the setting must store it first.
void MultiplayerOptionsWindow::show_client_port_state()
{
    if (!client_port_box)
        return;
    if (config::settings::network.bAutoSelectClientPort)
        client_port_box->disable();
    else
        client_port_box->enable();
}

// Polls the widgets one by one, so several changes in one frame are all stored. The frame's own
// input comes last, after the settings hold this frame's values, because it may save them and
// switch to another window.
void MultiplayerOptionsWindow::update(float seconds)
{
    frame.update_quality_preset(seconds);
    config::settings::MessagesSettings& messages = config::settings::messages;
    config::settings::NetworkSettings& network = config::settings::network;
    if (chat_check && chat_check->take_event(ui::kEventActivated))
        messages.bShowMultiplayerChat = chat_check->get_bool_value();
    if (team_chat_check && team_chat_check->take_event(ui::kEventActivated))
        messages.bShowMultiplayerTeamChat = team_chat_check->get_bool_value();
    if (kills_combo && kills_combo->take_event(ui::kEventActivated))
        messages.iMultiplayerKills = kills_combo->get_int_value();
    // The client binds what these settings say (network::client_bind_port):
    // port 0 while randomized, else the client port.
    if (randomize_check && randomize_check->take_event(ui::kEventActivated)) {
        // Stored before the call below, which reads this setting; in the other order the box would
        // follow the previous state.
        network.bAutoSelectClientPort = randomize_check->get_bool_value();
        show_client_port_state();
    }
    // The port is stored as the box gives it; its range comes from the limits passed when the box
    // was created.
    if (client_port_box && client_port_box->take_event(ui::kEventActivated))
        network.iClientPort = client_port_box->get_int_value();
    if (server_port_box && server_port_box->take_event(ui::kEventActivated))
        network.iServerPort = server_port_box->get_int_value();
    (void)frame.handle_input();
}

}  // namespace zyn::windows
