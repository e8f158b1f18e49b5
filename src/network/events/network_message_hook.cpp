#include "network/events/network_message_hook.h"

#include <algorithm>

#include "core/context/script_registers.h"
#include "network/events/event_catalogue.h"
#include "network/events/event_values.h"
#include "script/hooks/engine_hooks.h"

namespace zyn::network {
namespace {

// The player, the event id and up to four values.
constexpr int32_t kHookParams = 6;
constexpr int32_t kMostEventValues = 4;

bool is_between(int32_t type, auto first, auto last)
{
    return type >= static_cast<int32_t>(first) && type <= static_cast<int32_t>(last);
}

}  // namespace

bool is_client_script_event(int32_t type)
{
    return is_between(type, ClientEvent::script_event_0, ClientEvent::script_string_event);
}

bool is_server_script_event(int32_t type)
{
    return is_between(type, ServerEvent::script_event_0, ServerEvent::script_string_event);
}

void run_network_message_hook(int32_t player, const EventValues& event, bool with_text)
{
    if (with_text)
        core::script_registers().string_registers[0] = event.text;
    int32_t params[kHookParams] = {player, event.int_at(0), 0, 0, 0, 0};
    // A text event carries the id alone; a plain one the id and its values.
    const int32_t values = with_text ? 0 : std::clamp(event.value_count - 1, 0, kMostEventValues);
    // Each a 32-bit value as the sender's script gave it, sign and all.
    for (int32_t i = 0; i < values; ++i)
        params[2 + i] = event.int_at(1 + i);
    (void)script::run_engine_script6(script::kHookGameReceiveNetworkMessage, params[0], params[1], params[2], params[3],
                                     params[4], params[5]);
}

}  // namespace zyn::network
