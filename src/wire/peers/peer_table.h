#pragma once
// The peer table: one Peer slot per allowed player, the side of the
// connection the table serves, and the table-wide values the packet layer
// works with (local sequence counter, local player index, join limits).
//
// Keys are drawn from the operating system's random source over the whole
// 12-bit range. A sender without a slot gets one only while its IPv4 address
// holds fewer than kMaxUnjoinedSlotsPerAddress slots whose players have not
// joined, and a slot still connecting after kAdmissionTimeout is freed
// however busy its sender, so a flood from one address cannot fill the table.
// Senders that have not proven their address (forged ones among them) hold
// at most a share of the server's table, and the one heard from least
// recently (the unanswered before the answered, an answered one only after
// kAnsweredSenderGrace) makes room for a newcomer, so a flood from many
// addresses cannot fill it either, and a sender whose join goes on keeps its
// slot.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "wire/network_limits.h"
#include "wire/peers/peer.h"

namespace zyn::wire {

enum class NetworkSide : uint8_t {
    client,  // network modes 1 and 4: slot 0 is the server
    server,  // network modes 2, 3 and 5: slots are the clients
};

// Silence, in seconds, after which a slot is freed ([Network] activity time-outs).
struct PeerTimeouts {
    double connected = 20.0;
    double connecting = 3.0;
};

class PeerTable {
public:
    // Clears the table and makes slot_count fresh slots (the player limit,
    // 1 to 1,000); the sequence counter restarts at 65,500 and the local
    // player index at -1.
    void reset_peer_table(int32_t slot_count, NetworkSide side);

    [[nodiscard]] int32_t slot_count() const { return static_cast<int32_t>(m_peers.size()); }
    [[nodiscard]] bool is_valid_slot(int32_t slot) const { return slot >= 0 && slot < slot_count(); }
    [[nodiscard]] Peer& peer_at(int32_t slot) { return m_peers[static_cast<size_t>(slot)]; }
    [[nodiscard]] const Peer& peer_at(int32_t slot) const { return m_peers[static_cast<size_t>(slot)]; }
    [[nodiscard]] NetworkSide side() const { return m_side; }
    [[nodiscard]] bool is_server() const { return m_side == NetworkSide::server; }
    // Bits of (slot count + 1): the width of slot indices in headers and events.
    [[nodiscard]] int32_t player_width() const { return m_player_width; }

    [[nodiscard]] int32_t in_use_count() const;  // connecting or connected
    [[nodiscard]] int32_t connected_count() const;

    // A slot for the key (-1 draws a fresh one) and address: the first free
    // slot that has rested, else the free slot closest to rested (within
    // 0.1 s of the best), with a fresh sequence offset. -1 when none is free.
    [[nodiscard]] int32_t allocate_peer(int32_t key, const platform::NetAddress& address);
    // Admits the player by join type: public needs fewer connected slots than
    // the public limit, private fewer than the total limit, administrator
    // always; any other type fails. The player's connection values (and the
    // start of its shot draws) come from the table's random source.
    [[nodiscard]] bool add_player(int32_t slot, const PlayerJoin& join);
    // Queues the leave event (19 on a client, 55 on a server) once and closes
    // the slot 3 s from now.
    void disconnect_peer(int32_t slot);
    // The same with the kick event (61).
    void kick_peer(int32_t slot);
    // Freed by time-out or close: reset, and not handed out for 50 s.
    void free_slot(int32_t slot);

    // The send test: never a closing slot; on a client only while the local
    // player's own slot has joined; on a server only a connected, joined slot.
    [[nodiscard]] bool passes_send_test(int32_t slot) const;
    void send_event(int32_t slot, const NetworkEvent& event);
    // Without the joined test, for the join exchange: still never a closing
    // slot, and on a server only a slot in use.
    void queue_event(int32_t slot, const NetworkEvent& event);
    // An answer that leaves 0.2 s from now, after which the slot closes.
    void send_event_and_release(int32_t slot, const NetworkEvent& event);
    // When the release time has passed: the deferred events join the queue
    // (through queue_event's test) and a slot in use starts closing.
    void release_deferred_events(int32_t slot, double now);

    // Server: room for a sender without a slot. When the unproven slots
    // (connecting, address not proven) hold their share of the table or no
    // slot is free, the unproven slot heard from least recently is freed for
    // it, one not yet answered before any the server answered, and one
    // answered only kAnsweredSenderGrace after it got its slot. False when
    // there is no room to make.
    [[nodiscard]] bool make_room_for_new_sender();
    [[nodiscard]] int32_t unproven_slot_limit() const { return std::max(slot_count() / kUnprovenSlotShare, 1); }

    // Slots of the address (any port) in use whose players have not joined.
    [[nodiscard]] int32_t count_unjoined_slots(uint32_t ipv4) const;
    // A connected player already has the name, compared in ASCII lower case.
    [[nodiscard]] bool is_name_taken(const core::EngineString& name) const;
    // The slots in [first, end) to free now: silent longer than their
    // time-out, closing and silent for 1 s or past their close timer, or
    // (server) still connecting kAdmissionTimeout after they were allocated.
    void collect_timed_out_slots(int32_t first, int32_t end, const PeerTimeouts& timeouts, double now,
                                 std::vector<int32_t>& out) const;

    int32_t local_player_index = -1;
    bool lan_search = false;     // client: searching servers; index-0 packets are new peers
    bool connection_up = false;  // client: the connection to the server is running
    int32_t public_player_limit = 20;
    int32_t total_player_limit = 20;  // private slots included
    uint32_t sequence_counter = kSequenceStart;

    // Keys, sequence offsets and connection values come from the system's
    // random source; a test that compares runs byte for byte seeds a
    // generator instead.
    void seed_random(uint32_t seed);
    [[nodiscard]] uint32_t draw_random();

private:
    [[nodiscard]] uint32_t draw_player_random();
    [[nodiscard]] static uint32_t draw_system_random();
    [[nodiscard]] int32_t draw_connection_key();
    void close_with_event(int32_t slot, uint16_t server_event_type);

    std::vector<Peer> m_peers;
    std::unique_ptr<std::mt19937> m_seeded_random;
    std::unique_ptr<std::mt19937> m_seeded_player_random;  // connection values
    uint64_t m_allocations = 0;
    NetworkSide m_side = NetworkSide::server;
    int32_t m_player_width = 8;
};

}  // namespace zyn::wire
