#pragma once
// What a chat line tells the module's Lua: after the module's hook script
// has seen the line, game.OnChatMessageReceived may drop it or rewrite it
// through the script registers' trigger result and result string, which the
// chat handling reads afterwards. Lua sits above the network; the program's
// wiring sets its event here. Without it nothing is raised. Main thread only.

#include <cstdint>

#include "core/seam.h"

namespace zyn::core {
class EngineString;
}

namespace zyn::network {

class ChatEvents {
public:
    virtual ~ChatEvents() = default;
    // A chat line of the player, to everyone (`to_all`) or to its team.
    virtual void chat_message_received(bool to_all, int32_t player, const core::EngineString& text)
    {
        (void)to_all;
        (void)player;
        (void)text;
    }
};

core::Seam<ChatEvents>& chat_events_seam();
ChatEvents& chat_events();
void set_chat_events(ChatEvents* events);  // null restores the default

}  // namespace zyn::network
