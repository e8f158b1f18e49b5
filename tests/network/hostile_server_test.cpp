// A server that names player slots and teams the client does not have:
// each such event is read whole and ignored, nothing outside the client's
// tables is touched, the connection stays up and the events behind it in
// the same packets still arrive.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "network/network_clock_fixture.h"
#include "network/session_world.h"

namespace zyn::network {
namespace {

// Sends a joined client events whose slot or team number lies outside its tables, and checks that
// they leave it as it was. Each row is built with the ordinary event builder and queued together
// with a valid agent_leap, whose arrival shows that the reader ended the bad event at the right
// bit. After each pair the test looks at the connection, the peer table and the two team records.
struct Case {
    const char* what;
    ServerEvent type;
    std::vector<int64_t> values;
};

TEST(HostileServerTest, EventsNamingSlotsOrTeamsBeyondTheTablesAreIgnored)
{
    // Clock and sites are declared before the world, so they are destroyed after it and outlast
    // the sessions.
    DrivenNetworkClock clock;
    FixtureSites sites;
    SessionWorld world(WorldTransport::memory);
    world.start_server();
    world.server->set_player_limits(kWorldPlayerLimit, kWorldPlayerLimit);
    const int32_t alice = world.add_client("Alice");
    ASSERT_TRUE(world.run_until([&] { return world.client(alice).has_joined(); }));
    // Lets what follows the join settle before the first row is sent.
    world.run_until([] { return false; }, 10);
    const int32_t alice_slot = world.server_slot_of(alice);
    const int32_t beyond = kWorldPlayerLimit + 7;  // fits the player width, names no slot

    const Case cases[] = {
        {"player_joined", ServerEvent::player_joined, {beyond, 1, 7, 1, 2, 3, 4, 0, 3}},
        {"player_stats", ServerEvent::player_stats, {beyond, 5, 6}},
        {"player_team", ServerEvent::player_team, {beyond, 1}},
        {"player_troop", ServerEvent::player_troop, {beyond, 4}},
        {"player_left", ServerEvent::player_left, {beyond}},
        {"player_agent", ServerEvent::player_agent, {beyond, 3}},
        {"team_info of team 5 of 4", ServerEvent::team_info, {5, 3, 10, 20, 30, 40}},
    };
    // Counts the leaps sent so far. The client's list of event types keeps growing, so after the
    // third row it must hold exactly three.
    int32_t marker = 0;
    for (const Case& c : cases) {
        EventValues hostile;
        hostile.type = static_cast<uint16_t>(c.type);
        for (int64_t value : c.values) hostile.add_int(value);
        // Set for every row, whether or not its event carries text; Alice's own name is checked
        // below.
        hostile.text = "Mallory";
        NetworkEvent event;
        ASSERT_TRUE(build_event_from_values(EventDirection::server_to_client, hostile, world.server->settings().events, event)) << c.what;
        EventValues leap;
        leap.type = static_cast<uint16_t>(ServerEvent::agent_leap);
        leap.add_int(++marker);
        NetworkEvent behind;
        ASSERT_TRUE(build_event_from_values(EventDirection::server_to_client, leap, world.server->settings().events, behind));
        {
            // Both events are queued under one hold of the lock, so nothing else can be queued
            // between them.
            std::lock_guard<std::recursive_mutex> hold(world.server->lock());
            world.server->peers().send_event(alice_slot, event);
            world.server->peers().send_event(alice_slot, behind);
        }
        world.run_until([] { return false; }, 8);

        EXPECT_EQ(world.client(alice).session->last_status(), 0) << c.what;
        EXPECT_TRUE(world.client(alice).has_joined()) << c.what;
        const std::vector<int32_t> types = world.client(alice).game->server_event_types();
        EXPECT_EQ(std::count(types.begin(), types.end(), static_cast<int32_t>(ServerEvent::agent_leap)), marker)
            << "the event behind " << c.what << " arrived";
        std::lock_guard<std::recursive_mutex> hold(world.client(alice).session->lock());
        const PeerTable& peers = world.client(alice).session->peers();
        // The table must not have grown to make room for the slot named.
        EXPECT_EQ(peers.slot_count(), kWorldPlayerLimit) << c.what;
        EXPECT_EQ(peers.peer_at(alice_slot).name, "Alice") << c.what;
        EXPECT_EQ(world.client(alice).session->team_record(0).faction, 1) << c.what;
        EXPECT_EQ(world.client(alice).session->team_record(1).faction, 2) << c.what;
    }
}

}  // namespace
}  // namespace zyn::network
