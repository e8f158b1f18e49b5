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
#include "network/query/network_search.h"
#include "network/query/server_search_addresses.h"
#include "network/session/network_session.h"
#include "platform/net/net_address.h"
#include "ui/widgets/focus_widget.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/message_window.h"
#include "windows/loading/module_ini.h"
#include "windows/multiplayer/client_join_flow.h"
#include "windows/multiplayer/server_browser_window.h"

namespace zyn::windows {

namespace {

// These divisors bring one decimal digit of a version number down to the units place; the last one
// also serves as the modulus that cuts off the digits above it.
constexpr int32_t kVersionDigitThousands = 1000;
constexpr int32_t kVersionDigitHundreds = 100;
constexpr int32_t kVersionDigitTens = 10;

core::EngineString join_text(const char* key) { return ui::text_by_key(core::EngineString(key)); }

const char* join_format(const char* key, const char* original)
{
    return core::language_table().find_format(core::EngineString(key), original);
}

// One version number split for four %d places of a text: 1174 becomes 1, 1, 7 and 4.
struct VersionDigits {
    int32_t thousands, hundreds, tens, units;
};

VersionDigits version_digits(int32_t version)
{
    // Each digit is a division and then a remainder by ten: for 1174, 1174 / 100 is 11 and 11 % 10
    // is 1. Digits above the thousands are dropped, so 12345 would read 2.3.4.5.
    return {version / kVersionDigitThousands % kVersionDigitTens, version / kVersionDigitHundreds % kVersionDigitTens,
            version / kVersionDigitTens % kVersionDigitTens, version % kVersionDigitTens};
}

// The format takes eight integers, the server's four digits first and then ours, so a translated
// text must keep eight %d in that order.
core::EngineString version_question(const char* key, const char* original, int32_t theirs, int32_t ours)
{
    const VersionDigits a = version_digits(theirs), b = version_digits(ours);
    return core::EngineString::format(join_format(key, original), a.thousands, a.hundreds, a.tens, a.units, b.thousands,
                                      b.hundreds, b.tens, b.units);
}

}  // namespace

// Puts up a yes/no box and returns at once. The box gets the address of question_answer, and
// act_on_question() looks there for the answer on a later call.
void ServerBrowserWindow::ask(ServerJoinQuestion kind, const core::EngineString& text)
{
    MessageWindow* message = stacked_message_window();
    // Without a message window no question becomes pending, and an earlier one keeps its state.
    if (message == nullptr)
        return;
    question = kind;
    // Reset before the box opens, or the answer to an earlier question could be taken for this
    // one's.
    question_answer = kNoAnswer;
    message->setup_yes_no(text, join_text("ui_yes"), join_text("ui_no"), &question_answer);
    ui::window_stack().switch_to(ui::WindowId::message);
}

// The first difference found decides: the module's name, then the multiplayer version, then the
// module version. Only a server that matches in all three reaches begin_join(); every other case
// asks one question and leaves the connection alone.
void ServerBrowserWindow::join(const network::ServerEntry& entry)
{
    const network::ServerInfo& own = network::network_manager().server_description();
    const ModuleVersions& versions = module_versions();
    if (entry.module_name == own.module_name.c_str()) {
        if (entry.multiplayer_version != own.multiplayer_version) {
            // An entry below kServerBrowserNewerVersion gets the text for an older server; one at
            // or above it gets the text for a newer one.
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
        // The name is copied because the answer comes on a later call, when the entry passed in
        // may be gone; act_on_question() reads the copy.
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

// The join's connection and what follows it (the client's mission on the
// server's site and the battle window) are the client join flow's; the
// window shows its states.
void ServerBrowserWindow::begin_join(const network::ServerEntry& entry)
{
    network::network_manager().server_search().end();
    char address[platform::kNetAddressTextSize];
    // The join flow reads only a numeric "a.b.c.d" with an optional port, so the entry's address
    // is resolved and written out in that form before it is handed over.
    platform::format_net_address(network::resolve_host_address(entry.address, entry.port), address);
    // A screen without a password box joins with an empty password.
    const core::EngineString password = password_box != nullptr ? password_box->get_text() : core::EngineString();
    core::log_message("Connecting to the server %s:%d", entry.address.c_str(), entry.port);
    // Cleared for each new join, so that follow_join() logs that join once too.
    m_joined_told = false;
    // A flow that cannot start has told why in its message box.
    join_state = client_join_flow().start(core::EngineString(address), password) ? ServerJoinState::connecting
                                                                                 : ServerJoinState::idle;
}

// Drives the join while one is under way: update() moves the flow on by a frame, so this belongs
// in the window's frame and must not be called twice in it. The flow's end states put the window
// back to idle, and the states between are copied for show_status().
void ServerBrowserWindow::follow_join()
{
    if (join_state == ServerJoinState::idle)
        return;
    const ClientJoinState state = client_join_flow().update();
    switch (state) {
    case ClientJoinState::idle:
    case ClientJoinState::failed:   // the flow's message box is up
    case ClientJoinState::playing:  // the battle window has opened
        join_state = ServerJoinState::idle;
        return;
    case ClientJoinState::connecting:
    case ClientJoinState::requesting:
    case ClientJoinState::loading:
    case ClientJoinState::downloading:
        // The cast relies on both enums using the same numbers for these four states, 6 to 9;
        // renumbering one means renumbering the other.
        join_state = static_cast<ServerJoinState>(state);
        break;
    }
    // Loading lasts several frames, and m_joined_told keeps the log to one line for them.
    if (join_state != ServerJoinState::loading || m_joined_told)
        return;
    if (network::NetworkSession* session = network::network_manager().session()) {
        // The player's index is read under the session's lock. The mutex is recursive, so a thread
        // that already holds it can take it again.
        std::lock_guard<std::recursive_mutex> hold(session->lock());
        core::log_message("Joined the server as player %d", session->peers().local_player_index);
    }
    // Set even when there was no session to read, so the log line is not tried again.
    m_joined_told = true;
}

// Polls the pending question; until the box has stored an answer each call returns without effect.
void ServerBrowserWindow::act_on_question()
{
    if (question == ServerJoinQuestion::none || question_answer == kNoAnswer)
        return;
    // The question is copied and cleared before anything is done, so one answer acts once and a
    // refusal leaves nothing pending.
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
        // The module is not switched here: its name and the restart request are left in the game
        // context, and the program is then asked to quit.
        context.requested_module_name = core::EngineString(question_module.c_str());
        context.restart_requested = true;
        graphics::graphics_manager().quit_requested = true;
        break;
    // The check at the top has already returned for this value; the case only completes the
    // switch.
    case ServerJoinQuestion::none:
        break;
    }
}

}  // namespace zyn::windows
