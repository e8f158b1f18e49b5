// A server and a client exchanging events through the packet layer, over
// the in-memory link and over real UDP sockets on 127.0.0.1.

#include <gtest/gtest.h>

#include "wire/network_clock_fixture.h"
#include "wire/bit_stream.h"
#include "wire/link_ends.h"
#include "wire/network_limits.h"
#include "wire/packet_header.h"

namespace zyn::wire {

namespace {

// Every TEST_P here runs once per transport. The base fixture has already set the network clock to
// 1,000 s when the body starts, so timing does not hang on the machine's speed.
class PacketExchangeTest : public NetworkClockTest, public ::testing::WithParamInterface<Transport> {};

TEST_P(PacketExchangeTest, TheFirstPacketGoesOutAsWireOneAndUnwrapsTo65501)
{
    LinkPair pair(GetParam());
    // The two numbers checked below hold for this starting counter alone, so a changed start stops
    // the test here rather than at a puzzling mismatch further down.
    ASSERT_EQ(pair.client.table.sequence_counter, kSequenceStart);
    // A connection's sequences start at a random offset from the counter; without one:
    pair.client.table.peer_at(0).sequence_offset = 0;
    // The offset has to be cleared before this frame, because the frame builds and sends the
    // packet that is examined.
    pair.run_frames(1);
    ASSERT_FALSE(pair.client.tap->sent.empty());
    const std::vector<uint8_t>& first = pair.client.tap->sent.front();
    BitStream packet(first.data(), static_cast<int32_t>(first.size()));
    const PacketHeader header = read_packet_header(packet, pair.client.table.player_width());
    EXPECT_FALSE(header.has_index) << "no slot yet";
    EXPECT_EQ(header.key, pair.client.table.peer_at(0).key);
    // Reading the header left the cursor at the body, whose first 16 bits are the sequence. The
    // sender's 65501 travels as 1, and the server must turn that 1 back into 65501.
    EXPECT_EQ(packet.read_bits(16), 1u);
    const int32_t slot = pair.server.slot_of(pair.client.address());
    // A header leaves its index out for slot 0, so a client's slot must be above 0 to be told
    // apart from having no slot.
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
    // Six frames leave time for the events to cross and for the acknowledgements to come back,
    // which is what empties the queues.
    pair.run_frames(6);

    // An event is sent again until a packet that carried it is acknowledged, so a count of exactly
    // 1 also shows that the repeats were dropped.
    EXPECT_EQ(pair.server.reader.count_applied(0xC0FFEE), 1);
    EXPECT_EQ(pair.client.reader.count_applied(0xBEEF), 1);
    EXPECT_TRUE(pair.client.table.peer_at(0).events.empty()) << "acknowledged by the server";
    EXPECT_TRUE(pair.server.table.peer_at(slot).events.empty()) << "acknowledged by the client";
    // Only the packets of the last frames wait for their acknowledgement.
    EXPECT_LE(pair.server.table.peer_at(slot).packet_records.in_flight().size(), 2u);
    for (const ClientPacketRead& read : pair.server.reads) EXPECT_TRUE(read.accepted);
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
    // Anything applied while connecting would shift the positions compared below, so the list
    // starts empty.
    pair.client.reader.applied.clear();
    // The value is one byte and wraps: events 0 to 255 carry their own number, and events 256 to
    // 299 carry 0 to 43.
    for (int i = 0; i < 300; ++i) pair.server.table.send_event(slot, make_small_event(static_cast<uint8_t>(i)));

    pair.server.frame();  // 250 events and the more marker
    EXPECT_TRUE(pair.server.table.peer_at(slot).events_waiting);
    pair.client.frame();
    EXPECT_TRUE(pair.client.reader.applied.empty()) << "kept until the rest arrives";
    EXPECT_EQ(pair.client.table.peer_at(0).partial_packets.size(), 1u);
    EXPECT_EQ(pair.client.outcomes.back(), ServerPacketOutcome::partial);
    // The two ends are stepped one at a time here, so the time between the two server frames is
    // added by hand.
    advance_network_clock(1.0 / 30.0);
    pair.server.frame();  // 250 again (nothing acknowledged yet), the more marker
    pair.client.frame();
    // By the end of these frames the last 50 events have arrived and the acknowledgements have
    // emptied the server's queue.
    pair.run_frames(4);

    ASSERT_EQ(pair.client.reader.applied.size(), 300u);
    // The position gives the order and the mask repeats the wrap of the sender's cast: position
    // 299 must hold 43. A repeated batch of 250 applied twice would already have failed the size
    // check.
    for (int i = 0; i < 300; ++i) EXPECT_EQ(pair.client.reader.applied[static_cast<size_t>(i)].value, static_cast<uint32_t>(i & 0xFF));
    EXPECT_TRUE(pair.server.table.peer_at(slot).events.empty());
    EXPECT_TRUE(pair.client.table.peer_at(0).partial_packets.empty());
}

TEST_P(PacketExchangeTest, AClientPacketWithTheMoreMarkerIsReadAsSent)
{
    LinkPair pair(GetParam());
    const int32_t slot = pair.connect_and_admit();
    ASSERT_GT(slot, 0);
    pair.server.reader.applied.clear();
    for (int i = 0; i < 300; ++i) pair.client.table.queue_event(0, make_small_event(static_cast<uint8_t>(i)));
    pair.client.frame();
    pair.server.frame();
    ASSERT_EQ(pair.server.reads.back().accepted, true);
    // Unlike the client, which holds a partial packet back, the server applies the first 250
    // events at once. The other 50 follow in the frames below.
    EXPECT_EQ(pair.server.reader.applied.size(), 250u) << "the server reads the count after the marker";
    pair.run_frames(4);
    ASSERT_EQ(pair.server.reader.applied.size(), 300u);
    for (int i = 0; i < 300; ++i) EXPECT_EQ(pair.server.reader.applied[static_cast<size_t>(i)].value, static_cast<uint32_t>(i & 0xFF));
}

INSTANTIATE_TEST_SUITE_P(Transports, PacketExchangeTest, ::testing::Values(Transport::memory, Transport::udp),
                         [](const ::testing::TestParamInfo<Transport>& info) {
                             // The name becomes part of the test's name, where googletest accepts
                             // only letters, digits and underscores, and it must differ between
                             // the transports.
                             return info.param == Transport::memory ? "MemoryLink" : "Udp";
                         });

}  // namespace

}  // namespace zyn::wire
