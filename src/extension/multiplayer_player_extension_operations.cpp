// The extension set's multiplayer operations: a player's skin, agent, value,
// name, party and timed ban, the join passwords of the private slots and of the
// administrators, the fourth and fifth mission options, the advertised
// values of the server a client plays on, the server's five flags and its
// texts by a player's unique id.

#include <mutex>
#include <string>

#include "campaign/game.h"
#include "core/context/game_context.h"
#include "campaign/parties/player_party.h"
#include "extension/extension_families.h"
#include "mission/network/mission_network.h"
#include "network/network_manager.h"
#include "network/query/server_list.h"
#include "network/session/network_session.h"
#include "operations/checks/id_checks.h"
#include "operations/multiplayer/multiplayer_host.h"
#include "operations/multiplayer/player_records.h"
#include "operations/operand_values.h"
#include "platform/net/net_address.h"
#include "script/interpreter/script_errors.h"

namespace zyn::extension {

namespace {

// The server's own place in the player list, which a timed ban must not touch.
constexpr int32_t kMultiplayerExtensionOwnSlot = 0;
constexpr int32_t kJoinPasswordLimit = 50;  // a password is shorter
constexpr int32_t kOptionA = 3;             // the mission options' fourth and fifth
constexpr int32_t kOptionB = 4;

operations::MultiplayerServerValues& server_values() { return operations::multiplayer_server_values(); }

// Told to every player; the same skin again tells nobody.
void set_player_skin(script::OperationCall& call)
{
    if (!script::check_extended_protocol() || !operations::on_server_side())
        return;
    const int32_t player = call.ints[0];
    const int32_t skin = call.ints[1];
    // The skin is checked before the player records are held, so a bad id ends the operation
    // early.
    if (!script::check_skin_id(skin))
        return;
    {
        // The inner scope limits how long the records are held: peer is used just while this
        // object lives, and the host is called after it is gone. Do not carry the pointer out of
        // the block.
        const operations::HeldPlayers players;
        const wire::Peer* peer = players.checked_player(player);
        if (peer == nullptr || peer->skin == skin)
            return;
    }
    operations::multiplayer_host().set_player_skin(player, skin);
}

// The player lets go of its agent, which the AI takes over.
void detach_player_agent(script::OperationCall& call)
{
    // The tests run left to right, so the player id is checked only on the server side with the
    // extended protocol on.
    if (!script::check_extended_protocol() || !operations::on_server_side() ||
        !operations::check_player_id(call.ints[0]))
        return;
    operations::multiplayer_host().detach_player_agent(call.ints[0]);
}

void set_player_value(script::OperationCall& call)
{
    // Has no server-side test and makes no host call: it changes the player's record on this
    // machine.
    const operations::HeldPlayers players;
    if (wire::Peer* peer = players.checked_player(call.ints[0]))
        peer->script_value = call.ints[1];
}

void set_player_display_name(script::OperationCall& call)
{
    const operations::HeldPlayers players;
    wire::Peer* peer = players.checked_player(call.ints[0]);
    // The player is checked before the text operand, and both must pass before either name field
    // changes.
    if (peer == nullptr || !operations::check_string_operand(call, 1))
        return;
    peer->name = operations::get_string_operand(call, 1);
    // lower_name is derived from name, so the two must change together while the records are held;
    // otherwise a lookup by the lowered name would still see the old one.
    peer->lower_name = wire::lower_ascii_name(peer->name);
}

// Never the server's own slot or an administrator; the whole 64-bit
// duration must be positive.
void ban_player_for_seconds(script::OperationCall& call)
{
    const int32_t player = call.ints[0];
    // These tests need no player record, so they come before the records are held.
    if (player == kMultiplayerExtensionOwnSlot || call.values[1] <= 0 || !operations::on_server_side())
        return;
    // Carries the decision out of the block, so that ban_peer runs after the records are let go.
    // It stays false for a player that is not found.
    bool ban = false;
    {
        const operations::HeldPlayers players;
        const wire::Peer* peer = players.checked_player(player);
        // Relies on the order of the JoinType values: a type placed below administrator can be
        // banned, and one at or above it cannot.
        ban = peer != nullptr && peer->join_type < wire::JoinType::administrator;
    }
    if (ban)
        operations::multiplayer_host().ban_peer(player, static_cast<double>(call.values[1]));
}

// Field is a pointer to a member of Peer, so one body serves both the script value and the party.
// For a player that is not found it stores nothing.
template <auto Field>
void store_player_value(script::OperationCall& call)
{
    const operations::HeldPlayers players;
    if (const wire::Peer* peer = players.checked_player(call.ints[1]))
        call.store_int(peer->*Field);
}

void set_player_party(script::OperationCall& call)
{
    const int32_t player = call.ints[0];
    const int32_t party = call.ints[1];
    // A party of -1 is accepted without the party check; any other number must pass it.
    if (!operations::check_player_id(player) || (party != -1 && !operations::check_party_id(party)))
        return;
    campaign::Game* game = campaign::game();
    if (game == nullptr)
        return;
    // Fetched before the records are held, and passed on after they are released.
    const wire::SessionPeers peers = mission::mission_network().session_peers();
    {
        const operations::HeldPlayers players;
        // The id was checked above, so the slot is read directly. A player already in that party
        // ends the operation here, without a call into the campaign code.
        const wire::Peer* peer = players.slot(player);
        if (peer == nullptr || peer->party == party)
            return;
    }
    (void)campaign::set_player_party(game->parties, game->main_party, peers, player, party);
}

// The raw text, shorter than the limit and an identifier, in a multiplayer game.
bool join_password_text(const script::OperationCall& call, core::EngineString& text)
{
    if (!operations::in_multiplayer() || !operations::check_string_operand(call, 0))
        return false;
    text = operations::get_string_operand(call, 0);
    // The limit itself is excluded: 49 characters pass and 50 do not.
    return text.get_length() < kJoinPasswordLimit && text.is_identifier();
}

// Field selects which of the two passwords is replaced, so both operations follow the same rules.
template <core::EngineString operations::MultiplayerServerValues::*Field>
void set_join_password(script::OperationCall& call)
{
    core::EngineString text;
    if (!join_password_text(call, text))
        return;
    // The new text must be in the server values before the next call, which takes no argument and
    // so cannot receive it directly.
    server_values().*Field = text;
    operations::hand_join_passwords_to_host();
}

// Gives the destination a definite -1, so a script does not go on with whatever it held before.
void store_nothing(script::OperationCall& call) { call.store_int(-1); }
// Setting the condition to true lets the statement succeed although nothing is done.
void server_no_operation(script::OperationCall& call) { call.condition = true; }

template <int32_t Index>
void store_extended_option(script::OperationCall& call)
{
    // Without the extended protocol 0 is stored, so the destination is written in both cases.
    // Index is fixed at compile time to 3 or 4.
    call.store_int(
        script::check_extended_protocol() ? operations::multiplayer_host().multiplayer_mission_options()[Index] : 0);
}

template <int32_t Index>
void set_extended_option(script::OperationCall& call)
{
    if (!script::check_extended_protocol() || !operations::on_server_side())
        return;
    // The host takes the options as a whole, so the current set is copied, one entry changed and
    // the copy handed back; the other options keep their values.
    operations::MultiplayerMissionOptions options = operations::multiplayer_host().multiplayer_mission_options();
    // Any nonzero operand is kept as 1, so 7 reads back as 1.
    options[Index] = call.values[0] != 0 ? 1 : 0;
    operations::multiplayer_host().set_multiplayer_mission_options(options);
}

// A client: the advertised value of the server it plays on, by its place
// in the server's list entry; -1 for a server the list lacks or a place
// past its values. A server does nothing.
void store_server_list_value(script::OperationCall& call)
{
    if (!core::is_client_mode(core::game_context().network_mode))
        return;
    network::NetworkSession* session = network::network_manager().session();
    if (session == nullptr) {
        call.store_int(-1);
        return;
    }
    platform::NetAddress server;
    {
        // The session lock covers just the copying of the address; formatting and the list search
        // work on the copy. On a client, peer 0 is the server.
        std::lock_guard<std::recursive_mutex> hold(session->lock());
        server = session->peers().peer_at(0).address;
    }
    char text[platform::kNetAddressTextSize];
    platform::format_net_address(server, text);
    std::string address = text;
    // Cuts the text at the first colon to drop the port, which is compared as a number below.
    // Without a colon, find gives npos and substr keeps the whole text.
    address = address.substr(0, address.find(':'));
    const int64_t index = call.values[1];
    for (const network::ServerEntry& entry : network::program_server_list()) {
        // Address and port must both match, since several servers can run at one address.
        if (entry.address != address || entry.port != server.port)
            continue;
        // The range is tested in signed 64 bits before the cast to size_t, which would turn a
        // negative index into a huge one. With 3 values, 0 to 2 are read, while 3 and -1 give -1.
        const bool listed = index >= 0 && index < static_cast<int64_t>(entry.advertised_values.size());
        call.store_int(listed ? static_cast<int32_t>(entry.advertised_values[static_cast<size_t>(index)]) : -1);
        return;
    }
    call.store_int(-1);
}

void set_unique_id_text(script::OperationCall& call)
{
    // The texts are keyed by the unique id in operand 0, so a second text for the same id replaces
    // the first.
    if (operations::on_server_side() && operations::check_string_operand(call, 1))
        server_values().unique_id_texts[call.ints[0]] = operations::get_string_operand(call, 1);
}

void remove_unique_id_text(script::OperationCall& call)
{
    if (operations::on_server_side())
        server_values().unique_id_texts.erase(call.ints[0]);
}

void clear_unique_id_texts(script::OperationCall&)
{
    if (operations::on_server_side())
        server_values().unique_id_texts.clear();
}

void set_server_flags(script::OperationCall& call)
{
    if (!operations::on_server_side())
        return;
    // Each flag comes from the operand at the same place, so the statement must supply
    // kServerFlagCount operands; any nonzero value counts as true.
    std::array<bool, operations::kServerFlagCount> flags{};
    for (int32_t i = 0; i < operations::kServerFlagCount; ++i)
        flags[static_cast<size_t>(i)] = call.values[i] != 0;
    // The same array is kept in the server values and given to the host, so that the two agree;
    // change both together.
    server_values().server_flags = flags;
    operations::multiplayer_host().set_server_flags(flags);
}

constexpr operations::OperationEntry kMultiplayerPlayerExtensionOperations[] = {
    {script::kOpSetPlayerSkin, set_player_skin},
    {script::kOpDetachPlayerAgent, detach_player_agent},
    {script::kOpSetPlayerValue, set_player_value},
    {script::kOpSetPlayerDisplayName, set_player_display_name},
    {script::kOpBanPlayerForSeconds, ban_player_for_seconds},
    {script::kOpStorePlayerScriptValue, store_player_value<&wire::Peer::script_value>},
    {script::kOpStoreNetworkPlayerParty, store_player_value<&wire::Peer::party>},
    {script::kOpSetNetworkPlayerParty, set_player_party},
    {script::kOpSetAdministratorJoinPassword,
     set_join_password<&operations::MultiplayerServerValues::administrator_password>},
    {script::kOpSetPrivateJoinPassword, set_join_password<&operations::MultiplayerServerValues::private_password>},
    {script::kOpStoreServerNothing1, store_nothing},
    {script::kOpStoreServerNothing2, store_nothing},
    {script::kOpServerNoOperation1, server_no_operation},
    {script::kOpStoreServerNothing3, store_nothing},
    {script::kOpServerNoOperation2, server_no_operation},
    {script::kOpServerNoOperation3, server_no_operation},
    {script::kOpStoreMissionOptionA, store_extended_option<kOptionA>},
    {script::kOpSetMissionOptionA, set_extended_option<kOptionA>},
    {script::kOpStoreMissionOptionB, store_extended_option<kOptionB>},
    {script::kOpSetMissionOptionB, set_extended_option<kOptionB>},
    {script::kOpStoreServerListValue, store_server_list_value},
    {script::kOpServerNoOperation4, server_no_operation},
    {script::kOpServerNoOperation5, server_no_operation},
    {script::kOpSetUniqueIdText, set_unique_id_text},
    {script::kOpRemoveUniqueIdText, remove_unique_id_text},
    {script::kOpClearUniqueIdTexts, clear_unique_id_texts},
    {script::kOpSetServerFlags, set_server_flags},
};
// Stops the build when an opcode and its handler are added here without the matching change in
// kMultiplayerPlayerExtensionOpcodes.
static_assert(operations::entries_match(kMultiplayerPlayerExtensionOperations, kMultiplayerPlayerExtensionOpcodes));

}  // namespace

std::span<const operations::OperationEntry> multiplayer_player_extension_operations()
{
    return kMultiplayerPlayerExtensionOperations;
}

}  // namespace zyn::extension
