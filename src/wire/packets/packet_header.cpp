/*
 * Writes and reads the header in front of a packet body: length, a bit telling whether an index
 * follows, the index plus one, the key, then padding to a whole byte. build_packet joins header
 * and body; on the receiving side skip_packet_header finds the body from the index bit alone, so
 * the other fields need not be read first.
 */
#include "wire/packets/packet_header.h"

#include <cassert>
#include <cstring>

#include "core/log/log.h"
#include "wire/bits/bit_stream.h"
#include "wire/network_limits.h"

namespace zyn::wire {

namespace {

constexpr int32_t kHasIndexBit = 11;

}  // namespace

int32_t packet_header_bits(bool has_index, int32_t player_width)
{
    const int32_t bits = kPacketLengthBits + 1 + (has_index ? player_width : 0) + kConnectionKeyBits;
    // With a player width of 10, a header with an index has 34 bits, rounded up to 40; without one
    // its 24 bits need no padding.
    return (bits + 7) & ~7;
}

// The fields go into one word, least significant bit first, each cut to its
// width as a stream write would cut it; the padding bits stay clear. The
// word is stored as it lies on the little-endian host (see bit_stream.h).
bool write_packet_header(const BitStream& body, int32_t key, int32_t remote_index, int32_t player_width,
                         PacketHeaderBytes& header)
{
    // At width 32 the fields take 56 bits, so they still fit the 64-bit word.
    assert(player_width >= 0 && player_width <= 32);
    const bool has_index = remote_index != 0;
    const int32_t header_bits = packet_header_bits(has_index, player_width);
    const int32_t length = header_bits / 8 + body.byte_length();
    if (length > kMaxPacketBytes) {
        core::log_warning("Network packet %d: %d bytes do not fit a packet of at most %d bytes", body.number, length,
                          kMaxPacketBytes);
        return false;
    }
    const auto field = [](uint32_t value, int32_t width) { return uint64_t{value} & ((uint64_t{1} << width) - 1); };
    uint64_t word = field(static_cast<uint32_t>(length), kPacketLengthBits);
    int32_t at = kPacketLengthBits;
    word |= uint64_t{has_index ? 1u : 0u} << at++;
    if (has_index) {
        // read_packet_header takes the one off again: index 6 travels as 7.
        word |= field(static_cast<uint32_t>(remote_index) + 1u, player_width) << at;
        at += player_width;
    }
    word |= field(static_cast<uint32_t>(key), kConnectionKeyBits) << at;
    std::memcpy(header.bytes.data(), &word, sizeof word);
    header.count = header_bits / 8;
    return true;
}

bool build_packet(const BitStream& body, int32_t key, int32_t remote_index, int32_t player_width, BitStream& packet)
{
    PacketHeaderBytes header;
    // Built before the packet is cleared, so a body that is too long leaves the packet as it was.
    if (!write_packet_header(body, key, remote_index, player_width, header))
        return false;
    packet.clear();
    packet.number = body.number;
    packet.time_stamp = body.time_stamp;
    packet.write_bits_from_bytes(header.bytes.data(), header.count * 8);
    packet.write_bits_from_bytes(body.data(), body.byte_length() * 8);
    return true;
}

PacketHeader read_packet_header(BitStream& packet, int32_t player_width)
{
    PacketHeader header;
    packet.set_cursor(0);
    header.length_bytes = static_cast<int32_t>(packet.read_bits(kPacketLengthBits));
    header.has_index = packet.read_bits(1) != 0;
    // When too few bits remain for the index, header.index keeps its initial value.
    if (header.has_index && packet.remaining_bits() >= player_width)
        header.index = static_cast<int32_t>(packet.read_bits(player_width)) - 1;
    header.key = static_cast<int32_t>(packet.read_bits(kConnectionKeyBits));
    // The key may end before the padding does, so the cursor is moved on to the body's first bit.
    skip_packet_header(packet, player_width);
    return header;
}

void skip_packet_header(BitStream& packet, int32_t player_width)
{
    bool has_index = false;
    // A packet of 11 bits or fewer has no index bit to read and is treated as carrying no index.
    if (packet.length_bits() > kHasIndexBit) {
        packet.set_cursor(kHasIndexBit);
        has_index = packet.read_bits(1) != 0;
    }
    packet.set_cursor(packet_header_bits(has_index, player_width));
}

}  // namespace zyn::wire
