/*
 * Decodes the events section of a packet. The header comes first, because it gives the event count
 * and the offset width that the loop needs. Type and offset are read here, while each payload is
 * left to the PacketContentReader, which must stop exactly where the next event begins.
 */
#include "wire/events/event_reading.h"

#include "wire/bits/bit_stream.h"
#include "wire/network_limits.h"

namespace zyn::wire {

EventSectionHeader read_event_section_header(BitStream& stream)
{
    EventSectionHeader section;
    uint32_t count = stream.read_bits(kEventCountBits);
    // The count travels plus one, which frees 0 as the mark for more: 6 means five events, and 0
    // followed by 6 means five with more waiting.
    if (count == 0) {
        section.more = true;
        count = stream.read_bits(kEventCountBits);
    }
    section.event_count = count > 0 ? static_cast<int32_t>(count) - 1 : 0;
    section.offset_width = static_cast<int32_t>(stream.read_bits(kOffsetWidthBits)) + 1;
    return section;
}

bool read_events(BitStream& stream, const EventSectionHeader& section, uint32_t packet_sequence,
                 uint32_t last_applied_frame, int32_t slot, PacketContentReader& reader, ReadPass pass)
{
    ReceivedEvent event;
    event.slot = slot;
    event.last_applied_frame = last_applied_frame;
    for (int32_t i = 0; i < section.event_count; ++i) {
        event.type = static_cast<int32_t>(stream.read_bits(kEventTypeBits));
        const uint32_t offset = stream.read_bits(section.offset_width);
        // A frame before the first sequence cannot be; neither can the bits after it be trusted.
        if (offset > packet_sequence)
            return false;
        // The offset counts back from this packet: offset 3 in packet 100 gives frame 97.
        event.frame = packet_sequence - offset;
        event.index_in_packet = i;
        if (!reader.read_event(event, stream, pass))
            return false;
        if (stream.read_failed())
            return false;
        event.previous_type = event.type;
    }
    return !stream.read_failed();
}

}  // namespace zyn::wire
