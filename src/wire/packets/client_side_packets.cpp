#include "wire/packets/client_side_packets.h"

#include <algorithm>

#include "wire/network_limits.h"
#include "wire/packets/packet_header.h"
#include "wire/peers/peer_table.h"
#include "wire/packets/server_side_packets.h"

namespace zyn::wire {

namespace {

constexpr int32_t kAcknowledgementBits = 16;
constexpr uint32_t kNothingAcknowledged = 1;

size_t listed_ack_count(const Peer& peer)
{
    return std::min(peer.pending_acks.size(), static_cast<size_t>(kMaxAcknowledgementEntries));
}

// Leaves the cursor at the first event and returns the section.
EventSectionHeader skip_to_events(BitStream& packet, int32_t player_width)
{
    skip_packet_header(packet, player_width);
    packet.read_bits(kSequenceBits);
    packet.read_bits(kAcknowledgementBits);
    return read_event_section_header(packet);
}

}  // namespace

WriteEventsResult begin_server_packet(Peer& peer, uint32_t counter, BitStream& body, double now)
{
    const uint32_t sequence = counter + peer.sequence_offset;
    body.number = static_cast<int32_t>(sequence);
    body.time_stamp = now;
    body.write_sequence(sequence);
    const size_t count = listed_ack_count(peer);
    body.write_bits(static_cast<uint32_t>(count), kAcknowledgementCountBits);
    for (size_t i = 0; i < count; ++i) {
        if (i == 0)
            body.write_sequence(peer.pending_acks[0]);
        else
            body.write_nibble_varint(peer.pending_acks[i] - peer.pending_acks[i - 1]);
    }
    return peer.write_events(body, peer.oldest_unacked_sequence(sequence), nullptr, now);
}

void record_ack_carriers(Peer& peer, uint32_t counter)
{
    const uint32_t sequence = counter + peer.sequence_offset;
    const size_t count = listed_ack_count(peer);
    for (size_t i = 0; i < count; ++i)
        if (peer.ack_carriers[i] == 0)
            peer.ack_carriers[i] = sequence;
}

ServerPacketOutcome read_server_packet(PeerTable& table, int32_t slot, BitStream& packet, PacketContentReader& reader,
                                       bool apply)
{
    if (!table.is_valid_slot(slot))
        return ServerPacketOutcome::bad;
    Peer& peer = table.peer_at(slot);
    const int32_t width = table.player_width();
    const uint32_t previous = peer.last_received_sequence;

    skip_packet_header(packet, width);
    const uint32_t own_counter = table.sequence_counter + peer.sequence_offset;
    const uint32_t number = packet.read_sequence(previous);
    const uint32_t acknowledgement_wire = packet.read_bits(kAcknowledgementBits);
    const EventSectionHeader section = read_event_section_header(packet);
    if (packet.read_failed() || number == 0)
        return ServerPacketOutcome::bad;
    if (number <= previous)
        return ServerPacketOutcome::stale;
    // Wire 1 is the server's "nothing received yet". Any other
    // acknowledgement names a packet we sent: one past our counter is a
    // guess, and would drop our queued events unsent.
    const uint32_t acknowledged = acknowledgement_wire == kNothingAcknowledged
                                      ? 0
                                      : unwrap_sequence(acknowledgement_wire, own_counter);
    if (acknowledged > own_counter)
        return ServerPacketOutcome::bad;
    // The server's sequence moves on with every frame it runs, sent or not:
    // a server running hundreds of frames a second passes the jump window
    // between two packets, and every later packet lies further past it. Such
    // a jump is taken when the packet acknowledges one of our recent packets
    // no older than the last one the server acknowledged, which a sender
    // guessing at the connection cannot know.
    const bool knows_our_counter = acknowledged != 0 && acknowledged >= peer.acknowledged_sequence &&
                                   acknowledged + kGiveUpSequences > own_counter;
    if (!knows_our_counter && !is_sequence_plausible(number, previous, packet.time_stamp - peer.last_read_packet_time))
        return ServerPacketOutcome::bad;

    // Check pass over everything this packet will have read from it.
    const int32_t events_start = packet.cursor();
    const bool reads_state = !section.more && apply && slot == 0;
    if (!read_events(packet, section, number, previous, slot, reader, ReadPass::check))
        return ServerPacketOutcome::bad;
    if (reads_state && packet.remaining_bits() > 0)
        reader.read_state(slot, packet, ReadPass::check, true);
    if (packet.read_failed())
        return ServerPacketOutcome::bad;

    packet.number = static_cast<int32_t>(number);
    peer.last_received_sequence = number;
    peer.last_read_packet_time = packet.time_stamp;
    peer.acknowledge(acknowledged);
    peer.pending_acks.push_back(number);
    peer.ack_carriers.push_back(0);

    if (section.more) {
        peer.partial_packets.push_back(packet);
        peer.partial_last_received.push_back(previous);
        return ServerPacketOutcome::partial;
    }
    if (!apply)
        return ServerPacketOutcome::read;

    // Taken out first: an event may reset the slot while they are applied.
    std::vector<BitStream> kept_packets;
    std::vector<uint32_t> kept_previous;
    kept_packets.swap(peer.partial_packets);
    kept_previous.swap(peer.partial_last_received);
    for (size_t i = 0; i < kept_packets.size(); ++i) {
        BitStream& kept = kept_packets[i];
        const EventSectionHeader kept_section = skip_to_events(kept, width);
        (void)read_events(kept, kept_section, static_cast<uint32_t>(kept.number), kept_previous[i], slot, reader,
                          ReadPass::apply);
    }

    packet.set_cursor(events_start);
    (void)read_events(packet, section, number, previous, slot, reader, ReadPass::apply);
    if (reads_state && packet.remaining_bits() > 0)
        reader.read_state(slot, packet, ReadPass::apply, true);
    return ServerPacketOutcome::read;
}

}  // namespace zyn::wire
