// Joining from the server browser: a server of this module in the same
// versions is connected to at once; one of another version or module first
// asks whether to fetch that version, or to switch to that module when it is
// installed. The connection's progress then shows in the status line, and a
// connection that fails is told in a message box.

#include <mutex>

#include "core/context/game_context.h"
#include "core/files/current_module.h"
#include "core/log/log.h"
#include "core/text/language_table.h"
#include "graphics/graphics_manager.h"
#include "network/network_manager.h"
#include "network/profiles/player_profile.h"
#include "network/query/network_search.h"
#include "network/query/server_search_addresses.h"
#include "network/session/network_session.h"
#include "platform/net/system_random.h"
#include "ui/widgets/focus_widget.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/message_window.h"
#include "windows/loading/module_ini.h"
#include "windows/multiplayer/server_browser_window.h"

namespace zyn::windows {

namespace {

constexpr int32_t kVersionDigitThousands = 1000;
constexpr int32_t kVersionDigitHundreds = 100;
constexpr int32_t kVersionDigitTens = 10;

core::EngineString join_text(const char* key) { return ui::text_by_key(core::EngineString(key)); }

const char* join_format(const char* key, const char* original)
{
    return core::language_table().find_format(core::EngineString(key), original);
}

struct VersionDigits {
    int32_t thousands, hundreds, tens, units;
};

VersionDigits version_digits(int32_t version)
{
    return {version / kVersionDigitThousands % kVersionDigitTens, version / kVersionDigitHundreds % kVersionDigitTens,
            version / kVersionDigitTens % kVersionDigitTens, version % kVersionDigitTens};
}

core::EngineString version_question(const char* key, const char* original, int32_t theirs, int32_t ours)
{
    const VersionDigits a = version_digits(theirs), b = version_digits(ours);
    return core::EngineString::format(join_format(key, original), a.thousands, a.hundreds, a.tens, a.units, b.thousands,
                                      b.hundreds, b.tens, b.units);
}

network::JoinProfile join_profile_of_selected()
{
    network::JoinProfile joining;
    if (const network::PlayerProfile* profile = network::player_profiles().selected()) {
        joining.name = profile->name;
        joining.skin = profile->gender;
        joining.banner = profile->banner;
        for (size_t i = 0; i < joining.face_keys.size(); ++i)
            joining.face_keys[i] = profile->face_key.words[i];
    }
    return joining;
}

}  // namespace

void ServerBrowserWindow::ask(ServerJoinQuestion kind, const core::EngineString& text)
{
    MessageWindow* message = stacked_message_window();
    if (message == nullptr)
        return;
    question = kind;
    question_answer = kNoAnswer;
    message->setup_yes_no(text, join_text("ui_yes"), join_text("ui_no"), &question_answer);
    ui::window_stack().switch_to(ui::WindowId::message);
}

void ServerBrowserWindow::join(const network::ServerEntry& entry)
{
    const network::ServerInfo& own = network::network_manager().server_description();
    const ModuleVersions& versions = module_versions();
    if (entry.module_name == own.module_name.c_str()) {
        if (entry.multiplayer_version != own.multiplayer_version) {
            const bool older = entry.multiplayer_version < kServerBrowserNewerVersion;
            ask(ServerJoinQuestion::game_page,
                version_question(older ? "ui_download_tv_old_version_question" : "ui_download_tv_new_version_question",
                                 older ? "The server runs version %d.%d.%d.%d of the game, older than yours "
                                         "(%d.%d.%d.%d). Open the game's download page?"
                                       : "The server runs version %d.%d.%d.%d of the game, newer than yours "
                                         "(%d.%d.%d.%d). Open the game's download page?",
                                 entry.multiplayer_version, kServerBrowserOwnVersion));
            return;
        }
        if (entry.module_version != own.module_version) {
            const bool newer = versions.module_version < entry.module_version;
            ask(ServerJoinQuestion::module_page,
                version_question(newer ? "ui_download_module_new_version_question"
                                       : "ui_download_module_old_version_question",
                                 newer ? "The server runs version %d.%d.%d.%d of this module, newer than yours "
                                         "(%d.%d.%d.%d). Open the module's download page?"
                                       : "The server runs version %d.%d.%d.%d of this module, older than yours "
                                         "(%d.%d.%d.%d). Open the module's download page?",
                                 entry.module_version, versions.module_version));
            return;
        }
        begin_join(entry);
        return;
    }
    const core::EngineString module(entry.module_name.c_str());
    if (core::module_exists(module)) {
        question_module = entry.module_name;
        ask(ServerJoinQuestion::switch_module,
            core::EngineString::format(join_format("ui_switch_to_module_question",
                                                   "The server runs the module %s. Switch to it?"),
                                       module.c_str()));
        return;
    }
    ask(ServerJoinQuestion::module_page,
        core::EngineString::format(join_format("ui_download_module_question",
                                               "The server runs the module %s, which is not installed. Open its "
                                               "download page?"),
                                   module.c_str()));
}

// The join's connection. The join's further steps (the mission and the
// battle or campaign windows it opens) follow the session.
void ServerBrowserWindow::begin_join(const network::ServerEntry& entry)
{
    network::NetworkManager& manager = network::network_manager();
    manager.server_search().end();
    network::ClientConnect connect;
    connect.server = network::resolve_host_address(entry.address, entry.port);
    connect.profile = join_profile_of_selected();
    connect.password = password_box != nullptr ? password_box->get_text() : core::EngineString();
    if (!platform::fill_system_random(&connect.player_id, sizeof connect.player_id))
        connect.player_id = 0;
    const core::NetworkMode mode = core::game_context().network_mode == core::NetworkMode::campaign_client
                                       ? core::NetworkMode::campaign_client
                                       : core::NetworkMode::client;
    core::log_message("Connecting to the server %s:%d", entry.address.c_str(), entry.port);
    join_state = manager.start_client(mode, connect) ? ServerJoinState::connecting : ServerJoinState::idle;
    m_joined_told = false;
    if (join_state == ServerJoinState::idle)
        ask_connection_failed();
}

void ServerBrowserWindow::ask_connection_failed()
{
    join_state = ServerJoinState::idle;
    if (MessageWindow* message = stacked_message_window()) {
        message->setup_message(join_text("ui_error"), join_text("ui_unable_to_connect_to_server"));
        ui::window_stack().switch_to(ui::WindowId::message);
    }
}

void ServerBrowserWindow::follow_join()
{
    if (join_state == ServerJoinState::idle)
        return;
    network::NetworkSession* session = network::network_manager().session();
    if (session == nullptr || !session->is_running()) {
        core::log_message("The connection to the server failed (status %d)",
                          session != nullptr ? session->last_status() : 0);
        ask_connection_failed();
        return;
    }
    std::lock_guard<std::recursive_mutex> hold(session->lock());
    const wire::PeerTable& peers = session->peers();
    if (session->scene_download().active()) {
        join_state = ServerJoinState::downloading;
    } else if (peers.is_valid_slot(peers.local_player_index) && peers.peer_at(peers.local_player_index).joined) {
        join_state = ServerJoinState::loading;
        if (!m_joined_told)
            core::log_message("Joined the server as player %d", peers.local_player_index);
        m_joined_told = true;
    } else if (peers.local_player_index >= 0) {
        join_state = ServerJoinState::requesting;
    } else {
        join_state = ServerJoinState::connecting;
    }
}

void ServerBrowserWindow::act_on_question()
{
    if (question == ServerJoinQuestion::none || question_answer == kNoAnswer)
        return;
    const ServerJoinQuestion asked = question;
    const bool yes = question_answer == kYes;
    question = ServerJoinQuestion::none;
    question_answer = kNoAnswer;
    if (!yes)
        return;
    core::GameContext& context = core::game_context();
    switch (asked) {
    case ServerJoinQuestion::module_page:
        (void)open_page(context.addresses.module_download_url.c_str());
        break;
    case ServerJoinQuestion::game_page:
        (void)open_page(context.addresses.download_page_url.c_str());
        break;
    case ServerJoinQuestion::switch_module:
        context.requested_module_name = core::EngineString(question_module.c_str());
        context.restart_requested = true;
        graphics::graphics_manager().quit_requested = true;
        break;
    case ServerJoinQuestion::none:
        break;
    }
}

}  // namespace zyn::windows
