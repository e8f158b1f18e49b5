// The client's handling of server events. Every event is read whole in both
// passes of the packet reader and takes effect in the apply pass when its
// frame is newer than the last packet before it. Every index the server
// sends (player slots, teams, replicated entries) is checked before it
// indexes anything: a bad one makes the event do nothing.
//
// The client's peer table holds the server's connection in slot 0 and the
// players in their own slots; player 0 (a listen server's host) shares
// slot 0 with the connection, so events about player 0 change its player
// values and never the connection.

#include "core/log/log.h"
#include "network/session/network_session_parts.h"
#include "wire/bits/bit_stream.h"
#include "wire/packets/connection_events.h"
#include "wire/events/event_fields.h"

namespace zyn::network {
namespace {

constexpr int32_t kMaxTeam = 7;  // mission teams 0..7; -1 none

bool is_team(int32_t team) { return team >= -1 && team <= kMaxTeam; }

}  // namespace

// Picks the reader for the event's type and hands it the stream in both passes. The readers
// consume their fields whether or not they may apply them, so the check pass and the apply pass
// move through the packet alike. An event whose values are turned down by a range check still
// counts as read and returns true, because its bits were taken and the next event can follow.
bool NetworkSession::ClientReader::read_event(const wire::ReceivedEvent& event, wire::BitStream& stream,
                                              wire::ReadPass pass)
{
    NetworkSession& s = session;
    // Built from the server's version, not the client's own, since the server wrote the fields
    // that are about to be read.
    const EventContext context = s.event_context(s.m_settings.server_version);
    // Three conditions must hold together: the apply pass, an event newer than what came before,
    // and slot 0, the server's connection. The same event in any other slot is read and has no
    // effect.
    const bool apply = pass == wire::ReadPass::apply && event.is_newer() && event.slot == 0;
    if (apply) {
        // Dropping the oldest type before adding one keeps the list within kAppliedTypeLimit. The
        // type is noted before its reader runs, so it is listed even when the reader then finds a
        // bad index and changes nothing.
        if (s.m_applied_types.size() >= kAppliedTypeLimit)
            s.m_applied_types.pop_front();
        s.m_applied_types.push_back(event.type);
    }

    switch (static_cast<ServerEvent>(event.type)) {
    case ServerEvent::mission_info:
        return read_mission_info_event(stream, context, apply);
    case ServerEvent::mission_options:
        return read_mission_options_event(event, stream, context, apply);
    case ServerEvent::team_info:
        return read_team_info_event(event, stream, context, apply);
    case ServerEvent::player_joined:
        return read_player_joined_event(event, stream, context, apply);
    case ServerEvent::player_stats:
        return read_player_stats_event(event, stream, context, apply);
    case ServerEvent::player_team:
    case ServerEvent::player_troop:
        return read_player_team_or_troop_event(event, stream, context, apply);
    case ServerEvent::player_left:
        return read_player_left_event(event, stream, context, apply);
    case ServerEvent::player_value:
        return read_player_value_event(event, stream, context, apply);
    case ServerEvent::player_agent:
        return read_player_agent_event(event, stream, context, apply);
    case ServerEvent::header_index:
        return read_header_index_event(stream, apply);
    case ServerEvent::leave_notice:
    case ServerEvent::kick:
        return read_leave_or_kick_event(event, apply);
    case ServerEvent::campaign_family:
        return read_campaign_family_event(stream, context, apply);
    case ServerEvent::team_chat:
    case ServerEvent::chat:
        return read_chat_event(event, stream, context, apply);
    case ServerEvent::scene_chunk:
        return read_scene_chunk(stream, apply);
    // These two get a flag made from the pass alone. The shared apply flag also demands slot 0,
    // which would discard every answer that arrives in another slot.
    case ServerEvent::server_info:
    case ServerEvent::server_info_short:
        // The answer of a server the search asked, in a slot of its own.
        return read_server_info_event(event, stream, context, pass == wire::ReadPass::apply);
    case ServerEvent::join_reply:
        return read_join_reply_event(stream, context, apply);
    default:
        return read_mission_side_event(event, stream, context, apply);
    }
}

// Turns a player number from the wire into a table entry, or null when the table has no such slot.
// A valid slot need not hold a joined player, so callers learn only that the pointer may be used.
wire::Peer* NetworkSession::ClientReader::player_slot(int32_t player) const
{
    wire::PeerTable& table = session.m_table;
    return table.is_valid_slot(player) ? &table.peer_at(player) : nullptr;
}

bool NetworkSession::ClientReader::read_mission_info_event(wire::BitStream& stream, const EventContext& context,
                                                           bool apply)
{
    // Filled aside in both passes and handed to the session only when the stream did not run out,
    // so a cut-off event cannot start a half-read mission description.
    MissionDescription mission;
    read_mission_info(stream, context, mission);
    if (apply && !stream.read_failed())
        session.handle_mission_info(mission);
    return true;
}

bool NetworkSession::ClientReader::read_mission_options_event(const wire::ReceivedEvent& /*event*/,
                                                              wire::BitStream& stream, const EventContext& context,
                                                              bool apply)
{
    // Starts from the session's present options, so whatever the event does not carry keeps its
    // value when the whole set is written back below.
    MissionOptions options = session.m_mission_options;
    // False means the event holds the player family form instead. The flag that told the two apart
    // is already consumed, so the other reader must carry on from this point in the stream and not
    // from the event's start.
    if (!read_mission_options(stream, context, options))
        return read_player_family_event(stream, context, apply);  // past the extended flag
    // Without the switch options 4 and 5 do not travel: the client's own stay.
    if (apply && !stream.read_failed())
        session.set_multiplayer_mission_options(options);
    return true;
}

bool NetworkSession::ClientReader::read_team_info_event(const wire::ReceivedEvent& event, wire::BitStream& stream,
                                                        const EventContext& context, bool apply)
{
    EventValues values;
    read_fields(server_event_layout(event.type).fields, stream, context, values);
    const int32_t team = values.int_at(0);
    // The check comes after read_fields on purpose: leaving earlier would strand the stream in the
    // middle of the event. Team -1, which is_team accepts for players, has no record here and is
    // refused.
    if (!apply || team < 0 || team >= static_cast<int32_t>(session.m_team_records.size()))
        return true;
    TeamRecord& record = session.m_team_records[static_cast<size_t>(team)];
    record.faction = faction_from_wire(static_cast<uint32_t>(values.int_at(1)), context.widths.faction);
    // Slot 0 is the team and slot 1 the faction, so the record's values begin at slot 2: values[3]
    // comes from slot 5.
    for (size_t i = 0; i < record.values.size(); ++i)
        record.values[i] = values.int_at(2 + static_cast<int32_t>(i));
    return true;
}

bool NetworkSession::ClientReader::read_player_joined_event(const wire::ReceivedEvent& event, wire::BitStream& stream,
                                                            const EventContext& context, bool apply)
{
    EventValues values;
    read_fields(server_event_layout(event.type).fields, stream, context, values);
    const int32_t player = values.int_at(0);
    wire::Peer* peer = player_slot(player);
    // The team is tested before the peer is touched, so a join with a bad team leaves the slot's
    // present player as it was.
    if (!apply || peer == nullptr || !is_team(values.int_at(7)))
        return true;
    // connect_joined_player resets the peer, which for player 0 would wipe the server connection
    // kept in the same slot. That player therefore only gets the new name, with the lower-case
    // copy set alongside so the two stay in step.
    if (player != 0) {
        connect_joined_player(*peer, player, values.text);
    } else {
        peer->name = values.text;
        peer->lower_name = wire::lower_ascii_name(values.text);
    }
    // These must follow the connect step, since it resets the peer. The face keys start at slot 3
    // and the team sits at 7, which leaves slots 3 to 6 for keys; a longer key array would need
    // the later slots moved.
    peer->skin = values.int_at(1);
    peer->banner = values.int_at(2);
    for (size_t i = 0; i < peer->face_keys.size(); ++i)
        peer->face_keys[i] = static_cast<uint64_t>(values.wide_at(3 + static_cast<int32_t>(i)));
    peer->team = values.int_at(7);
    peer->troop = values.int_at(8);
    return true;
}

// Resets the slot and connects it afresh under the given name. For the local player the join type,
// connection value and random sequence are copied out before reset and carried across, because the
// join reply came first and its results must outlive this event. Other players join as public_slot
// and keep nothing from the slot's former holder.
void NetworkSession::ClientReader::connect_joined_player(wire::Peer& peer, int32_t player,
                                                         const core::EngineString& name) const
{
    const bool local = player == session.m_table.local_player_index;
    wire::PlayerJoin join;
    join.join_type = local ? peer.join_type : wire::JoinType::public_slot;
    join.name = name;
    // The local player's shot draws go on from where the join reply started them.
    const int32_t connection_value = peer.connection_value;
    const wire::PlayerRandomSequence draws = peer.random_sequence;
    peer.reset();
    peer.connect_player(join);
    peer.joined = true;
    if (local) {
        peer.connection_value = connection_value;
        peer.random_sequence = draws;
    }
}

bool NetworkSession::ClientReader::read_player_stats_event(const wire::ReceivedEvent& event, wire::BitStream& stream,
                                                           const EventContext& context, bool apply)
{
    EventValues values;
    read_fields(server_event_layout(event.type).fields, stream, context, values);
    wire::Peer* peer = player_slot(values.int_at(0));
    if (apply && peer != nullptr) {
        // The casts keep the low 16 bits as a signed number, so 65535 would be stored as -1.
        peer->kills = static_cast<int16_t>(values.int_at(1));
        peer->deaths = static_cast<int16_t>(values.int_at(2));
    }
    return true;
}

bool NetworkSession::ClientReader::read_player_team_or_troop_event(const wire::ReceivedEvent& event,
                                                                   wire::BitStream& stream, const EventContext& context,
                                                                   bool apply)
{
    EventValues values;
    read_fields(server_event_layout(event.type).fields, stream, context, values);
    wire::Peer* peer = player_slot(values.int_at(0));
    if (!apply || peer == nullptr)
        return true;
    if (event.type == static_cast<int32_t>(ServerEvent::player_team)) {
        // A bad team leaves the old one in place, while the event still counts as read.
        if (is_team(values.int_at(1)))
            peer->team = values.int_at(1);
    } else {
        peer->troop = values.int_at(1);
        session.m_mission_side.apply_server_event(values);
    }
    return true;
}

bool NetworkSession::ClientReader::read_player_left_event(const wire::ReceivedEvent& event, wire::BitStream& stream,
                                                          const EventContext& context, bool apply)
{
    EventValues values;
    read_fields(server_event_layout(event.type).fields, stream, context, values);
    const int32_t player = values.int_at(0);
    wire::Peer* peer = player_slot(player);
    if (!apply || peer == nullptr)
        return true;
    if (player != 0)
        peer->reset();
    // The replicated fields lie in one flat list, kPlayerRowFields to a player, so a player's
    // entries start at player times that number. Putting them back to their defaults keeps the
    // next player in this slot from inheriting the old state. It is done for player 0 as well,
    // whose peer is not reset, and the size test covers a list shorter than the full table.
    std::vector<IncomingEntry>& players = session.m_incoming[static_cast<size_t>(ReplicationRow::players)];
    for (int32_t field = 0; field < kPlayerRowFields; ++field) {
        const size_t index = static_cast<size_t>(player * kPlayerRowFields + field);
        if (index < players.size())
            players[index] = IncomingEntry{};
    }
    session.m_mission_side.apply_server_event(values);
    return true;
}

bool NetworkSession::ClientReader::read_player_value_event(const wire::ReceivedEvent& event, wire::BitStream& stream,
                                                           const EventContext& context, bool apply)
{
    EventValues values;
    read_fields(server_event_layout(event.type).fields, stream, context, values);
    wire::PeerTable& table = session.m_table;
    // The event names no player: its one value is always the local player's gold. The index is
    // tested because it may not point at a valid slot.
    if (apply && table.is_valid_slot(table.local_player_index))
        table.peer_at(table.local_player_index).gold = values.int_at(0);
    return true;
}

bool NetworkSession::ClientReader::read_player_agent_event(const wire::ReceivedEvent& event, wire::BitStream& stream,
                                                           const EventContext& context, bool apply)
{
    EventValues values;
    values.type = static_cast<uint16_t>(event.type);
    read_fields(server_event_layout(event.type).fields, stream, context, values);
    wire::Peer* peer = player_slot(values.int_at(0));
    const int32_t agent = values.int_at(1);
    // Agents run from -1 to kMaxReplicatedAgents - 1. Both the peer and the agent are checked
    // before either is used, so a bad agent leaves the peer's old one standing.
    if (!apply || peer == nullptr || agent < -1 || agent >= kMaxReplicatedAgents)
        return true;
    peer->agent = agent;
    session.m_mission_side.apply_server_event(values);
    return true;
}

bool NetworkSession::ClientReader::read_header_index_event(wire::BitStream& stream, bool apply)
{
    wire::PeerTable& table = session.m_table;
    const int32_t index = wire::read_header_index_event(stream, table.player_width());
    // Index 0 is refused because that slot stands for the server's connection, never for this
    // client. The accepted number is stored on peer 0, the connection it belongs to, and not on
    // the player's own slot.
    if (apply && index > 0 && index < table.slot_count())
        table.peer_at(0).remote_index = index;
    return true;
}

bool NetworkSession::ClientReader::read_leave_or_kick_event(const wire::ReceivedEvent& event, bool apply)
{
    if (apply) {
        // The slot is only queued here, so the connection is not torn down while its packet is
        // still being read. The list and the kicked mark change under one lock, so whoever takes
        // the lock sees both or neither. Neither event has a payload to read.
        std::lock_guard<std::mutex> hold(session.m_drop_lock);
        session.m_drop_list.push_back(event.slot);
        if (event.type == static_cast<int32_t>(ServerEvent::kick))
            session.m_kicked = true;
    }
    return true;
}

bool NetworkSession::ClientReader::read_join_reply_event(wire::BitStream& stream, const EventContext& context,
                                                         bool apply)
{
    JoinReply reply;
    read_join_reply(stream, context, reply);
    if (apply && !stream.read_failed())
        session.handle_join_reply(reply);
    return true;
}

bool NetworkSession::ClientReader::read_mission_side_event(const wire::ReceivedEvent& event, wire::BitStream& stream,
                                                           const EventContext& context, bool apply)
{
    EventValues values;
    values.type = static_cast<uint16_t>(event.type);
    SessionMissionSide& game = session.m_mission_side;
    // The catalogue decides who knows the payload's form: a foreign one is read by the mission
    // side itself, any other by the general field reader. Both fill the same values, so the apply
    // step below need not know which ran.
    const EventOwner owner = server_event_layout(event.type).owner;
    const bool read = owner == EventOwner::foreign
                          ? game.read_foreign_payload(EventDirection::server_to_client, event.type, stream, values)
                          : read_event_values(EventDirection::server_to_client, event.type, stream, context, values);
    // A failed read goes back to the packet reader as false before anything is applied, so partly
    // filled values never reach the mission.
    if (!read)
        return false;
    if (apply)
        game.apply_server_event(values);
    return true;
}

}  // namespace zyn::network
