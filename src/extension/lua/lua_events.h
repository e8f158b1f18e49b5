#pragma once
// Lua events: the engine calls the handlers that module Lua stores in
// "game" (OnWorldTrigger, OnQelLogWrite, OnChatMessageReceived, OnGameLoad,
// OnSave, OnLoadSave). A missing handler costs a table read; a failing one is
// reported and the caller goes on. Main thread only.

#include <cstdint>

namespace zyn::core {
class EngineString;
}

namespace zyn::extension {

void lua_on_world_trigger(float campaign_hours);
void lua_on_game_load();
void lua_on_save();
void lua_on_load_save();
void lua_on_log_write(const core::EngineString& line);
// Reads the handler's answer into the trigger result (true drops the
// message) or the trigger result string (a new text).
void lua_on_chat_message_received(bool to_all, int32_t player_id, const core::EngineString& text);

}  // namespace zyn::extension
