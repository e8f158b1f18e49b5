#pragma once
// A chat line as module Lua hears it: game.OnChatMessageReceived with the
// player, whether the line goes to everyone, and its text; its answer drops
// or rewrites the line (lua_events.h).

#include "network/session/chat_events.h"

namespace zyn::extension {

class LuaChatEvents final : public network::ChatEvents {
public:
    void chat_message_received(bool to_all, int32_t player, const core::EngineString& text) override;
};

LuaChatEvents& lua_chat_events();

}  // namespace zyn::extension
