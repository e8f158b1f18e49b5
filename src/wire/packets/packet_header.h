#pragma once
// The header in front of every packet, least significant bit first:
//
//   bits 0-10   length   packet bytes, header included
//   bit 11      has index
//   next w      index + 1 of the sender's slot as the receiver numbers it
//               (present only with has index; w = the player width)
//   next 12     connection key of the slot
//   then        zero bits up to the next byte boundary
//   body        from byte 3 without the index, from byte ceil((24 + w) / 8) with it
//
// The length and the body offset follow the player width, so every player
// limit from 1 to 1,000 frames the same on both ends; with the default of
// 250 players (w = 8) the header is exactly 3 or 4 bytes. A datagram may
// carry several packets back to back; each length gives the next offset.

#include <array>
#include <cstdint>

namespace zyn::wire {

class BitStream;

struct PacketHeader {
    int32_t length_bytes = 0;
    bool has_index = false;
    int32_t index = 0;  // the sender's slot; 0 without the index field, -1 for a malformed index field
    int32_t key = 0;
};

// Header bits before the body, a whole number of bytes.
[[nodiscard]] int32_t packet_header_bits(bool has_index, int32_t player_width);

// A packet's header on its own: the packet is these bytes, then the body's.
struct PacketHeaderBytes {
    static constexpr int32_t kMaxBytes = 8;  // 24 bits and a player width of at most 32
    std::array<uint8_t, kMaxBytes> bytes{};
    int32_t count = 0;
};

// The header of the packet for a body (index present when remote_index is
// not 0). False, with a warning, when the packet would pass kMaxPacketBytes.
[[nodiscard]] bool write_packet_header(const BitStream& body, int32_t key, int32_t remote_index, int32_t player_width,
                                       PacketHeaderBytes& header);

// The packet for a body as one stream: write_packet_header's bytes, then
// the body bytes; number and time_stamp come from the body. False, with a
// warning, when the packet would pass kMaxPacketBytes.
[[nodiscard]] bool build_packet(const BitStream& body, int32_t key, int32_t remote_index, int32_t player_width,
                                BitStream& packet);

// Reads the header from bit 0 and leaves the cursor at the body.
PacketHeader read_packet_header(BitStream& packet, int32_t player_width);
// Puts the cursor at the body (a packet shorter than 12 bits counts as having no index).
void skip_packet_header(BitStream& packet, int32_t player_width);

}  // namespace zyn::wire
