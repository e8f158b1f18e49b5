/*
 * Frames queued packet bodies and small control bodies and hands them to the socket. Both kinds
 * pass through send_body, which builds the header from the peer's key and remote index, applies
 * the unproven sender's byte limit and adds to the byte totals. A flush visits slots in ascending
 * order and empties each queue it reaches, while pings, replies and keep-alives skip the queues.
 * The peer's last send time links the two paths, since it decides when an idle slot is due a
 * keep-alive.
 */
#include "wire/packets/packet_sender.h"

#include "platform/net/datagram_socket.h"
#include "wire/bits/bit_stream.h"
#include "wire/network_limits.h"
#include "wire/packets/packet_header.h"
#include "wire/packets/packet_socket.h"
#include "wire/peers/peer_table.h"

namespace zyn::wire {

namespace {

enum class ControlPacket : uint8_t { ping_request, ping_reply, keep_alive };

// False only for a failure that ends the flush; a full send buffer loses the datagram.
// The header goes to the socket beside the body, which is never copied
// behind it here.
bool send_body(PeerTable& table, PacketSocket& socket, Peer& peer, const BitStream& body)
{
    PacketHeaderBytes header;
    // A body too long to frame is dropped but reported as success, so it does not end the flush
    // for the other peers.
    if (!write_packet_header(body, peer.key, peer.remote_index, table.player_width(), header))
        return true;
    const int32_t length = header.count + body.byte_length();
    // An address that has not shown it receives our packets gets no more
    // bytes than it sent: a forged source address reflects nothing larger.
    if (table.is_server() && !peer.proven) {
        // The header counts too: with 40 bytes received and 30 sent, a 12-byte packet is withheld
        // (42 > 40) while a 10-byte one still goes.
        if (peer.unproven_bytes_sent + length > peer.unproven_bytes_received)
            return true;
        peer.unproven_bytes_sent += length;
    }
    const platform::NetStatus status =
        socket.socket->send_parts_to(peer.address, {header.bytes.data(), static_cast<size_t>(header.count)},
                                     {body.data(), static_cast<size_t>(body.byte_length())});
    if (status == platform::NetStatus::failed)
        return false;
    peer.bytes_sent += length;
    socket.bytes_sent += static_cast<uint64_t>(length);
    return true;
}

bool send_control(PeerTable& table, PacketSocket& socket, int32_t slot, ControlPacket kind)
{
    if (!table.is_valid_slot(slot))
        return false;
    BitStream body;
    body.write_bits(0, kSequenceBits);
    // take_packet recognises a keep-alive by finding no bits after the sequence, so the ping bit
    // must be left out here.
    if (kind != ControlPacket::keep_alive)
        body.write_bits(kind == ControlPacket::ping_request ? 1u : 0u, 1);
    return send_body(table, socket, table.peer_at(slot), body);
}

}  // namespace

bool needs_keep_alive(const PeerTable& table, int32_t slot, double now)
{
    if (!table.is_valid_slot(slot))
        return false;
    const Peer& peer = table.peer_at(slot);
    if (now - peer.last_send_time < kKeepAliveInterval)
        return false;
    if (table.side() == NetworkSide::client)
        return slot == 0 && table.connection_up && !table.lan_search && table.local_player_index > 0;
    return slot != 0 && peer.state == PeerState::connected;
}

bool flush_outgoing_packets(PeerTable& table, PacketSocket& socket, double now)
{
    for (int32_t slot = 0; slot < table.slot_count(); ++slot)
        if (!flush_outgoing_packets_of(table, socket, slot, now))
            return false;
    return true;
}

bool flush_outgoing_packets_of(PeerTable& table, PacketSocket& socket, int32_t slot, double now)
{
    Peer& peer = table.peer_at(slot);
    if (!peer.in_use())
        return true;
    // A listen server's own player is this program: nothing goes on the wire to it.
    if (table.is_server() && slot == table.local_player_index) {
        // Emptied all the same, or the queue would fill to its limit and refuse later bodies.
        peer.outgoing_packets.clear();
        return true;
    }
    if (peer.outgoing_packets.empty())
        return !needs_keep_alive(table, slot, now) || send_keep_alive(table, socket, slot, now);
    bool sent = true;
    // After a failure the remaining bodies are not tried, and the queue is still cleared below, so
    // none of them waits for the next flush.
    for (const BitStream& body : peer.outgoing_packets)
        if (sent)
            sent = send_body(table, socket, peer, body);
    peer.outgoing_packets.clear();
    peer.last_send_time = now;
    return sent;
}

bool send_ping(PeerTable& table, PacketSocket& socket, int32_t slot, double now)
{
    if (!send_control(table, socket, slot, ControlPacket::ping_request))
        return false;
    // take_ping_reply subtracts this from the reply's time stamp: 10.0 here and 10.25 there add
    // 250 ms.
    table.peer_at(slot).ping_send_time = now;
    table.peer_at(slot).last_send_time = now;
    return true;
}

bool send_ping_reply(PeerTable& table, PacketSocket& socket, int32_t slot)
{
    if (!send_control(table, socket, slot, ControlPacket::ping_reply))
        return false;
    table.peer_at(slot).last_send_time = 0.0;
    return true;
}

bool send_keep_alive(PeerTable& table, PacketSocket& socket, int32_t slot, double now)
{
    if (!send_control(table, socket, slot, ControlPacket::keep_alive))
        return false;
    // Restarts the interval; otherwise an idle slot would be due again at the very next flush.
    table.peer_at(slot).last_send_time = now;
    return true;
}

}  // namespace zyn::wire
