#include "windows/battle/hud/battle_chat_outlet.h"

#include <cstdint>
#include <mutex>

#include "core/context/game_context.h"
#include "core/log/log.h"
#include "network/events/event_catalogue.h"
#include "network/events/event_values.h"
#include "network/network_manager.h"
#include "network/session/network_session.h"
#include "network/session/session_mission_side.h"
#include "wire/events/network_event.h"
#include "windows/console_commands.h"

namespace zyn::windows {
namespace {

constexpr int32_t kChatLineLimit = 299;  // bytes of text a chat event carries (its string field of 300)
constexpr int32_t kHostPlayerSlot = 0;   // a listen server's own player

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

class ProgramChatOutlet final : public BattleChatOutlet {
public:
    void send_to_server(ChatChannel channel, const core::EngineString& text) override
    {
        network::NetworkSession* session = network::network_manager().session();
        if (!session)
            return;
        wire::NetworkEvent event;
        if (!build_chat_event(channel, text, event)) {
            core::log_warning("The chat line could not be sent.");
            return;
        }
        session->send_to_server(event);
    }
    void receive_own_line(ChatChannel channel, const core::EngineString& text) override
    {
        network::NetworkSession* session = network::network_manager().session();
        if (!session)
            return;
        std::lock_guard<std::recursive_mutex> hold(session->lock());
        session->mission_side().apply_client_event(kHostPlayerSlot, chat_values(channel, text));
    }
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
