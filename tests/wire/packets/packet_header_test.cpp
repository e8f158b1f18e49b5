/*
 * Builds packets around bodies of known bytes and checks the header against the reader, the
 * skipper and a second, plainer way of writing it. The header holds an 11-bit length of the whole
 * packet, a flag for the index, the index plus one when the flag is set, and a 12-bit key, padded
 * with zeros to a full byte. The writer and both readers must be given the same index width,
 * because the packet does not carry it.
 */
#include "wire/packets/packet_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "wire/bits/bit_stream.h"
#include "wire/events/event_bit_widths.h"

namespace zyn::wire {

namespace {

// The bytes run 1, 38, 75 and so on, so a body shifted by a byte or a bit does not compare equal.
// The number and time stamp are set to values that a test can recognise once build_packet has
// carried them over.
BitStream body_of(int32_t bytes)
{
    BitStream body;
    for (int32_t i = 0; i < bytes; ++i)
        body.write_bits(static_cast<uint32_t>(i * 37 + 1), 8);
    body.number = 65501;
    body.time_stamp = 12.5;
    return body;
}

TEST(PacketHeader, FramesEveryPlayerLimitFromOneToAThousand)
{
    for (int32_t players = 1; players <= 1000; ++players) {
        const int32_t width = compute_event_bit_widths({}, players, false).player;
        // The index is stored plus one, so the last player, players - 1, needs a field that can
        // hold the value players itself. Index 0 takes the short form without the field.
        for (int32_t remote : {0, 1, players - 1}) {
            if (remote < 0)
                continue;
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
            for (int32_t i = 0; i < 7; ++i)
                ASSERT_EQ(packet.read_bits(8), static_cast<uint32_t>((i * 37 + 1) & 0xFF));
            // The first stream has already read the seven body bytes, so taking 56 bits off its
            // cursor gives the place where skip_packet_header must stop.
            BitStream again(packet.data(), packet.byte_length());
            skip_packet_header(again, width);
            EXPECT_EQ(again.cursor(), packet.cursor() - 7 * 8);
        }
    }
}

TEST(PacketHeader, DefaultPlayerLimitKeepsTheThreeAndFourByteHeaders)
{
    // The player field is 8 bits wide at this limit: 11 + 1 + 12 bits make 24, and with the index
    // 32.
    const int32_t width = compute_event_bit_widths({}, 250, false).player;
    EXPECT_EQ(packet_header_bits(false, width), 24);
    EXPECT_EQ(packet_header_bits(true, width), 32);
    BitStream packet;
    ASSERT_TRUE(build_packet(body_of(2), 5, 17, width, packet));
    EXPECT_EQ(packet.byte_length(), 6);
    // length 6, has index, index + 1 = 18, key 5: 0000 0110 | 1 ... as written LSB first
    EXPECT_EQ(packet.data()[0], 6);
    // The top three length bits are 0, the flag is bit 3, and the low half of 18 (0x12) fills the
    // upper four bits, which gives 0x28. The rest of the index goes into the next byte.
    EXPECT_EQ(packet.data()[1], 0x08 | (18 << 4 & 0xF0));
    EXPECT_EQ(packet.number, 65501);
    EXPECT_EQ(packet.time_stamp, 12.5);
}

// The header as a stream writes it field by field, the way packets were
// framed before the header was made apart from its body.
BitStream header_written_field_by_field(int32_t length, int32_t key, int32_t remote_index, int32_t width)
{
    BitStream header;
    header.write_bits(static_cast<uint32_t>(length), 11);
    header.write_bits(remote_index != 0 ? 1u : 0u, 1);
    // Adding one after the cast lets index -1 wrap round to a field of 0, the value that a reader
    // reports as malformed.
    if (remote_index != 0)
        header.write_bits(static_cast<uint32_t>(remote_index) + 1u, width);
    header.write_bits(static_cast<uint32_t>(key), 12);
    // Fills up to the next full byte: with a width of 9 the fields take 33 bits, so 7 zero bits
    // follow.
    header.write_bits(0, packet_header_bits(remote_index != 0, width) - header.length_bits());
    return header;
}

TEST(PacketHeader, HeaderBytesAreTheFieldsAsAStreamWritesThem)
{
    // The fixed seed repeats the same 4000 trials in each run, so a failure can be reproduced.
    std::mt19937 random(29);
    for (int32_t trial = 0; trial < 4000; ++trial) {
        // Every width a header may have, and the values at and past each field's edges.
        const int32_t width = trial < 33 ? trial : static_cast<int32_t>(random() % 33);
        // Each fourth key is a full 32-bit value, possibly negative, to show that bits beyond the
        // 12 of the field do not spill into its neighbours.
        const int32_t key = trial % 4 == 0 ? static_cast<int32_t>(random()) : static_cast<int32_t>(random() % 4096);
        const int32_t remote = trial % 5 == 0 ? 0 : trial % 7 == 0 ? -1 : static_cast<int32_t>(random() % 1200);
        // The widest header, with an index of 32 bits, takes 56 bits or 7 bytes. With 2039 body
        // bytes and one more for a partly filled byte the packet comes to exactly 2047, the most
        // the length can state.
        const int32_t body_bytes = trial % 11 == 0 ? 2047 - 8 : static_cast<int32_t>(random() % 1500);
        BitStream body = body_of(body_bytes);
        if (trial % 3 == 0)
            body.write_bits(1, 1 + static_cast<int32_t>(random() % 7));  // a body ending inside a byte
        PacketHeaderBytes header;
        ASSERT_TRUE(write_packet_header(body, key, remote, width, header));
        const int32_t length = packet_header_bits(remote != 0, width) / 8 + body.byte_length();
        const BitStream expected = header_written_field_by_field(length, key, remote, width);
        ASSERT_EQ(header.count, expected.byte_length());
        for (int32_t i = 0; i < header.count; ++i)
            ASSERT_EQ(header.bytes[static_cast<size_t>(i)], expected.data()[i])
                << "width " << width << " key " << key << " index " << remote << " byte " << i;

        BitStream packet;
        ASSERT_TRUE(build_packet(body, key, remote, width, packet));
        ASSERT_EQ(packet.byte_length(), length);
        ASSERT_EQ(std::memcmp(packet.data(), header.bytes.data(), static_cast<size_t>(header.count)), 0);
        ASSERT_EQ(std::memcmp(packet.data() + header.count, body.data(), static_cast<size_t>(body.byte_length())), 0);
    }
}

TEST(PacketHeader, ABodyPastTheLengthFieldIsRefused)
{
    BitStream packet;
    // The header counts towards the limit: 2044 + 3 is 2047 and fits, 2045 + 3 is 2048 and does
    // not. With an index the header has 4 bytes, so the largest body is 2043.
    EXPECT_TRUE(build_packet(body_of(2047 - 3), 1, 0, 8, packet));
    EXPECT_FALSE(build_packet(body_of(2047 - 2), 1, 0, 8, packet));
    PacketHeaderBytes header;
    EXPECT_TRUE(write_packet_header(body_of(2047 - 4), 1, 3, 8, header));
    EXPECT_FALSE(write_packet_header(body_of(2047 - 3), 1, 3, 8, header)) << "the index byte counts";
}

TEST(PacketHeader, AnIndexFieldOfZeroIsMalformed)
{
    BitStream packet;
    packet.write_bits(4, 11);
    packet.write_bits(1, 1);
    packet.write_bits(0, 8);
    packet.write_bits(7, 12);
    EXPECT_EQ(read_packet_header(packet, 8).index, -1);
}

TEST(PacketHeader, AShortPacketCountsAsHavingNoIndex)
{
    BitStream packet;
    packet.write_bits(3, 11);
    // The packet ends after the length, so the flag is read past its end and taken as unset. The
    // cursor still moves by the 24 bits of a short header, beyond the data.
    skip_packet_header(packet, 8);
    EXPECT_EQ(packet.cursor(), 24);
}

}  // namespace

}  // namespace zyn::wire
