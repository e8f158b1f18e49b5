#pragma once
// Peer: one slot of the peer table. On a server, one client (the player of
// that slot); on a client, slot 0 is the server and, while searching the
// LAN, slots 1 and up are the servers being asked. The slot holds the
// connection (address, key, sequence numbers, packet and event queues), the
// traffic figures that set its send rate, and the player's data that events
// and scripts read and write. A slot's index is the player id of the game.
//
// State: free -> connecting (allocated for a sender, or the client's own
// connect) -> connected (join admitted) -> closing (disconnect or kick) ->
// free (close timer, 1 s of silence or the activity time-out).

#include <array>
#include <cstdint>
#include <vector>

#include "core/math/position.h"
#include "core/tasks/timer.h"
#include "core/text/engine_string.h"
#include "platform/net/net_address.h"
#include "wire/bits/bit_stream.h"
#include "wire/events/network_event.h"
#include "wire/packets/packet_record.h"
#include "wire/peers/player_random_sequence.h"

namespace zyn::wire {

enum class PeerState : int32_t { free = 0, connecting = 1, connected = 2 };

enum class JoinType : int32_t { none = 0, public_slot = 1, private_slot = 2, administrator = 3 };

// What a join request tells about the player (kept by Peer::connect_player).
struct PlayerJoin {
    JoinType join_type = JoinType::public_slot;
    uint64_t unique_id = 0;
    core::EngineString name;
    int32_t skin = 0;
    int32_t banner = -1;
    std::array<uint64_t, 4> face_keys{};
    int32_t blood_stain_level = 0;  // 0..3
    int32_t particle_effects = 0;   // 0 or 1
};

struct WriteEventsResult {
    bool all_fitted = true;  // false: the packet carries the more marker
    int32_t written = 0;
};

constexpr int32_t kItemChoiceSlots = 10;

struct Peer {
    // Connection.
    PeerState state = PeerState::free;
    double reuse_after = 0.0;       // network seconds before which the slot is not handed out again
    double connect_time = 0.0;      // seconds when the slot became connected
    double connecting_since = 0.0;  // seconds when the slot became connecting (admission time-out)
    bool closing = false;           // disconnected or kicked: gets no further events
    double close_after = 0.0;       // network seconds after which a closing slot is freed
    uint64_t unique_id = 0;
    int32_t remote_index = 0;                 // the index the other side gave us, written into our headers
    int32_t key = 0;                          // connection key, 0..4095
    platform::NetAddress address;             // the other side, rebound only by a packet that proves the connection
    std::vector<BitStream> outgoing_packets;  // bodies waiting for the flush, at most 100
    std::vector<BitStream> incoming_packets;  // data packets waiting for the tick, at most 100
    int32_t version = 0;                      // build number the client reported in its join request
    // Added to the table's sequence counter in the packets we send this
    // peer, drawn at random for each connection: the sequences of a
    // connection are no one else's to know, so a sender who guesses needs
    // them besides the 12-bit key.
    uint32_t sequence_offset = 0;
    // Which allocation of the table gave the slot to its sender: what the
    // session keeps beside the slot belongs to that sender only.
    uint64_t allocation_serial = 0;

    // Server: the client acknowledged a packet we sent it, so it receives at
    // its address. Until then it gets no more bytes than it sent (no
    // reflection or amplification off a forged source address).
    bool proven = false;
    int64_t unproven_bytes_received = 0;
    int64_t unproven_bytes_sent = 0;

    // Guesses at this slot: packets for it that failed the key or the
    // counters, counted over a window. Past a limit the slot keeps its
    // address however well a later packet guesses.
    int32_t rejected_packets = 0;
    double rejected_window_start = 0.0;
    double rebind_blocked_until = 0.0;
    // A new address that proved the connection once: it takes the slot when
    // it proves it again while the old address stays silent.
    platform::NetAddress rebind_candidate;
    uint32_t rebind_candidate_sequence = 0;

    // Player.
    JoinType join_type = JoinType::none;
    bool use_alias = false;
    core::EngineString alias;
    core::EngineString name;        // "UNASSIGNED" in a free slot
    core::EngineString lower_name;  // name with ASCII A-Z lowered, for the name-taken test
    bool name_record_used = false;  // others see record_name: the player's first name on this server
    core::EngineString record_name;
    int32_t skin = 0;
    int32_t banner = -1;
    std::array<uint64_t, 4> face_keys{};
    int32_t blood_stain_level = 0;
    int32_t particle_effects = 0;
    bool choice_set = false;
    int32_t agent = -1;
    int32_t agent_link = -1;
    int32_t team = 2;
    int32_t troop = -1;
    int32_t gold = 0;
    bool joined = false;       // the join completed: gates the send test
    int32_t choice_value = 0;  // 0..127
    bool muted = false;
    bool chat_blocked = false;
    std::array<int32_t, kItemChoiceSlots> selected_items;
    std::array<int32_t, kItemChoiceSlots> selected_item_flags;
    std::vector<int64_t> slots;  // the player's script slots
    int16_t score = 0;
    int16_t kills = 0;
    int16_t deaths = 0;
    int32_t script_value = 0;
    int32_t party = -1;
    bool in_menu = false;
    // Drawn for the player when a server admits it (0..1023, from the
    // table's own source, never from the generator the mission draws from)
    // and sent in the join reply; the client echoes it.
    int32_t connection_value = 0;
    // The draws of the player's shot spread, alike on client and server:
    // starts at connection_value on both sides.
    PlayerRandomSequence random_sequence;
    int32_t connection_value_2 = 0;

    // Sequences, events and acknowledgements.
    uint32_t last_received_sequence = 0;  // highest received from the other side, unwrapped
    uint32_t acknowledged_sequence = 0;   // highest of ours the other side acknowledged
    bool events_waiting = false;          // the last packet did not carry every queued event
    std::vector<NetworkEvent> events;
    std::vector<NetworkEvent> deferred_events;
    double deferred_release_time = 0.0;
    PacketRecordPool packet_records;              // server side
    std::vector<uint32_t> acknowledged_serials;   // server side: scratch of process_acknowledgements
    std::vector<uint32_t> pending_acks;           // client side: received sequences still to acknowledge
    std::vector<uint32_t> ack_carriers;           // our first packet that listed each; 0 while unlisted
    std::vector<BitStream> partial_packets;       // client side: server packets with the more marker
    std::vector<uint32_t> partial_last_received;  // the last received sequence at each one's arrival

    // Traffic.
    double last_receive_time = 0.0;
    double last_send_time = 0.0;
    double last_read_packet_time = 0.0;  // receipt time of the newest data packet the tick read
    uint64_t client_clock = 0;
    uint64_t server_clock_at_receipt = 0;
    core::Position view_position;  // the player's position for distance priorities
    float view_values[3] = {0.0f, 0.0f, 0.0f};
    int16_t ping = 0;  // averaged round trip in milliseconds, at most 1000
    int32_t ping_sum = 0;
    int32_t ping_samples = 0;
    bool ping_reply_pending = false;
    double ping_send_time = -1000.0;
    double ping_average_time = 0.0;
    float send_interval = 0.1f;         // seconds between packets
    int32_t packet_size_average = 200;  // bits
    int32_t packet_budget = 1350;       // bytes of state data per packet, 300..1350
    int32_t bandwidth_limit = 100000;   // bytes per second
    double next_send_time = 0.0;
    int32_t bytes_sent = 0;        // this second
    int32_t bytes_per_second = 0;  // the last second
    int32_t packets_sent = 0;      // this second
    int32_t packets_last_second = 0;
    int32_t packets_lost = 0;  // this second
    int32_t packets_lost_total = 0;
    float distance_factor = 0.0f;
    bool distance_factor_valid = false;
    int32_t agent_cursor = 0;
    int32_t player_cursor = 0;
    int32_t party_cursor = 0;

    Peer();

    // Back to a free slot: player data, queues, records and send rate from
    // scratch; the slot may be handed out again at once.
    void reset();
    // The per-mission player fields only.
    void reset_player_data();
    // The slot becomes connecting for the key and address.
    void connect_pending(int32_t connection_key, const platform::NetAddress& from);
    // The slot becomes connected as the player of the join (the connection
    // values are the admitting table's to draw).
    void connect_player(const PlayerJoin& join);

    // Interval and packet budget from the bandwidth limit and packet size average.
    void update_send_interval();

    // Writes the events section of a packet whose sequence is packet.number
    // (see peer_events.cpp); base is the oldest first-send sequence of the
    // queue. The record, when given, collects the serials.
    WriteEventsResult write_events(BitStream& packet, uint32_t base, PacketRecord* record, double now);
    // Client side: the server acknowledged our packets up to this sequence.
    void acknowledge(uint32_t acknowledged);
    // The smallest first-send sequence of a sent event, else the counter.
    [[nodiscard]] uint32_t oldest_unacked_sequence(uint32_t sequence_counter) const;

    // Player values for scripts.
    [[nodiscard]] const core::EngineString& display_name(bool own) const { return use_alias && !own ? alias : name; }
    [[nodiscard]] int32_t unique_id_24() const { return static_cast<int32_t>(unique_id & 0xFFFFFF); }
    // The item chosen for an equipment slot (0..9), -1 none or out of range.
    [[nodiscard]] int32_t item_choice(int32_t slot) const;
    // False for a slot out of 0..9.
    [[nodiscard]] bool set_item_choice(int32_t slot, int32_t item);
    void clear_item_choice();

    [[nodiscard]] bool in_use() const { return state != PeerState::free; }
};

// The name with ASCII A-Z lowered.
[[nodiscard]] core::EngineString lower_ascii_name(const core::EngineString& name);

}  // namespace zyn::wire
