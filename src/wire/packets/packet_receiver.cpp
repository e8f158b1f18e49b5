#include "wire/packets/packet_receiver.h"

#include <algorithm>
#include <cmath>

#include "platform/net/datagram_socket.h"
#include "wire/bits/bit_stream.h"
#include "wire/packets/connection_events.h"
#include "wire/packets/network_clock.h"
#include "wire/network_limits.h"
#include "wire/packets/packet_header.h"
#include "wire/packets/packet_sender.h"
#include "wire/packets/packet_socket.h"
#include "wire/peers/peer_table.h"

namespace zyn::wire {

namespace {

constexpr int32_t kMinPacketBytes = 3;  // the shortest header

// What became of one packet of a datagram.
enum class PacketFate : uint8_t { taken, dropped };

// Our sequences the other side may acknowledge: sent, and not so old that
// the connection would have been given up.
bool is_recent_own_sequence(uint32_t sequence, uint32_t counter)
{
    return sequence != 0 && sequence <= counter && sequence + kGiveUpSequences > counter;
}

// The packet (cursor at its body) carries the slot's current counters: a
// data packet whose sequence lies just past the last one received and whose
// acknowledgement names a packet we sent. Leaves the cursor at the body;
// returns the packet's sequence (0 when it proves nothing).
uint32_t proving_sequence(const PeerTable& table, const Peer& peer, BitStream& packet)
{
    const int32_t body = packet.cursor();
    const uint32_t last = peer.last_received_sequence;
    const uint32_t own_counter = table.sequence_counter + peer.sequence_offset;
    const uint32_t number = last != 0 ? packet.read_sequence(last) : 0;
    bool proven = false;
    if (number > last && number <= last + kRebindSequenceWindow) {
        if (table.side() == NetworkSide::client) {
            const uint32_t acknowledged = packet.read_sequence(own_counter);
            proven = is_recent_own_sequence(acknowledged, own_counter) && acknowledged >= peer.acknowledged_sequence;
        } else {
            const uint32_t count = packet.read_bits(kAcknowledgementCountBits);
            proven = count > 0 && is_recent_own_sequence(packet.read_sequence(own_counter), own_counter);
        }
    }
    proven = proven && !packet.read_failed();
    packet.set_cursor(body);
    return proven ? number : 0;
}

// A packet for the slot that failed its key or counters: a guess. Past the
// limit of a window, the slot keeps its address for a while.
void count_guess(Peer& peer, double now)
{
    if (now - peer.rejected_window_start > kGuessWindow) {
        peer.rejected_window_start = now;
        peer.rejected_packets = 0;
    }
    if (++peer.rejected_packets > kMaxGuessesPerWindow)
        peer.rebind_blocked_until = now + kGuessWindow;
}

// A packet from another address than the slot's. It moves the slot (a
// changed NAT mapping) only when the slot's own address has gone silent and
// the new address proved the connection twice in a row; whatever it proves,
// nothing of it is read before the move.
bool accept_new_address(const PeerTable& table, Peer& peer, BitStream& packet, const platform::NetAddress& from,
                        double now)
{
    if (now < peer.rebind_blocked_until)
        return false;
    const uint32_t number = proving_sequence(table, peer, packet);
    if (number == 0) {
        count_guess(peer, now);
        return false;
    }
    if (now - peer.last_receive_time < kRebindSilence)
        return false;
    if (peer.rebind_candidate == from && number > peer.rebind_candidate_sequence &&
        number <= peer.rebind_candidate_sequence + kRebindSequenceWindow) {
        peer.rebind_candidate = platform::NetAddress{};
        peer.rebind_candidate_sequence = 0;
        return true;
    }
    peer.rebind_candidate = from;
    peer.rebind_candidate_sequence = number;
    return false;
}

// The sender's own slot from an earlier connection request, or a new one.
// -1 drops the packet.
int32_t find_or_allocate_slot(PeerTable& table, int32_t key, const platform::NetAddress& from, double now)
{
    int32_t same_key_slot = -1;
    for (int32_t slot = 0; slot < table.slot_count(); ++slot) {
        const Peer& peer = table.peer_at(slot);
        if (!peer.in_use() || peer.key != key)
            continue;
        const bool recent = peer.state == PeerState::connecting ||
                            (peer.state == PeerState::connected && now - peer.connect_time < kRepeatedConnectWindow);
        if (recent && peer.address == from) {
            if (slot != 0)
                return slot;
            continue;
        }
        if (same_key_slot < 0 && peer.address.first_byte() == from.first_byte())
            same_key_slot = slot;
    }
    if (table.count_unjoined_slots(from.ipv4) >= kMaxUnjoinedSlotsPerAddress)
        return -1;
    if (table.is_server() && !table.make_room_for_new_sender())
        return -1;
    const int32_t slot = table.allocate_peer(key, from);
    if (slot < 0)
        return -1;
    if (same_key_slot >= 0) {
        table.peer_at(slot).ping_send_time = table.peer_at(same_key_slot).ping_send_time;
        // A searching client's broadcast request is answered from the
        // servers' own addresses: each answer's slot counts the request's
        // sequences, so that the answer's acknowledgement names a packet sent.
        if (!table.is_server())
            table.peer_at(slot).sequence_offset = table.peer_at(same_key_slot).sequence_offset;
    }
    if (table.is_server()) {
        NetworkEvent event;
        build_header_index_event(event, slot, table.player_width());
        table.queue_event(slot, event);
    }
    return slot;
}

void take_ping_reply(Peer& peer, const BitStream& packet, ReceiveThread thread)
{
    if (thread == ReceiveThread::main) {
        peer.ping_reply_pending = true;
        return;
    }
    const double round_trip = std::max(packet.time_stamp - peer.ping_send_time, 0.0);
    peer.ping_sum += static_cast<int32_t>(std::min(round_trip * 1000.0, 1.0e9));
    ++peer.ping_samples;
}

PacketFate take_packet(PeerTable& table, PacketSocket& socket, BitStream& packet, const platform::NetAddress& from,
                       ReceiveThread thread)
{
    const double now = network_seconds();
    const PacketHeader header = read_packet_header(packet, table.player_width());
    if (packet.read_failed() || header.index < 0 || header.index >= table.slot_count())
        return PacketFate::dropped;
    int32_t slot = header.index;
    if (slot == 0 && (table.is_server() || table.lan_search)) {
        slot = find_or_allocate_slot(table, header.key, from, now);
        if (slot < 0)
            return PacketFate::dropped;
    }
    Peer& peer = table.peer_at(slot);
    if (!peer.in_use())
        return PacketFate::dropped;
    if (peer.key != header.key) {
        count_guess(peer, now);
        return PacketFate::dropped;
    }
    if (peer.address != from) {
        if (!accept_new_address(table, peer, packet, from, now))
            return PacketFate::dropped;
        peer.address = from;
    }
    const uint32_t sequence = packet.read_bits(kSequenceBits);
    if (packet.read_failed())
        return PacketFate::dropped;
    if (!peer.proven)
        peer.unproven_bytes_received += packet.byte_length();
    if (sequence != 0) {
        if (static_cast<int32_t>(peer.incoming_packets.size()) < kMaxQueuedPackets)
            peer.incoming_packets.push_back(packet);
    } else if (packet.remaining_bits() > 0) {
        if (packet.read_bits(1) == 1)
            (void)send_ping_reply(table, socket, slot);
        else
            take_ping_reply(peer, packet, thread);
    }
    peer.last_receive_time = now;
    return PacketFate::taken;
}

}  // namespace

void receive_packet(PeerTable& table, PacketSocket& socket, BitStream& packet, const platform::NetAddress& from,
                    ReceiveThread thread)
{
    (void)take_packet(table, socket, packet, from, thread);
}

int32_t receive_datagrams(PeerTable& table, PacketSocket& socket, ReceiveThread thread)
{
    uint8_t buffer[kMaxDatagramBytes];
    int32_t taken = 0;
    while (taken < kMaxDatagramsPerReceive) {
        const platform::ReceivedDatagram datagram = socket.socket->receive_from(buffer, kMaxDatagramBytes);
        if (datagram.status != platform::NetStatus::ok)
            break;
        ++taken;
        socket.bytes_received += static_cast<uint64_t>(datagram.byte_count);
        // Our senders put one packet in a datagram. More are read, up to a
        // few, but only while each is taken: a datagram of a thousand packets
        // with a thousand key guesses stops at the first wrong one.
        int32_t offset = 0;
        for (int32_t packets = 0; packets < kMaxPacketsPerDatagram && datagram.byte_count - offset >= 2; ++packets) {
            // A length below the shortest header would never move on to the next packet.
            const int32_t length = buffer[offset] | ((buffer[offset + 1] & 0x07) << 8);
            if (length < kMinPacketBytes || length > datagram.byte_count - offset)
                break;
            BitStream packet(buffer + offset, length);
            if (take_packet(table, socket, packet, datagram.from, thread) == PacketFate::dropped)
                break;
            offset += length;
        }
    }
    return taken;
}

}  // namespace zyn::wire
