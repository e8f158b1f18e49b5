/*
 * Bodies queued on a peer are flushed and the resulting datagrams checked byte for byte. A test
 * writes a body into the peer's queue with open_outgoing_body, commits it with keep_outgoing_body,
 * then calls the flush. What went out is read from the tap's sent list, and what stayed behind
 * from the peer's outgoing_packets. The table, the socket and the tap belong to the fixture's
 * server_end, so the tap's list and the byte counter run on within a test unless cleared or
 * measured from a start value.
 */
#include "wire/packets/packet_sender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "wire/bits/bit_stream.h"
#include "wire/network_limits.h"
#include "wire/packets/packet_header.h"
#include "wire/server_end_fixture.h"
#include "wire/packets/server_side_packets.h"

namespace zyn::wire {

namespace {

// The raw endpoint is a client slot's, and receives what the flush sends it.
class PacketSenderTest : public ServerEndTest {
protected:
    void SetUp() override
    {
        ServerEndTest::SetUp();
        slot = server_end.table.allocate_peer(0x5A5, kSender);
        // Must be above 0: -1 would mean no slot was given, and the tests count on a client slot,
        // not the host's.
        ASSERT_GT(slot, 0);
    }

    Peer& peer() { return server_end.table.peer_at(slot); }

    // A body of the given bits, random but for its first byte, which numbers it.
    BitStream& queue_body(int32_t bits, uint8_t number)
    {
        // This stream lies in the peer's queue and is not committed yet: the caller must follow
        // with keep_outgoing_body or abandon_outgoing_body.
        BitStream& body = open_outgoing_body(peer());
        body.write_bits(number, 8);
        // Whole 32-bit draws, then the rest: 100 bits are written as 8, 32, 32 and 28. A body of 8
        // bits skips the loop.
        for (int32_t done = 8; done < bits; done += 32)
            body.write_bits(random(), std::min(32, bits - done));
        body.number = number;
        return body;
    }

    std::vector<uint8_t> received()
    {
        std::vector<uint8_t> bytes(kMaxDatagramBytes);
        const platform::ReceivedDatagram datagram = sender->receive_from(bytes.data(), kMaxDatagramBytes);
        // A failed receive gives an empty vector, which can't equal an expected packet.
        bytes.resize(datagram.status == platform::NetStatus::ok ? static_cast<size_t>(datagram.byte_count) : 0);
        return bytes;
    }

    int32_t slot = -1;
    // The fixed seed gives the same bodies on every run.
    std::mt19937 random{83};
};

TEST_F(PacketSenderTest, EveryBodyGoesOutAsThePacketBuildPacketMakes)
{
    struct Case {
        int32_t remote_index;
        int32_t key;
        std::vector<int32_t> body_bits;
    };
    // Lengths on both sides of byte and 32-bit boundaries, where packing could lose or add bits,
    // and one that leaves four bytes of the largest packet for the header.
    const Case cases[] = {
        {0, 0x5A5, {8, 9, 15, 16, 17, 100, 1000}},
        {3, 0xFFF, {32, 33, 4000, 11999, 12000, 12001}},
        {7, 0, {8 * (kMaxPacketBytes - 4), 63, 64, 65}},
    };
    // Lifts the byte allowance of an unproven address, which would hold packets back here.
    peer().proven = true;
    for (const Case& c : cases) {
        peer().remote_index = c.remote_index;
        peer().key = c.key;
        std::vector<BitStream> bodies;
        for (size_t i = 0; i < c.body_bits.size(); ++i) {
            // The vector takes a copy, because the flush empties the queue and the bodies are
            // needed afterwards to build the expected packets.
            bodies.push_back(queue_body(c.body_bits[i], static_cast<uint8_t>(i)));
            ASSERT_TRUE(keep_outgoing_body(peer()));
        }
        server_end.tap->sent.clear();
        // The counter is not reset between cases, so only its growth over this flush is compared.
        const uint64_t bytes_before = server_end.socket.bytes_sent;
        ASSERT_TRUE(flush_outgoing_packets(server_end.table, server_end.socket, network_seconds()));
        EXPECT_TRUE(peer().outgoing_packets.empty());
        ASSERT_EQ(server_end.tap->sent.size(), bodies.size()) << "one datagram a body, none to the host";
        uint64_t bytes = 0;
        for (size_t i = 0; i < bodies.size(); ++i) {
            BitStream packet;
            ASSERT_TRUE(build_packet(bodies[i], c.key, c.remote_index, server_end.table.player_width(), packet));
            const std::vector<uint8_t> expected(packet.data(), packet.data() + packet.byte_length());
            EXPECT_EQ(server_end.tap->sent[i], expected) << "body of " << c.body_bits[i] << " bits";
            // Takes one datagram off the link per turn, so the packets must also arrive in the
            // order they were queued.
            EXPECT_EQ(received(), expected) << "as the link delivers it";
            bytes += expected.size();
        }
        EXPECT_EQ(server_end.socket.bytes_sent - bytes_before, bytes);
    }
}

TEST_F(PacketSenderTest, ABodyTooLongForAPacketIsSkippedAndTheFlushGoesOn)
{
    // Proven, so that only the length can hold the body back. It is one bit longer than a
    // three-byte header leaves room for, and its last bit would need a byte past kMaxPacketBytes.
    peer().proven = true;
    (void)queue_body(8 * (kMaxPacketBytes - 3) + 1, 1);
    ASSERT_TRUE(keep_outgoing_body(peer()));
    (void)queue_body(40, 2);
    ASSERT_TRUE(keep_outgoing_body(peer()));
    ASSERT_TRUE(flush_outgoing_packets(server_end.table, server_end.socket, network_seconds()));
    ASSERT_EQ(server_end.tap->sent.size(), 1u);
    EXPECT_EQ(server_end.tap->sent[0][3], 2) << "the second body's first byte, after the three header bytes";
}

// Header of 3 bytes (no index): the packets are their bodies' bytes and 3.
TEST_F(PacketSenderTest, AnUnprovenAddressGetsNoMoreBytesThanItSent)
{
    // With 100 bytes allowed, 40 and 50 go (90), 20 would make 110 and is held back, 10 goes
    // (100), and 4 would make 104. A packet that doesn't fit does not stop smaller ones after it.
    peer().unproven_bytes_received = 100;
    for (int32_t packet_bytes : {40, 50, 20, 10, 4}) {
        (void)queue_body(8 * (packet_bytes - 3), 0);
        ASSERT_TRUE(keep_outgoing_body(peer()));
    }
    ASSERT_TRUE(flush_outgoing_packets(server_end.table, server_end.socket, network_seconds()));
    std::vector<size_t> sizes;
    for (const std::vector<uint8_t>& datagram : server_end.tap->sent)
        sizes.push_back(datagram.size());
    EXPECT_EQ(sizes, (std::vector<size_t>{40, 50, 10}))
        << "each packet that would pass the bytes received is held back";
    EXPECT_EQ(peer().unproven_bytes_sent, 100);

    // The allowance is used up by now, so the 503 bytes (500 and the header's 3) can leave only
    // because the address is proven.
    peer().proven = true;
    (void)queue_body(8 * 500, 0);
    ASSERT_TRUE(keep_outgoing_body(peer()));
    ASSERT_TRUE(flush_outgoing_packets(server_end.table, server_end.socket, network_seconds()));
    EXPECT_EQ(server_end.tap->sent.back().size(), 503u) << "a proven address gets what it is sent";
}

// Fails every datagram to one address, as a socket with a hard error would.
class RefusingSocket final : public platform::DatagramSocket {
public:
    RefusingSocket(platform::DatagramSocket& inner, const platform::NetAddress& refused)
        : m_inner(inner), m_refused(refused)
    {
    }
    // Both ways of sending must refuse the address, so that the test holds whichever one the flush
    // uses.
    platform::NetStatus send_to(const platform::NetAddress& to, const void* bytes, int32_t byte_count) override
    {
        return to == m_refused ? platform::NetStatus::failed : m_inner.send_to(to, bytes, byte_count);
    }
    platform::NetStatus send_parts_to(const platform::NetAddress& to, std::span<const uint8_t> head,
                                      std::span<const uint8_t> body) override
    {
        return to == m_refused ? platform::NetStatus::failed : m_inner.send_parts_to(to, head, body);
    }
    platform::ReceivedDatagram receive_from(void* buffer, int32_t capacity) override
    {
        return m_inner.receive_from(buffer, capacity);
    }
    platform::NetAddress local_address() const override { return m_inner.local_address(); }

private:
    // Held by reference and not owned: the inner socket must outlive this one.
    platform::DatagramSocket& m_inner;
    platform::NetAddress m_refused;
};

// The flush goes slot by slot: a whole flush and the slots flushed one
// after the other, up to the first that fails, send the same and leave the
// same queues.
TEST_F(PacketSenderTest, AFailedSendEndsTheFlushAtItsSlot)
{
    const platform::NetAddress refused{0x0A000003, 4000};
    const platform::NetAddress later{0x0A000004, 4000};
    const int32_t refused_slot = server_end.table.allocate_peer(0x111, refused);
    const int32_t later_slot = server_end.table.allocate_peer(0x222, later);
    // The test rests on this order: one slot before the failing one and one after it.
    ASSERT_TRUE(slot < refused_slot && refused_slot < later_slot);
    RefusingSocket refusing(*server_end.tap, refused);
    // The fixture's socket now points at a local of this test, so the tap has to be put back at
    // the end.
    server_end.socket.socket = &refusing;
    for (bool whole : {true, false}) {
        server_end.tap->sent.clear();
        for (int32_t each : {slot, refused_slot, later_slot}) {
            server_end.table.peer_at(each).proven = true;
            for (int32_t i = 0; i < 2; ++i) {
                (void)open_outgoing_body(server_end.table.peer_at(each)).write_bits(static_cast<uint32_t>(each), 8);
                ASSERT_TRUE(keep_outgoing_body(server_end.table.peer_at(each)));
            }
        }
        bool flushed = true;
        if (whole) {
            flushed = flush_outgoing_packets(server_end.table, server_end.socket, network_seconds());
        } else {
            // Stopping at the first false is what makes this loop match the whole flush.
            for (int32_t each = 0; each < server_end.table.slot_count() && flushed; ++each)
                flushed = flush_outgoing_packets_of(server_end.table, server_end.socket, each, network_seconds());
        }
        EXPECT_FALSE(flushed);
        EXPECT_EQ(server_end.tap->sent.size(), 2u) << "the first slot's two packets went";
        EXPECT_TRUE(server_end.table.peer_at(refused_slot).outgoing_packets.empty())
            << "the failed slot's queue is spent";
        EXPECT_EQ(server_end.table.peer_at(later_slot).outgoing_packets.size(), 2u) << "the later slot's queue waits";
        // The other two queues are empty by now; clearing this one lets the second round start
        // from the same state.
        server_end.table.peer_at(later_slot).outgoing_packets.clear();
    }
    server_end.socket.socket = server_end.tap;
}

TEST_F(PacketSenderTest, TheOutgoingQueueHoldsAHundredBodiesWrittenInPlace)
{
    for (int32_t i = 0; i < kMaxQueuedPackets; ++i) {
        (void)queue_body(8 + i, static_cast<uint8_t>(i));
        ASSERT_TRUE(keep_outgoing_body(peer()));
    }
    (void)queue_body(64, 200);
    // A body can be opened and written even when the queue is full; the limit is applied when it
    // is kept.
    EXPECT_FALSE(keep_outgoing_body(peer())) << "the hundred and first is dropped";
    (void)queue_body(64, 201);
    abandon_outgoing_body(peer());
    ASSERT_EQ(static_cast<int32_t>(peer().outgoing_packets.size()), kMaxQueuedPackets);
    for (int32_t i = 0; i < kMaxQueuedPackets; ++i) {
        const BitStream& body = peer().outgoing_packets[static_cast<size_t>(i)];
        EXPECT_EQ(body.length_bits(), 8 + i);
        // Numbers 200 and 201 would show up here if a dropped or abandoned body had overwritten a
        // kept one.
        EXPECT_EQ(body.data()[0], i) << "kept bodies stay as written";
    }
}

}  // namespace

}  // namespace zyn::wire
