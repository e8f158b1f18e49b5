// A server and a client exchanging events through the packet layer, over
// the in-memory link and over real UDP sockets on 127.0.0.1.

#include <gtest/gtest.h>

#include "wire/network_clock_fixture.h"
#include "wire/bits/bit_stream.h"
#include "wire/link_ends.h"
#include "wire/network_limits.h"
#include "wire/packets/packet_header.h"

namespace zyn::wire {

namespace {

class PacketExchangeTest : public NetworkClockTest, public ::testing::WithParamInterface<Transport> {};

TEST_P(PacketExchangeTest, TheFirstPacketGoesOutAsWireOneAndUnwrapsTo65501)
{
    LinkPair pair(GetParam());
    ASSERT_EQ(pair.client.table.sequence_counter, kSequenceStart);
    // A connection's sequences start at a random offset from the counter; without one:
    pair.client.table.peer_at(0).sequence_offset = 0;
    pair.run_frames(1);
    ASSERT_FALSE(pair.client.tap->sent.empty());
    const std::vector<uint8_t>& first = pair.client.tap->sent.front();
    BitStream packet(first.data(), static_cast<int32_t>(first.size()));
    const PacketHeader header = read_packet_header(packet, pair.client.table.player_width());
    EXPECT_FALSE(header.has_index) << "no slot yet";
    EXPECT_EQ(header.key, pair.client.table.peer_at(0).key);
    EXPECT_EQ(packet.read_bits(16), 1u);
    const int32_t slot = pair.server.slot_of(pair.client.address());
    ASSERT_GT(slot, 0);
    EXPECT_EQ(pair.server.table.peer_at(slot).last_received_sequence, 65501u);
}

TEST_P(PacketExchangeTest, EventsCrossBothWaysOnceAndLeaveTheQueues)
{
    LinkPair pair(GetParam());
    const int32_t slot = pair.connect_and_admit();
    ASSERT_GT(slot, 0);
    EXPECT_EQ(pair.client.table.peer_at(0).remote_index, slot) << "the header index arrived";

    pair.client.table.queue_event(0, make_value_event(0xC0FFEE));
    pair.server.table.send_event(slot, make_value_event(0xBEEF));
    pair.run_frames(6);

    EXPECT_EQ(pair.server.reader.count_applied(0xC0FFEE), 1);
    EXPECT_EQ(pair.client.reader.count_applied(0xBEEF), 1);
    EXPECT_TRUE(pair.client.table.peer_at(0).events.empty()) << "acknowledged by the server";
    EXPECT_TRUE(pair.server.table.peer_at(slot).events.empty()) << "acknowledged by the client";
    // Only the packets of the last frames wait for their acknowledgement.
    EXPECT_LE(pair.server.table.peer_at(slot).packet_records.in_flight().size(), 2u);
    for (const ClientPacketRead& read : pair.server.reads)
        EXPECT_TRUE(read.accepted);
    // Once the client knew its slot, its headers carried it.
    const std::vector<uint8_t>& last = pair.client.tap->sent.back();
    BitStream packet(last.data(), static_cast<int32_t>(last.size()));
    EXPECT_EQ(read_packet_header(packet, pair.client.table.player_width()).index, slot);
}

TEST_P(PacketExchangeTest, ThreeHundredEventsArriveInOrderAcrossTwoPackets)
{
    LinkPair pair(GetParam());
    const int32_t slot = pair.connect_and_admit();
    ASSERT_GT(slot, 0);
    pair.client.reader.applied.clear();
    for (int i = 0; i < 300; ++i)
        pair.server.table.send_event(slot, make_small_event(static_cast<uint8_t>(i)));

    pair.server.frame();  // 250 events and the more marker
    EXPECT_TRUE(pair.server.table.peer_at(slot).events_waiting);
    pair.client.frame();
    EXPECT_TRUE(pair.client.reader.applied.empty()) << "kept until the rest arrives";
    EXPECT_EQ(pair.client.table.peer_at(0).partial_packets.size(), 1u);
    EXPECT_EQ(pair.client.outcomes.back(), ServerPacketOutcome::partial);
    advance_network_clock(1.0 / 30.0);
    pair.server.frame();  // 250 again (nothing acknowledged yet), the more marker
    pair.client.frame();
    pair.run_frames(4);

    ASSERT_EQ(pair.client.reader.applied.size(), 300u);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(pair.client.reader.applied[static_cast<size_t>(i)].value, static_cast<uint32_t>(i & 0xFF));
    EXPECT_TRUE(pair.server.table.peer_at(slot).events.empty());
    EXPECT_TRUE(pair.client.table.peer_at(0).partial_packets.empty());
}

TEST_P(PacketExchangeTest, AClientPacketWithTheMoreMarkerIsReadAsSent)
{
    LinkPair pair(GetParam());
    const int32_t slot = pair.connect_and_admit();
    ASSERT_GT(slot, 0);
    pair.server.reader.applied.clear();
    for (int i = 0; i < 300; ++i)
        pair.client.table.queue_event(0, make_small_event(static_cast<uint8_t>(i)));
    pair.client.frame();
    pair.server.frame();
    ASSERT_EQ(pair.server.reads.back().accepted, true);
    EXPECT_EQ(pair.server.reader.applied.size(), 250u) << "the server reads the count after the marker";
    pair.run_frames(4);
    ASSERT_EQ(pair.server.reader.applied.size(), 300u);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(pair.server.reader.applied[static_cast<size_t>(i)].value, static_cast<uint32_t>(i & 0xFF));
}

// A server's sequence moves on with every frame it runs, sent or not: one
// running a thousand frames between its packets jumps far past the window
// a client allows for the silence between two packets, every packet further.
// Its packets acknowledge the client's latest, so the client keeps taking
// them and the events arrive, each once and in order.
TEST_P(PacketExchangeTest, AServerRunningManyFramesBetweenItsPacketsIsStillHeard)
{
    LinkPair pair(GetParam());
    const int32_t slot = pair.connect_and_admit();
    ASSERT_GT(slot, 0);
    pair.client.reader.applied.clear();
    pair.client.outcomes.clear();
    constexpr int32_t kPackets = 20;
    constexpr uint32_t kFramesBetweenPackets = 1000;
    for (int32_t i = 0; i < kPackets; ++i) {
        pair.server.table.sequence_counter += kFramesBetweenPackets;
        pair.server.table.send_event(slot, make_small_event(static_cast<uint8_t>(i)));
        pair.run_frames(1);
    }
    pair.run_frames(4);

    for (ServerPacketOutcome outcome : pair.client.outcomes)
        EXPECT_NE(outcome, ServerPacketOutcome::bad);
    ASSERT_EQ(pair.client.reader.applied.size(), static_cast<size_t>(kPackets));
    for (int32_t i = 0; i < kPackets; ++i)
        EXPECT_EQ(pair.client.reader.applied[static_cast<size_t>(i)].value, static_cast<uint32_t>(i));
    EXPECT_TRUE(pair.server.table.peer_at(slot).events.empty()) << "all acknowledged";
}

// The same jump from a sender who does not know the client's own sequences
// is refused: only an acknowledgement of one of the client's recent packets,
// no older than the last one acknowledged, lets a packet past the window.
class ServerPacketJumpTest : public NetworkClockTest {};

TEST_F(ServerPacketJumpTest, AJumpPastTheWindowNeedsAnAcknowledgementOfTheClientsLatestPackets)
{
    LinkPair pair(Transport::memory);
    const int32_t slot = pair.connect_and_admit();
    ASSERT_GT(slot, 0);
    pair.run_frames(4);
    Peer& server = pair.client.table.peer_at(0);
    const uint32_t own_counter = pair.client.table.sequence_counter + server.sequence_offset;
    const uint32_t acknowledged = server.acknowledged_sequence;
    ASSERT_GT(acknowledged, 2u);
    ASSERT_LE(acknowledged, own_counter);
    const std::vector<uint8_t>& real = pair.server.tap->sent.back();
    BitStream real_packet(real.data(), static_cast<int32_t>(real.size()));
    const int32_t index = read_packet_header(real_packet, pair.client.table.player_width()).index;

    struct Case {
        const char* name;
        uint32_t jump;
        uint32_t acknowledgement;  // 0: the wire's "nothing received yet"
        ServerPacketOutcome expected;
    };
    const Case cases[] = {
        {"a jump past the window acknowledging nothing", 5000, 0, ServerPacketOutcome::bad},
        {"a jump past the window acknowledging an older packet", 5000, acknowledged - 2, ServerPacketOutcome::bad},
        {"a jump within the window", 20, acknowledged - 2, ServerPacketOutcome::read},
        {"a jump past the window acknowledging the latest", 5000, acknowledged, ServerPacketOutcome::read},
    };
    for (const Case& c : cases) {
        const uint32_t previous = server.last_received_sequence;
        BitStream body;
        body.write_sequence(previous + c.jump);
        if (c.acknowledgement == 0)
            body.write_bits(1, kSequenceBits);
        else
            body.write_sequence(c.acknowledgement);
        body.write_bits(1, kEventCountBits);  // no events
        body.write_bits(0, kOffsetWidthBits);
        BitStream packet;
        ASSERT_TRUE(build_packet(body, server.key, index, pair.client.table.player_width(), packet)) << c.name;
        BitStream received(packet.data(), packet.byte_length());
        EXPECT_EQ(read_server_packet(pair.client.table, 0, received, pair.client.reader, false), c.expected) << c.name;
        EXPECT_EQ(server.last_received_sequence, c.expected == ServerPacketOutcome::bad ? previous : previous + c.jump)
            << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, PacketExchangeTest, ::testing::Values(Transport::memory, Transport::udp),
                         [](const ::testing::TestParamInfo<Transport>& info) {
                             return info.param == Transport::memory ? "MemoryLink" : "Udp";
                         });

}  // namespace

}  // namespace zyn::wire
