// Opcodes 350-399: numbered script events with up to four values or one
// text between a client and the server, which the receiving side hands to
// the module's "game_receive_network_message" script, a web request whose
// answer reaches "game_receive_url_response", and the number of the
// selected multiplayer profile. A side with no server to send to (single
// player, or a server) delivers its own client-side event at once; a
// listening server delivers a server-side event to its own player the same
// way.

#include <mutex>

#include "campaign/text_tokens.h"
#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "network/events/event_catalogue.h"
#include "network/events/event_values.h"
#include "network/events/network_message_hook.h"
#include "network/http/http_request_queue.h"
#include "network/network_manager.h"
#include "network/profiles/player_profile.h"
#include "network/session/network_session.h"
#include "operations/checks/id_checks.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "script/hooks/engine_hooks.h"
#include "script/interpreter/operation_call.h"

namespace zyn::operations {

namespace {

constexpr int64_t kAllBits = -1;
constexpr int32_t kMaxScriptEventText = 300;

// The machine's own player slot; 0 without a session.
int32_t local_player()
{
    network::NetworkSession* session = network::network_manager().session();
    if (session == nullptr)
        return 0;
    std::lock_guard<std::recursive_mutex> hold(session->lock());
    return session->peers().local_player_index;
}

core::NetworkMode network_mode() { return core::game_context().network_mode; }

// The script event of `values` (its id, then its values), or its text event.
network::EventValues script_event(network::ClientEvent client_type, network::ServerEvent server_type, bool to_server,
                                  const script::OperationCall& call, int32_t first, int32_t value_count)
{
    network::EventValues values;
    values.type = to_server ? static_cast<uint16_t>(client_type) : static_cast<uint16_t>(server_type);
    for (int32_t i = 0; i <= value_count; ++i)
        values.add_int(call.ints[first + i]);
    return values;
}

void send(const network::EventValues& values, bool to_server, int32_t player)
{
    network::NetworkSession* session = network::network_manager().session();
    if (session == nullptr)
        return;
    const network::EventDirection direction = to_server ? network::EventDirection::client_to_server
                                                        : network::EventDirection::server_to_client;
    wire::NetworkEvent event;
    if (!network::build_event_from_values(direction, values, session->settings().events, event))
        return;
    if (to_server)
        session->send_to_server(event);
    else
        session->send_event_to(player, event);
}

// 388-392: event id, up to four values; 393 the text form.
template <int32_t kValues>
void send_event_to_server(script::OperationCall& call)
{
    const network::EventValues values = script_event(
        static_cast<network::ClientEvent>(static_cast<int32_t>(network::ClientEvent::script_event_0) + kValues),
        network::ServerEvent::script_event_0, true, call, 0, kValues);
    if (core::is_client_mode(network_mode()))
        send(values, true, 0);
    else
        network::run_network_message_hook(local_player(), values, false);
}

void send_text_event_to_server(script::OperationCall& call)
{
    if (!check_string_operand(call, 1))
        return;
    network::EventValues values;
    values.type = static_cast<uint16_t>(network::ClientEvent::script_string_event);
    values.add_int(call.ints[0]);
    const core::EngineString text = get_expanded_string_operand(call, 1);
    values.text = text.get_length() < kMaxScriptEventText ? text : text.substring(0, kMaxScriptEventText - 1);
    if (core::is_client_mode(network_mode())) {
        send(values, true, 0);
        return;
    }
    core::script_registers().string_registers[0] = values.text;
    network::run_network_message_hook(local_player(), values, true);
}

// Whether a server-side event to `player` is this host's own, delivered at once.
bool is_own_player(int32_t player)
{
    return network_mode() == core::NetworkMode::hosted_server && player == local_player();
}

// 394-398: player, event id, up to four values; 399 the text form. Only a
// server sends them, and only to a player it has.
template <int32_t kValues>
void send_event_to_player(script::OperationCall& call)
{
    if (!core::is_server_mode(network_mode()) || !check_player_id(call.ints[0]))
        return;
    const int32_t player = call.ints[0];
    const network::EventValues values = script_event(
        network::ClientEvent::script_event_0,
        static_cast<network::ServerEvent>(static_cast<int32_t>(network::ServerEvent::script_event_0) + kValues), false,
        call, 1, kValues);
    if (is_own_player(player))
        network::run_network_message_hook(player, values, false);
    else if (player != 0)
        send(values, false, player);
}

void send_text_event_to_player(script::OperationCall& call)
{
    if (!core::is_server_mode(network_mode()) || !check_player_id(call.ints[0]) || !check_string_operand(call, 2))
        return;
    const int32_t player = call.ints[0];
    network::EventValues values;
    values.type = static_cast<uint16_t>(network::ServerEvent::script_string_event);
    values.add_int(call.ints[1]);
    const core::EngineString text = get_expanded_string_operand(call, 2);
    values.text = text.get_length() < kMaxScriptEventText ? text : text.substring(0, kMaxScriptEventText - 1);
    if (is_own_player(player)) {
        core::script_registers().string_registers[0] = values.text;
        network::run_network_message_hook(player, values, true);
    } else if (player != 0) {
        send(values, false, player);
    }
}

// 350 and 351: the program keeps no multiplayer profiles, so no profile is
// selected and both end without effect.
// 350 and 351: the selected profile's second number, the banner its file
// keeps; nothing without a selected profile.
void store_profile_number(script::OperationCall& call)
{
    if (const network::PlayerProfile* selected = network::player_profiles().selected())
        call.store_int(selected->banner);
}

void set_profile_number(script::OperationCall& call)
{
    if (network::PlayerProfile* selected = network::player_profiles().selected())
        selected->banner = call.ints[0];
}

// 370: all 64 bits set.
void store_all_bits(script::OperationCall& call) { call.store(kAllBits); }

// 371 and 372.
void no_effect(script::OperationCall&) {}

// The expanded text is the address (its tokens' values URL-escaped when
// asked); the answer goes to the module's "game_receive_url_response".
void send_url_request(script::OperationCall& call)
{
    if (!check_string_operand(call, 0))
        return;
    core::EngineString url;
    campaign::substitute_text_tokens(url, get_string_operand(call, 0), call.values[1] != 0);
    network::http_request_queue().start_request(url.c_str(),
                                                script::get_engine_hook_script(script::kHookGameReceiveUrlResponse),
                                                network::kNoHttpScript, false, network::kHttpSettingsTimeout, "",
                                                network::HttpMethod::kGet, "");
}

constexpr OperationEntry kScriptEventTable[] = {
    {script::kOpStoreProfileNumber, store_profile_number},
    {script::kOpSetProfileNumber, set_profile_number},
    {script::kOpStoreAllBits, store_all_bits},
    {script::kOpNoEffectA, no_effect},
    {script::kOpNoEffectB, no_effect},
    {script::kOpSendUrlRequest, send_url_request},
    {script::kOpSendEventToServer, send_event_to_server<0>},
    {script::kOpSendEventToServer1, send_event_to_server<1>},
    {script::kOpSendEventToServer2, send_event_to_server<2>},
    {script::kOpSendEventToServer3, send_event_to_server<3>},
    {script::kOpSendEventToServer4, send_event_to_server<4>},
    {script::kOpSendTextEventToServer, send_text_event_to_server},
    {script::kOpSendEventToPlayer, send_event_to_player<0>},
    {script::kOpSendEventToPlayer1, send_event_to_player<1>},
    {script::kOpSendEventToPlayer2, send_event_to_player<2>},
    {script::kOpSendEventToPlayer3, send_event_to_player<3>},
    {script::kOpSendEventToPlayer4, send_event_to_player<4>},
    {script::kOpSendTextEventToPlayer, send_text_event_to_player},
};
static_assert(entries_match(kScriptEventTable, kScriptEventOpcodes));

}  // namespace

std::span<const OperationEntry> script_event_operations() { return kScriptEventTable; }

}  // namespace zyn::operations
