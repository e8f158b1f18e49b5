// Chat lines on both sides. A server takes a player's line (the intake has
// dropped a muted player's and one holding '<' or '>'), lets the module's
// hook and then its Lua drop or rewrite it, shows it when its own player can hear the
// sender and relays it to every player who can. A client shows what the
// server relays, under the same hook and hearing test; a relayed line that
// could be read as markup is dropped, whoever sent it.

#include <mutex>

#include "config/application_settings.h"
#include "core/context/script_registers.h"
#include "core/text/language_table.h"
#include "network/session/chat_events.h"
#include "network/session/network_session_parts.h"
#include "script/hooks/engine_hooks.h"
#include "ui/manager/ui_manager.h"

namespace zyn::network {
namespace {

constexpr int32_t kSpectatorTeam = 2;
constexpr int32_t kHighestChatTeam = 7;
constexpr int32_t kFriendlyRelation = 1;
constexpr int32_t kMaxChatBytes = 300;

bool holds_markup(const core::EngineString& text)
{
    const char* characters = text.c_str();
    for (int32_t i = 0; i < text.get_length(); ++i)
        if (characters[i] == '<' || characters[i] == '>')
            return true;
    return false;
}

bool is_listening_player(const wire::Peer& peer) { return peer.state == wire::PeerState::connected && peer.joined; }

}  // namespace

bool NetworkSession::can_hear_chat(int32_t sender, int32_t listener, bool team)
{
    if (!m_table.is_valid_slot(sender) || !m_table.is_valid_slot(listener))
        return false;
    const wire::Peer& from = m_table.peer_at(sender);
    const wire::Peer& to = m_table.peer_at(listener);
    if (!is_listening_player(to))
        return false;
    const bool sender_alive = m_mission_side.is_agent_alive(from.agent);
    const bool listener_alive = m_mission_side.is_agent_alive(to.agent);
    if (!team)
        return sender_alive || !listener_alive;
    if (from.team != to.team || from.team < 0 || from.team > kHighestChatTeam)
        return false;
    if (m_mission_side.team_relation(from.team, from.team) != kFriendlyRelation)
        return false;
    // The dead speak to their own side's dead only.
    return sender_alive || !listener_alive;
}

void NetworkSession::send_chat_line(bool team, const core::EngineString& text)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    const core::EngineString plain = text.strip_markup_tags();
    if (plain.empty())
        return;
    if (is_server()) {
        receive_chat_line(m_table.local_player_index, team, plain);
        return;
    }
    EventValues values;
    values.type = static_cast<uint16_t>(team ? ClientEvent::team_chat : ClientEvent::chat);
    values.text = plain.get_length() < kMaxChatBytes ? plain : plain.substring(0, kMaxChatBytes - 1);
    wire::NetworkEvent event;
    if (build_event_from_values(EventDirection::client_to_server, values, event_context(m_settings.server_version),
                                event))
        m_table.send_event(0, event);
}

void NetworkSession::receive_chat_line(int32_t player, bool team, const core::EngineString& text)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!m_table.is_valid_slot(player))
        return;
    core::ScriptRegisters& registers = core::script_registers();
    core::EngineString line = text;
    registers.trigger_result = 0;
    registers.result_string.clear();
    if (script::get_engine_hook_script(script::kHookZynChatMessageReceived) >= 0) {
        registers.string_registers[0] = line;
        (void)script::run_engine_script(script::kHookZynChatMessageReceived, player, team ? 1 : 0);
    }
    // Module Lua has the last word: it may let through what the hook dropped.
    chat_events().chat_message_received(!team, player, line);
    if (registers.trigger_result != 0)
        return;
    if (!registers.result_string.empty())
        line = registers.result_string;
    // Neither a rewritten line nor one a server relayed may carry markup.
    if (holds_markup(line))
        return;

    const wire::Peer& sender = m_table.peer_at(player);
    core::EngineString shown;
    if (sender.team == kSpectatorTeam)
        shown.append_format("*%s* ", core::localize("ui_capital_spec").c_str());
    else if (!m_mission_side.is_agent_alive(sender.agent))
        shown.append_format("*%s* ", core::localize("ui_capital_dead").c_str());
    shown.append_format("[%s] %s", sender.name.c_str(), line.c_str());

    const config::settings::MessagesSettings& messages = config::settings::messages;
    const bool shows = team ? messages.bShowMultiplayerTeamChat : messages.bShowMultiplayerChat;
    if (shows && can_hear_chat(player, m_table.local_player_index, team) && !sender.muted) {
        const uint32_t argb = team ? messages.uMultiplayerTeamChatColor : messages.uMultiplayerChatColor;
        if (m_shown_chat.size() >= kShownChatLimit)
            m_shown_chat.pop_front();
        m_shown_chat.push_back(ShownChatLine{shown, argb, team});
        ui::ui_manager().display_message(shown, argb);
    }
    if (!is_server())
        return;
    EventValues values;
    values.type = static_cast<uint16_t>(team ? ServerEvent::team_chat : ServerEvent::chat);
    values.add_int(player);
    values.text = line.get_length() < kMaxChatBytes ? line : line.substring(0, kMaxChatBytes - 1);
    wire::NetworkEvent event;
    if (!build_event_from_values(EventDirection::server_to_client, values, event_context(kBuildNumber), event))
        return;
    for (int32_t slot = 1; slot < m_table.slot_count(); ++slot)
        if (can_hear_chat(player, slot, team))
            m_table.send_event(slot, event);
}

std::vector<NetworkSession::ShownChatLine> NetworkSession::shown_chat()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return std::vector<ShownChatLine>(m_shown_chat.begin(), m_shown_chat.end());
}

}  // namespace zyn::network
