#include "wire/packets/server_side_packets.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "wire/network_limits.h"
#include "wire/packets/packet_header.h"
#include "wire/peers/peer_table.h"

namespace zyn::wire {

namespace {

// Acknowledgements name packets we sent, ascending and not older than the
// point where the connection is given up.
bool are_acknowledgements_possible(std::span<const uint32_t> acknowledged, uint32_t own_counter)
{
    uint32_t previous = 0;
    for (uint32_t entry : acknowledged) {
        if (entry <= previous || entry > own_counter || entry + kGiveUpSequences <= own_counter)
            return false;
        previous = entry;
    }
    return true;
}

struct ClientPacketFields {
    uint32_t number = 0;
    uint32_t previous = 0;  // last received before this packet
    // Held in place: a packet names at most kMaxAcknowledgementEntries.
    std::array<uint32_t, kMaxAcknowledgementEntries> acknowledged_entries{};
    uint32_t acknowledged_count = 0;
    EventSectionHeader section;

    [[nodiscard]] std::span<const uint32_t> acknowledged() const
    {
        return {acknowledged_entries.data(), acknowledged_count};
    }
};

// The packet's front (sequence, acknowledgements, event section header) is
// read once: nothing the check pass does changes what it holds, so the apply
// pass starts from where the front ends.
bool read_client_packet_front(PeerTable& table, int32_t slot, BitStream& packet, ClientPacketFields& fields)
{
    const Peer& peer = table.peer_at(slot);
    skip_packet_header(packet, table.player_width());
    fields.previous = peer.last_received_sequence;
    fields.number = packet.read_sequence(fields.previous);
    const uint32_t own_counter = table.sequence_counter + peer.sequence_offset;
    const uint32_t count = std::min(packet.read_bits(kAcknowledgementCountBits), kMaxAcknowledgementEntries);
    for (uint32_t i = 0; i < count; ++i)
        fields.acknowledged_entries[i] = i == 0 ? packet.read_sequence(own_counter)
                                                : fields.acknowledged_entries[i - 1] + packet.read_nibble_varint();
    fields.acknowledged_count = count;
    fields.section = read_event_section_header(packet);
    if (packet.read_failed() || fields.number == 0)
        return false;
    return is_sequence_plausible(fields.number, fields.previous, packet.time_stamp - peer.last_read_packet_time) &&
           are_acknowledgements_possible(fields.acknowledged(), own_counter);
}

// One reading of the packet's events and state. The check pass only reads;
// the apply pass reads the same bits again and changes the game.
bool read_client_packet_body(int32_t slot, BitStream& packet, PacketContentReader& reader, ReadPass pass,
                             const ClientPacketFields& fields)
{
    if (!read_events(packet, fields.section, fields.number, fields.previous, slot, reader, pass))
        return false;
    reader.read_state(slot, packet, pass, fields.number > fields.previous);
    return !packet.read_failed();
}

}  // namespace

WriteEventsResult begin_client_packet(Peer& peer, uint32_t counter, BitStream& body, PacketRecord* record, double now)
{
    const uint32_t sequence = counter + peer.sequence_offset;
    body.number = static_cast<int32_t>(sequence);
    body.time_stamp = now;
    body.write_sequence(sequence);
    body.write_sequence(peer.last_received_sequence != 0 ? peer.last_received_sequence : 1);
    if (record) {
        record->sequence = sequence;
        record->send_time = now;
    }
    return peer.write_events(body, peer.oldest_unacked_sequence(sequence), record, now);
}

// The open body is the queue's last element, one past the limit when the
// queue was full (keeping it then drops it).
BitStream& open_outgoing_body(Peer& peer) { return peer.outgoing_packets.emplace_back(); }

bool keep_outgoing_body(Peer& peer)
{
    if (static_cast<int32_t>(peer.outgoing_packets.size()) <= kMaxQueuedPackets)
        return true;
    peer.outgoing_packets.pop_back();
    return false;
}

void abandon_outgoing_body(Peer& peer) { peer.outgoing_packets.pop_back(); }

ClientPacketRead read_client_packet(PeerTable& table, int32_t slot, BitStream& packet, PacketContentReader& reader)
{
    ClientPacketRead result;
    if (!table.is_valid_slot(slot))
        return result;
    ClientPacketFields fields;
    if (!read_client_packet_front(table, slot, packet, fields))
        return result;
    const int32_t body_start = packet.cursor();
    if (!read_client_packet_body(slot, packet, reader, ReadPass::check, fields))
        return result;
    Peer& peer = table.peer_at(slot);
    if (fields.acknowledged_count > 0)
        peer.acknowledged_sequence = fields.acknowledged().back();
    peer.last_received_sequence = std::max(peer.last_received_sequence, fields.number);
    packet.set_cursor(body_start);
    (void)read_client_packet_body(slot, packet, reader, ReadPass::apply, fields);
    if (fields.number > fields.previous)
        peer.last_read_packet_time = packet.time_stamp;
    const int32_t matched = process_acknowledgements(peer, fields.acknowledged(), &reader, slot);
    if (matched > 0)
        peer.proven = true;
    result.accepted = true;
    result.newer = fields.number > fields.previous;
    result.number = fields.number;
    return result;
}

bool is_sequence_plausible(uint32_t number, uint32_t previous, double silent_seconds)
{
    if (previous == 0 || number <= previous)
        return true;
    const double silence = std::clamp(silent_seconds, 0.0, 3600.0);
    const uint32_t allowed = kSequenceJumpBase +
                             static_cast<uint32_t>(std::lround(silence * kSequenceJumpPerSilentSecond));
    return number - previous <= allowed;
}

// The list and the records are both ascending, so one walk pairs them. The
// serials of the acknowledged events are gathered in the peer's own scratch
// list, which keeps its room from one packet to the next.
int32_t process_acknowledgements(Peer& peer, std::span<const uint32_t> acknowledged, PacketContentReader* reader,
                                 int32_t slot)
{
    int32_t matched = 0;
    std::vector<PacketRecord*>& flight = peer.packet_records.in_flight();
    std::vector<uint32_t>& serials = peer.acknowledged_serials;
    serials.clear();
    size_t listed = 0;
    size_t kept = 0;
    for (size_t i = 0; i < flight.size(); ++i) {
        PacketRecord* record = flight[i];
        while (listed < acknowledged.size() && acknowledged[listed] < record->sequence)
            ++listed;
        if (listed < acknowledged.size() && acknowledged[listed] == record->sequence) {
            ++matched;
            if (reader)
                reader->packet_acknowledged(slot, *record);
            serials.insert(serials.end(), record->event_serials, record->event_serials + record->event_count);
            peer.packet_records.give_back(record);
            ++listed;
            continue;
        }
        flight[kept++] = record;
    }
    flight.resize(kept);
    if (serials.empty())
        return matched;
    std::sort(serials.begin(), serials.end());
    std::erase_if(peer.events, [&serials](const NetworkEvent& event) {
        return std::binary_search(serials.begin(), serials.end(), event.serial);
    });
    return matched;
}

void expire_packet_records(PeerTable& table, double now)
{
    for (int32_t slot = 0; slot < table.slot_count(); ++slot) {
        Peer& peer = table.peer_at(slot);
        std::vector<PacketRecord*>& flight = peer.packet_records.in_flight();
        size_t kept = 0;
        for (PacketRecord* record : flight) {
            if (now - record->send_time > kPacketRecordLifetime) {
                peer.packet_records.give_back(record);
                ++peer.packets_lost;
                ++peer.packets_lost_total;
                continue;
            }
            flight[kept++] = record;
        }
        flight.resize(kept);
    }
}

}  // namespace zyn::wire
