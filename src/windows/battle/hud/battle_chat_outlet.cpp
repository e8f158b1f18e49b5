#include "windows/battle/hud/battle_chat_outlet.h"

#include <cstdint>

#include "core/context/game_context.h"
#include "network/events/event_catalogue.h"
#include "network/events/event_values.h"
#include "network/network_manager.h"
#include "network/session/network_session.h"
#include "wire/events/network_event.h"
#include "windows/console_commands.h"

namespace zyn::windows {
namespace {

constexpr int32_t kChatLineLimit = 299;  // bytes of text a chat event carries (its string field of 300)

network::EventValues chat_values(ChatChannel channel, const core::EngineString& text)
{
    network::EventValues values;
    values.type = static_cast<uint16_t>(channel == ChatChannel::team ? network::ClientEvent::team_chat
                                                                     : network::ClientEvent::chat);
    values.text = text;
    if (values.text.get_length() > kChatLineLimit) {
        // Cut before a character, never inside one.
        int32_t length = kChatLineLimit;
        const char* bytes = values.text.c_str();
        while (length > 0 && (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80)
            --length;
        values.text.set_length(length);
    }
    return values;
}

}  // namespace

bool build_chat_event(ChatChannel channel, const core::EngineString& text, wire::NetworkEvent& event)
{
    return network::build_event_from_values(network::EventDirection::client_to_server, chat_values(channel, text),
                                            network::EventContext{}, event);
}

namespace {

void send_line(ChatChannel channel, const core::EngineString& text)
{
    network::NetworkSession* session = network::network_manager().session();
    if (!session)
        return;
    session->send_chat_line(channel == ChatChannel::team, chat_values(channel, text).text);
}

class ProgramChatOutlet final : public BattleChatOutlet {
public:
    // Both sides hand the line to the session: a client sends it to its
    // server, a hosting side takes it as its own player's.
    void send_to_server(ChatChannel channel, const core::EngineString& text) override { send_line(channel, text); }
    void receive_own_line(ChatChannel channel, const core::EngineString& text) override { send_line(channel, text); }
    void run_console_command(const core::EngineString& line) override
    {
        windows::run_console_command(core::game_context(), line);
    }
};

}  // namespace

BattleChatOutlet& program_chat_outlet()
{
    static ProgramChatOutlet outlet;
    return outlet;
}

}  // namespace zyn::windows
