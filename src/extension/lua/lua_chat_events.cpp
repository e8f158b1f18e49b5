/*
 * Passes each received chat line on to the Lua event function, through one shared object built on
 * first use.
 */
#include "extension/lua/lua_chat_events.h"

#include "extension/lua/lua_events.h"

namespace zyn::extension {

void LuaChatEvents::chat_message_received(bool to_all, int32_t player, const core::EngineString& text)
{
    lua_on_chat_message_received(to_all, player, text);
}

LuaChatEvents& lua_chat_events()
{
    static LuaChatEvents events;
    return events;
}

}  // namespace zyn::extension
