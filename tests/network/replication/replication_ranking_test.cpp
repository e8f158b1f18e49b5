// The server's choice of replicated values for each client packet: which
// values, in which order, in which bytes. Each scenario below was run on the
// ranking that scanned every entry for every client, and the digest of every
// datagram the server sent was recorded; the ranking that only looks at what
// changed since a client's acknowledgements must put the very same bytes on
// the wire. (The digests were taken again when the players' connection
// values, which the join replies carry, came to be drawn from the table's
// own source: with the values drawn as before, the bytes were the recorded
// ones.)

#include <gtest/gtest.h>

#include <cmath>

#include "core/random/crt_random.h"
#include "network/session_world.h"
#include "wire/network_clock_fixture.h"

namespace zyn::network {
namespace {

constexpr int32_t kClients = 4;
constexpr int32_t kAgents = 60;  // more changed values than one packet carries
constexpr int32_t kPlayFrames = 80;
constexpr int32_t kLateJoinFrame = 30;
constexpr uint32_t kSeed = 777;
constexpr uint32_t kCrtState = 31;

enum class Changes : uint8_t { none, some, all };

struct Case {
    const char* name;
    Changes changes;
    double loss;      // share of datagrams lost both ways while playing
    bool late_join;   // a fifth client joins in the middle of play
    uint64_t digest;  // of every datagram the server sent
    size_t datagrams;
};

uint64_t fold(uint64_t hash, uint8_t byte)
{
    constexpr uint64_t kPrime = 0x100000001b3ull;
    return (hash ^ byte) * kPrime;
}

void change_agents(SessionWorld& world, Changes changes, int32_t frame)
{
    if (changes == Changes::none)
        return;
    for (int32_t agent = 0; agent < kAgents; ++agent) {
        if (changes == Changes::some && agent % 7 != frame % 7)
            continue;
        const float t = static_cast<float>(frame) * 0.05f + static_cast<float>(agent);
        world.server->set_replicated_vector(agent, core::Vec3(std::fmod(t, 20.0f), std::fmod(t * 0.5f, 20.0f), 0.0f));
        world.server->set_replicated_float(agent, 6, std::sin(t));
        if (changes != Changes::all)
            continue;
        world.server->set_replicated_float(agent, 7, 0.1f * std::cos(t));
        world.server->set_replicated_float(agent, 2, std::fmod(t, 3.0f));
        world.server->set_replicated_int(agent, 13, (frame + agent) % 50);
        world.server->set_replicated_int(agent, 14, frame * 1000 + agent);
        world.server->set_replicated_int(agent, 28, (frame / 5 + agent) % 2);
    }
}

// The digest and count of every datagram the server sent in the scenario.
std::pair<uint64_t, size_t> run_scenario(const Case& c)
{
    wire::drive_network_clock(1000.0);
    FixtureSites sites;
    SessionWorld world(WorldTransport::memory, 9);
    // After the world's mission was made (making one draws), so the sessions
    // draw what they drew when the digests were recorded.
    core::crt_set_rand_state(kCrtState);
    world.random_seed = kSeed;
    world.start_server();
    // The recorded bytes come from agents whose every field is chosen here,
    // zeros included, which no mission's agents give: a server without one.
    world.server->mission_side().set_mission(nullptr);
    world.server->set_player_limits(kWorldPlayerLimit, kWorldPlayerLimit);
    const char* names[kClients] = {"Ann", "Ben", "Cid", "Dee"};
    for (const char* name : names)
        world.add_client(name);
    world.run_until([&] {
        for (int32_t i = 0; i < kClients; ++i)
            if (!world.client(i).has_joined())
                return false;
        return true;
    });
    for (int32_t agent = 0; agent < kAgents; ++agent) {
        AgentSnapshot snapshot;
        snapshot.live = snapshot.alive = true;
        snapshot.position = core::Vec3(static_cast<float>(agent % 10) * 4.0f, static_cast<float>(agent / 10) * 4.0f,
                                       0.0f);
        snapshot.facing = core::Vec3(0.0f, 1.0f, 0.0f);
        world.server->mission_side().agents_without_mission.push_back(snapshot);
        world.server->set_replicated_vector(agent, core::Vec3(1.0f, 1.0f, 0.0f));
    }
    for (int32_t i = 0; i < kClients; ++i)
        world.server->set_player_agent(world.server_slot_of(i), i * 3);
    if (c.loss > 0.0)
        world.link()->set_fault_rates(platform::LinkFaultRates{c.loss, 0.0, 0.0});
    for (int32_t frame = 0; frame < kPlayFrames; ++frame) {
        if (c.late_join && frame == kLateJoinFrame)
            world.add_client("Gil");
        change_agents(world, c.changes, frame);
        world.frame();
    }
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const std::vector<uint8_t>& datagram : world.server_tap->sent) {
        for (int32_t shift = 0; shift < 32; shift += 8)
            hash = fold(hash, static_cast<uint8_t>(datagram.size() >> shift));
        for (uint8_t byte : datagram)
            hash = fold(hash, byte);
    }
    const size_t count = world.server_tap->sent.size();
    wire::release_network_clock();
    return {hash, count};
}

TEST(ReplicationRankingTest, PacketsKeepTheBytesOfTheFullScanRanking)
{
    const Case cases[] = {
        {"no change", Changes::none, 0.0, false, 1436378262665027762ull, 344},
        {"some changed", Changes::some, 0.0, false, 17260480925073276553ull, 344},
        {"all changed", Changes::all, 0.0, false, 13145648300273569945ull, 344},
        {"acknowledgements lost", Changes::all, 0.3, false, 10177781920388790547ull, 344},
        {"a client joins late", Changes::some, 0.0, true, 14731607567108872513ull, 393},
        {"late join, losses, all changed", Changes::all, 0.15, true, 5463900233493680099ull, 393},
    };
    const uint32_t saved = core::crt_rand_state();
    for (const Case& c : cases) {
        const auto [digest, datagrams] = run_scenario(c);
        EXPECT_EQ(digest, c.digest) << c.name;
        EXPECT_EQ(datagrams, c.datagrams) << c.name;
    }
    core::crt_set_rand_state(saved);
}

}  // namespace
}  // namespace zyn::network
