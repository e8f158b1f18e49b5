/*
 * Checks how the server adapts each peer's bandwidth limit to packet loss. Loss is the packets
 * lost divided by those sent in the previous interval: above 0.3 the limit falls by a tenth, at
 * zero it climbs by 1,000, and in between it holds, within 3,000 to 100,000. Records
 * unacknowledged for 3 s feed the loss count, so they must be expired before control_bandwidth
 * runs, which uses the counters and resets them.
 */
#include "wire/packets/bandwidth_control.h"

#include <gtest/gtest.h>

#include "wire/network_clock_fixture.h"
#include "wire/peers/peer_table.h"
#include "wire/packets/server_side_packets.h"

namespace zyn::wire {

namespace {

class BandwidthControlTest : public NetworkClockTest {
protected:
    // This override replaces the base's SetUp, so it calls that one first to have the clock driven
    // before any peer is made. Four joined players then fill slots 0 to 3.
    void SetUp() override
    {
        NetworkClockTest::SetUp();
        table.reset_peer_table(4, NetworkSide::server);
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t slot = table.allocate_peer(i,
                                                     platform::NetAddress{0x0A000001u + static_cast<uint32_t>(i), 1});
            PlayerJoin join;
            join.join_type = JoinType::administrator;
            ASSERT_TRUE(table.add_player(slot, join));
        }
    }
    PeerTable table;
};

TEST_F(BandwidthControlTest, LimitFallsByATenthUnderHeavyLossAndClimbsWithoutLoss)
{
    struct Case {
        int32_t limit;
        int32_t lost;
        int32_t sent_before;
        int32_t expected;
    };
    const Case cases[] = {
        {100000, 31, 100, 90000},   // loss 0.31
        {100000, 30, 100, 100000},  // loss 0.3: neither
        {50000, 1, 100, 50000},     // some loss: held
        {95500, 0, 100, 96500},     // none: +1,000
        {99800, 0, 0, 100000},      // capped; nothing sent counts as no loss
        {3200, 90, 100, 3000},      // never below 3,000
    };
    // All cases use the same peer, and each call rolls its counters over, so all three inputs are
    // set anew every time.
    for (const Case& c : cases) {
        Peer& peer = table.peer_at(1);
        peer.bandwidth_limit = c.limit;
        peer.packets_lost = c.lost;
        peer.packets_last_second = c.sent_before;
        // For the last case, 3200 less a tenth is 2880, which is raised to 3000. For the capped
        // one, 99800 + 1000 is cut to 100000.
        control_bandwidth(table, 1.0);
        EXPECT_EQ(peer.bandwidth_limit, c.expected) << c.limit << " lost " << c.lost;
    }
}

TEST_F(BandwidthControlTest, CountersRollOverAndTheIntervalFollows)
{
    Peer& peer = table.peer_at(2);
    peer.packets_sent = 30;
    peer.bytes_sent = 6000;
    peer.packets_lost = 4;
    peer.packets_last_second = 10;
    // Loss is measured against the 10 packets of the previous interval, 4 / 10 = 0.4, so the limit
    // falls. Against the 30 just sent it would be 0.13 and the limit would hold.
    control_bandwidth(table, 2.0);
    EXPECT_EQ(peer.packets_last_second, 30);
    EXPECT_EQ(peer.packets_sent, 0);
    EXPECT_EQ(peer.packets_lost, 0);
    EXPECT_EQ(peer.bytes_sent, 0);
    // Bytes are divided by the elapsed time, 6000 over 2 s, while the packet count above is
    // carried over as it is.
    EXPECT_EQ(peer.bytes_per_second, 3000);
    EXPECT_EQ(peer.bandwidth_limit, 90000);
    Peer fresh;
    fresh.bandwidth_limit = 90000;
    // A peer given the same limit and updated directly supplies the expected values, which shows
    // that control_bandwidth recomputes the interval and budget after changing the limit.
    fresh.update_send_interval();
    EXPECT_EQ(peer.send_interval, fresh.send_interval);
    EXPECT_EQ(peer.packet_budget, fresh.packet_budget);
}

TEST_F(BandwidthControlTest, AllLimitsTogetherAreScaledToTheUploadLimit)
{
    // Four limits of 100,000 make 400,000, twice the upload limit, so each is halved.
    control_bandwidth(table, 1.0, 200000);
    for (int32_t slot = 0; slot < 4; ++slot)
        EXPECT_EQ(table.peer_at(slot).bandwidth_limit, 50000) << slot;
    // An equal share would be 1,000 each, but the floor of 3,000 wins, so together the peers may
    // exceed the upload limit.
    control_bandwidth(table, 1.0, 4000);
    for (int32_t slot = 0; slot < 4; ++slot)
        EXPECT_EQ(table.peer_at(slot).bandwidth_limit, 3000) << slot;
}

TEST_F(BandwidthControlTest, PacketsUnacknowledgedForThreeSecondsCountAsLost)
{
    Peer& peer = table.peer_at(3);
    for (int i = 0; i < 10; ++i) {
        PacketRecord* record = peer.packet_records.take();
        record->sequence = 65501u + static_cast<uint32_t>(i);
        // The ten packets leave from 100.0 to 100.9 s. These times need not match the driven
        // clock, because expire_packet_records is given its time as an argument.
        record->send_time = 100.0 + i * 0.1;
        peer.packet_records.send(record);
    }
    const uint32_t acknowledged[] = {65501, 65503};
    process_acknowledgements(peer, acknowledged);
    EXPECT_EQ(peer.packet_records.in_flight().size(), 8u);
    // The cut falls at 100.35, halfway between two send times, so rounding cannot change which
    // records expire.
    expire_packet_records(table, 103.35);  // older than 3 s: the unacknowledged ones sent at 100.1 and 100.3
    EXPECT_EQ(peer.packets_lost, 2);
    EXPECT_EQ(peer.packets_lost_total, 2);
    EXPECT_EQ(peer.packet_records.in_flight().size(), 6u);
    EXPECT_EQ(peer.packet_records.allocated_count(), 10);
    // Two acknowledged and two expired records are free for reuse, and the other six are still in
    // flight.
    EXPECT_EQ(peer.packet_records.free_count(), 4);
    // The previous interval's count is set by hand: 2 / 6 is about 0.33, just above the 0.3 that
    // lowers the limit.
    peer.packets_last_second = 6;
    peer.bandwidth_limit = 100000;
    control_bandwidth(table, 1.0);
    EXPECT_EQ(peer.bandwidth_limit, 90000) << "2 of 6 lost";
}

}  // namespace

}  // namespace zyn::wire
