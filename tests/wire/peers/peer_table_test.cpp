/*
 * The slots of a PeerTable are taken through their life: allocated, admitted as players, sent
 * events, closed, timed out and rested before reuse. A slot starts as connecting through
 * allocate_peer, add_player makes it connected, and the joined flag then opens it to ordinary
 * events. Resting times and silence are measured on the network clock, which the tests move
 * forward with advance. The table acts as a server unless a test sets up a client one, whose rules
 * for sending and leaving differ. The last tests need no table and check a Peer's send rate and
 * player data alone.
 */
#include "wire/peers/peer_table.h"

#include <gtest/gtest.h>

#include <set>

#include "wire/network_clock_fixture.h"
#include "core/tasks/game_clock.h"
#include "wire/packets/connection_events.h"
#include "wire/events/event_broadcast.h"
#include "wire/packets/network_clock.h"

namespace zyn::wire {

namespace {

// Many slots share this address, as allocate_peer gives a new slot on each call and does not look
// for one already at the address.
const platform::NetAddress kAddress{0x0A000001, 7000};

class PeerTableTest : public NetworkClockTest {
protected:
    void SetUp() override
    {
        NetworkClockTest::SetUp();
        table.reset_peer_table(8, NetworkSide::server);
    }
    static void advance(double seconds) { advance_network_clock(seconds); }

    // A connected, joined player in the slot.
    int32_t join(int32_t key, uint32_t ipv4)
    {
        const int32_t slot = table.allocate_peer(key, platform::NetAddress{ipv4, 7000});
        PlayerJoin player;
        // Administrators are admitted past the public and total limits, so this helper doesn't
        // depend on them.
        player.join_type = JoinType::administrator;
        player.name = "Player";
        EXPECT_TRUE(table.add_player(slot, player));
        // Set by hand, as being admitted and having joined are separate states.
        table.peer_at(slot).joined = true;
        return slot;
    }

    PeerTable table;
};

TEST_F(PeerTableTest, ASlotFreedByTimeOutRestsFiftySecondsWhileOthersAreReady)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(table.allocate_peer(i, kAddress), i);
    table.free_slot(1);
    EXPECT_EQ(table.allocate_peer(9, kAddress), 3) << "the resting slot is passed over";
    advance(49.9);
    // Slot 1 has rested 49.9 s here, still too short, so the loop below has to use the four slots
    // that were never taken. Slot 3 starts its own rest now and is far from ready at the end.
    table.free_slot(3);
    for (int32_t expected = 4; expected < 8; ++expected)
        EXPECT_EQ(table.allocate_peer(9, kAddress), expected);
    advance(0.2);
    EXPECT_EQ(table.allocate_peer(9, kAddress), 1) << "rested after 50 s";
}

TEST_F(PeerTableTest, WhenAllFreeSlotsRestTheOneClosestToReadyIsTaken)
{
    for (int i = 0; i < 8; ++i)
        ASSERT_GE(table.allocate_peer(i, kAddress), 0);
    EXPECT_EQ(table.allocate_peer(9, kAddress), -1) << "a full table";
    // Freed at 0, 10 and 10.05 s, slots 2, 6 and 5 have 39.95, 49.95 and 50 s left to rest at the
    // end. Slot 2 is clearly first; 5 and 6 are 0.05 s apart, which counts as equal, so the lower
    // index wins.
    table.free_slot(2);
    advance(10.0);
    table.free_slot(6);
    advance(0.05);
    table.free_slot(5);  // 0.05 s behind slot 6
    EXPECT_EQ(table.allocate_peer(9, kAddress), 2) << "the closest to ready";
    EXPECT_EQ(table.allocate_peer(9, kAddress), 5) << "within 0.1 s of the best, the first in order";
    EXPECT_EQ(table.allocate_peer(9, kAddress), 6);
}

TEST_F(PeerTableTest, ConnectingSetsKeyAddressAndTimes)
{
    const int32_t slot = table.allocate_peer(1234, kAddress);
    const Peer& peer = table.peer_at(slot);
    EXPECT_EQ(peer.state, PeerState::connecting);
    EXPECT_EQ(peer.key, 1234);
    EXPECT_EQ(peer.address, kAddress);
    // Silence is counted from the allocation, so a slot that never receives anything can time out
    // too.
    EXPECT_EQ(peer.last_receive_time, network_seconds());
    EXPECT_EQ(table.in_use_count(), 1);
    // A connecting slot is in use but does not count as connected.
    EXPECT_EQ(table.connected_count(), 0);
}

TEST_F(PeerTableTest, DrawnKeysCoverTheWholeTwelveBitRange)
{
    // With a single slot every allocation lands in slot 0, and each turn draws a new key for it.
    table.reset_peer_table(1, NetworkSide::client);
    std::set<int32_t> keys;
    bool above_4000 = false;
    for (int i = 0; i < 4000; ++i) {
        table.free_slot(0);
        // Longer than the 50 s rest, so the slot is ready again.
        advance(60.0);
        // A key of -1 asks the table to draw one.
        const int32_t slot = table.allocate_peer(-1, kAddress);
        ASSERT_EQ(slot, 0);
        const int32_t key = table.peer_at(0).key;
        ASSERT_GE(key, 0);
        ASSERT_LT(key, 4096);
        // Catches a draw that stops at 4000: 96 of the 4096 keys lie above, so 4000 even draws
        // should hit them some 94 times.
        above_4000 = above_4000 || key >= 4000;
        keys.insert(key);
    }
    EXPECT_TRUE(above_4000);
    // Even draws would give about 2550 different keys, which leaves a wide margin over 2000.
    EXPECT_GT(keys.size(), 2000u) << "keys differ from draw to draw";
}

TEST_F(PeerTableTest, JoinTypesHaveTheirLimits)
{
    // One public slot of two in all: a takes the public one, b is refused as public but fits as
    // private, and c is refused as private. As an administrator c still gets in, which makes three
    // players with a limit of two.
    table.public_player_limit = 1;
    table.total_player_limit = 2;
    PlayerJoin join;
    join.name = "SirRobin";
    join.join_type = JoinType::public_slot;
    const int32_t a = table.allocate_peer(1, kAddress);
    const int32_t b = table.allocate_peer(2, kAddress);
    const int32_t c = table.allocate_peer(3, kAddress);
    const int32_t d = table.allocate_peer(4, kAddress);
    EXPECT_TRUE(table.add_player(a, join));
    EXPECT_FALSE(table.add_player(b, join)) << "public slots full";
    join.join_type = JoinType::private_slot;
    // All three join under the same name, so add_player does not itself refuse a name in use.
    EXPECT_TRUE(table.add_player(b, join));
    EXPECT_FALSE(table.add_player(c, join)) << "all slots full";
    join.join_type = JoinType::administrator;
    EXPECT_TRUE(table.add_player(c, join));
    join.join_type = JoinType::none;
    EXPECT_FALSE(table.add_player(d, join));
    EXPECT_EQ(table.peer_at(d).state, PeerState::connecting) << "a refused join leaves the slot connecting";
    EXPECT_EQ(table.connected_count(), 3);
    const Peer& admitted = table.peer_at(a);
    EXPECT_EQ(admitted.lower_name, "sirrobin");
    EXPECT_GE(admitted.connection_value, 0);
    EXPECT_LT(admitted.connection_value, 1024);
    EXPECT_EQ(admitted.random_sequence.position, admitted.connection_value) << "the shot draws start there";
    EXPECT_EQ(admitted.random_sequence.counter, admitted.connection_value);
    // The lookup ignores case.
    EXPECT_TRUE(table.is_name_taken("SIRROBIN"));
    EXPECT_FALSE(table.is_name_taken("Lancelot"));
}

TEST_F(PeerTableTest, DisconnectingTwiceQueuesOneEvent)
{
    const int32_t slot = join(5, 0x0A000002);
    table.disconnect_peer(slot);
    // The first call marked the slot as closing, and from then on neither a second goodbye nor a
    // kick adds an event.
    table.disconnect_peer(slot);
    table.kick_peer(slot);
    ASSERT_EQ(table.peer_at(slot).events.size(), 1u);
    EXPECT_EQ(table.peer_at(slot).events[0].type, kServerEventLeaveNotice);
    EXPECT_TRUE(table.peer_at(slot).closing);

    const int32_t kicked = join(6, 0x0A000003);
    table.kick_peer(kicked);
    ASSERT_EQ(table.peer_at(kicked).events.size(), 1u);
    EXPECT_EQ(table.peer_at(kicked).events[0].type, kServerEventKick);

    PeerTable client;
    client.reset_peer_table(4, NetworkSide::client);
    client.disconnect_peer(0);  // a client says goodbye even on a free slot
    ASSERT_EQ(client.peer_at(0).events.size(), 1u);
    EXPECT_EQ(client.peer_at(0).events[0].type, kClientEventLeave);
}

TEST_F(PeerTableTest, SendTestsOfEachSide)
{
    const int32_t joined = join(1, 0x0A000001);
    const int32_t connecting = table.allocate_peer(2, kAddress);
    const int32_t closing = join(3, 0x0A000003);
    table.disconnect_peer(closing);
    const NetworkEvent event;
    // send_event needs a joined slot that isn't closing. queue_event below is less strict and also
    // reaches a connecting slot, but not a free one on a server.
    table.send_event(joined, event);
    table.send_event(connecting, event);
    table.send_event(closing, event);
    EXPECT_EQ(table.peer_at(joined).events.size(), 1u);
    EXPECT_TRUE(table.peer_at(connecting).events.empty());
    EXPECT_EQ(table.peer_at(closing).events.size(), 1u) << "only its leave notice";
    table.queue_event(connecting, event);
    table.queue_event(7, event);  // free on a server
    EXPECT_EQ(table.peer_at(connecting).events.size(), 1u);
    EXPECT_TRUE(table.peer_at(7).events.empty());

    PeerTable client;
    client.reset_peer_table(4, NetworkSide::client);
    ASSERT_EQ(client.allocate_peer(-1, kAddress), 0);
    client.send_event(0, event);
    broadcast_event(client, event);
    EXPECT_TRUE(client.peer_at(0).events.empty()) << "before the join reply nothing is queued";
    // Stands in for the join reply: the client learns its own index and that slot counts as
    // joined. Its events are still queued on slot 0.
    client.local_player_index = 2;
    client.peer_at(2).joined = true;
    client.send_event(0, event);
    EXPECT_EQ(client.peer_at(0).events.size(), 1u);
}

TEST_F(PeerTableTest, BroadcastsReachEveryPassingSlotFromOne)
{
    const int32_t host = join(0, 0x7F000001);
    // The broadcasts below skip slot 0 although it has joined, so the host has to be there.
    ASSERT_EQ(host, 0);
    const int32_t a = join(1, 0x0A000001);
    const int32_t b = join(2, 0x0A000002);
    table.peer_at(b).version = 1136;
    const int32_t connecting = table.allocate_peer(3, kAddress);
    const NetworkEvent event;
    broadcast_event(table, event);
    EXPECT_TRUE(table.peer_at(host).events.empty());
    EXPECT_EQ(table.peer_at(a).events.size(), 1u);
    EXPECT_EQ(table.peer_at(b).events.size(), 1u);
    // Adds one event for b alone. The next call names a slot that isn't connected, so nobody is
    // left out and both a and b get one more.
    broadcast_event_except(table, event, a);
    broadcast_event_except(table, event, connecting);  // not connected: as a plain broadcast
    EXPECT_EQ(table.peer_at(a).events.size(), 2u);
    EXPECT_EQ(table.peer_at(b).events.size(), 3u);
    // Slot b was given version 1136 and passes; a kept its initial version and gets nothing.
    broadcast_event_min_version(table, event, 1100);
    EXPECT_EQ(table.peer_at(a).events.size(), 2u);
    EXPECT_EQ(table.peer_at(b).events.size(), 4u);
    EXPECT_TRUE(table.peer_at(connecting).events.empty());
}

TEST_F(PeerTableTest, RadiusZeroReachesOnlyPlayersExactlyAtThePoint)
{
    table.local_player_index = join(0, 0x7F000001);
    const int32_t at_point = join(1, 0x0A000001);
    const int32_t near = join(2, 0x0A000002);
    // The local player stands exactly at the point as well, yet is left out.
    table.peer_at(table.local_player_index).view_position.origin = core::Vec4{5.0f, 5.0f, 0.0f, 0.0f};
    table.peer_at(at_point).view_position.origin = core::Vec4{5.0f, 5.0f, 0.0f, 0.0f};
    table.peer_at(near).view_position.origin = core::Vec4{5.0f, 5.5f, 0.0f, 0.0f};
    const NetworkEvent event;
    send_event_in_radius(table, event, 0.0f, core::Vec3{5.0f, 5.0f, 0.0f});
    EXPECT_TRUE(table.peer_at(table.local_player_index).events.empty());
    EXPECT_EQ(table.peer_at(at_point).events.size(), 1u);
    EXPECT_TRUE(table.peer_at(near).events.empty());
    // The near player is exactly 0.5 away, so a distance equal to the radius still counts as
    // inside.
    send_event_in_radius(table, event, 0.5f, core::Vec3{5.0f, 5.0f, 0.0f});
    EXPECT_EQ(table.peer_at(near).events.size(), 1u);
}

TEST_F(PeerTableTest, DeferredAnswersLeaveAfterTheirDelayAndCloseTheSlot)
{
    const int32_t slot = table.allocate_peer(4, kAddress);
    NetworkEvent answer;
    answer.type = 53;
    table.send_event_and_release(slot, answer);
    // The time is an argument, so the clock needn't move. The answer is still held after 0.1 s and
    // has been queued by 0.25 s, and the slot is closing from then on.
    table.release_deferred_events(slot, network_seconds() + 0.1);
    EXPECT_TRUE(table.peer_at(slot).events.empty());
    table.release_deferred_events(slot, network_seconds() + 0.25);
    ASSERT_EQ(table.peer_at(slot).events.size(), 1u);
    EXPECT_TRUE(table.peer_at(slot).closing);
    EXPECT_TRUE(table.peer_at(slot).deferred_events.empty());
}

TEST_F(PeerTableTest, SlotsTimeOutBySilenceClosingAndAdmission)
{
    // Twenty seconds of silence for a player, three for a slot still connecting.
    const PeerTimeouts timeouts{20.0, 3.0};
    const int32_t player = join(1, 0x0A000001);
    const int32_t quiet = table.allocate_peer(2, kAddress);
    const int32_t busy = table.allocate_peer(3, kAddress);
    const int32_t closing = join(4, 0x0A000004);
    table.disconnect_peer(closing);
    std::vector<int32_t> expired;

    advance(1.5);
    table.peer_at(busy).last_receive_time = network_seconds();
    table.peer_at(player).last_receive_time = network_seconds();
    table.collect_timed_out_slots(0, 8, timeouts, network_seconds(), expired);
    EXPECT_EQ(expired, (std::vector<int32_t>{closing})) << "closing and silent for 1 s";

    for (int i = 0; i < 8; ++i) {
        advance(1.5);
        table.peer_at(busy).last_receive_time = network_seconds();
        table.peer_at(player).last_receive_time = network_seconds();
        expired.clear();
        // The end slot is not included: closing is slot 3, so only 0 to 2 are looked at. Slots are
        // listed and not freed, which is why quiet turns up again in later passes.
        table.collect_timed_out_slots(0, closing, timeouts, network_seconds(), expired);
        // The clock is at 4.5 s here, and quiet has been silent since 0. After the last turn it is
        // at 13.5 s, past the 10 s that busy had to be admitted in.
        if (i == 1) {
            EXPECT_EQ(expired, (std::vector<int32_t>{quiet})) << "connecting and silent for more than 3 s";
        }
    }
    EXPECT_EQ(expired, (std::vector<int32_t>{quiet, busy})) << "still not admitted after 10 s, however busy";
    EXPECT_EQ(std::count(expired.begin(), expired.end(), player), 0);
}

TEST_F(PeerTableTest, UnjoinedSlotsAreCountedPerAddress)
{
    (void)join(1, 0x0A000001);
    (void)table.allocate_peer(2, platform::NetAddress{0x0A000001, 1});
    (void)table.allocate_peer(3, platform::NetAddress{0x0A000001, 2});
    (void)table.allocate_peer(4, platform::NetAddress{0x0A000009, 2});
    // Ports are ignored, and the joined player at the same address isn't counted.
    EXPECT_EQ(table.count_unjoined_slots(0x0A000001), 2);
    EXPECT_EQ(table.count_unjoined_slots(0x0A000009), 1);
}

TEST(PeerSendRate, FreshValuesGiveAThirtiethOfASecondAndFullPackets)
{
    Peer peer;
    EXPECT_EQ(peer.packet_size_average, 200);
    EXPECT_EQ(peer.bandwidth_limit, 100000);
    EXPECT_FLOAT_EQ(peer.send_interval, 1.0f / 30.0f);
    EXPECT_EQ(peer.packet_budget, 1350);

    struct Case {
        int32_t average;
        int32_t limit;
        float interval;
        int32_t budget;
    };
    // The average is in bits. The interval is (average / 8 + 300) / limit, held between a
    // thirtieth and a tenth of a second, and the budget is interval x limit, at most 1350. Where
    // 1.2 x the average packet is more than that budget, it becomes the budget (again at most
    // 1350) and the interval grows to match: 1350 / 3000 is 0.45.
    const Case cases[] = {
        {200, 3000, 0.1f, 300},  // (25 + 300) / 3000 is past 0.1
        {8000, 100000, 1.0f / 30.0f, 1350},
        {200, 10000, 1.0f / 30.0f, 333},  // 325 / 10000 is below a thirtieth
        {400, 10000, 0.035f, 350},        // 350 / 10000
        {16000, 3000, 0.45f, 1350},       // 1.2 x 2000 bytes, clamped, stretches the interval
    };
    for (const Case& c : cases) {
        peer.packet_size_average = c.average;
        peer.bandwidth_limit = c.limit;
        peer.update_send_interval();
        EXPECT_NEAR(peer.send_interval, c.interval, 1e-6f) << c.average << " " << c.limit;
        // Fractions are cut off: 10000 / 30 gives 333.
        EXPECT_EQ(peer.packet_budget, c.budget) << c.average << " " << c.limit;
    }
}

TEST(PeerPlayer, NamesAndItemChoices)
{
    Peer peer;
    EXPECT_EQ(peer.name, "UNASSIGNED");
    peer.name = "Real";
    peer.alias = "Shown";
    peer.use_alias = true;
    // True asks for the real name even while the alias is in use.
    EXPECT_EQ(peer.display_name(true), "Real");
    EXPECT_EQ(peer.display_name(false), "Shown");
    peer.unique_id = 0xABCDEF123456ull;
    // The low 24 bits of the id.
    EXPECT_EQ(peer.unique_id_24(), 0x123456);
    // Indexes run from 0 to 9. Outside them a set is refused and a read gives -1, the same as for
    // a choice not made.
    EXPECT_TRUE(peer.set_item_choice(9, 412));
    EXPECT_FALSE(peer.set_item_choice(10, 1));
    EXPECT_FALSE(peer.set_item_choice(-1, 1));
    EXPECT_EQ(peer.item_choice(9), 412);
    EXPECT_EQ(peer.item_choice(0), -1);
    EXPECT_EQ(peer.item_choice(10), -1);
    peer.reset_player_data();
    EXPECT_EQ(peer.item_choice(9), -1);
    peer.reset();
    EXPECT_EQ(peer.name, "UNASSIGNED");
    EXPECT_FALSE(peer.use_alias);
}

}  // namespace

}  // namespace zyn::wire
