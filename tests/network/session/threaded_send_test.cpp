// The server's packets to its clients are built on the task pool when
// threaded networking is on: the same scenario, run once with the pool's
// threads building them and once one after the other on the main thread,
// puts the same bytes on the wire. So does every lane ceiling: the packet
// builds on AVX-512, on AVX2 and on four lanes write the same datagrams.

#include <gtest/gtest.h>

#include <cmath>

#include "core/random/crt_random.h"
#include "core/tasks/task_pool.h"
#include "network/memory/vector_lanes.h"
#include "network/session_world.h"
#include "wire/network_clock_fixture.h"

namespace zyn::network {
namespace {

constexpr int32_t kClients = 6;
constexpr int32_t kMostClients = kWorldPlayerLimit - 1;
constexpr int32_t kPlayFrames = 90;
constexpr uint32_t kSeed = 4242;
constexpr uint32_t kCrtState = 99;

// Every datagram the server sent while the clients (six by default) joined
// and their agents ran about, and how many of its sends were built on the
// task pool.
std::vector<std::vector<uint8_t>> run_scenario(bool threaded, int32_t& pooled_sends, int32_t clients = kClients)
{
    wire::drive_network_clock(1000.0);
    core::crt_set_rand_state(kCrtState);
    FixtureSites sites;
    SessionWorld world(WorldTransport::memory, 5);
    world.random_seed = kSeed;
    SessionSettings settings = SessionWorld::settings(core::NetworkMode::hosted_server);
    settings.threaded_send = threaded;
    world.start_server(settings);
    world.server->set_player_limits(kWorldPlayerLimit, kWorldPlayerLimit);
    const char* names[kMostClients] = {"Ann", "Ben", "Cid", "Dee", "Eli", "Fay", "Gus", "Hal",
                                       "Ida", "Jon", "Kit", "Lev", "Max", "Ned", "Oda"};
    for (int32_t i = 0; i < clients; ++i)
        world.add_client(names[i]);
    world.run_until([&] {
        for (int32_t i = 0; i < clients; ++i)
            if (!world.client(i).has_joined())
                return false;
        return true;
    });
    for (int32_t agent = 0; agent < 2 * clients; ++agent)
        world.place_agent(agent, core::Vec3(static_cast<float>(agent) * 3.0f, 5.0f, 0.0f));
    for (int32_t i = 0; i < clients; ++i)
        world.server->set_player_agent(world.server_slot_of(i), i);
    for (int32_t frame = 0; frame < kPlayFrames; ++frame) {
        for (int32_t agent = 0; agent < 2 * clients; ++agent) {
            const float step = static_cast<float>(frame) * 0.01f;
            world.server->set_replicated_vector(agent,
                                                core::Vec3(0.1f + step * static_cast<float>(agent % 3), 0.05f, 0.0f));
            world.server->set_replicated_float(agent, 6, std::sin(step + static_cast<float>(agent)));
            world.server_mission.get_agent(agent).team = (frame / 30 + agent) % 2;
        }
        world.frame();
    }
    std::vector<std::vector<uint8_t>> sent = world.server_tap->sent;
    pooled_sends = world.server->pooled_sends();
    wire::release_network_clock();
    return sent;
}

TEST(ThreadedSendTest, TheTaskPoolBuildsTheSameBytesAsTheMainThread)
{
    const uint32_t saved = core::crt_rand_state();
    int32_t pooled = 0;
    core::task_pool().start(4);
    const std::vector<std::vector<uint8_t>> threaded = run_scenario(true, pooled);
    core::task_pool().start(0);
    EXPECT_GT(pooled, kPlayFrames) << "the pool built them";
    const std::vector<std::vector<uint8_t>> serial = run_scenario(false, pooled);
    EXPECT_EQ(pooled, 0);
    core::crt_set_rand_state(saved);
    ASSERT_GT(serial.size(), static_cast<size_t>(kClients * kPlayFrames / 2)) << "every client got its packets";
    ASSERT_EQ(threaded.size(), serial.size());
    for (size_t i = 0; i < serial.size(); ++i)
        ASSERT_EQ(threaded[i], serial[i]) << "datagram " << i;
}

// Each ceiling up to what this processor runs: every level's packet builds
// (choice, ranks, marks, section writing) give the bytes the four-lane
// builds give, for a server with as many clients as the world holds.
TEST(ThreadedSendTest, EveryLaneCeilingPutsTheSameBytesOnTheWire)
{
    const uint32_t saved = core::crt_rand_state();
    int32_t pooled = 0;
    set_lane_ceiling(LaneCeiling::four);
    const std::vector<std::vector<uint8_t>> four = run_scenario(false, pooled, kMostClients);
    ASSERT_GT(four.size(), static_cast<size_t>(kMostClients * kPlayFrames / 2)) << "every client got its packets";
    for (const LaneCeiling ceiling : {LaneCeiling::eight, LaneCeiling::masked}) {
        set_lane_ceiling(ceiling);
        const std::vector<std::vector<uint8_t>> wider = run_scenario(false, pooled, kMostClients);
        ASSERT_EQ(wider.size(), four.size()) << static_cast<int32_t>(ceiling);
        for (size_t i = 0; i < four.size(); ++i)
            ASSERT_EQ(wider[i], four[i]) << "datagram " << i << " under ceiling " << static_cast<int32_t>(ceiling);
    }
    set_lane_ceiling(LaneCeiling::masked);
    core::crt_set_rand_state(saved);
}

}  // namespace
}  // namespace zyn::network
