/*
 * Takes a client from a typed address to the battle window. start parses the address and starts
 * the network client; update, called per frame, then reads the state from the session: connecting,
 * requesting, downloading, loading and at last playing. In the first frame after the server has
 * marked the player as joined it prepares the announced mission, and some frames later it opens
 * the battle window. Errors in start and update go through fail, which stops the network threads
 * and shows a message. cancel ends an attempt before playing, and take_connection_end notices the
 * end of the session afterwards.
 */
#include "windows/multiplayer/client_join_flow.h"

#include <mutex>
#include <string>

#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "core/log/log.h"
#include "core/text/language_table.h"
#include "mission/mission.h"
#include "network/network_manager.h"
#include "network/profiles/player_profile.h"
#include "network/session/network_session.h"
#include "platform/clock/clock.h"
#include "platform/net/net_address.h"
#include "platform/net/system_random.h"
#include "resources/gfx_device.h"
#include "scene/sites/site_table.h"
#include "script/records/mission_template.h"
#include "ui/window_stack/window_stack.h"
#include "windows/battle/tactical_window.h"
#include "windows/dialogs/message_window.h"

namespace zyn::windows {
namespace {

constexpr int32_t kJoinBytesPerKilobyte = 1024;
constexpr int32_t kJoinHighestPort = 65535;
// Enough for 65535, and short enough that std::stol cannot overflow on what passes.
constexpr size_t kJoinPortDigits = 5;
// A client's mission has the server's two sides; the player's entry point
// and the sides' parties are the server's to give.
constexpr int32_t kJoinEntryPoint = 0;
constexpr int32_t kJoinAdvantage = 0;
constexpr int32_t kJoinModeOfSides = 0;
constexpr int32_t kJoinOtherSide = 1;
constexpr const char* kJoinDefaultName = "Player";

// The selected profile's name, skin, banner and face, as the server shows
// the player; a player without a profile joins by a default name.
network::JoinProfile join_profile()
{
    network::JoinProfile profile;
    if (const network::PlayerProfile* chosen = network::player_profiles().selected()) {
        profile.name = chosen->name;
        profile.skin = chosen->gender;
        profile.banner = chosen->banner;
        for (size_t i = 0; i < profile.face_keys.size(); ++i)
            profile.face_keys[i] = chosen->face_key.words[i];
    }
    // Covers both cases: no profile selected, and a selected one with an empty name.
    if (profile.name.empty())
        profile.name = kJoinDefaultName;
    return profile;
}

// Drawn anew for each start. If the system's random source fails, the performance counter supplies
// the value, so joining does not depend on that source.
uint64_t fresh_player_id()
{
    uint64_t id = 0;
    if (!platform::fill_system_random(&id, sizeof id))
        id = static_cast<uint64_t>(platform::performance_counter());
    return id;
}

}  // namespace

// Splits "a.b.c.d:7240" into the host and port 7240; without a colon default_port is used. The
// address is complete only when the result is true.
bool parse_client_address(const core::EngineString& text, int32_t default_port, ClientAddress& address)
{
    const std::string whole = text.c_str();
    const size_t colon = whole.rfind(':');
    const std::string host = colon == std::string::npos ? whole : whole.substr(0, colon);
    long port = default_port;
    if (colon != std::string::npos) {
        const std::string digits = whole.substr(colon + 1);
        // std::stol throws on empty text and accepts signs and leading spaces, so only one to five
        // plain digits get through to it. 99999 passes here and is turned down by the range check
        // below.
        if (digits.empty() || digits.size() > kJoinPortDigits ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        port = std::stol(digits);
    }
    // The default port goes through the same check, so a setting of 0 or above 65535 fails as
    // well. Past this point the cast to 16 bits loses nothing.
    if (port <= 0 || port > kJoinHighestPort || !platform::parse_ipv4(host.c_str(), address.ipv4))
        return false;
    address.port = static_cast<uint16_t>(port);
    return true;
}

// States without a line of their own, such as idle and playing, give null, which status_text turns
// into an empty text.
const char* ClientJoinFlow::status_key(ClientJoinState state)
{
    switch (state) {
    case ClientJoinState::connecting:
        return "ui_connecting_to_server";
    case ClientJoinState::requesting:
        return "ui_requesting_to_join_the_game";
    case ClientJoinState::loading:
        return "ui_loading";
    case ClientJoinState::downloading:
        return "ui_downloading_map";
    default:
        return nullptr;
    }
}

core::EngineString ClientJoinFlow::status_text() const
{
    const char* key = status_key(m_state);
    if (key == nullptr)
        return core::EngineString();
    core::EngineString text = core::localize(core::EngineString(key));
    // Here the translated text is itself the format string, so each translation has to take
    // exactly one integer, the kilobytes received.
    if (m_state == ClientJoinState::downloading)
        return core::EngineString::format(text.c_str(), m_downloaded_kilobytes);
    return text;
}

bool ClientJoinFlow::start(const core::EngineString& address, const core::EngineString& password)
{
    // The one flow object serves each attempt, so the counts of the last one must go.
    m_frames_since_joined = 0;
    m_downloaded_kilobytes = 0;
    ClientAddress server;
    if (!parse_client_address(address, config::settings::network.iServerPort, server)) {
        core::log_warning("Network: \"%s\" is no server address (a.b.c.d or a.b.c.d:port)", address.c_str());
        fail();
        return false;
    }
    network::ClientConnect connect;
    connect.server.ipv4 = server.ipv4;
    connect.server.port = server.port;
    connect.profile = join_profile();
    connect.password = password;
    connect.player_id = fresh_player_id();
    core::game_context().network_mode = core::NetworkMode::client;
    if (!network::network_manager().start_client(core::NetworkMode::client, connect)) {
        fail();
        return false;
    }
    char text[platform::kNetAddressTextSize];
    platform::format_net_address(connect.server, text);
    core::log_message("Network: joining %s as %s", text, connect.profile.name.c_str());
    m_state = ClientJoinState::connecting;
    return true;
}

ClientJoinState ClientJoinFlow::update()
{
    // A failure inside update is returned once as failed, and the next call turns it into idle. A
    // failed start is told by its return value, as the following update already gives idle.
    if (m_state == ClientJoinState::failed)
        m_state = ClientJoinState::idle;
    if (m_state == ClientJoinState::idle || m_state == ClientJoinState::playing)
        return m_state;
    network::NetworkSession* session = network::network_manager().session();
    // A session that is gone or has stopped ends the attempt at whatever stage it was.
    if (session == nullptr || !session->is_running()) {
        fail();
        return m_state;
    }
    bool joined = false;
    {
        // The peer table and the download are read under the session's lock. The block ends before
        // the mission is prepared, so that long work does not hold it.
        std::lock_guard<std::recursive_mutex> hold(session->lock());
        const wire::PeerTable& peers = session->peers();
        const int32_t own = peers.local_player_index;
        // Slot 0 is the server's, so an own index of 0 or below means that no slot has been given
        // yet.
        if (own <= 0 || !peers.is_valid_slot(own)) {
            // The server's slot is connected once the server has answered.
            m_state = peers.peer_at(0).state == wire::PeerState::connected ? ClientJoinState::requesting
                                                                           : ClientJoinState::connecting;
            return m_state;
        }
        if (session->scene_download().active()) {
            // Whole kilobytes, rounded down: 5000 bytes show as 4.
            m_downloaded_kilobytes = static_cast<int32_t>(session->scene_download().received_bytes() /
                                                          kJoinBytesPerKilobyte);
            m_state = ClientJoinState::downloading;
            return m_state;
        }
        joined = peers.peer_at(own).joined;
    }
    // The player has a slot and no download is running, but the server has not yet marked the
    // player as joined.
    if (!joined) {
        m_state = ClientJoinState::loading;
        return m_state;
    }
    // The counter is raised below in the same call, so the mission is prepared once per attempt.
    if (m_frames_since_joined == 0) {
        // The server sends the full state once it hears that the player is
        // ready, which goes out after this frame: the mission is there for it.
        if (!prepare_client_mission()) {
            fail();
            return m_state;
        }
        m_state = ClientJoinState::loading;
    }
    // With a limit of 2, the third joined frame would open the window, counting the one that
    // prepared the mission.
    if (++m_frames_since_joined > kFramesBeforeBattle) {
        open_battle_window();
        m_state = ClientJoinState::playing;
    }
    return m_state;
}

// Replaces the current mission with the one the server announced. On false, update gives the
// attempt up through fail.
bool ClientJoinFlow::prepare_client_mission()
{
    network::NetworkSession* session = network::network_manager().session();
    mission::Mission* m = mission::mission();
    if (session == nullptr || m == nullptr)
        return false;
    // A copy, so the site and template that are checked are the same ones that are prepared.
    const network::MissionDescription announced = session->announced_mission();
    // Both numbers come from the server and are used to look up this module's records, so they are
    // checked before the old mission is cleared; a refusal here leaves that mission as it was.
    if (scene::find_site(announced.site) == nullptr || announced.mission_template < 0 ||
        announced.mission_template >= script::mission_template_count()) {
        core::log_warning("Network: the server's mission (site %d, template %d) is not one of this module's",
                          announced.site, announced.mission_template);
        return false;
    }
    {
        // The render thread may still draw the scene of the mission before.
        resources::RenderThreadPause pause;
        // The pause is bound to this block and covers the clearing alone.
        m->clear();
    }
    m->campaign = {};
    // A client's mission start builds the field; the men come with the server's events.
    m->prepare(announced.mission_template, announced.site, kJoinEntryPoint, kJoinAdvantage, {0, 1}, kJoinModeOfSides,
               kJoinOtherSide);
    m->start();
    m->multiplayer_mission = true;
    // The server's teams are whatever its players choose: each slot may have one.
    m->teams.resize(static_cast<size_t>(session->settings().player_limit) + 1);
    // A player limit of 64 has made room for 65 teams, as slot 0 is the server's. Each one is
    // reset with its own index.
    for (int32_t team = 0; team < m->team_count(); ++team)
        m->get_team(team).reset(team);
    core::log_message("Network: the mission is prepared on site %d with template %d", announced.site,
                      announced.mission_template);
    // A mission that got no scene counts as a failure, since there would be nothing for the battle
    // window to show.
    return m->scene != nullptr;
}

void ClientJoinFlow::open_battle_window()
{
    ui::WindowStack& stack = ui::window_stack();
    if (TacticalWindow* battle = get_tactical_window()) {
        // Done before the switch, so the battle window opens without state from an earlier battle
        // and with the profile window as its next one.
        battle->reset_state();
        battle->next_window = ui::window_slot(ui::WindowId::profile);
    }
    stack.switch_to(ui::WindowId::battle);
}

void ClientJoinFlow::cancel()
{
    // Idle has nothing to stop, and a running battle is left alone; its end is handled by
    // take_connection_end.
    if (m_state == ClientJoinState::idle || m_state == ClientJoinState::playing)
        return;
    network::network_manager().stop_threads();
    m_state = ClientJoinState::idle;
}

// Returns true once per battle: the state goes to idle here, so the next call stops at the first
// check.
bool ClientJoinFlow::take_connection_end()
{
    if (m_state != ClientJoinState::playing)
        return false;
    network::NetworkSession* session = network::network_manager().session();
    if (session != nullptr && session->is_running())
        return false;
    network::network_manager().stop_threads();
    m_state = ClientJoinState::idle;
    core::log_message("Network: the server's battle is over for this client");
    return true;
}

// The threads are stopped before the message goes up, so no half-made connection runs on behind
// it.
void ClientJoinFlow::fail()
{
    network::network_manager().stop_threads();
    m_state = ClientJoinState::failed;
    m_frames_since_joined = 0;
    ui::WindowStack& stack = ui::window_stack();
    // The cast gives null when the slot holds no window of this type; the attempt still fails,
    // only without a message.
    if (auto* message = dynamic_cast<MessageWindow*>(stack.window(ui::WindowId::message))) {
        // Copies: a missing key's text is one shared marker.
        const core::EngineString title = core::localize(core::EngineString("ui_error"));
        const core::EngineString text = core::localize(core::EngineString("ui_unable_to_connect_to_server"));
        message->setup_message(title, text);
        stack.push(ui::WindowId::message);
    }
}

// Created on the first call and shared by the callers, so an attempt's state outlives the window
// that began it.
ClientJoinFlow& client_join_flow()
{
    static ClientJoinFlow flow;
    return flow;
}

}  // namespace zyn::windows
