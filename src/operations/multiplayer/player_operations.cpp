// The multiplayer players' records for scripts: a player's team, troop,
// agent, gold, choices, counters, access level and mute marks, the local
// player's, the network mode's sides, the round's reset, and the mission's
// spawn choice, its teams' prop kinds and its listed prop instances.

#include <algorithm>

#include "config/application_settings.h"
#include "config/campaign_settings.h"
#include "core/context/game_context.h"
#include "mission/mission.h"
#include "network/events/event_catalogue.h"
#include "network/events/event_values.h"
#include "operations/checks/id_checks.h"
#include "operations/mission/mission_operands.h"
#include "operations/multiplayer/multiplayer_host.h"
#include "operations/multiplayer/player_records.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_errors.h"
#include "script/records/troop.h"

namespace zyn::operations {

namespace {

constexpr int32_t kPlayerLastTeam = 3;       // teams 0, 1, spectators 2, unassigned 3
constexpr int32_t kPlayerChoiceLimit = 127;  // the choice is a 7-bit value
// Stands in as the maximum when the script gives set_player_gold none above 0. A positive maximum
// replaces it, so the two are not combined.
constexpr int32_t kGoldCeiling = 1000000000;
constexpr int32_t kPlayerOperationsOwnSlot = 0;

void store_player_limit_setting(script::OperationCall& call)
{
    call.store_int(config::settings::network.iNumPlayersLimit);
}

// Never a message: every failure is a plain false.
void player_slot_is_active(script::OperationCall& call)
{
    // Goes through slot() and not checked_player(), since a slot that fails the player check must
    // give false without a message. The configured limit is tested first; a negative number passes
    // that test and is turned away by is_valid_slot inside slot().
    const int32_t player = call.ints[0];
    const HeldPlayers players;
    const wire::Peer* peer = player < config::settings::network.iNumPlayersLimit ? players.slot(player) : nullptr;
    call.condition = peer != nullptr && peer->state == wire::PeerState::connected && peer->joined;
}

// Sends every peer the player first and the value second; a reader of either event depends on that
// order. Both callers invoke it after their HeldPlayers block has closed, so the broadcast does
// not run under the table lock they took.
void tell_players(network::ServerEvent type, int32_t player, int32_t value)
{
    network::EventValues values;
    values.type = static_cast<uint16_t>(type);
    values.add_int(player);
    values.add_int(value);
    multiplayer_host().broadcast_server_event(values);
}

// Stores a field of a checked player.
template <auto Field>
void store_player_field(script::OperationCall& call)
{
    // The player is operand 1 here, while the setters take it from operand 0. The cast lets one
    // template serve the 32-bit fields, the 16-bit counters and the bool marks alike. When the
    // player check fails, store_int is not reached.
    const HeldPlayers players;
    if (const wire::Peer* peer = players.checked_player(call.ints[1]))
        call.store_int(static_cast<int32_t>(peer->*Field));
}

// Sets a 16-bit counter of a checked player to the value's low 16 bits.
template <auto Field>
void set_player_counter(script::OperationCall& call)
{
    // The value wraps and is not clamped: 40000 is written as -25536, and 65536 as 0. The record
    // alone changes; no event is sent.
    const HeldPlayers players;
    if (wire::Peer* peer = players.checked_player(call.ints[0]))
        peer->*Field = static_cast<int16_t>(call.ints[1]);
}

void set_player_team(script::OperationCall& call)
{
    const int32_t team = call.ints[1];
    {
        // The inner block ends the lock before the host is called below. Only the operands are
        // used after it, because the peer pointer is good only while the table is held.
        const HeldPlayers players;
        wire::Peer* peer = players.checked_player(call.ints[0]);
        // An unchanged team must leave here: going on would broadcast it again and kill the
        // player's agent for nothing. A team outside 0 to 3 is dropped without a message.
        if (peer == nullptr || team == peer->team || team < 0 || team > kPlayerLastTeam)
            return;
        peer->team = team;
    }
    // A client has changed only its own copy of the record by now; telling the others and killing
    // the agent are the server's work.
    if (on_server_side()) {
        tell_players(network::ServerEvent::player_team, call.ints[0], team);
        // A player who changes sides starts again as one of them.
        multiplayer_host().kill_player_agent(call.ints[0]);
    }
}

void set_player_troop(script::OperationCall& call)
{
    const int32_t troop = call.ints[1];
    {
        const HeldPlayers players;
        wire::Peer* peer = players.checked_player(call.ints[0]);
        // -1 means no troop and skips check_troop_id, which would be given an id that names
        // nothing. The comparison comes first, so setting the same troop again is neither checked
        // nor broadcast.
        if (peer == nullptr || troop == peer->troop || (troop != -1 && !script::check_troop_id(troop)))
            return;
        peer->troop = troop;
    }
    // Unlike a change of team, a new troop leaves the player's present agent alone.
    if (on_server_side())
        tell_players(network::ServerEvent::player_troop, call.ints[0], troop);
}

// A player whose agent left the mission holds none any more.
void store_player_agent(script::OperationCall& call)
{
    // Reading can also write: an agent that is no longer live is cleared from the record on the
    // way, so the lock covers the whole operation.
    const HeldPlayers players;
    wire::Peer* peer = players.checked_player(call.ints[1]);
    if (peer == nullptr)
        return;
    // With no mission running, an agent number left in the record counts as gone too.
    const mission::Mission* m = running_mission();
    if (m != nullptr && m->is_live_agent(peer->agent)) {
        call.store_int(peer->agent);
        return;
    }
    // The link is cleared with the agent, so the record does not keep a link for an agent it no
    // longer names.
    peer->agent = -1;
    peer->agent_link = 0;
    call.store_int(-1);
}

// A negative amount changes nothing; an unchanged gold tells nobody, and
// the server's own slot is never told.
void set_player_gold(script::OperationCall& call)
{
    const int32_t player = call.ints[0];
    const int32_t amount = call.ints[1];
    const int32_t maximum = call.ints[2];
    if (amount < 0)
        return;
    // An amount of 5000 with a maximum of 3000 gives 3000; an amount of 2000000000 with a maximum
    // of 0 gives 1000000000.
    const int32_t gold = std::min(amount, maximum > 0 ? maximum : kGoldCeiling);
    {
        const HeldPlayers players;
        wire::Peer* peer = players.checked_player(player);
        // The comparison uses the limited gold. A player who already holds 3000 and is given 5000
        // with a maximum of 3000 therefore causes no event.
        if (peer == nullptr || peer->gold == gold)
            return;
        peer->gold = gold;
    }
    // The message goes to this one player and not to all, so it carries the gold alone and no
    // player number.
    if (player != kPlayerOperationsOwnSlot && on_server_side()) {
        network::EventValues values;
        values.type = static_cast<uint16_t>(network::ServerEvent::player_value);
        values.add_int(gold);
        multiplayer_host().send_server_event(player, values);
    }
}

void set_player_choice(script::OperationCall& call)
{
    const int32_t value = call.ints[1];
    // A value outside 0 to 127 is ignored, not clamped: 128 leaves the earlier choice as it was.
    if (value < 0 || value > kPlayerChoiceLimit)
        return;
    const HeldPlayers players;
    if (wire::Peer* peer = players.checked_player(call.ints[0])) {
        // The mark is set along with the value, so a choice of 0 is recorded as a choice as well.
        peer->choice_set = true;
        peer->choice_value = value;
    }
}

void set_player_item_choice(script::OperationCall& call)
{
    const int32_t slot = call.ints[1];
    // The slot is tested first and silently; a bad slot ends the operation before the item kind is
    // checked.
    if (slot < 0 || slot >= wire::kItemChoiceSlots || !script::check_item_kind_id(call.ints[2]))
        return;
    const HeldPlayers players;
    if (wire::Peer* peer = players.checked_player(call.ints[0]))
        (void)peer->set_item_choice(slot, call.ints[2]);
}

void store_player_item_choice(script::OperationCall& call)
{
    // The slot is operand 2 here, not operand 1 as in set_player_item_choice, because the player
    // has moved to operand 1.
    const int32_t slot = call.ints[2];
    if (slot < 0 || slot >= wire::kItemChoiceSlots)
        return;
    const HeldPlayers players;
    if (const wire::Peer* peer = players.checked_player(call.ints[1]))
        call.store_int(peer->item_choice(slot));
}

// The local player's record in a multiplayer game; null (silently) in
// single player or without a local player.
wire::Peer* local_record(const HeldPlayers& players)
{
    // The caller passes its own HeldPlayers because the returned pointer is good only while that
    // object holds the table.
    if (!in_multiplayer() || players.local_player() < 0)
        return nullptr;
    return players.slot(players.local_player());
}

// Nothing is stored when there is no local record, so a script can't take the result as a sign
// that one exists; store_local_player_id gives -1 for that case.
template <auto Field>
void store_local_player_field(script::OperationCall& call)
{
    const HeldPlayers players;
    if (const wire::Peer* peer = local_record(players))
        call.store_int(peer->*Field);
}

// The client's own idea of its troop: no event, the server decides.
void set_local_player_troop(script::OperationCall& call)
{
    const int32_t troop = call.ints[0];
    const HeldPlayers players;
    wire::Peer* peer = local_record(players);
    // A plain range test replaces check_troop_id. With 900 troops, -1 to 899 are taken and 900 is
    // dropped.
    if (peer != nullptr && troop != peer->troop && troop >= -1 && troop < script::troop_count())
        peer->troop = troop;
}

void store_local_player_id(script::OperationCall& call)
{
    const HeldPlayers players;
    // This one stores a value in every case, -1 in single player or without a local player.
    call.store_int(in_multiplayer() && players.local_player() >= 0 ? players.local_player() : -1);
}

void reset_multiplayer_round(script::OperationCall&)
{
    // The mission on this machine is reset before the others are told. On the server the event
    // goes out even when no mission is running here.
    if (mission::Mission* m = running_mission())
        m->reset_round();
    if (on_server_side()) {
        network::EventValues values;
        values.type = static_cast<uint16_t>(network::ServerEvent::reset_round);
        multiplayer_host().broadcast_server_event(values);
    }
}

void server_side_is_on(script::OperationCall& call) { call.condition = on_server_side(); }
void is_server_without_player(script::OperationCall& call)
{
    // The network mode alone decides; the peer table and its local player index are not looked at.
    call.condition = core::is_standalone_server_mode(core::game_context().network_mode);
}
void multiplayer_mode_is_on(script::OperationCall& call) { call.condition = in_multiplayer(); }

void make_all_teams_hostile(script::OperationCall&)
{
    // Changes the relations of the mission on this machine only, since no event is sent from here.
    if (mission::Mission* m = running_mission())
        for (int32_t team = 0; team < mission::kRelationTeamCount; ++team)
            m->get_team_relations(team).make_hostile_to_all();
}

void set_player_agent(script::OperationCall& call)
{
    mission::Mission* m = running_mission();
    // Without a mission the operation ends before the player check, so a bad player number is not
    // looked at then.
    if (m == nullptr || !check_player_id(call.ints[0]))
        return;
    // -1 is let through unchecked because it stands for no agent, the same value
    // store_player_agent gives.
    if (call.ints[1] != -1 && !check_agent_id(call.ints[1]))
        return;
    m->set_player_agent(call.ints[0], call.ints[1]);
}

void store_reduce_campaign_ai(script::OperationCall& call)
{
    call.store_int(config::settings::campaign_ai.iReduceCampaignAi);
}

// The whole 64-bit operand decides.
void set_player_administrator(script::OperationCall& call)
{
    const HeldPlayers players;
    // An operand of 4294967296 makes an administrator although its low 32 bits are 0. Taking the
    // right away always leaves public_slot, whatever join type the player had before.
    if (wire::Peer* peer = players.checked_player(call.ints[0]))
        peer->join_type = call.values[1] != 0 ? wire::JoinType::administrator : wire::JoinType::public_slot;
}

// The host of a listen server is its administrator, whatever the operand.
void player_is_administrator(script::OperationCall& call)
{
    // The answer comes before the player check, so on a listen server even a bad player number
    // gives true.
    if (core::game_context().network_mode == core::NetworkMode::hosted_server) {
        call.condition = true;
        return;
    }
    const HeldPlayers players;
    const wire::Peer* peer = players.checked_player(call.ints[0]);
    // The test relies on the order of JoinType: administrator and whatever ranks above it pass.
    // removable_player in the server options draws the same line.
    call.condition = peer != nullptr && peer->join_type >= wire::JoinType::administrator;
}

void player_is_in_menu(script::OperationCall& call)
{
    const HeldPlayers players;
    const wire::Peer* peer = players.checked_player(call.ints[0]);
    // A failed player check sets the condition to false; it does not leave the previous result
    // standing.
    call.condition = peer != nullptr && peer->in_menu;
}

// The server's own mark (the chat it takes from the player) follows only
// when the script asks for it too.
void set_player_muted(script::OperationCall& call)
{
    const HeldPlayers players;
    wire::Peer* peer = players.checked_player(call.ints[0]);
    if (peer == nullptr)
        return;
    const bool mute = call.ints[1] != 0;
    peer->muted = mute;
    // Without the third operand chat_blocked keeps its value. A player muted with it set and later
    // unmuted without it has muted false and chat_blocked still true.
    if (on_server_side() && call.values[2] != 0)
        peer->chat_blocked = mute;
}

void store_player_unique_id(script::OperationCall& call)
{
    const HeldPlayers players;
    // Scripts get the value of unique_id_24(), not the full unique_id that the queued ban
    // compares.
    if (const wire::Peer* peer = players.checked_player(call.ints[1]))
        call.store_int(peer->unique_id_24());
}

// The entry point the mission's spawn choice scores best for the team.
void store_spawn_entry_point(script::OperationCall& call)
{
    // The last operand is passed on as raw bits: -1 arrives as 4294967295, with every bit set.
    if (mission::Mission* m = running_mission())
        call.store_int(m->choose_spawn_entry_point(call.ints[1], static_cast<uint32_t>(call.ints[2])));
}

// The scene prop kind a team's spawns gather around (-1 none); the team
// is one of the mission's eight.
void set_team_prop_kind(script::OperationCall& call)
{
    const int32_t team = call.ints[0];
    const int32_t kind = call.ints[1];
    mission::Mission* m = running_mission();
    // The range test has to precede the cast to size_t below, where a negative team would become a
    // huge index.
    if (m == nullptr || team < 0 || team >= mission::kTeamPropKindCount ||
        (kind != -1 && !script::check_scene_prop_id(kind)))
        return;
    m->team_prop_kinds[static_cast<size_t>(team)] = kind;
}

void set_listed_prop_instance(script::OperationCall& call)
{
    const int32_t index = call.ints[0];
    const int32_t instance = call.ints[1];
    mission::Mission* m = running_mission();
    // -1 empties the entry and needs no instance check. Any other number must name a prop instance
    // before it is listed.
    if (m == nullptr || index < 0 || index >= mission::kMarkedPropCount ||
        (instance != -1 && !check_scene_prop_instance_id(instance)))
        return;
    m->marked_props[static_cast<size_t>(index)] = instance;
}

// Pairs each opcode with its handler. Plain reads and counters share templates, so a new field of
// that kind needs only an entry here and its opcode in kMultiplayerPlayerOpcodes.
constexpr OperationEntry kMultiplayerPlayerOperationsTable[] = {
    {script::kOpStorePlayerLimitSetting, store_player_limit_setting},
    {script::kOpPlayerSlotIsActive, player_slot_is_active},
    {script::kOpStorePlayerTeam, store_player_field<&wire::Peer::team>},
    {script::kOpSetPlayerTeam, set_player_team},
    {script::kOpStorePlayerTroop, store_player_field<&wire::Peer::troop>},
    {script::kOpSetNetworkPlayerTroop, set_player_troop},
    {script::kOpStoreNetworkPlayerAgent, store_player_agent},
    {script::kOpStorePlayerGold, store_player_field<&wire::Peer::gold>},
    {script::kOpSetPlayerGold, set_player_gold},
    {script::kOpSetPlayerChoice, set_player_choice},
    {script::kOpSetPlayerItemChoice, set_player_item_choice},
    {script::kOpStoreLocalPlayerTeam, store_local_player_field<&wire::Peer::team>},
    {script::kOpStoreLocalPlayerTroop, store_local_player_field<&wire::Peer::troop>},
    {script::kOpSetLocalPlayerTroop, set_local_player_troop},
    {script::kOpStoreLocalPlayerGold, store_local_player_field<&wire::Peer::gold>},
    {script::kOpStoreLocalPlayerId, store_local_player_id},
    {script::kOpResetMultiplayerRound, reset_multiplayer_round},
    {script::kOpIsServerSide, server_side_is_on},
    {script::kOpIsServerWithoutPlayer, is_server_without_player},
    {script::kOpIsMultiplayer, multiplayer_mode_is_on},
    {script::kOpMakeAllTeamsHostile, make_all_teams_hostile},
    {script::kOpSetPlayerAgent, set_player_agent},
    {script::kOpStorePlayerItemChoice, store_player_item_choice},
    {script::kOpStorePlayerBanner, store_player_field<&wire::Peer::banner>},
    {script::kOpStoreReduceCampaignAi, store_reduce_campaign_ai},
    {script::kOpStoreSpawnEntryPoint, store_spawn_entry_point},
    {script::kOpSetTeamPropKind, set_team_prop_kind},
    {script::kOpSetListedPropInstance, set_listed_prop_instance},
    {script::kOpSetPlayerAdministrator, set_player_administrator},
    {script::kOpPlayerIsAdministrator, player_is_administrator},
    {script::kOpStorePlayerScore, store_player_field<&wire::Peer::score>},
    {script::kOpSetPlayerScore, set_player_counter<&wire::Peer::score>},
    {script::kOpStorePlayerKills, store_player_field<&wire::Peer::kills>},
    {script::kOpSetPlayerKills, set_player_counter<&wire::Peer::kills>},
    {script::kOpStorePlayerDeaths, store_player_field<&wire::Peer::deaths>},
    {script::kOpSetPlayerDeaths, set_player_counter<&wire::Peer::deaths>},
    {script::kOpStorePlayerPing, store_player_field<&wire::Peer::ping>},
    {script::kOpPlayerIsInMenu, player_is_in_menu},
    {script::kOpStorePlayerMuted, store_player_field<&wire::Peer::muted>},
    {script::kOpSetPlayerMuted, set_player_muted},
    {script::kOpStorePlayerUniqueId, store_player_unique_id},
    {script::kOpStorePlayerSkin, store_player_field<&wire::Peer::skin>},
};
// Stops the build when the table and the list of opcodes disagree, so the two have to be changed
// together.
static_assert(entries_match(kMultiplayerPlayerOperationsTable, kMultiplayerPlayerOpcodes));

}  // namespace

std::span<const OperationEntry> multiplayer_player_operations() { return kMultiplayerPlayerOperationsTable; }

}  // namespace zyn::operations
