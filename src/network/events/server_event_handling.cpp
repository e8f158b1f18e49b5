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
#include "wire/bit_stream.h"
#include "wire/connection_events.h"
#include "wire/event_fields.h"

namespace zyn::network {
namespace {

constexpr int32_t kMaxTeam = 7;  // mission teams 0..7; -1 none

bool is_team(int32_t team) { return team >= -1 && team <= kMaxTeam; }

}  // namespace

bool NetworkSession::ClientReader::read_event(const wire::ReceivedEvent& event, wire::BitStream& stream, wire::ReadPass pass)
{
    NetworkSession& s = session;
    wire::PeerTable& table = s.m_table;
    const EventContext context = s.event_context(s.m_settings.server_version);
    const bool apply = pass == wire::ReadPass::apply && event.is_newer() && event.slot == 0;
    SessionMissionSide& game = s.m_mission_side;
    const auto player_slot = [&table](int32_t player) -> wire::Peer* {
        return table.is_valid_slot(player) ? &table.peer_at(player) : nullptr;
    };

    switch (static_cast<ServerEvent>(event.type)) {
    case ServerEvent::mission_info: {
        MissionDescription mission;
        read_mission_info(stream, context, mission);
        if (apply && !stream.read_failed()) s.handle_mission_info(mission);
        return true;
    }
    case ServerEvent::mission_options: {
        const int32_t start = stream.cursor();
        MissionOptions options;
        if (!read_mission_options(stream, context, options)) {
            stream.set_cursor(start);
            EventValues values;
            if (!game.read_foreign_payload(EventDirection::server_to_client, event.type, stream, values)) return false;
            if (apply) game.apply_server_event(values);
            return true;
        }
        if (apply) s.m_mission_options = options;
        return true;
    }
    case ServerEvent::team_info: {
        EventValues values;
        read_fields(server_event_layout(event.type).fields, stream, context, values);
        const int32_t team = values.int_at(0);
        if (!apply || team < 0 || team >= static_cast<int32_t>(s.m_team_records.size())) return true;
        TeamRecord& record = s.m_team_records[static_cast<size_t>(team)];
        record.faction = values.int_at(1);
        for (size_t i = 0; i < record.values.size(); ++i) record.values[i] = values.int_at(2 + static_cast<int32_t>(i));
        return true;
    }
    case ServerEvent::player_joined: {
        EventValues values;
        read_fields(server_event_layout(event.type).fields, stream, context, values);
        const int32_t player = values.int_at(0);
        wire::Peer* peer = player_slot(player);
        if (!apply || peer == nullptr || !is_team(values.int_at(7))) return true;
        if (player != 0) {
            wire::PlayerJoin join;
            join.join_type = player == table.local_player_index ? peer->join_type : wire::JoinType::public_slot;
            join.name = values.text;
            // The local player's shot draws go on from where the join reply started them.
            const int32_t connection_value = peer->connection_value;
            const wire::PlayerRandomSequence draws = peer->random_sequence;
            peer->reset();
            peer->connect_player(join);
            peer->joined = true;
            if (player == table.local_player_index) {
                peer->connection_value = connection_value;
                peer->random_sequence = draws;
            }
        } else {
            peer->name = values.text;
            peer->lower_name = wire::lower_ascii_name(values.text);
        }
        peer->skin = values.int_at(1);
        peer->banner = values.int_at(2);
        for (size_t i = 0; i < peer->face_keys.size(); ++i) peer->face_keys[i] = static_cast<uint64_t>(values.wide_at(3 + static_cast<int32_t>(i)));
        peer->team = values.int_at(7);
        peer->troop = values.int_at(8);
        return true;
    }
    case ServerEvent::player_stats: {
        EventValues values;
        read_fields(server_event_layout(event.type).fields, stream, context, values);
        wire::Peer* peer = player_slot(values.int_at(0));
        if (apply && peer != nullptr) {
            peer->kills = static_cast<int16_t>(values.int_at(1));
            peer->deaths = static_cast<int16_t>(values.int_at(2));
        }
        return true;
    }
    case ServerEvent::player_team:
    case ServerEvent::player_troop: {
        EventValues values;
        read_fields(server_event_layout(event.type).fields, stream, context, values);
        wire::Peer* peer = player_slot(values.int_at(0));
        if (!apply || peer == nullptr) return true;
        if (event.type == static_cast<int32_t>(ServerEvent::player_team)) {
            if (is_team(values.int_at(1))) peer->team = values.int_at(1);
        } else {
            peer->troop = values.int_at(1);
            game.apply_server_event(values);
        }
        return true;
    }
    case ServerEvent::player_left: {
        EventValues values;
        read_fields(server_event_layout(event.type).fields, stream, context, values);
        const int32_t player = values.int_at(0);
        wire::Peer* peer = player_slot(player);
        if (!apply || peer == nullptr) return true;
        if (player != 0) peer->reset();
        std::vector<IncomingEntry>& players = s.m_incoming[static_cast<size_t>(ReplicationRow::players)];
        for (int32_t field = 0; field < kPlayerRowFields; ++field) {
            const size_t index = static_cast<size_t>(player * kPlayerRowFields + field);
            if (index < players.size()) players[index] = IncomingEntry{};
        }
        game.apply_server_event(values);
        return true;
    }
    case ServerEvent::player_value: {
        EventValues values;
        read_fields(server_event_layout(event.type).fields, stream, context, values);
        if (apply && table.is_valid_slot(table.local_player_index)) table.peer_at(table.local_player_index).gold = values.int_at(0);
        return true;
    }
    case ServerEvent::player_agent: {
        EventValues values;
        values.type = static_cast<uint16_t>(event.type);
        read_fields(server_event_layout(event.type).fields, stream, context, values);
        wire::Peer* peer = player_slot(values.int_at(0));
        const int32_t agent = values.int_at(1);
        if (!apply || peer == nullptr || agent < -1 || agent >= kMaxReplicatedAgents) return true;
        peer->agent = agent;
        game.apply_server_event(values);
        return true;
    }
    case ServerEvent::header_index: {
        const int32_t index = wire::read_header_index_event(stream, table.player_width());
        if (apply && index > 0 && index < table.slot_count()) table.peer_at(0).remote_index = index;
        return true;
    }
    case ServerEvent::leave_notice:
    case ServerEvent::kick:
        if (apply) {
            std::lock_guard<std::mutex> hold(s.m_drop_lock);
            s.m_drop_list.push_back(event.slot);
            if (event.type == static_cast<int32_t>(ServerEvent::kick)) s.m_kicked = true;
        }
        return true;
    case ServerEvent::campaign_family:
        // The forms of the join (the field-of-view lock, the fast-download address).
        return read_join_offer(stream, apply, s.m_server_offers);
    case ServerEvent::join_reply: {
        JoinReply reply;
        read_join_reply(stream, context, reply);
        if (apply && !stream.read_failed()) s.handle_join_reply(reply);
        return true;
    }
    default: {
        EventValues values;
        values.type = static_cast<uint16_t>(event.type);
        const EventOwner owner = server_event_layout(event.type).owner;
        const bool read = owner == EventOwner::foreign
                              ? game.read_foreign_payload(EventDirection::server_to_client, event.type, stream, values)
                              : read_event_values(EventDirection::server_to_client, event.type, stream, context, values);
        if (!read) return false;
        if (apply) game.apply_server_event(values);
        return true;
    }
    }
}

}  // namespace zyn::network
