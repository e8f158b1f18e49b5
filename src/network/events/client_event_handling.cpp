// The server's handling of client events. Every event is read whole in both
// passes of the packet reader; in the apply pass it takes effect only when
// its frame is newer than the last packet before it and, unless its type
// says otherwise, when the player is connected. The network core keeps the
// join, the player's own values and the leave; the game gets the rest, and
// what a player asks of an agent goes to the agent its peer names.

#include <atomic>

#include "core/log/log.h"
#include "network/session/network_session_parts.h"
#include "wire/bits/bit_stream.h"
#include "wire/events/event_fields.h"

namespace zyn::network {
namespace {

constexpr int32_t kMaxUnknownEventWarnings = 64;
constexpr uint32_t kScriptMessageFamilyBits = 4;

bool is_chat_text_allowed(const core::EngineString& text)
{
    const char* characters = text.c_str();
    for (int32_t i = 0; i < text.get_length(); ++i)
        if (characters[i] == '<' || characters[i] == '>')
            return false;
    return true;
}

}  // namespace

bool NetworkSession::ServerReader::read_event(const wire::ReceivedEvent& event, wire::BitStream& stream,
                                              wire::ReadPass pass)
{
    wire::Peer& peer = session.m_table.peer_at(slot);
    SlotRuntime& runtime = session.m_slots[static_cast<size_t>(slot)];
    const EventContext context = session.event_context(peer.version);
    const bool newer = pass == wire::ReadPass::apply && event.is_newer();
    const bool from_player = newer && peer.state == wire::PeerState::connected;
    SessionMissionSide& game = session.m_mission_side;

    if (event.type >= static_cast<int32_t>(ClientEvent::count)) {
        static std::atomic<int32_t> warnings{0};
        if (pass == wire::ReadPass::check &&
            warnings.fetch_add(1, std::memory_order_relaxed) < kMaxUnknownEventWarnings)
            core::log_warning("Unknown network event (index: %d, type: %d, prev type: %d)", event.index_in_packet,
                              event.type, event.previous_type);
        return false;
    }
    switch (static_cast<ClientEvent>(event.type)) {
    case ClientEvent::mission_ready: {
        MissionDescription ready;
        read_mission_ready(stream, context, ready);
        if (from_player && !stream.read_failed())
            session.handle_mission_ready(slot, ready);
        return true;
    }
    case ClientEvent::control_flags: {
        const uint32_t flags = stream.read_bits(32);
        if (from_player)
            runtime.event_flags |= flags;
        return true;
    }
    case ClientEvent::reload_request: {
        EventValues values;
        values.type = static_cast<uint16_t>(event.type);
        read_fields(client_event_layout(event.type).fields, stream, context, values);
        if (!from_player)
            return true;
        // The client's draw counter: the shot's spread is the server's to
        // draw, so a counter far from the server's own is not taken.
        if (!peer.random_sequence.accept_reported_counter(values.int_at(0)))
            core::log_warning("Player %d reported shot draw counter %d, far from the server's %d; keeping the server's",
                              slot, values.int_at(0), peer.random_sequence.counter);
        peer.connection_value = values.int_at(0);
        game.apply_client_event(slot, values);
        return true;
    }
    case ClientEvent::effect_settings: {
        const int32_t blood = static_cast<int32_t>(stream.read_bits(2));
        const bool particles = wire::read_flag(stream);
        if (from_player) {
            peer.blood_stain_level = blood;
            peer.particle_effects = particles ? 1 : 0;
        }
        return true;
    }
    case ClientEvent::player_in_menu: {
        const bool in_menu = wire::read_flag(stream);
        if (from_player)
            peer.in_menu = in_menu;
        return true;
    }
    case ClientEvent::use_scene_prop:
    case ClientEvent::pick_up_item:
    case ClientEvent::drop_item:
    case ClientEvent::division_order_point: {
        EventValues values;
        if (!read_event_values(EventDirection::client_to_server, event.type, stream, context, values))
            return false;
        // The player's own agent, as its peer names it, is the one asked.
        if (from_player)
            game.apply_agent_request(slot, peer.agent, values);
        return true;
    }
    case ClientEvent::join_request: {
        JoinRequest request;
        read_join_request(stream, context, request);
        if (newer && !stream.read_failed())
            session.handle_join_request(slot, request);
        return true;
    }
    case ClientEvent::leave:
        if (newer) {
            std::lock_guard<std::mutex> hold(session.m_drop_lock);
            session.m_drop_list.push_back(slot);
        }
        return true;
    case ClientEvent::team_chat:
    case ClientEvent::chat: {
        EventValues values;
        if (!read_event_values(EventDirection::client_to_server, event.type, stream, context, values))
            return false;
        if (from_player && peer.joined && !peer.chat_blocked && is_chat_text_allowed(values.text)) {
            game.apply_client_event(slot, values);
            session.receive_chat_line(slot, event.type == static_cast<int32_t>(ClientEvent::team_chat), values.text);
        }
        return true;
    }
    case ClientEvent::server_info_request:
    case ClientEvent::server_info_request_short: {
        EventValues values;
        if (!read_event_values(EventDirection::client_to_server, event.type, stream, context, values))
            return false;
        if (newer && values.int_at(0) < session.m_table.slot_count()) {
            peer.remote_index = values.int_at(0);
            peer.events.clear();
            game.apply_client_event(slot, values);
            session.answer_server_info(slot, event.type == static_cast<int32_t>(ClientEvent::server_info_request_short),
                                       stream.time_stamp);
        }
        return true;
    }
    case ClientEvent::scene_download_request: {
        EventValues values;
        if (!read_event_values(EventDirection::client_to_server, event.type, stream, context, values))
            return false;
        if (from_player) {
            game.apply_client_event(slot, values);
            session.answer_scene_download_request(slot, values.int_at(0), values.int_at(1));
        }
        return true;
    }
    case ClientEvent::script_message:
        // Without the compatibility switch nothing of the payload is read.
        if (!context.break_compatibility)
            return true;
        if (stream.read_bits(kScriptMessageFamilyBits) != 0)
            return false;
        return session.receive_script_message(stream, slot, from_player && peer.joined);
    default: {
        EventValues values;
        if (!read_event_values(EventDirection::client_to_server, event.type, stream, context, values))
            return false;
        if (from_player && values.value_count > 0)
            game.apply_client_event(slot, values);
        return true;
    }
    }
}

}  // namespace zyn::network
