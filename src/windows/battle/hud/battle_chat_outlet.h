#pragma once
// Where the battle's chat line sends what the player typed: a client's
// chat to the server, a hosting side's own chat as if its player had sent
// it, and a console command. The program's outlet speaks to the network
// manager's session and the console; tests put their own in its place.

#include "core/text/engine_string.h"

namespace zyn::wire {
struct NetworkEvent;
}

namespace zyn::windows {

enum class ChatChannel { everyone, team };

class BattleChatOutlet {
public:
    virtual ~BattleChatOutlet() = default;
    // A client's line to the server (the chat or team-chat event).
    virtual void send_to_server(ChatChannel channel, const core::EngineString& text) = 0;
    // A hosting side's own line, handed over as the local player's.
    virtual void receive_own_line(ChatChannel channel, const core::EngineString& text) = 0;
    // The console's command line.
    virtual void run_console_command(const core::EngineString& line) = 0;
};

// A client's chat event (team: the team chat) carrying the text, cut to
// the 299 bytes the event carries at a character's start; false when the
// event cannot be built.
[[nodiscard]] bool build_chat_event(ChatChannel channel, const core::EngineString& text, wire::NetworkEvent& event);

// The program's outlet: the session of the network manager (nothing
// without one) and the console's commands of the game context.
BattleChatOutlet& program_chat_outlet();

}  // namespace zyn::windows
