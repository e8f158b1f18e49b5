// The hosted game's records and options for scripts: the team records, the
// removal of players (kick, ban, the queued ban), the hosted mission, the
// multiplayer mission options, the join password, the server's name, the
// player limits, the mission text and the switches hit resolution reads.

#include "config/application_settings.h"
#include "network/session/network_session.h"
#include "operations/multiplayer/multiplayer_host.h"
#include "operations/multiplayer/player_records.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_errors.h"

namespace zyn::operations {

namespace {

constexpr int32_t kServerOptionOwnSlot = 0;
// One hour, for the direct ban and the queued one alike.
constexpr double kScriptBanSeconds = 3600.0;
constexpr int32_t kServerTextLimit = 50;   // a password or name is shorter
constexpr int32_t kPlayerLimitLowest = 2;  // a game of fewer players is no game
constexpr int32_t kServerSideHitPercentage = 100;
constexpr int32_t kOptionOne = 0;  // the indices of the mission options
constexpr int32_t kOptionTwo = 1;
constexpr int32_t kOptionThree = 2;
// The highest value each option accepts: 4 for option three and 3 for option two. Option one takes
// 0 or 1, given directly in the table below.
constexpr int32_t kOptionThreeLast = 4;
constexpr int32_t kOptionTwoLast = 3;
constexpr int32_t kUnsignedTeamValue = 2;

MultiplayerServerValues& server_option_values() { return multiplayer_server_values(); }

template <int32_t Index>
void store_team_value(script::OperationCall& call)
{
    // The team number is left to team_record to judge; when it gives null, nothing is stored.
    if (const network::TeamRecord* record = multiplayer_host().team_record(call.ints[1]))
        call.store_int(record->values[Index]);
}

// Value 2 never goes below 0 (it travels unsigned).
template <int32_t Index>
void set_team_value(script::OperationCall& call)
{
    const int32_t value = call.ints[1];
    // A negative number is refused, not raised to 0: -5 leaves value 2 as it was, while values 1
    // and 3 would take it.
    if (Index == kUnsignedTeamValue && value < 0)
        return;
    if (network::TeamRecord* record = multiplayer_host().team_record(call.ints[0]))
        record->values[Index] = value;
}

// Teams 0 and 1 have configured factions.
bool is_faction_team(int32_t team) { return in_multiplayer() && team >= 0 && team <= 1; }

void set_team_faction(script::OperationCall& call)
{
    const int32_t team = call.ints[0];
    // is_faction_team must pass first, as it keeps the team at 0 or 1 for the array index below.
    if (!is_faction_team(team) || !script::check_faction_id(call.ints[1]))
        return;
    // The configured faction is written even when the team has no record yet, and the record, when
    // there is one, is kept equal to it.
    server_option_values().team_factions[static_cast<size_t>(team)] = call.ints[1];
    if (network::TeamRecord* record = multiplayer_host().team_record(team))
        record->faction = call.ints[1];
}

void store_team_faction(script::OperationCall& call)
{
    if (!is_faction_team(call.ints[1]))
        return;
    // The team's record comes first; the configured faction answers only while there is no record.
    if (const network::TeamRecord* record = multiplayer_host().team_record(call.ints[1]))
        call.store_int(record->faction);
    else
        call.store_int(server_option_values().team_factions[static_cast<size_t>(call.ints[1])]);
}

void player_chose_item_slot(script::OperationCall& call)
{
    const int32_t slot = call.ints[1];
    // Cleared at the start so that a bad slot, or a call away from the server, gives false and not
    // an earlier result.
    call.condition = false;
    if (slot < 0 || slot >= wire::kItemChoiceSlots || !on_server_side())
        return;
    const HeldPlayers players;
    const wire::Peer* peer = players.checked_player(call.ints[0]);
    call.condition = peer != nullptr && peer->selected_item_flags[static_cast<size_t>(slot)] > 0;
}

// The server's own slot and administrators are never removed by a script.
const wire::Peer* removable_player(const HeldPlayers& players, int32_t player)
{
    // Slot 0 is turned away before the player check, so naming it raises no message. The pointer
    // returned is good only while the caller's HeldPlayers lives.
    if (!on_server_side() || player == kServerOptionOwnSlot)
        return nullptr;
    const wire::Peer* peer = players.checked_player(player);
    // Relies on JoinType being ordered, with every type below administrator removable.
    return peer != nullptr && peer->join_type < wire::JoinType::administrator ? peer : nullptr;
}

void kick_player(script::OperationCall& call)
{
    // The decision is made under the lock and carried out after it is released. Only the bool
    // leaves the block, because the peer pointer would no longer be protected.
    bool kick = false;
    {
        const HeldPlayers players;
        kick = removable_player(players, call.ints[0]) != nullptr;
    }
    if (kick)
        multiplayer_host().kick_peer(call.ints[0]);
}

// With a value of at most 0 the ban names a second player (who asks for
// it), which must be a player too.
void ban_player(script::OperationCall& call)
{
    bool ban = false;
    {
        const HeldPlayers players;
        // With operands 5, 0, 7 player 5 is banned only if 7 is a player as well; with 5, 1 the
        // third operand is not looked at. The second player only allows the ban and is not passed
        // to ban_peer.
        ban = removable_player(players, call.ints[0]) != nullptr &&
              (call.ints[1] > 0 || players.checked_player(call.ints[2]) != nullptr);
    }
    if (ban)
        multiplayer_host().ban_peer(call.ints[0], kScriptBanSeconds);
}

void queue_ban_of_player(script::OperationCall& call)
{
    const HeldPlayers players;
    const wire::Peer* peer = removable_player(players, call.ints[0]);
    if (peer == nullptr)
        return;
    // Both ids are copied now because the record may belong to someone else when the ban is
    // carried out. There is room for one ban: queuing another replaces one still waiting.
    server_option_values().pending_ban = PendingBan{true, call.ints[0], peer->unique_id, peer->unique_id_24()};
}

// The id is banned even when its player has left meanwhile; a slot is
// kicked only while the same player still holds it.
void carry_out_queued_ban(script::OperationCall&)
{
    // A reference, so that clearing pending below changes the shared value and not a copy.
    PendingBan& ban = server_option_values().pending_ban;
    if (!ban.pending || !on_server_side())
        return;
    // Cleared before the ban is carried out, so one queued ban is done once. Away from the server
    // the return above leaves it waiting.
    ban.pending = false;
    multiplayer_host().ban_unique_id(ban.unique_id, ban.id_24, kScriptBanSeconds);
    bool kick = false;
    {
        const HeldPlayers players;
        // Uses slot() because the player may have left since the ban was queued, which is no
        // script error and should raise no message.
        const wire::Peer* peer = ban.player < config::settings::network.iNumPlayersLimit ? players.slot(ban.player)
                                                                                         : nullptr;
        // If the player in slot 7 has left and another has taken the slot, the unique ids differ:
        // the first stays banned and the newcomer is not kicked.
        kick = peer != nullptr && peer->state == wire::PeerState::connected && peer->unique_id == ban.unique_id;
    }
    if (kick)
        multiplayer_host().kick_peer(ban.player);
}

void set_hosted_mission(script::OperationCall& call)
{
    // Both ids are checked before anything is written, so a bad one leaves the earlier mission
    // whole. The scene is operand 1 and the template operand 0.
    if (!script::check_scene_id(call.ints[1]) || !script::check_mission_template_id(call.ints[0]))
        return;
    MultiplayerServerValues& v = server_option_values();
    v.mission_scene = call.ints[1];
    v.mission_template = call.ints[0];
    v.mission_flag = call.ints[2] != 0;
    v.mission_valid = true;
    // Rolled again for each accepted call, even when the same mission is set twice.
    multiplayer_host().roll_random_value();
}

// Serves two opcodes, which succeed in every mode without doing anything.
void multiplayer_no_operation(script::OperationCall& call) { call.condition = true; }

// Has no test of the network mode, so the two switches read through it can be read in single
// player too.
template <auto Field>
void store_server_value(script::OperationCall& call)
{
    call.store_int(static_cast<int32_t>(server_option_values().*Field));
}

// The same, in a multiplayer game only.
template <auto Field>
void store_multiplayer_value(script::OperationCall& call)
{
    if (in_multiplayer())
        call.store_int(static_cast<int32_t>(server_option_values().*Field));
}

// Last is included in the range. For a hit percentage 100 is taken, while 101 is ignored and not
// lowered to 100.
template <auto Field, int32_t Last>
void set_multiplayer_value(script::OperationCall& call)
{
    if (in_multiplayer() && call.ints[0] >= 0 && call.ints[0] <= Last)
        server_option_values().*Field = call.ints[0];
}

template <int32_t Index>
void store_mission_option(script::OperationCall& call)
{
    // Outside multiplayer nothing is stored, not even a 0.
    if (in_multiplayer())
        call.store_int(multiplayer_host().multiplayer_mission_options()[Index]);
}

template <int32_t Index, int32_t Last>
void set_mission_option(script::OperationCall& call)
{
    if (!in_multiplayer() || call.ints[0] < 0 || call.ints[0] > Last)
        return;
    // The host takes the options as a whole, so they are copied, one is changed and all are handed
    // back; the others keep their values.
    MultiplayerMissionOptions options = multiplayer_host().multiplayer_mission_options();
    options[Index] = call.ints[0];
    multiplayer_host().set_multiplayer_mission_options(options);
}

// The raw text (never expanded) of a string operand that passes its check,
// when shorter than the server's limit.
bool short_server_text(const script::OperationCall& call, core::EngineString& text)
{
    // The operand has to pass its check before its text is fetched on the next line.
    if (!in_multiplayer() || !check_string_operand(call, 0))
        return false;
    text = get_string_operand(call, 0);
    // A length of 49 passes and 50 does not. The text has been filled in by then even when the
    // answer is false, so callers must go by the result.
    return text.get_length() < kServerTextLimit;
}

void set_server_password(script::OperationCall& call)
{
    core::EngineString text;
    if (!short_server_text(call, text) || !text.is_identifier())
        return;
    server_option_values().server_password = text;
    // Takes no argument, so the new password has to be in the server's values before this call.
    hand_join_passwords_to_host();
}

void set_ban_switch(script::OperationCall& call)
{
    // The full operand is compared, so a value with only high bits set still turns the switch on.
    if (in_multiplayer())
        server_option_values().ban_switch = call.values[0] != 0;
}

void set_server_name(script::OperationCall& call)
{
    // While rename_switch is off the name stays as it is, without a message. The string operand is
    // checked before the switch is read, so a bad one is noticed either way.
    if (!in_multiplayer() || !check_string_operand(call, 0) || !server_option_values().rename_switch)
        return;
    const core::EngineString& text = get_string_operand(call, 0);
    if (text.get_length() < kServerTextLimit && text.is_valid_player_name())
        server_option_values().server_name = text;
}

// With one operand the total follows the public limit.
void set_player_limits(script::OperationCall& call)
{
    if (!in_multiplayer())
        return;
    const int32_t limit = call.ints[0];
    // With the one operand 20 both limits become 20; with 20 and 24 the total is 24, leaving four
    // places above the public limit.
    const int32_t total = call.operand_count() < 2 ? limit : call.ints[1];
    const int32_t most = config::settings::network.iNumPlayersLimit;
    // Keeps 2 <= limit <= total <= the configured number. With 64 configured, 20 and 24 pass, but
    // 20 and 16 change neither limit.
    if (limit < kPlayerLimitLowest || limit > most || total < limit || total > most)
        return;
    // Kept here for scripts to read back, then given to the host, which gets the same pair.
    server_option_values().public_player_limit = limit;
    server_option_values().total_player_limit = total;
    multiplayer_host().set_player_limits(limit, total);
}

void set_mission_text(script::OperationCall& call)
{
    // Unlike the password and the name, this text is stored expanded, and no length is tested
    // here.
    if (in_multiplayer() && check_string_operand(call, 0))
        server_option_values().mission_text = get_expanded_string_operand(call, 0);
}

// Answers 0 in multiplayer; in single player store_int is not called.
void store_multiplayer_zero(script::OperationCall& call)
{
    if (in_multiplayer())
        call.store_int(0);
}

// The template arguments fix which value an opcode touches and how high it may go; both hit
// switches take 0 or 1. Team value 0 has an entry for reading but none for setting.
constexpr OperationEntry kServerOptionOperationsTable[] = {
    {script::kOpStoreTeamValue1, store_team_value<1>},
    {script::kOpSetTeamValue1, set_team_value<1>},
    {script::kOpStoreTeamValue2, store_team_value<2>},
    {script::kOpSetTeamValue2, set_team_value<2>},
    {script::kOpStoreTeamValue0, store_team_value<0>},
    {script::kOpStoreTeamValue3, store_team_value<3>},
    {script::kOpSetTeamValue3, set_team_value<3>},
    {script::kOpSetTeamFaction, set_team_faction},
    {script::kOpStoreTeamFaction, store_team_faction},
    {script::kOpPlayerChoseItemSlot, player_chose_item_slot},
    {script::kOpKickPlayer, kick_player},
    {script::kOpBanPlayer, ban_player},
    {script::kOpQueueBanOfPlayer, queue_ban_of_player},
    {script::kOpCarryOutQueuedBan, carry_out_queued_ban},
    {script::kOpSetHostedMission, set_hosted_mission},
    {script::kOpMultiplayerNoOperation1, multiplayer_no_operation},
    {script::kOpStoreRenameSwitch, store_server_value<&MultiplayerServerValues::rename_switch>},
    {script::kOpStoreSwitchB, store_server_value<&MultiplayerServerValues::switch_b>},
    {script::kOpMultiplayerNoOperation2, multiplayer_no_operation},
    {script::kOpStoreMissionOption3, store_mission_option<kOptionThree>},
    {script::kOpSetMissionOption3, set_mission_option<kOptionThree, kOptionThreeLast>},
    {script::kOpStoreHitSwitch1, store_multiplayer_value<&MultiplayerServerValues::hit_switch_1>},
    {script::kOpSetHitSwitch1, set_multiplayer_value<&MultiplayerServerValues::hit_switch_1, 1>},
    {script::kOpStoreMissionOption1, store_mission_option<kOptionOne>},
    {script::kOpSetMissionOption1, set_mission_option<kOptionOne, 1>},
    {script::kOpSetServerPassword, set_server_password},
    {script::kOpStoreBanSwitch, store_multiplayer_value<&MultiplayerServerValues::ban_switch>},
    {script::kOpSetBanSwitch, set_ban_switch},
    {script::kOpStoreMissionOption2, store_mission_option<kOptionTwo>},
    {script::kOpSetMissionOption2, set_mission_option<kOptionTwo, kOptionTwoLast>},
    {script::kOpSetServerName, set_server_name},
    {script::kOpStorePublicPlayerLimit, store_multiplayer_value<&MultiplayerServerValues::public_player_limit>},
    {script::kOpSetPlayerLimits, set_player_limits},
    {script::kOpSetMissionText, set_mission_text},
    {script::kOpStoreHitSwitch2, store_multiplayer_value<&MultiplayerServerValues::hit_switch_2>},
    {script::kOpSetHitSwitch2, set_multiplayer_value<&MultiplayerServerValues::hit_switch_2, 1>},
    {script::kOpStoreHitPercentage2, store_multiplayer_value<&MultiplayerServerValues::hit_percentage_2>},
    {script::kOpSetHitPercentage2,
     set_multiplayer_value<&MultiplayerServerValues::hit_percentage_2, kServerSideHitPercentage>},
    {script::kOpStoreHitPercentage1, store_multiplayer_value<&MultiplayerServerValues::hit_percentage_1>},
    {script::kOpSetHitPercentage1,
     set_multiplayer_value<&MultiplayerServerValues::hit_percentage_1, kServerSideHitPercentage>},
    {script::kOpStoreMultiplayerZero, store_multiplayer_zero},
};
// A missing or extra entry here has to fail while building, not when a script calls the operation.
static_assert(entries_match(kServerOptionOperationsTable, kServerOptionOpcodes));

}  // namespace

// The span points at a constant array that lasts for the whole program, so callers may keep it.
std::span<const OperationEntry> server_option_operations() { return kServerOptionOperationsTable; }

}  // namespace zyn::operations
