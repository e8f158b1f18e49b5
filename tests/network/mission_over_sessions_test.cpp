// A server's mission and a client's over real sessions: agents the server
// spawns (riders with their horses) and objects it adds arrive in the
// client's mission under the same ids, with the same troops, teams and
// places; a player who joins later gets them in the join's full state. The
// server's mission is its own record; the client's is the program's one,
// over a floor both sides stand their agents on.

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include <cmath>
#include <memory>
#include <vector>

#include "core/context/game_context.h"
#include "mission/mission.h"
#include "mission/mission_network.h"
#include "mission/scene_floor.h"
#include "network/session_mission_network.h"
#include "network/session_world.h"
#include "scene/physics/physics_bridge.h"
#include "scene/scene.h"
#include "script/items/item_kind.h"
#include "script/record_fixture.h"
#include "script/records/troop.h"
#include "support/seam_guard.h"
#include "wire/network_clock_fixture.h"

namespace zyn::network {
namespace {

// Item kinds are numbered by their place in the list SetUp hands to load_item_kinds, and troops by
// their place in its troop text, so these constants and that order must change together.
constexpr int32_t kSword = 0;
constexpr int32_t kHorse = 1;
constexpr int32_t kArrows = 2;
constexpr int32_t kFootman = 0;
constexpr int32_t kRider = 1;
// spawn_soldiers makes numbers 1 and 4 riders (i % 3 == 1), so six soldiers bring two horses;
// another count here may also change the 2 that expect_same_agents adds.
constexpr int32_t kSoldiers = 6;
constexpr uint64_t kHeroKeepingEquipment = 0x10 | 0x1000;

// Server and client share one process and one game_context, so the network mode is switched to
// hosted_server around the spawns and events sent for the server, then back to client. The
// missions stay apart because the server's is a member and the client's is the one
// mission::mission() returns.
class MissionOverSessionsTest : public script::RecordTest, public ::testing::WithParamInterface<WorldTransport> {
protected:
    void SetUp() override
    {
        script::RecordTest::SetUp();
        script::ItemText sword;
        sword.id = "itm_sword";
        sword.flags = script::kItemTypeOneHanded;
        script::ItemText horse;
        horse.id = "itm_horse";
        horse.flags = script::kItemTypeHorse;
        horse.hit_points = 90;
        script::ItemText arrows;
        arrows.id = "itm_arrows";
        arrows.flags = script::kItemTypeArrows;
        arrows.max_ammo = 30;
        load_item_kinds({sword, horse, arrows});
        script::TroopText footman;
        footman.id = "trp_footman";
        footman.inventory = {{kSword, 0}};
        script::TroopText rider;
        rider.id = "trp_rider";
        rider.inventory = {{kSword, 0}, {kHorse, 0}};
        load_troops(footman.text() + rider.text(), 2);
        script::get_troop(kFootman).equipment[0] = script::ItemSlot(kSword, 0);
        script::get_troop(kRider).equipment[0] = script::ItemSlot(kSword, 0);
        // Riders are heroes who keep the horse they were given.
        script::get_troop(kRider).flags |= kHeroKeepingEquipment;
        script::get_troop(kRider).hit_points = 40.0f;
        script::get_troop(kRider).equipment[script::kEquipmentHorse] = script::ItemSlot(kHorse);

        // client_mission() dereferences mission::mission(), so the mission must exist before its
        // scene can be set. The floor spans -100 to 100, well inside the physics world's -200 to
        // 200.
        mission::mission_holder().create_mission();
        scene::physics_bridge().start();
        ASSERT_TRUE(scene::physics_bridge().create_world(core::Vec4{-200, -200, -200, 0}, core::Vec4{200, 200, 200, 0}));
        client_mission().scene = std::make_unique<scene::Scene>();
        mission::add_scene_floor(*client_mission().scene, -100.0f, -100.0f, 100.0f, 100.0f, 0.0f);

        // client_game is constructed without a mission, as this fixture's is made only by
        // create_mission above; it gets it here, before a session plays it.
        client_game.set_mission(mission::mission());
        client_game.set_event_widths(SessionWorld::settings(core::NetworkMode::client).events.widths);
        server_game.set_event_widths(SessionWorld::settings(core::NetworkMode::hosted_server).events.widths);
    }
    void TearDown() override
    {
        // The sessions are members and still exist here, so the client's game lets go of the
        // mission before it is cleared and destroyed. The network mode is process-wide and goes
        // back to single_player for the tests that follow.
        client_game.set_mission(nullptr);
        client_mission().clear();
        mission::mission_holder().destroy_mission();
        scene::physics_bridge().shut_down();
        core::game_context().network_mode = core::NetworkMode::single_player;
        script::RecordTest::TearDown();
    }

    static mission::Mission& client_mission() { return *mission::mission(); }

    // The server's world: its session plays the server's mission.
    void start_world()
    {
        world.start_server(SessionWorld::settings(core::NetworkMode::hosted_server), &server_game);
        world.server->set_player_limits(kWorldPlayerLimit, kWorldPlayerLimit);
        server_network = std::make_unique<SessionMissionNetwork>(world.server.get(), &server_mission);
    }
    int32_t join(const char* name, MissionNetworkGame& game)
    {
        const int32_t index = world.add_client(name, core::EngineString(), SessionWorld::settings(core::NetworkMode::client),
                                               0, &game);
        // A failed join is reported with EXPECT because gtest's ASSERT cannot be used in a
        // function that returns a value. The index names the client in this world;
        // world.server_slot_of turns it into the server's slot.
        EXPECT_TRUE(world.run_until([&] { return world.client(index).has_joined(); }));
        return index;
    }

    // Soldiers in a row, riders among them, spawned by the server's mission.
    void spawn_soldiers()
    {
        // Through this guard the mission network is the server's session while the spawns are
        // made, and the mode makes the process act as the host.
        test_support::SeamGuard<mission::MissionNetwork> sending{mission::mission_network_seam(), server_network.get()};
        core::game_context().network_mode = core::NetworkMode::hosted_server;
        for (int32_t i = 0; i < kSoldiers; ++i) {
            mission::SpawnRequest request;
            request.frame.set_identity();
            // Each soldier stands somewhere else, so an agent that arrived under another's id
            // would fail the position check: number 1 is at (-12.7, 12.75), number 5 at (16.5,
            // 2.75).
            request.frame.origin = core::Vec4{-20.0f + 7.3f * static_cast<float>(i), 15.25f - 2.5f * static_cast<float>(i), 0.0f, 0.0f};
            request.troop = i % 3 == 1 ? kRider : kFootman;
            request.team = i % 2;
            request.command_group = i % 2;
            request.party_member = 100 + i;
            ASSERT_GE(server_mission.spawn_agent_with_horse(request), 0);
        }
        core::Position frame;
        frame.set_identity();
        frame.origin = core::Vec4{4.5f, -6.25f, 0.0f, 0.0f};
        // The count of 9 differs from the kind's max_ammo of 30, so the later check of value tells
        // the sent count from a full stack.
        dropped = server_mission.spawn_mission_object(mission::kObjectDroppedItem, kArrows, 9, frame, -1, 30.0f);
        ASSERT_GE(dropped, 0);
        core::game_context().network_mode = core::NetworkMode::client;
    }

    // Runs frames until the client's mission holds every agent of the server's.
    bool mirrored(mission::Mission& client)
    {
        return world.run_until([&] {
            // next_live_index moves id itself, so the loop has no assignment. One agent the client
            // lacks ends this round and run_until goes on; only liveness is looked at here, the
            // contents are left to expect_same_agents.
            for (int32_t id = server_mission.agent_pool.first_live_index(); id < server_mission.agent_pool.count_in_use();
                 server_mission.agent_pool.next_live_index(id))
                if (!client.is_live_agent(id)) return false;
            return client.is_live_mission_object(dropped);
        });
    }

    void expect_same_agents(mission::Mission& client)
    {
        int32_t agents = 0;
        int32_t horses = 0;
        for (int32_t id = server_mission.agent_pool.first_live_index(); id < server_mission.agent_pool.count_in_use();
             server_mission.agent_pool.next_live_index(id)) {
            ++agents;
            const mission::Agent& sent = server_mission.get_agent(id);
            ASSERT_TRUE(client.is_live_agent(id)) << id;
            const mission::Agent& got = client.get_agent(id);
            EXPECT_EQ(got.kind, sent.kind) << id;
            EXPECT_EQ(got.troop, sent.troop) << id;
            EXPECT_EQ(got.team, sent.team) << id;
            EXPECT_EQ(got.rider, sent.rider) << id;
            EXPECT_EQ(got.mount, sent.mount) << id;
            EXPECT_NEAR(got.position.x, sent.position.x, 0.01f) << id;
            EXPECT_NEAR(got.position.y, sent.position.y, 0.01f) << id;
            EXPECT_NEAR(got.position.z, sent.position.z, 0.01f) << id;
            horses += sent.kind == mission::kAgentHorse ? 1 : 0;
        }
        // Six soldiers and the horses of numbers 1 and 4 make 8 agents. Without the counts, a
        // server pool with no agents would leave the loop nothing to compare and the check would
        // pass.
        EXPECT_EQ(agents, kSoldiers + 2);
        EXPECT_EQ(horses, 2) << "the riders came with their horses";
        ASSERT_TRUE(client.is_live_mission_object(dropped));
        EXPECT_EQ(client.get_mission_object(dropped).kind, kArrows);
        EXPECT_EQ(client.get_mission_object(dropped).value, 9);
        EXPECT_TRUE(client.get_mission_object(dropped).timed);
    }

    // The sessions go first, then the games they play, then the missions.
    FixtureSites sites;
    wire::DrivenNetworkClock clock;
    mission::Mission server_mission;
    MissionNetworkGame server_game{&server_mission};
    MissionNetworkGame client_game;
    SessionWorld world{GetParam()};
    // Declared after world, so it is destroyed before the server session it points at; null until
    // start_world.
    std::unique_ptr<SessionMissionNetwork> server_network;
    int32_t dropped = -1;
};

TEST_P(MissionOverSessionsTest, TheServersSpawnedAgentsAndObjectsArriveInTheClientsMission)
{
    // The client joins while the server's mission is still empty, so the agents and the dropped
    // object must reach it as they are spawned, not through the join.
    start_world();
    core::game_context().network_mode = core::NetworkMode::client;
    (void)join("Alice", client_game);
    spawn_soldiers();
    ASSERT_TRUE(mirrored(client_mission()));
    expect_same_agents(client_mission());
}

TEST_P(MissionOverSessionsTest, APlayerWhoJoinsLaterGetsTheMissionInTheFullState)
{
    start_world();
    // No client has joined during these spawns, so the join alone can bring them over.
    // spawn_soldiers also leaves the mode at client, which is why this test does not set it before
    // joining.
    spawn_soldiers();
    (void)join("Bob", client_game);
    ASSERT_TRUE(mirrored(client_mission()));
    expect_same_agents(client_mission());
}

// A client's shot counter reaches the server's copy of its draws only
// near the server's own count; the ping a hit's block timing uses is the
// one the server measured, within 0..1000 ms.
TEST_P(MissionOverSessionsTest, TheServerKeepsItsOwnDrawsAndPingsForAPlayer)
{
    start_world();
    core::game_context().network_mode = core::NetworkMode::client;
    const int32_t alice = join("Alice", client_game);
    const int32_t slot = world.server_slot_of(alice);
    ASSERT_GT(slot, 0);
    const auto server_counter = [&] {
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        return world.server->peers().peer_at(slot).random_sequence.counter;
    };
    const int32_t own = server_counter();
    struct Case {
        const char* name;
        int32_t offset;
        bool taken;
    };
    // The cases build on one another, table wrap aside: own + 3 is taken, own + 303 is refused and
    // leaves own + 3, then two back gives own + 1.
    const Case cases[] = {{"three draws ahead", 3, true}, {"far ahead", 300, false}, {"two behind", -2, true}};
    int32_t expected = own;
    for (const Case& c : cases) {
        // Adding the table size first keeps the remainder from going negative: with expected at 1
        // and an offset of -2 the report is kRandomTableSize - 1.
        const int32_t reported = (expected + c.offset + mission::kRandomTableSize) % mission::kRandomTableSize;
        world.client(alice).session->send_release_request(reported);
        // The condition never holds, so the run uses up its whole allowance of 10. A refused
        // report changes nothing that could be waited for, so both outcomes get the same fixed
        // time.
        world.run_until([] { return false; }, 10);
        if (c.taken) expected = reported;
        EXPECT_EQ(server_counter(), expected) << c.name;
    }

    struct PingCase {
        int16_t measured;
        int32_t used;
    };
    // The ping is written straight into the server's peer, then read through the mission network:
    // 80 passes unchanged, 1500 comes down to 1000 and -5 up to 0.
    for (const PingCase& c : {PingCase{80, 80}, PingCase{1500, 1000}, PingCase{-5, 0}}) {
        {
            std::lock_guard<std::recursive_mutex> hold(world.server->lock());
            world.server->peers().peer_at(slot).ping = c.measured;
        }
        EXPECT_EQ(server_network->player_ping(slot), c.used) << c.measured;
    }
    EXPECT_EQ(server_network->player_ping(kWorldPlayerLimit + 3), 0) << "no such player";
}

// Script operations on agents: a factor a script changed on the server
// reaches the client's copy of the agent, clamped into the event's field; an
// event naming no agent of the client's mission or no factor it keeps is dropped.
TEST_P(MissionOverSessionsTest, AgentFactorsChangedOnTheServerReachTheClientsAgent)
{
    start_world();
    core::game_context().network_mode = core::NetworkMode::client;
    (void)join("Alice", client_game);
    spawn_soldiers();
    ASSERT_TRUE(mirrored(client_mission()));
    const int32_t agent = server_mission.agent_pool.first_live_index();
    struct Case {
        const char* what;
        int32_t agent;
        int32_t factor;
        float value;
        int32_t slot;    // the factor of the client's agent that changes; -1 none
        float arrived;
    };
    // Factors 0 to 3 each map to a factor of the client's agent; number 3 is sent as 40 and
    // arrives as 10. The last two rows must leave that agent's factors as they were.
    const Case cases[] = {
        {"accuracy", agent, 0, 2.5f, mission::kFactorRangedAccuracy, 2.5f},
        {"speed", agent, 1, 0.8f, mission::kFactorMovementSpeed, 0.8f},
        {"reload", agent, 2, 1.5f, mission::kFactorReloadSpeed, 1.5f},
        {"prop-use time, clamped", agent, 3, 40.0f, mission::kFactorPropUseTime, 10.0f},
        {"a factor clients do not keep", agent, 4, 3.0f, -1, 0.0f},
        {"no such agent on the server", 900, 1, 3.0f, -1, 0.0f},
    };
    for (const Case& c : cases) {
        const std::array<float, mission::kAgentFactorCount> before = client_mission().get_agent(agent).factors;
        {
            test_support::SeamGuard<mission::MissionNetwork> sending{mission::mission_network_seam(), server_network.get()};
            core::game_context().network_mode = core::NetworkMode::hosted_server;
            mission::MissionEvent event;
            // The event is sent by hand and the server's own agent is left alone. The factor's
            // number travels in value and its amount in strength.
            event.kind = mission::MissionEventKind::agent_factor;
            event.agent = c.agent;
            event.value = c.factor;
            event.strength = c.value;
            mission::mission_network().send_event(event);
            core::game_context().network_mode = core::NetworkMode::client;
        }
        mission::Agent& copy = client_mission().get_agent(agent);
        // A dropped event gives no sign of itself, so the frames simply run their allowance;
        // continue also keeps the -1 from being used as an index below.
        if (c.slot < 0) {
            world.run_until([] { return false; }, 10);
            EXPECT_EQ(copy.factors, before) << c.what;
            continue;
        }
        EXPECT_TRUE(world.run_until([&] { return std::abs(copy.factors[static_cast<size_t>(c.slot)] - c.arrived) < 0.01f; }))
            << c.what;
    }
}

// Runs each test above once over memory and once over UDP. The returned name becomes part of the
// test's name, where gtest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Transports, MissionOverSessionsTest, ::testing::Values(WorldTransport::memory, WorldTransport::udp),
                         [](const ::testing::TestParamInfo<WorldTransport>& info) {
                             return info.param == WorldTransport::memory ? "link" : "udp";
                         });

}  // namespace
}  // namespace zyn::network
