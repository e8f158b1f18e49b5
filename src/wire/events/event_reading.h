#pragma once
// Reading the events section of a received packet. The wire does not carry
// payload lengths: only the reader of each type knows where its payload
// ends. A packet is therefore read twice: a check pass reads every event
// (and the state after them) without applying anything, and only when no
// field ran past the end, no frame offset was impossible and no type was
// unknown, the apply pass reads them again and applies them. Nothing of a
// bad packet is applied.

#include <cstdint>

namespace zyn::wire {

class BitStream;
struct PacketRecord;

enum class ReadPass : uint8_t { check, apply };

struct ReceivedEvent {
    int32_t slot = 0;                 // the peer slot the packet came from
    int32_t type = 0;                 // 0..63
    uint32_t frame = 0;               // sequence of the packet that first carried it
    uint32_t last_applied_frame = 0;  // the peer's last received sequence before this packet
    int32_t index_in_packet = 0;
    int32_t previous_type = -1;  // type of the event before it in the packet, -1 for the first

    [[nodiscard]] bool is_newer() const { return frame > last_applied_frame; }
};

// What the receiving side does with a packet's contents: the client and
// server event handlers and the state readers of each direction.
class PacketContentReader {
public:
    virtual ~PacketContentReader() = default;
    // Reads the whole payload of the event; in the apply pass applies it when
    // it is newer (and whatever else its type requires). False when the
    // payload cannot be located (an unknown type): the packet is bad.
    virtual bool read_event(const ReceivedEvent& event, BitStream& stream, ReadPass pass) = 0;
    // Reads what follows the events (the direction's state data). newer:
    // the packet is newer than every packet before it.
    virtual void read_state(int32_t slot, BitStream& stream, ReadPass pass, bool newer) {}
    // Server: the client of the slot acknowledged a packet we sent it. The
    // record goes back to its pool afterwards: the reader may take over its
    // entry lists (swapping in empty ones).
    virtual void packet_acknowledged(int32_t slot, PacketRecord& record) {}
};

struct EventSectionHeader {
    bool more = false;  // not every queued event fitted; more follow in later packets
    int32_t event_count = 0;
    int32_t offset_width = 1;  // bits of each frame offset, 1..16
};

EventSectionHeader read_event_section_header(BitStream& stream);

// Reads the events of a section; false when the packet is bad.
[[nodiscard]] bool read_events(BitStream& stream, const EventSectionHeader& section, uint32_t packet_sequence,
                               uint32_t last_applied_frame, int32_t slot, PacketContentReader& reader, ReadPass pass);

}  // namespace zyn::wire
