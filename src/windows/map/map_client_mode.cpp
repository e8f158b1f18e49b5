// The map window of a networked campaign's client runs nothing of the
// campaign itself: it leaves for the profile window once the network has
// stopped, and for the game starter when a script asks to join a server.
// The network thread must have ended before the join starts; the wait for
// it is bounded, and a thread that does not end is reported and the join is
// not started on top of it.

#include "core/log/log.h"
#include "network/join/server_join_request.h"
#include "network/network_manager.h"
#include "network/session/network_session.h"
#include "platform/clock/clock.h"
#include "ui/window_stack/game_window.h"
#include "ui/window_stack/window_stack.h"
#include "windows/loading/game_starting_window.h"
#include "windows/map/map_client_network.h"
#include "windows/map/map_window.h"

namespace zyn::windows {

namespace {

constexpr uint32_t kMapPollMilliseconds = 1;

MapClientNetwork& default_client_network()
{
    static MapClientNetwork network;
    return network;
}

MapClientNetwork* g_map_client_network = nullptr;

}  // namespace

bool MapClientNetwork::connect_requested() const { return network::server_join_request().script_join_request; }

bool MapClientNetwork::connect_to_campaign() const { return network::server_join_request().join_as_campaign; }

void MapClientNetwork::clear_connect_request() { network::server_join_request().script_join_request = false; }

bool MapClientNetwork::network_running() const
{
    const network::NetworkSession* session = network::network_manager().session();
    return session && session->is_running();
}

void MapClientNetwork::stop_network_thread()
{
    if (network::NetworkSession* session = network::network_manager().session())
        session->request_thread_end();
}

bool MapClientNetwork::network_thread_active() const
{
    const network::NetworkSession* session = network::network_manager().session();
    return session && session->is_thread_running();
}

void MapClientNetwork::wait_between_polls() { platform::sleep_milliseconds(kMapPollMilliseconds); }

MapClientNetwork& map_client_network()
{
    return g_map_client_network ? *g_map_client_network : default_client_network();
}

void set_map_client_network(MapClientNetwork* network) { g_map_client_network = network; }

void MapWindow::update_client_mode()
{
    MapClientNetwork& network = map_client_network();
    ui::WindowStack& stack = ui::window_stack();
    if (!network.connect_requested()) {
        if (!network.network_running())
            stack.switch_to(ui::WindowId::profile);
        return;
    }
    network.stop_network_thread();
    for (int32_t polls = 0; polls < kMapNetworkThreadPolls && network.network_thread_active(); ++polls)
        network.wait_between_polls();
    const bool campaign_join = network.connect_to_campaign();
    network.clear_connect_request();
    if (network.network_thread_active()) {
        core::log_error_on_screen("The network thread did not end within %d ms; the server is not joined.",
                                  kMapNetworkThreadPolls * static_cast<int32_t>(kMapPollMilliseconds));
        stack.switch_to(ui::WindowId::profile);
        return;
    }
    if (ui::GameWindow* starter = stack.window(ui::WindowId::game_starter)) {
        starter->mode = static_cast<int32_t>(campaign_join ? GameStartMode::multiplayer_campaign
                                                           : GameStartMode::multiplayer);
        starter->stage = 0;
    }
    stack.switch_to(ui::WindowId::game_starter);
}

}  // namespace zyn::windows
