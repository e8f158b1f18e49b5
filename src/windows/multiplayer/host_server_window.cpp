#include "windows/multiplayer/host_server_window.h"

#include <cstdlib>

#include "campaign/flow/game_flow.h"
#include "campaign/flow/game_flow_windows.h"
#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "core/log/log.h"
#include "core/text/engine_string.h"
#include "core/text/language_table.h"
#include "mission/mission.h"
#include "network/join/join_messages.h"
#include "network/network_manager.h"
#include "network/profiles/player_profile.h"
#include "operations/multiplayer/multiplayer_host.h"
#include "resources/gfx_device.h"
#include "script/records/presentation_kind.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/message_window.h"

namespace zyn::windows {

namespace {

// A host of a network mode that is no server mode hosts a listen server.
core::NetworkMode hosting_mode()
{
    const core::NetworkMode mode = core::game_context().network_mode;
    return core::is_server_mode(mode) ? mode : core::NetworkMode::hosted_server;
}

}  // namespace

network::JoinProfile host_join_profile()
{
    network::JoinProfile profile;
    if (const network::PlayerProfile* selected = network::player_profiles().selected()) {
        profile.name = selected->name;
        profile.skin = selected->gender;
        profile.banner = selected->banner;
        profile.face_keys = selected->face_key.words;
    }
    return profile;
}

network::MissionDescription hosted_mission_description(uint32_t seed)
{
    const operations::MultiplayerServerValues& values = operations::multiplayer_server_values();
    network::MissionDescription description;
    description.site = values.mission_scene;
    description.mission_template = values.mission_template;
    description.seed = seed;
    description.factions = values.team_factions;
    description.mission_text = values.mission_text;
    return description;
}

void HostServerWindow::create()
{
    server_started = false;
    // A server of an earlier game stops, and the hosted game's values start
    // afresh: only what this screen's scripts choose is hosted.
    network::network_manager().stop_threads();
    operations::reset_multiplayer_server_values();
    const int32_t panel = script::builtin_presentation_id(script::kPrsntGameMultiplayerAdminPanel);
    start_screen(kRootName, panel);
    cover_with_load_window(panel);
}

void HostServerWindow::update(float seconds)
{
    (void)seconds;
    presentation.update();
    if (!presentation_finished())
        return;
    presentation.stop();
    if (!operations::multiplayer_server_values().mission_valid) {
        // Nothing chosen: hosting was left.
        ui::window_stack().switch_to(next_window > 0 ? next_window : ui::window_slot(ui::WindowId::profile));
        return;
    }
    host_chosen_mission();
}

void HostServerWindow::host_chosen_mission()
{
    const operations::MultiplayerServerValues& values = operations::multiplayer_server_values();
    // A fresh seed for every hosted mission, which the players are told.
    const uint32_t seed = static_cast<uint32_t>(std::rand());
    const core::NetworkMode mode = hosting_mode();
    core::game_context().network_mode = mode;
    // The mission runs before the server starts: the host's own join runs
    // the template's triggers for a joining player on it.
    mission::Mission* m = mission::mission();
    if (m) {
        campaign::GameFlow& flow = campaign::game_flow();
        flow.set_mission(values.mission_template, values.mission_scene, 0);
        flow.start_mission();
        campaign::game_flow_windows().reset_battle_window();
    }
    ui::WindowStack& stack = ui::window_stack();
    if (ui::GameWindow* battle = stack.window(ui::WindowId::battle))
        battle->next_window = campaign::kOpenedWindowTimer;
    stack.switch_to(ui::WindowId::battle);

    network::NetworkManager& manager = network::network_manager();
    // A hosted server registers with the master server.
    manager.set_announce_switch(true);
    if (!manager.start_server(mode, host_join_profile(), hosted_mission_description(seed))) {
        show_start_failure(network::server_bind_port());
        if (m) {
            // The battle window is gone; its scene may still be drawn once.
            resources::RenderThreadPause pause;
            m->clear();
        }
        return;
    }
    server_started = true;
    core::log_message("Listen server started on port %d: template %d on scene %d", network::server_bind_port(),
                      values.mission_template, values.mission_scene);
}

void HostServerWindow::show_start_failure(int32_t port)
{
    ui::WindowStack& stack = ui::window_stack();
    stack.switch_to(ui::WindowId::profile);
    const char* format = core::language_table().find_format(core::EngineString("ui_listen_server_could_not_be_started"),
                                                            "The server could not be started on port %d.");
    const core::EngineString text = core::EngineString::format(format, port);
    core::log_warning("%s", text.c_str());
    MessageWindow* message = stacked_message_window();
    if (!message)
        return;
    message->setup_message(core::localize(core::EngineString("ui_error")), text);
    stack.push(ui::WindowId::message);
}

}  // namespace zyn::windows
