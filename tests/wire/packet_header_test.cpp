/*
 * Builds packets around small bodies and reads their headers back, checking the layout bit by bit.
 * A header is an 11-bit length in bytes that includes the header, a has-index bit, the index plus
 * one if that bit is set, and a 12-bit key, filled up to a whole byte. The index width follows
 * from the player limit, so writer and reader must be given the same width or the key and body are
 * read from the wrong place.
 */
#include "wire/packet_header.h"

#include <gtest/gtest.h>

#include "wire/bit_stream.h"
#include "wire/event_bit_widths.h"

namespace zyn::wire {

namespace {

// The bytes run 1, 38, 75, 112 and so on, so a body read from a shifted position does not match.
// The number and time stamp lie outside the bytes and show whether build_packet carries them over.
BitStream body_of(int32_t bytes)
{
    BitStream body;
    for (int32_t i = 0; i < bytes; ++i) body.write_bits(static_cast<uint32_t>(i * 37 + 1), 8);
    body.number = 65501;
    body.time_stamp = 12.5;
    return body;
}

TEST(PacketHeader, FramesEveryPlayerLimitFromOneToAThousand)
{
    for (int32_t players = 1; players <= 1000; ++players) {
        const int32_t width = compute_event_bit_widths({}, players, false).player;
        // Remote 0 takes the form without an index, while 1 and the last player take the form with
        // one. The last player matters most, since its stored value, index plus one, is the
        // largest the width must hold.
        for (int32_t remote : {0, 1, players - 1}) {
            if (remote < 0) continue;
            const BitStream body = body_of(7);
            BitStream packet;
            ASSERT_TRUE(build_packet(body, 0xABC, remote, width, packet));
            EXPECT_EQ(packet.length_bits() % 8, 0);
            const PacketHeader header = read_packet_header(packet, width);
            ASSERT_FALSE(packet.read_failed());
            EXPECT_EQ(header.length_bytes, packet.byte_length()) << players;
            EXPECT_EQ(header.has_index, remote != 0);
            EXPECT_EQ(header.index, remote) << players;
            EXPECT_EQ(header.key, 0xABC);
            // The body starts where both ends expect it, byte aligned.
            EXPECT_EQ(packet.cursor() % 8, 0);
            EXPECT_EQ(packet.cursor(), packet_header_bits(remote != 0, width));
            for (int32_t i = 0; i < 7; ++i) ASSERT_EQ(packet.read_bits(8), static_cast<uint32_t>((i * 37 + 1) & 0xFF));
            // A second stream over the same bytes checks that skipping a header ends where reading
            // it does. The first cursor has since passed the 7 body bytes, hence the 56 bits taken
            // off.
            BitStream again(packet.data(), packet.byte_length());
            skip_packet_header(again, width);
            EXPECT_EQ(again.cursor(), packet.cursor() - 7 * 8);
        }
    }
}

TEST(PacketHeader, DefaultPlayerLimitKeepsTheThreeAndFourByteHeaders)
{
    const int32_t width = compute_event_bit_widths({}, 250, false).player;
    EXPECT_EQ(packet_header_bits(false, width), 24);
    EXPECT_EQ(packet_header_bits(true, width), 32);
    BitStream packet;
    ASSERT_TRUE(build_packet(body_of(2), 5, 17, width, packet));
    EXPECT_EQ(packet.byte_length(), 6);
    // length 6, has index, index + 1 = 18, key 5: 0000 0110 | 1 ... as written LSB first
    EXPECT_EQ(packet.data()[0], 6);
    // The length's upper three bits are 0, the has-index bit is bit 3, and the low four bits of 18
    // (0010) fill the upper half, which gives 0x28.
    EXPECT_EQ(packet.data()[1], 0x08 | (18 << 4 & 0xF0));
    EXPECT_EQ(packet.number, 65501);
    EXPECT_EQ(packet.time_stamp, 12.5);
}

TEST(PacketHeader, ABodyPastTheLengthFieldIsRefused)
{
    BitStream packet;
    // Eleven bits hold at most 2047. With the 3-byte header, a body of 2044 bytes just fits, and
    // one of 2045 would need a length of 2048.
    EXPECT_TRUE(build_packet(body_of(2047 - 3), 1, 0, 8, packet));
    EXPECT_FALSE(build_packet(body_of(2047 - 2), 1, 0, 8, packet));
}

TEST(PacketHeader, AnIndexFieldOfZeroIsMalformed)
{
    BitStream packet;
    packet.write_bits(4, 11);
    packet.write_bits(1, 1);
    // Indices are stored plus one, so a set has-index bit followed by 0 names no slot and comes
    // back as -1, apart from the 0 that means no index.
    packet.write_bits(0, 8);
    packet.write_bits(7, 12);
    EXPECT_EQ(read_packet_header(packet, 8).index, -1);
}

TEST(PacketHeader, AShortPacketCountsAsHavingNoIndex)
{
    BitStream packet;
    packet.write_bits(3, 11);
    // Only the length was written, so the has-index bit lies past the end and counts as 0. The
    // cursor still moves the full 24 bits of the short header, beyond the data.
    skip_packet_header(packet, 8);
    EXPECT_EQ(packet.cursor(), 24);
}

}  // namespace

}  // namespace zyn::wire
