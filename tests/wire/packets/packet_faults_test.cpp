// The packet layer over a link that loses, duplicates and reorders: every
// event is applied once, resent by its policy until acknowledged, and a
// malformed packet changes nothing.

#include <gtest/gtest.h>

#include <algorithm>

#include "wire/network_clock_fixture.h"
#include "wire/bits/bit_stream.h"
#include "wire/link_ends.h"
#include "wire/packets/network_clock.h"
#include "wire/packets/packet_header.h"
#include "platform/net/memory_link.h"

namespace zyn::wire {

namespace {

using platform::LinkFault;

// Puts one server and one client on an in-memory link and checks event queues, applied events and
// packet outcomes while datagrams are dropped, duplicated, held back, cut short or forged. Set-up
// admits the client and runs three frames, which leaves one server packet in flight, so a client's
// next frame first reads a packet older than the test. In a joint frame the client reads and sends
// before the server does. Faults are scripted by destination: a script for the server's address
// hits what the client sends. Taps keep sent datagrams so that a test can alter one and send it
// again.
class PacketFaultsTest : public NetworkClockTest {
protected:
    void SetUp() override
    {
        NetworkClockTest::SetUp();
        pair = std::make_unique<LinkPair>(Transport::memory, 7);
        slot = pair->connect_and_admit();
        ASSERT_GT(slot, 0);
        pair->run_frames(3);
    }
    // The two ends number each other differently: the server keeps this client in the slot it was
    // given, while the client keeps the server at index 0 of its own table.
    Peer& server_slot() { return pair->server.table.peer_at(slot); }
    Peer& client_slot() { return pair->client.table.peer_at(0); }
    // The type is tested before the payload is read, so another kind of event is not taken for a
    // value. Reading moves the cursor of a local stream, and the queue itself stays as it was.
    static bool carries(const std::vector<NetworkEvent>& queue, uint32_t value)
    {
        return std::any_of(queue.begin(), queue.end(), [value](const NetworkEvent& event) {
            BitStream payload = event.payload_stream();
            return event.type == kValueEvent && payload.read_bits(32) == value;
        });
    }

    std::unique_ptr<LinkPair> pair;
    int32_t slot = -1;
};

TEST_F(PacketFaultsTest, APolicyZeroEventIsResentUntilAcknowledged)
{
    // Six drops cover the client packets of the next six frames. The server goes on receiving
    // nothing, so no acknowledgement can end the resending before the count below is taken.
    pair->link()->script(pair->server.address(), {LinkFault::drop, LinkFault::drop, LinkFault::drop, LinkFault::drop,
                                                  LinkFault::drop, LinkFault::drop});
    pair->server.table.send_event(slot, make_value_event(77));
    const int32_t reads_before = pair->client.reader.apply_reads;
    pair->run_frames(6);
    EXPECT_EQ(pair->client.reader.count_applied(77), 1);
    // Frames 2 to 6 each brought one server packet carrying it (the first
    // read the packet the server had sent before the event was queued).
    EXPECT_EQ(pair->client.reader.apply_reads - reads_before, 5) << "in every packet while unacknowledged";
    EXPECT_TRUE(carries(server_slot().events, 77));

    // The seventh client packet is the first to get through. The server takes it before sending in
    // that frame, so the event has left the queue and the later server packets no longer carry it.
    pair->run_frames(2);
    EXPECT_FALSE(carries(server_slot().events, 77)) << "the client's acknowledgement got through";
    const int32_t reads_after = pair->client.reader.apply_reads;
    pair->run_frames(3);
    EXPECT_EQ(pair->client.reader.apply_reads, reads_after) << "no longer sent";
    EXPECT_EQ(pair->client.reader.count_applied(77), 1);
}

TEST_F(PacketFaultsTest, AClientEventIsResentUntilTheServerAcknowledges)
{
    // Here the event itself gets through at once and the answers are lost. Server packets of
    // frames 1 to 4 are dropped, the one sent in frame 5 survives, and the client reads its
    // acknowledgement in frame 6.
    pair->link()->script(pair->client.address(), {LinkFault::drop, LinkFault::drop, LinkFault::drop, LinkFault::drop});
    pair->client.table.queue_event(0, make_value_event(99));
    pair->run_frames(4);
    EXPECT_EQ(pair->server.reader.count_applied(99), 1);
    EXPECT_TRUE(carries(client_slot().events, 99)) << "no server packet got through yet";
    pair->run_frames(2);
    EXPECT_FALSE(carries(client_slot().events, 99));
    EXPECT_EQ(pair->server.reader.count_applied(99), 1);
}

TEST_F(PacketFaultsTest, ASingleSendEventIsSentOnceEvenWhenLost)
{
    // The single drop takes the one packet that carries the event. The later packets arrive, so an
    // unchanged read count shows that none of them brought the event again, and the empty queue
    // shows that it did not wait for an acknowledgement.
    pair->link()->script(pair->client.address(), {LinkFault::drop});
    pair->server.table.send_event(slot, make_value_event(88, SendPolicy::until_acknowledged, ExpiryClass::single_send));
    const int32_t reads_before = pair->client.reader.apply_reads;
    pair->run_frames(4);
    EXPECT_EQ(pair->client.reader.count_applied(88), 0);
    EXPECT_EQ(pair->client.reader.apply_reads, reads_before);
    EXPECT_TRUE(server_slot().events.empty());
}

TEST_F(PacketFaultsTest, DuplicatedPacketsAreAppliedOnce)
{
    pair->link()->script(pair->server.address(), {LinkFault::duplicate});
    pair->link()->script(pair->client.address(), {LinkFault::duplicate});
    pair->client.table.queue_event(0, make_value_event(55));
    pair->server.table.send_event(slot, make_value_event(66));
    // Both records are emptied and the ends are stepped by hand, so that exactly one scripted
    // packet travels each way. The client needs a second frame because the server's packet is sent
    // after the client's first one.
    pair->server.reads.clear();
    pair->client.outcomes.clear();
    pair->client.frame();
    pair->server.frame();
    pair->client.frame();

    // The ends treat a copy differently. The server accepts both copies and marks the second as
    // not newer, so the single application of 55 rests on the event having been seen before. The
    // client rejects the second copy before its events are read.
    ASSERT_EQ(pair->server.reads.size(), 2u) << "a server reads every copy";
    EXPECT_TRUE(pair->server.reads[0].accepted && pair->server.reads[1].accepted);
    EXPECT_TRUE(pair->server.reads[0].newer);
    EXPECT_FALSE(pair->server.reads[1].newer) << "its state is not applied again";
    EXPECT_EQ(pair->server.reader.count_applied(55), 1);

    // The first outcome is the server's packet of the frame before.
    ASSERT_EQ(pair->client.outcomes.size(), 3u);
    EXPECT_EQ(pair->client.outcomes[1], ServerPacketOutcome::read);
    EXPECT_EQ(pair->client.outcomes[2], ServerPacketOutcome::stale) << "a client drops the copy whole";
    EXPECT_EQ(pair->client.reader.count_applied(66), 1);
}

TEST_F(PacketFaultsTest, AnOvertakenPacketIsDroppedAndItsEventsStillArriveInOrder)
{
    // The hold makes the first server packet, with event 1, arrive behind the second. Event 1 is
    // still unacknowledged when the second is built, so that packet carries 1 and 2 together.
    // Dropping the late packet as stale therefore loses nothing and cannot put 1 after 2.
    pair->link()->script(pair->client.address(), {LinkFault::hold});
    pair->client.reader.applied.clear();
    pair->client.outcomes.clear();
    pair->server.table.send_event(slot, make_value_event(1));
    pair->server.frame();  // held
    pair->server.table.send_event(slot, make_value_event(2));
    pair->server.frame();  // arrives first, then the held one
    pair->client.frame();
    ASSERT_EQ(pair->client.outcomes.size(), 3u);  // the first: the packet of the frame before
    EXPECT_EQ(pair->client.outcomes[1], ServerPacketOutcome::read);
    EXPECT_EQ(pair->client.outcomes[2], ServerPacketOutcome::stale);
    ASSERT_EQ(pair->client.reader.applied.size(), 2u);
    EXPECT_EQ(pair->client.reader.applied[0].value, 1u);
    EXPECT_EQ(pair->client.reader.applied[1].value, 2u);
}

TEST_F(PacketFaultsTest, ALossyLinkDeliversEveryEventOnceAndInOrder)
{
    pair->link()->set_fault_rates({0.2, 0.1, 0.1});
    pair->server.reader.applied.clear();
    pair->client.reader.applied.clear();
    for (uint32_t i = 0; i < 150; ++i) {
        pair->client.table.queue_event(0, make_value_event(1000 + i));
        // Even values go out as resend_on_loss and odd ones under the default policy, so the
        // parity of a received value tells its policy: 5000 is the first kind, 5001 the second.
        // The order check at the end relies on this.
        if (i % 2 == 0)
            pair->server.table.send_event(slot, make_value_event(5000 + i, SendPolicy::resend_on_loss));
        else
            pair->server.table.send_event(slot, make_value_event(5000 + i));
        pair->run_frames(1);
    }
    // The faults stay on while the backlog drains, so resends can be lost too. The link is then
    // made faultless and its held packets released, and ten more frames carry the last
    // acknowledgements; without them the queues could still hold events that were already applied.
    pair->run_frames(150);
    pair->link()->set_fault_rates({});
    pair->link()->release_held();
    pair->run_frames(10);

    ASSERT_EQ(pair->server.reader.applied.size(), 150u);
    ASSERT_EQ(pair->client.reader.applied.size(), 150u);
    for (uint32_t i = 0; i < 150; ++i) {
        EXPECT_EQ(pair->server.reader.applied[i].value, 1000 + i);
        EXPECT_EQ(pair->client.reader.count_applied(5000 + i), 1) << i;
    }
    // Events first sent once travel in order too; resends of lost ones may come later.
    for (size_t i = 1; i < pair->client.reader.applied.size(); ++i) {
        const AppliedEvent& before = pair->client.reader.applied[i - 1];
        const AppliedEvent& after = pair->client.reader.applied[i];
        // A pair of neighbours is compared when both values are odd, as with 5001 followed by
        // 5003. A pair with an even value is skipped, since a lost resend_on_loss event may turn
        // up behind newer ones.
        if ((before.value - 5000) % 2 == 1 && (after.value - 5000) % 2 == 1) {
            EXPECT_LT(before.value, after.value);
        }
    }
    EXPECT_TRUE(server_slot().events.empty());
    EXPECT_TRUE(client_slot().events.empty());
}

// The client's next datagram, cut short but with its length field telling the truth.
TEST_F(PacketFaultsTest, ATruncatedPacketAppliesNothing)
{
    // The link drops the real datagram, so the shortened copy made from the tap is the one packet
    // the server sees in its next frame.
    pair->link()->script(pair->server.address(), {LinkFault::drop});
    pair->client.table.queue_event(0, make_value_event(0xAAAA));
    pair->client.frame();
    std::vector<uint8_t> datagram = pair->client.tap->sent.back();
    ASSERT_GT(datagram.size(), 6u);
    datagram.resize(datagram.size() - 2);
    datagram[0] = static_cast<uint8_t>(datagram.size());
    // The length has 11 bits, the low eight in byte 0 and the top three in the low bits of byte 1.
    // The mask 0xF8 keeps the five bits that belong to other fields. A length of 300, for example,
    // gives 0x2C in byte 0 and 1 in those three bits. With a true length the packet passes the
    // framing and has to fail while its body is read.
    datagram[1] = static_cast<uint8_t>((datagram[1] & 0xF8) | (datagram.size() >> 8));
    pair->link()->send_from(pair->client.address(), pair->server.address(), datagram.data(),
                            static_cast<int32_t>(datagram.size()));
    // Both counters are read before the server's frame. Had the bad packet moved the received
    // sequence, the client could take event 0xAAAA for delivered and stop resending it.
    const uint32_t last_received = server_slot().last_received_sequence;
    const uint32_t acknowledged = server_slot().acknowledged_sequence;
    pair->server.reads.clear();
    pair->server.frame();
    ASSERT_EQ(pair->server.reads.size(), 1u);
    EXPECT_FALSE(pair->server.reads[0].accepted);
    EXPECT_EQ(server_slot().last_received_sequence, last_received) << "not even its sequence counts";
    EXPECT_EQ(server_slot().acknowledged_sequence, acknowledged) << "nor its acknowledgements";
    EXPECT_EQ(pair->server.reader.count_applied(0xAAAA), 0);

    pair->run_frames(2);
    EXPECT_EQ(pair->server.reader.count_applied(0xAAAA), 1) << "the intact resend";
}

TEST_F(PacketFaultsTest, ATruncatedServerPacketIsNotAcknowledged)
{
    // This empties the link towards the client, so the cut packet below yields the single outcome
    // that is checked.
    pair->client.frame();  // takes the packet of the frame before
    pair->link()->script(pair->client.address(), {LinkFault::drop});
    pair->server.table.send_event(slot, make_value_event(0xBBBB));
    pair->server.frame();
    std::vector<uint8_t> datagram = pair->server.tap->sent.back();
    datagram.resize(datagram.size() - 3);
    datagram[0] = static_cast<uint8_t>(datagram.size());
    pair->link()->send_from(pair->server.address(), pair->client.address(), datagram.data(),
                            static_cast<int32_t>(datagram.size()));
    const size_t pending = client_slot().pending_acks.size();
    const uint32_t last_received = client_slot().last_received_sequence;
    pair->client.outcomes.clear();
    pair->client.frame();
    ASSERT_EQ(pair->client.outcomes.size(), 1u);
    EXPECT_EQ(pair->client.outcomes[0], ServerPacketOutcome::bad);
    EXPECT_EQ(client_slot().last_received_sequence, last_received);
    // The list may shrink during the frame but must not grow. An entry for the bad packet would
    // acknowledge event 0xBBBB, and the server would drop it without its ever having been applied.
    EXPECT_LE(client_slot().pending_acks.size(), pending);
    EXPECT_EQ(pair->client.reader.count_applied(0xBBBB), 0);
    pair->run_frames(2);
    EXPECT_EQ(pair->client.reader.count_applied(0xBBBB), 1);
}

TEST_F(PacketFaultsTest, AClientThatMovesIsFollowedOnlyWithItsCounters)
{
    const platform::NetAddress attacker{0x0B000001, 4444};
    // A forged packet for the slot with the right key but counters it cannot know.
    const std::vector<uint8_t> genuine = pair->client.tap->sent.back();
    // The header is skipped to find the byte where the body's sequence starts, and its low 16 bits
    // are overwritten low byte first: 30000 is 0x7530, written as 0x30 and 0x75. Key and index
    // stay valid, so the sequence alone has to give the packet away.
    for (uint32_t forged_sequence : {0u, 1u, 30000u}) {
        std::vector<uint8_t> forged = genuine;
        BitStream packet(forged.data(), static_cast<int32_t>(forged.size()));
        skip_packet_header(packet, pair->client.table.player_width());
        const int32_t at = packet.cursor() / 8;
        forged[static_cast<size_t>(at)] = static_cast<uint8_t>(forged_sequence);
        forged[static_cast<size_t>(at) + 1] = static_cast<uint8_t>(forged_sequence >> 8);
        pair->link()->send_from(attacker, pair->server.address(), forged.data(), static_cast<int32_t>(forged.size()));
    }
    // An unchanged copy from the other address must fail as well, since its sequence was already
    // received from the real client. The client runs no frame here, so the list of reads stays
    // empty unless one of these packets is taken.
    pair->link()->send_from(attacker, pair->server.address(), genuine.data(), static_cast<int32_t>(genuine.size()));
    pair->server.reads.clear();
    pair->server.frame();
    EXPECT_EQ(server_slot().address, pair->client.address());
    EXPECT_TRUE(pair->server.reads.empty()) << "nothing from the forged sender was queued";

    // The client itself moves (a new NAT mapping): its packets carry the
    // counters, and the slot follows once the old address has been silent
    // for a second.
    const platform::NetAddress moved{0x0A000002, 6000};
    pair->client.attach(pair->link()->open(moved));
    // Events are queued both ways before the slot has followed the client, so they have to outlast
    // the wait. Twenty frames end inside the second of silence and forty reach past it.
    pair->client.table.queue_event(0, make_value_event(4242));
    pair->server.table.send_event(slot, make_value_event(2424));
    pair->run_frames(20);
    EXPECT_NE(server_slot().address, moved) << "the old address spoke less than a second ago";
    pair->run_frames(20);
    EXPECT_EQ(server_slot().address, moved);
    EXPECT_EQ(pair->server.reader.count_applied(4242), 1);
    EXPECT_EQ(pair->client.reader.count_applied(2424), 1);
}

TEST_F(PacketFaultsTest, ASlotFreedByTimeOutIsNotReusedForFiftySeconds)
{
    advance_network_clock(21.0);
    std::vector<int32_t> expired;
    // The search starts at slot 1 because slot 0 is not a remote client. Collecting only lists the
    // slots; each must then be freed by the caller.
    pair->server.table.collect_timed_out_slots(1, pair->server.table.slot_count(), PeerTimeouts{}, network_seconds(),
                                               expired);
    ASSERT_EQ(expired, (std::vector<int32_t>{slot}));
    pair->server.table.free_slot(slot);

    // Each call joins with a new client from its own address and runs one frame per end, enough
    // for the server to give it a slot. The first join skips the freed slot and gets the next one;
    // fifty seconds later the freed slot is handed out again.
    const auto join_from = [this](const platform::NetAddress& address) {
        TestClient other;
        other.attach(pair->link()->open(address));
        other.connect(pair->server.address(), kLinkSlotCount);
        other.frame();
        pair->server.frame();
        return pair->server.slot_of(address);
    };
    EXPECT_EQ(join_from({0x0A000003, 1}), slot + 1);
    advance_network_clock(50.0);
    EXPECT_EQ(join_from({0x0A000004, 1}), slot);
}

}  // namespace

}  // namespace zyn::wire
