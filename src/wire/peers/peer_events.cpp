// A peer's event queue in packets: which queued events a packet carries,
// how they are dated, and what an acknowledgement from the server removes.
//
// Events section, as written here:
//   more marker   8 bits, value 0; present only when not every eligible event fitted
//   count         8 bits, events + 1
//   offset width  4 bits, w - 1; w = bits of (packet sequence - base), at most 16
//   per event     6-bit type, w-bit frame offset (packet sequence - first-send sequence), payload

#include <algorithm>

#include "wire/network_limits.h"
#include "wire/peers/peer.h"

namespace zyn::wire {

namespace {

constexpr int32_t kMaxOffsetWidth = 1 << kOffsetWidthBits;

// A sent event is dropped by its class: class 4 (and any later one) at the
// first packet written after its first send, the others once their time
// after the first send has passed.
bool has_expired(const NetworkEvent& event, double now)
{
    if (!event.is_sent() || event.expiry_class == ExpiryClass::never)
        return false;
    if (event.expiry_class >= ExpiryClass::single_send)
        return true;
    return now > event.first_send_time + expiry_seconds(event.expiry_class);
}

bool is_eligible(const NetworkEvent& event, uint32_t acknowledged)
{
    if (event.send_policy == SendPolicy::until_acknowledged)
        return true;
    return !event.is_sent() || acknowledged >= event.last_send_sequence;
}

}  // namespace

WriteEventsResult Peer::write_events(BitStream& packet, uint32_t base, PacketRecord* record, double now)
{
    WriteEventsResult result;
    const uint32_t sequence = static_cast<uint32_t>(packet.number);
    // A peer this far behind is given up long before (8,000 sequences), so
    // the offsets always fit 16 bits.
    const int32_t width = std::min(bits_of(sequence >= base ? sequence - base : 0), kMaxOffsetWidth);

    // Counting pass: drop what expired, count what fits the budget. The
    // queue is compacted in the same pass, so dropping stays linear.
    const int32_t budget = kEventBitBudget - packet.length_bits();
    int32_t count = 0;
    int32_t bits = 0;
    size_t kept = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        if (result.all_fitted) {
            const NetworkEvent& event = events[i];
            if (has_expired(event, now))
                continue;
            if (is_eligible(event, acknowledged_sequence)) {
                const int32_t cost = event.bit_count + kEventOverheadBits;
                if (count >= static_cast<int32_t>(kMaxEventsPerPacket) || bits + cost >= budget) {
                    result.all_fitted = false;
                } else {
                    ++count;
                    bits += cost;
                }
            }
        }
        if (kept != i)
            events[kept] = events[i];
        ++kept;
    }
    events.erase(events.begin() + static_cast<std::ptrdiff_t>(kept), events.end());

    if (!result.all_fitted)
        packet.write_bits(0, kEventCountBits);
    packet.write_bits(static_cast<uint32_t>(count) + 1, kEventCountBits);
    packet.write_bits(static_cast<uint32_t>(width) - 1, kOffsetWidthBits);

    // Writing pass: the same events in the same order, dated and recorded.
    for (NetworkEvent& event : events) {
        if (result.written == count)
            break;
        if (!is_eligible(event, acknowledged_sequence))
            continue;
        if (!event.is_sent()) {
            event.first_send_sequence = sequence;
            event.first_send_time = now;
        } else if (event.send_policy == SendPolicy::resend_on_loss) {
            event.first_send_sequence = sequence;
        }
        event.last_send_sequence = sequence;
        packet.write_bits(event.type, kEventTypeBits);
        packet.write_bits(sequence - event.first_send_sequence, width);
        packet.write_bits_from_bytes(event.payload, event.bit_count);
        if (record)
            record->add_event(event.serial);
        ++result.written;
    }
    return result;
}

void Peer::acknowledge(uint32_t acknowledged)
{
    acknowledged_sequence = std::max(acknowledged_sequence, acknowledged);
    auto first_kept = std::find_if(events.begin(), events.end(), [acknowledged](const NetworkEvent& event) {
        return !event.is_sent() || event.first_send_sequence > acknowledged;
    });
    events.erase(events.begin(), first_kept);
    // An entry no packet of ours has listed yet (carrier 0) waits to be listed.
    size_t cut = 0;
    while (cut < pending_acks.size() && ack_carriers[cut] != 0 && ack_carriers[cut] <= acknowledged_sequence)
        ++cut;
    pending_acks.erase(pending_acks.begin(), pending_acks.begin() + static_cast<std::ptrdiff_t>(cut));
    ack_carriers.erase(ack_carriers.begin(), ack_carriers.begin() + static_cast<std::ptrdiff_t>(cut));
}

uint32_t Peer::oldest_unacked_sequence(uint32_t sequence_counter) const
{
    uint32_t oldest = 0;
    for (const NetworkEvent& event : events)
        if (event.is_sent() && (oldest == 0 || event.first_send_sequence < oldest))
            oldest = event.first_send_sequence;
    return oldest != 0 ? oldest : sequence_counter;
}

}  // namespace zyn::wire
