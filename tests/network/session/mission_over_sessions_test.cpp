// A server's mission and a client's over real sessions: agents the server
// spawns (riders with their horses) and objects it adds arrive in the
// client's mission under the same ids, with the same troops, teams and
// places; a player who joins later gets them in the join's full state. The
// server's mission is its own record; the client's is the program's one,
// over a floor both sides stand their agents on.

#include "core/math/math_constants.h"
#include "network/mission_over_sessions_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "config/battle_settings.h"
#include "mission/agent/combat/combat_controls.h"
#include "support/settings_guard.h"

namespace zyn::network {
namespace {

// Agent state: the server's agents walk and turn in scripted steps (each
// within its network cell) while the client's mission runs its frames; the
// client's agents follow the replicated places and headings to within the
// fields' hundredth.
TEST_P(MissionOverSessionsTest, TheClientsAgentsFollowTheServersAsTheyMove)
{
    start_world();
    core::game_context().network_mode = core::NetworkMode::client;
    (void)join("Alice");
    spawn_soldiers();
    ASSERT_TRUE(mirrored(client_mission()));
    constexpr int32_t kSteps = 5;
    const core::Vec3 step{0.07f, 0.04f, 0.0f};
    for (int32_t n = 0; n < kSteps; ++n) {
        {
            test_support::SeamGuard<mission::MissionNetwork> sending{mission::mission_network_seam(),
                                                                     server_network.get()};
            core::game_context().network_mode = core::NetworkMode::hosted_server;
            for (int32_t id = server_mission.agent_pool.first_live_index();
                 id < server_mission.agent_pool.count_in_use(); server_mission.agent_pool.next_live_index(id)) {
                mission::Agent& agent = server_mission.get_agent(id);
                if (agent.is_human() && agent.mount >= 0)
                    continue;  // a rider goes where its horse goes
                agent.position.x += step.x;
                agent.position.y += step.y;
                agent.replicate_position_cells();
                if (agent.kind == mission::kAgentHorse && server_mission.is_live_agent(agent.rider))
                    server_mission.get_agent(agent.rider).position = agent.position;
                agent.set_facing_yaw(agent.facing_yaw + 0.3f);
                agent.look.set_yaw(agent.facing_yaw);
                agent.replicate_look();
            }
            core::game_context().network_mode = core::NetworkMode::client;
        }
        world.run_until([] { return false; }, 3);
    }
    const auto followed = [&] {
        for (int32_t id = server_mission.agent_pool.first_live_index(); id < server_mission.agent_pool.count_in_use();
             server_mission.agent_pool.next_live_index(id)) {
            const mission::Agent& sent = server_mission.get_agent(id);
            const mission::Agent& got = client_mission().get_agent(id);
            if (std::fabs(got.position.x - sent.position.x) > 0.01f ||
                std::fabs(got.position.y - sent.position.y) > 0.01f)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(world.run_until(followed));
    for (int32_t id = server_mission.agent_pool.first_live_index(); id < server_mission.agent_pool.count_in_use();
         server_mission.agent_pool.next_live_index(id)) {
        const mission::Agent& sent = server_mission.get_agent(id);
        const mission::Agent& got = client_mission().get_agent(id);
        EXPECT_NEAR(got.position.x, sent.position.x, 0.01f) << id;
        EXPECT_NEAR(got.position.y, sent.position.y, 0.01f) << id;
        EXPECT_NEAR(got.position.z, sent.position.z, 0.01f) << id;
        if (sent.kind == mission::kAgentHorse) {
            EXPECT_NEAR(got.facing_yaw, sent.facing_yaw, 0.01f) << id;
        } else if (sent.mount < 0) {
            EXPECT_NEAR(got.look.yaw, sent.look.yaw, 0.01f) << id;
            const float drawn_x = got.position.x + got.visual_offset.x;
            EXPECT_LT(std::fabs(drawn_x - sent.position.x), kSteps * step.x + 0.02f)
                << id << ": drawn near, springing back";
        }
    }
}

// The player's own agent: the server hands it over (the client's mission
// makes it the player agent), the client predicts it, and the server's echo
// of where it stands corrects it; replicated values that name an agent the
// client does not have change nothing and are logged.
TEST_P(MissionOverSessionsTest, TheServersEchoCorrectsThePlayersOwnAgent)
{
    test_support::TempHome home;
    test_support::LogCapture log{home.path()};
    int32_t alice = -1;
    ASSERT_NO_FATAL_FAILURE(join_alice_playing_the_mission(alice));
    const int32_t own = hand_over_a_man_on_foot(alice);
    ASSERT_GE(own, 0);
    EXPECT_EQ(client_mission().get_agent(own).controller, mission::kControllerLocalPlayer);

    // The client's own records of the agent, then the server moves it elsewhere.
    for (int32_t frame = 0; frame < 3; ++frame) {
        client_mission().previous_clock = core::clock_ticks[core::kMissionClock];
        client_mission().record_player_state();
    }
    ASSERT_EQ(client_mission().player_state_ring.count, 3);
    mission::Agent& moved = server_mission.get_agent(own);
    moved.position.x += 0.43f;
    moved.position.y -= 0.27f;
    const auto corrected = [&] {
        const mission::Agent& got = client_mission().get_agent(own);
        return std::fabs(got.position.x - moved.position.x) <= 0.01f &&
               std::fabs(got.position.y - moved.position.y) <= 0.01f;
    };
    ASSERT_TRUE(world.run_until(corrected));
    EXPECT_NEAR(client_mission().get_agent(own).visual_offset.x, -0.43f, 0.02f) << "drawn from where it was";

    const int32_t absent = kMaxReplicatedAgents - 1;
    ASSERT_FALSE(client_mission().is_live_agent(absent));
    const core::Vec4 before = client_mission().get_agent(own).position;
    world.client(alice).session->mission_side().apply_agent_field(absent, 0,
                                                                  ReplicatedAgentValue{0, 0.0f,
                                                                                       core::Vec3(1.0f, 1.0f, 1.0f)});
    world.client(alice).session->mission_side().apply_agent_field(-5, 4, ReplicatedAgentValue{7, 0.0f, core::Vec3()});
    EXPECT_TRUE(log.logged("Synchronization error: replicated value 0 for agent " + std::to_string(absent) +
                           ", which is not in the mission"));
    EXPECT_TRUE(log.logged("Synchronization error: replicated value 4 for agent -5, which is not in the mission"));
    EXPECT_EQ(client_mission().get_agent(own).position.x, before.x);
}

// A network game's player may play any troop: the client's campaign takes
// the troop of the agent the server hands its player; the server's own
// campaign stays with its player's troop.
TEST_P(MissionOverSessionsTest, TheClientsCampaignPlaysTheTroopOfTheAgentItsPlayerIsHanded)
{
    int32_t alice = -1;
    ASSERT_NO_FATAL_FAILURE(join_alice_playing_the_mission(alice));
    client_mission().campaign.player_troop = -1;
    const int32_t servers_troop = server_mission.campaign.player_troop;
    const int32_t own = hand_over_a_man_on_foot(alice);
    ASSERT_GE(own, 0);
    EXPECT_EQ(client_mission().campaign.player_troop, server_mission.get_agent(own).troop);
    EXPECT_EQ(server_mission.campaign.player_troop, servers_troop) << "another player's agent";
}

// The player's controls: what the client's own agent is told to do and where
// it looks reach the player's agent on the server with the client's packets.
TEST_P(MissionOverSessionsTest, TheClientsControlsReachThePlayersAgentOnTheServer)
{
    // Held keys: walking left with the use key and the shield up.
    constexpr uint32_t kHeldKeys = mission::kInputLeft | mission::kInputUseProp | mission::kInputDefendHold;
    int32_t alice = -1;
    ASSERT_NO_FATAL_FAILURE(join_alice_playing_the_mission(alice));
    const int32_t own = hand_over_a_man_on_foot(alice);
    ASSERT_GE(own, 0);

    mission::Agent& mine = client_mission().get_agent(own);
    mine.action_controls = kHeldKeys;
    mine.look.set_yaw(1.2f);
    mine.set_look_pitch(-0.25f);
    const mission::Agent& theirs = server_mission.get_agent(own);
    const float yaw_before = theirs.look.yaw;
    const float offset_before = theirs.turn_offsets[1];
    ASSERT_TRUE(world.run_until([&] { return theirs.action_controls == kHeldKeys; })) << "the held keys are held there";
    EXPECT_NEAR(theirs.look.yaw, 1.2f, 1e-4f);
    EXPECT_NEAR(theirs.look.direction.z, -0.25f, 1e-5f);
    EXPECT_NEAR(theirs.turn_offsets[1] - offset_before, std::remainder(yaw_before - 1.2f, core::kTwoPi), 1e-4f)
        << "the turn goes into the look's offset";
    EXPECT_EQ(theirs.movement_controls, 0u) << "held keys are no commands";
    mine.action_controls = 0;
    EXPECT_TRUE(world.run_until([&] { return theirs.action_controls == 0; })) << "released keys are released there too";
}

TEST_P(MissionOverSessionsTest, AClientsCommandReachesItsAgentOnTheServerOnce)
{
    constexpr uint32_t kJumpAndKick = mission::kCommandJump | mission::kCommandKick;
    int32_t alice = -1;
    ASSERT_NO_FATAL_FAILURE(join_alice_playing_the_mission(alice));
    const int32_t own = hand_over_a_man_on_foot(alice);
    ASSERT_GE(own, 0);

    // The commands of one frame, as the player's keys give them.
    mission::Agent& mine = client_mission().get_agent(own);
    mine.movement_controls = kJumpAndKick;
    world.frame();
    mine.movement_controls = 0;
    mission::Agent& theirs = server_mission.get_agent(own);
    ASSERT_TRUE(world.run_until([&] { return theirs.movement_controls == kJumpAndKick; }));
    EXPECT_EQ(theirs.action_controls, 0u) << "commands are no held keys";
    // The server's step consumes the commands; the event that carried them
    // rides on until the server acknowledges it, but it is not applied again.
    theirs.movement_controls = 0;
    world.run_until([] { return false; }, 20);
    EXPECT_EQ(theirs.movement_controls, 0u);
}

// Commands that arrive in several events of one packet all reach the agent.
TEST_P(MissionOverSessionsTest, CommandsOfSeveralEventsInOnePacketAddUp)
{
    int32_t alice = -1;
    ASSERT_NO_FATAL_FAILURE(join_alice_playing_the_mission(alice));
    const int32_t own = hand_over_a_man_on_foot(alice);
    ASSERT_GE(own, 0);
    world.run_until([] { return false; }, 5);

    const uint32_t commands[] = {mission::kCommandJump, mission::kCommandKick};
    NetworkSession& client = *world.client(alice).session;
    {
        std::lock_guard<std::recursive_mutex> hold(client.lock());
        for (uint32_t command : commands) {
            EventValues values;
            values.type = static_cast<uint16_t>(ClientEvent::control_flags);
            values.add_int(command);
            wire::NetworkEvent event;
            ASSERT_TRUE(
                build_event_from_values(EventDirection::client_to_server, values, client.settings().events, event));
            client.peers().send_event(0, event);
        }
    }
    mission::Agent& theirs = server_mission.get_agent(own);
    EXPECT_TRUE(
        world.run_until([&] { return theirs.movement_controls == (mission::kCommandJump | mission::kCommandKick); },
                        30))
        << "commands there: " << theirs.movement_controls;
}

TEST_P(MissionOverSessionsTest, TheServersSpawnedAgentsAndObjectsArriveInTheClientsMission)
{
    start_world();
    core::game_context().network_mode = core::NetworkMode::client;
    (void)join("Alice");
    spawn_soldiers();
    ASSERT_TRUE(mirrored(client_mission()));
    expect_same_agents(client_mission());
}

TEST_P(MissionOverSessionsTest, APlayerWhoJoinsLaterGetsTheMissionInTheFullState)
{
    start_world();
    spawn_soldiers();
    (void)join("Bob");
    ASSERT_TRUE(mirrored(client_mission()));
    expect_same_agents(client_mission());
}

// What happens to the server's agents and missiles afterwards reaches the
// client's mission too: a man killed falls there, a man removed leaves it,
// an arrow that stuck in the ground ends there.
TEST_P(MissionOverSessionsTest, TheServersDeathsRemovalsAndMissileEndsReachTheClientsMission)
{
    start_world();
    core::game_context().network_mode = core::NetworkMode::client;
    (void)join("Alice");
    spawn_soldiers();
    ASSERT_TRUE(mirrored(client_mission()));

    std::vector<int32_t> footmen;
    for (int32_t id = server_mission.agent_pool.first_live_index(); id < server_mission.agent_pool.count_in_use();
         server_mission.agent_pool.next_live_index(id))
        if (server_mission.get_agent(id).troop == kFootman)
            footmen.push_back(id);
    ASSERT_GE(footmen.size(), 2u);
    const int32_t killed = footmen[0];
    const int32_t removed = footmen[1];
    int32_t arrow = -1;
    {
        test_support::SeamGuard<mission::MissionNetwork> sending{mission::mission_network_seam(), server_network.get()};
        core::game_context().network_mode = core::NetworkMode::hosted_server;
        server_mission.get_agent(killed).die(removed, 0);
        server_mission.remove_agent(removed, true);
        arrow = server_mission.shoot_missile(false, core::Vec4{0.0f, 0.0f, 1.5f, 0.0f},
                                             core::Vec4{0.0f, 1.0f, 0.0f, 0.0f}, script::ItemSlot(),
                                             script::ItemSlot(kArrows, 0), -1);
        ASSERT_GE(arrow, 0);
        core::game_context().network_mode = core::NetworkMode::client;
    }
    ASSERT_TRUE(world.run_until([&] { return client_mission().is_live_missile(arrow); }));
    {
        test_support::SeamGuard<mission::MissionNetwork> sending{mission::mission_network_seam(), server_network.get()};
        core::game_context().network_mode = core::NetworkMode::hosted_server;
        mission::Missile& flying = server_mission.get_missile(arrow);
        flying.state = mission::kMissileInScene;
        flying.stuck_frame.set_identity();
        flying.stuck_frame.origin = core::Vec4{0.0f, 12.0f, 0.0f, 0.0f};
        server_mission.send_missile_end(flying);
        core::game_context().network_mode = core::NetworkMode::client;
    }
    ASSERT_TRUE(world.run_until([&] {
        const mission::Mission& c = client_mission();
        return c.is_live_agent(killed) && !c.get_agent(killed).is_alive() && !c.is_live_agent(removed) &&
               !c.is_live_missile(arrow);
    }));
    EXPECT_FALSE(server_mission.get_agent(killed).is_alive());
    for (int32_t id = server_mission.agent_pool.first_live_index(); id < server_mission.agent_pool.count_in_use();
         server_mission.agent_pool.next_live_index(id)) {
        ASSERT_TRUE(client_mission().is_live_agent(id)) << id;
        EXPECT_EQ(client_mission().get_agent(id).is_alive(), server_mission.get_agent(id).is_alive()) << id;
    }
}

// A rider's cells follow its horse's on the server without a word to the
// clients. When the horse is killed under it, the thrown rider's dismount
// tells them, so the rider walking on from there stands where the server
// has it on the client too, not cells away.
TEST_P(MissionOverSessionsTest, ARiderThrownByItsKilledHorseWalksOnWhereTheServerHasIt)
{
    start_world();
    core::game_context().network_mode = core::NetworkMode::client;
    (void)join("Alice");
    spawn_soldiers();
    ASSERT_TRUE(mirrored(client_mission()));
    int32_t rider = -1;
    for (int32_t id = server_mission.agent_pool.first_live_index();
         id < server_mission.agent_pool.count_in_use() && rider < 0; server_mission.agent_pool.next_live_index(id))
        if (server_mission.get_agent(id).is_human() && server_mission.get_agent(id).mount >= 0)
            rider = id;
    ASSERT_GE(rider, 0);
    const int32_t horse = server_mission.get_agent(rider).mount;
    {
        test_support::SeamGuard<mission::MissionNetwork> sending{mission::mission_network_seam(), server_network.get()};
        core::game_context().network_mode = core::NetworkMode::hosted_server;
        // A death asks the program's mission about the agents it names.
        const ServerMissionTurn turn(server_mission);
        mission::Agent& carrier = server_mission.get_agent(horse);
        mission::Agent& carried = server_mission.get_agent(rider);
        // The horse carries its rider three cells on.
        for (int32_t step = 0; step < 6; ++step) {
            carrier.position.x += 10.0f;
            carrier.replicate_position_cells();
            carried.follow_mount();
        }
        carrier.die(-1, 0);
        ASSERT_EQ(carried.mount, -1) << "thrown";
        carried.position.x += 0.5f;
        carried.replicate_position_cells();
        core::game_context().network_mode = core::NetworkMode::client;
    }
    const mission::Agent& sent = server_mission.get_agent(rider);
    const auto walked_on = [&] {
        const mission::Agent& got = client_mission().get_agent(rider);
        return got.mount == -1 && std::fabs(got.position.x - sent.position.x) <= 0.01f &&
               std::fabs(got.position.y - sent.position.y) <= 0.01f;
    };
    EXPECT_TRUE(world.run_until(walked_on));
    const mission::Agent& got = client_mission().get_agent(rider);
    EXPECT_EQ(got.network_cell, sent.network_cell);
    EXPECT_NEAR(got.position.x, sent.position.x, 0.01f);
    EXPECT_FALSE(client_mission().get_agent(horse).is_alive());
    EXPECT_EQ(client_mission().get_agent(horse).rider, -1);
}

// A removed agent's replicated values: the server stops offering them and
// the client forgets what it had, so neither side sends or re-applies them
// (the re-application of a value older than a few seconds would otherwise
// name the gone agent, with a log line each time).
TEST_P(MissionOverSessionsTest, ARemovedAgentsReplicatedValuesAreNeitherSentNorAppliedAgain)
{
    test_support::TempHome home;
    test_support::LogCapture log{home.path()};
    int32_t alice = -1;
    ASSERT_NO_FATAL_FAILURE(join_alice_playing_the_mission(alice));
    NetworkSession& client_session = *world.client(alice).session;

    int32_t removed = -1;
    for (int32_t id = server_mission.agent_pool.first_live_index();
         id < server_mission.agent_pool.count_in_use() && removed < 0; server_mission.agent_pool.next_live_index(id))
        if (server_mission.get_agent(id).troop == kFootman)
            removed = id;
    ASSERT_GE(removed, 0);
    const size_t first = static_cast<size_t>(removed) * kAgentRowFields;
    const auto carried = [&] {
        std::lock_guard<std::recursive_mutex> hold(client_session.lock());
        const std::vector<IncomingEntry>& row = client_session.incoming_row(ReplicationRow::agents);
        return row.size() > first && row[first].sequence != 0;
    };
    {
        test_support::SeamGuard<mission::MissionNetwork> sending{mission::mission_network_seam(), server_network.get()};
        core::game_context().network_mode = core::NetworkMode::hosted_server;
        server_mission.get_agent(removed).position.x += 0.5f;
        server_mission.get_agent(removed).replicate_position_cells();
        core::game_context().network_mode = core::NetworkMode::client;
    }
    ASSERT_TRUE(world.run_until(carried)) << "the client holds a value of the agent before it leaves";
    {
        test_support::SeamGuard<mission::MissionNetwork> sending{mission::mission_network_seam(), server_network.get()};
        core::game_context().network_mode = core::NetworkMode::hosted_server;
        server_mission.remove_agent(removed, true);
        core::game_context().network_mode = core::NetworkMode::client;
    }
    ASSERT_TRUE(world.run_until([&] { return !client_mission().is_live_agent(removed); }));
    {
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        const std::vector<uint32_t>& versions = world.server->outgoing_rows().versions(ReplicationRow::agents);
        const std::vector<ReplicatedValue>& values = world.server->outgoing_rows().values(ReplicationRow::agents);
        ASSERT_GE(versions.size(), first + kAgentRowFields);
        for (int32_t field = 0; field < kAgentRowFields; ++field) {
            EXPECT_EQ(versions[first + static_cast<size_t>(field)], 0u) << "field " << field;
            EXPECT_EQ(values[first + static_cast<size_t>(field)], default_value(ReplicationRow::agents, field))
                << field;
        }
    }
    {
        std::lock_guard<std::recursive_mutex> hold(client_session.lock());
        const std::vector<IncomingEntry>& row = client_session.incoming_row(ReplicationRow::agents);
        ASSERT_GE(row.size(), first + kAgentRowFields);
        for (int32_t field = 0; field < kAgentRowFields; ++field) {
            EXPECT_EQ(row[first + static_cast<size_t>(field)].sequence, 0u) << "field " << field;
            EXPECT_EQ(row[first + static_cast<size_t>(field)].value, default_value(ReplicationRow::agents, field))
                << field;
        }
    }

    log.clear();
    constexpr int32_t kFramesPastEveryReapply = 150;  // 5 s at 30 frames a second
    world.run_until([] { return false; }, kFramesPastEveryReapply);
    const std::string gone = "for agent " + std::to_string(removed) + ",";
    for (const std::string& line : log.lines())
        EXPECT_EQ(line.find(gone), std::string::npos) << line;
}

// A client's shot counter reaches the server's copy of its draws only
// near the server's own count; the ping a hit's block timing uses is the
// one the server measured, within 0..1000 ms.
TEST_P(MissionOverSessionsTest, TheServerKeepsItsOwnDrawsAndPingsForAPlayer)
{
    start_world();
    core::game_context().network_mode = core::NetworkMode::client;
    const int32_t alice = join("Alice");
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
    const Case cases[] = {{"three draws ahead", 3, true}, {"far ahead", 300, false}, {"two behind", -2, true}};
    int32_t expected = own;
    for (const Case& c : cases) {
        const int32_t reported = (expected + c.offset + wire::kRandomTableSize) % wire::kRandomTableSize;
        world.client(alice).session->send_release_request(reported);
        world.run_until([] { return false; }, 10);
        if (c.taken)
            expected = reported;
        EXPECT_EQ(server_counter(), expected) << c.name;
    }

    struct PingCase {
        int16_t measured;
        int32_t used;
    };
    for (const PingCase& c : {PingCase{80, 80}, PingCase{1500, 1000}, PingCase{-5, 0}}) {
        {
            std::lock_guard<std::recursive_mutex> hold(world.server->lock());
            world.server->peers().peer_at(slot).ping = c.measured;
        }
        EXPECT_EQ(mission::NetworkPlayers(server_network->session_peers()).player_ping(slot), c.used) << c.measured;
    }
    EXPECT_EQ(mission::NetworkPlayers(server_network->session_peers()).player_ping(kWorldPlayerLimit + 3), 0)
        << "no such player";
}

// The mission reads a joined player from the session's own table on both
// ends: the server sees the player's slot, the client its own slot and its
// server's shot draws.
TEST_P(MissionOverSessionsTest, TheMissionReadsAJoinedPlayerFromEachSessionsTable)
{
    start_world();
    const int32_t alice = join("Alice");
    const int32_t slot = world.server_slot_of(alice);
    ASSERT_GT(slot, 0);
    const mission::NetworkPlayers server_side(server_network->session_peers());
    EXPECT_TRUE(server_side.is_peer_connected(slot));
    EXPECT_EQ(server_side.player_name(slot), "Alice");
    EXPECT_EQ(server_side.player_slot_count(), world.server->peers().slot_count());
    EXPECT_FALSE(server_side.is_peer_connected(slot + 1)) << "nobody else joined";

    SessionMissionNetwork client_network(world.client(alice).session.get(), &client_mission());
    const mission::NetworkPlayers client_side(client_network.session_peers());
    EXPECT_EQ(client_side.local_player(), slot);
    EXPECT_EQ(client_side.player_slot_count(), 0);
    EXPECT_EQ(client_side.player_name(slot), "Alice") << "its own slot, connected by the join reply";
    EXPECT_EQ(client_side.random_sequence(slot), &world.client(alice).session->peers().peer_at(0).random_sequence);

    // A player's agent released by the server's mission leaves its slot.
    {
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        world.server->peers().peer_at(slot).agent = 5;
    }
    server_side.release_player_agent(slot, 5);
    std::lock_guard<std::recursive_mutex> hold(world.server->lock());
    EXPECT_EQ(world.server->peers().peer_at(slot).agent, -1);
}

// Script operations on agents: a factor a script changed on the server
// reaches the client's copy of the agent, clamped into the event's field; an
// event naming no agent of the client's mission or no factor it keeps is dropped.
TEST_P(MissionOverSessionsTest, AgentFactorsChangedOnTheServerReachTheClientsAgent)
{
    start_world();
    core::game_context().network_mode = core::NetworkMode::client;
    (void)join("Alice");
    spawn_soldiers();
    ASSERT_TRUE(mirrored(client_mission()));
    const int32_t agent = server_mission.agent_pool.first_live_index();
    struct Case {
        const char* what;
        int32_t agent;
        int32_t factor;
        float value;
        int32_t slot;  // the factor of the client's agent that changes; -1 none
        float arrived;
    };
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
            test_support::SeamGuard<mission::MissionNetwork> sending{mission::mission_network_seam(),
                                                                     server_network.get()};
            core::game_context().network_mode = core::NetworkMode::hosted_server;
            mission::MissionEvent event;
            event.kind = mission::MissionEventKind::agent_factor;
            event.agent = c.agent;
            event.value = c.factor;
            event.strength = c.value;
            mission::mission_network().send_event(event);
            core::game_context().network_mode = core::NetworkMode::client;
        }
        mission::Agent& copy = client_mission().get_agent(agent);
        if (c.slot < 0) {
            world.run_until([] { return false; }, 10);
            EXPECT_EQ(copy.factors, before) << c.what;
            continue;
        }
        EXPECT_TRUE(world.run_until([&] {
            return std::abs(copy.factors[static_cast<size_t>(c.slot)] - c.arrived) < 0.01f;
        })) << c.what;
    }
}

// Scene prop events: a move, a turning animation and its stop that the
// server's scripts made reach the client's copy of the object; a hit on an
// object that is no scene prop there changes nothing.
TEST_P(MissionOverSessionsTest, PropMovesAndAnimationsFromTheServerReachTheClientsObject)
{
    start_world();
    core::game_context().network_mode = core::NetworkMode::client;
    (void)join("Alice");
    spawn_soldiers();
    ASSERT_TRUE(mirrored(client_mission()));
    const auto send = [this](mission::MissionEventKind kind, float x, float seconds, int32_t turn) {
        test_support::SeamGuard<mission::MissionNetwork> sending{mission::mission_network_seam(), server_network.get()};
        core::game_context().network_mode = core::NetworkMode::hosted_server;
        mission::MissionEvent event;
        event.kind = kind;
        event.object = dropped;
        event.frame.set_identity();
        event.frame.origin = core::Vec4{x, 3.0f, 0.5f, 0.0f};
        event.seconds = seconds;
        event.value = turn;
        event.flags = turn != 0 ? 1u : 0u;
        mission::mission_network().send_event(event);
        core::game_context().network_mode = core::NetworkMode::client;
    };
    mission::MissionObject& copy = client_mission().get_mission_object(dropped);

    send(mission::MissionEventKind::prop_position, 12.5f, 0.0f, 0);
    EXPECT_TRUE(world.run_until([&] { return std::abs(copy.current_frame.origin.x - 12.5f) < 0.01f; }));
    EXPECT_NEAR(copy.current_frame.origin.y, 3.0f, 0.01f);

    send(mission::MissionEventKind::prop_animation, -8.0f, 4.0f, 9000);
    EXPECT_TRUE(world.run_until([&] { return copy.animation_state == 0; }));
    EXPECT_NEAR(copy.animation_target.origin.x, -8.0f, 0.01f);
    EXPECT_NEAR(copy.animation_spin, 90.0f, 0.01f);

    send(mission::MissionEventKind::prop_animation_stop, 0.0f, 0.0f, 0);
    EXPECT_TRUE(world.run_until([&] { return copy.animation_state == -1; }));

    clear_log();
    const float hit_points = copy.hit_points;
    send(mission::MissionEventKind::prop_hit, 0.0f, 0.0f, 0);
    EXPECT_TRUE(world.run_until([&] { return logged("names scene prop " + std::to_string(dropped)); }));
    EXPECT_EQ(copy.hit_points, hit_points) << "a dropped item is no scene prop";
}

// The server's word that the player's own agent began using a scene prop:
// while the battle window's use request stands, the client's mission lets
// the player's agent use the prop and runs the HUD's bar over the kind's use
// time, answering the request; without the request, or for an object that
// is no scene prop, nothing changes.
TEST_P(MissionOverSessionsTest, TheServersWordStartsThePlayersOwnPropUseAndItsHudBar)
{
    int32_t alice = -1;
    ASSERT_NO_FATAL_FAILURE(join_alice_playing_the_mission(alice));
    const int32_t own = hand_over_a_man_on_foot(alice);
    ASSERT_GE(own, 0);
    constexpr uint64_t kTwoSecondsOfUse = uint64_t{2} << 28;
    core::TextFileReader kinds;
    open_text(kinds, "1\nspr_lever " + std::to_string(kTwoSecondsOfUse) + " 0 none none 1\n-44\n" +
                         script::block_text({{script::kTestSucceed}}));
    script::read_scene_prop_kinds(kinds);
    const auto as_server = [this](const std::function<void()>& act) {
        test_support::SeamGuard<mission::MissionNetwork> sending{mission::mission_network_seam(), server_network.get()};
        core::game_context().network_mode = core::NetworkMode::hosted_server;
        act();
        core::game_context().network_mode = core::NetworkMode::client;
    };
    int32_t lever = -1;
    as_server([&] {
        core::Position frame;
        frame.set_identity();
        frame.origin = core::Vec4{-3.0f, 2.0f, 0.0f, 0.0f};
        lever = server_mission.spawn_mission_object(mission::kObjectAddedProp, 0, 0, frame, -1, 0.0f);
    });
    ASSERT_GE(lever, 0);
    ASSERT_TRUE(world.run_until([&] { return client_mission().is_live_mission_object(lever); }));
    const auto told_uses = [&] {
        const std::vector<int32_t> types = server_event_types(world.client(alice).side());
        return std::count(types.begin(), types.end(), static_cast<int32_t>(ServerEvent::scene_prop_used));
    };

    struct Case {
        const char* what;
        bool requested;
        int32_t object;
        int32_t used;    // the player's agent's prop afterwards
        float progress;  // the HUD's bar afterwards
        bool still_requested;
    };
    const Case cases[] = {
        {"without the window's request", false, lever, -1, -1.0f, false},
        {"an object that is no scene prop", true, dropped, -1, -1.0f, true},
        {"asked for", true, lever, lever, 0.0f, false},
    };
    mission::Mission& m = client_mission();
    for (const Case& c : cases) {
        m.prop_use_requested = c.requested;
        m.prop_use_progress = -1.0f;
        const auto before = told_uses();
        as_server([&] {
            mission::MissionEvent used;
            used.kind = mission::MissionEventKind::prop_used;
            used.player = world.server_slot_of(alice);
            used.object = c.object;
            mission::mission_network().send_event(used);
        });
        ASSERT_TRUE(world.run_until([&] { return told_uses() > before; })) << c.what;
        EXPECT_EQ(m.get_agent(own).used_prop, c.used) << c.what;
        EXPECT_EQ(m.prop_use_progress, c.progress) << c.what;
        EXPECT_EQ(m.prop_use_requested, c.still_requested) << c.what;
    }
    EXPECT_NEAR(m.prop_use_progress_timer.get_elapsed_seconds(), -2.0f, 1e-3f) << "the bar fills over the use time";
    EXPECT_TRUE(logged("names scene prop " + std::to_string(dropped)));
}

// A player who joins later learns in the full state what the agents' four
// sent factors are, where a scene prop that moved stands, and where a
// moving one is going and in how long; the client's copies follow.
TEST_P(MissionOverSessionsTest, ALaterPlayersFullStateCarriesAgentFactorsAndPropMoves)
{
    core::TextFileReader props;
    open_text(props, "2\nspr_gate 0 0 none none 0\nspr_bridge 0 0 none none 0\n");
    script::read_scene_prop_kinds(props);
    start_world();
    spawn_soldiers();
    const int32_t agent = server_mission.agent_pool.first_live_index();
    server_mission.get_agent(agent).factors[mission::kFactorMovementSpeed] = 0.75f;
    server_mission.get_agent(agent).factors[mission::kFactorReloadSpeed] = 1.5f;
    core::Position at;
    at.set_identity();
    at.origin = core::Vec4{2.0f, 2.0f, 0.0f, 0.0f};
    const int32_t gate = server_mission.spawn_mission_object(mission::kObjectAddedProp, 0, 0, at, -1, 0.0f);
    at.origin = core::Vec4{-3.0f, 4.0f, 0.0f, 0.0f};
    const int32_t bridge = server_mission.spawn_mission_object(mission::kObjectAddedProp, 1, 0, at, -1, 0.0f);
    ASSERT_GE(gate, 0);
    ASSERT_GE(bridge, 0);
    at.origin = core::Vec4{6.0f, 2.0f, 0.0f, 0.0f};
    server_mission.get_mission_object(gate).set_position(at);
    at.origin = core::Vec4{-3.0f, 12.0f, 0.0f, 0.0f};
    server_mission.get_mission_object(bridge).start_animation(8.0f, at, 90.0f);

    const int32_t bob = join("Bob");
    ASSERT_TRUE(mirrored(client_mission()));
    mission::Mission& client = client_mission();
    ASSERT_TRUE(world.run_until([&] {
        return client.is_live_mission_object(bridge) && client.get_mission_object(bridge).animation_state == 0 &&
               client.is_live_mission_object(gate);
    }));

    const mission::Agent& copy = client.get_agent(agent);
    EXPECT_NEAR(copy.factors[mission::kFactorMovementSpeed], 0.75f, 0.01f);
    EXPECT_NEAR(copy.factors[mission::kFactorReloadSpeed], 1.5f, 0.01f);
    EXPECT_NEAR(client.get_mission_object(gate).current_frame.origin.x, 6.0f, 0.01f);
    const mission::MissionObject& moving = client.get_mission_object(bridge);
    EXPECT_NEAR(moving.animation_target.origin.y, 12.0f, 0.01f);
    EXPECT_GT(moving.animation_duration, 0.0f);
    EXPECT_LE(moving.animation_duration, 8.0f) << "only the time still to go";
    EXPECT_GT(moving.animation_spin, 0.0f);
    EXPECT_LE(moving.animation_spin, 90.0f);

    // What the burst carried, as the client's session applied it.
    int32_t factors_of_agent = 0;
    std::vector<int32_t> positions;
    std::vector<int32_t> animations;
    for (const SessionMissionSide::Told& told : world.client(bob).side().told()) {
        if (told.kind != SessionMissionSide::Told::Kind::server_event)
            continue;
        if (told.value == static_cast<int32_t>(ServerEvent::agent_factor) && told.event.int_at(0) == agent)
            ++factors_of_agent;
        if (told.value == static_cast<int32_t>(ServerEvent::prop_position))
            positions.push_back(told.event.int_at(0));
        if (told.value == static_cast<int32_t>(ServerEvent::prop_animation_from))
            animations.push_back(told.event.int_at(0));
    }
    EXPECT_EQ(factors_of_agent, 4) << "each of the four sent factors";
    EXPECT_EQ(positions, std::vector<int32_t>{gate}) << "only the prop that moved";
    EXPECT_EQ(animations, std::vector<int32_t>{bridge}) << "only the prop that is moving";
}

// The client learns the server's build when its join is accepted and
// forgets it when the connection ends; the turn of a released thrust under
// the advanced formula follows the weapon only on servers from build 61.
TEST_P(MissionOverSessionsTest, AClientPlaysByTheRulesOfTheServerBuildItJoined)
{
    constexpr int32_t kReleaseThrust = 216;
    constexpr float kPlainThrustCap = 16.0f;
    constexpr float kGreatSwordThrustCap = 14.0f - 1.4f * 3.0f - 0.08f * (100.0f - 90.0f);  // 9
    struct Case {
        int32_t server_version;  // what the client knows of its server
        float cap;               // radians per second, a released great-sword thrust
    };
    const Case cases[] = {
        {kBuildNumber, kGreatSwordThrustCap},
        {61, kGreatSwordThrustCap},
        {60, kPlainThrustCap},
    };
    test_support::SettingsGuard<config::settings::BattleSettings> battle{config::settings::battle};
    config::settings::battle.bAdvancedTurnRateFormulaForMelee = true;
    start_world();
    core::game_context().network_mode = core::NetworkMode::client;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server_version);
        SessionSettings settings = SessionWorld::settings(core::NetworkMode::client);
        settings.server_version = c.server_version;
        const int32_t index = world.add_client("Alice", core::EngineString(), settings, 0, &client_mission());
        SessionMissionNetwork network(world.client(index).session.get(), &client_mission());
        test_support::SeamGuard<mission::MissionNetwork> seam{mission::mission_network_seam(), &network};
        ASSERT_TRUE(world.run_until([&] { return world.client(index).has_joined(); }));
        EXPECT_EQ(mission::mission_network().joined_server_version(), c.server_version);

        mission::Agent& agent = client_mission().get_agent(client_mission().agent_pool.allocate());
        agent.reset();
        agent.status = mission::kAgentAlive;
        agent.controller = mission::kControllerRemotePlayer;
        agent.items[0] = script::ItemSlot(kGreatSword, 0);
        agent.wielded[0] = 0;
        agent.channels[mission::kUpperChannel].action = kReleaseThrust;
        agent.turn_towards(0.01f, 2.0f);
        EXPECT_FLOAT_EQ(agent.contact_smoothing, c.cap);
        (void)client_mission().agent_pool.free(agent.id());

        world.client(index).session->stop(0.0);
        EXPECT_EQ(mission::mission_network().joined_server_version(), 0) << "the connection ended";
    }
}

// A later player hears of every mission object, those the site placed as
// well as those added in the battle; an object its own mission already
// holds under that id stays as it is.
TEST_P(MissionOverSessionsTest, ALaterPlayersFullStateCarriesEveryMissionObject)
{
    core::TextFileReader props;
    open_text(props, "2\nspr_gate 0 0 none none 0\nspr_bridge 0 0 none none 0\n");
    script::read_scene_prop_kinds(props);
    start_world();
    core::Position at;
    at.set_identity();
    at.origin = core::Vec4{2.0f, 2.0f, 0.0f, 0.0f};
    const int32_t site_gate = server_mission.add_mission_object(mission::kObjectSceneProp, 0, 0, at, -1, -1);
    at.origin = core::Vec4{-3.0f, 4.0f, 0.0f, 0.0f};
    const int32_t site_bridge = server_mission.add_mission_object(mission::kObjectSceneProp, 1, 0, at, -1, -1);
    at.origin = core::Vec4{5.0f, -1.0f, 0.0f, 0.0f};
    const int32_t added_gate = server_mission.spawn_mission_object(mission::kObjectAddedProp, 0, 0, at, -1, 0.0f);
    ASSERT_GE(site_gate, 0);
    ASSERT_GE(site_bridge, 0);
    ASSERT_GE(added_gate, 0);
    ASSERT_FALSE(server_mission.get_mission_object(site_gate).added_in_mission);
    // The client's own mission already holds an object under the bridge's id.
    mission::Mission& client = client_mission();
    ASSERT_EQ(client.add_mission_object(mission::kObjectSceneProp, 0, 0, at, -1, site_bridge), site_bridge);

    const int32_t bob = join("Bob");
    ASSERT_TRUE(world.run_until(
        [&] { return client.is_live_mission_object(site_gate) && client.is_live_mission_object(added_gate); }));
    EXPECT_EQ(client.get_mission_object(site_gate).type, mission::kObjectSceneProp);
    EXPECT_EQ(client.get_mission_object(site_gate).kind, 0);
    EXPECT_NEAR(client.get_mission_object(site_gate).current_frame.origin.x, 2.0f, 0.01f);
    EXPECT_EQ(client.get_mission_object(added_gate).type, mission::kObjectAddedProp);
    EXPECT_EQ(client.get_mission_object(site_bridge).kind, 0) << "the client's own object stays";

    std::vector<int32_t> objects;
    for (const SessionMissionSide::Told& told : world.client(bob).side().told())
        if (told.kind == SessionMissionSide::Told::Kind::server_event &&
            told.value == static_cast<int32_t>(ServerEvent::mission_object_spawn))
            objects.push_back(told.event.int_at(0));
    std::sort(objects.begin(), objects.end());
    std::vector<int32_t> expected{site_gate, site_bridge, added_gate};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(objects, expected) << "one object event for each";
}

INSTANTIATE_TEST_SUITE_P(Transports, MissionOverSessionsTest,
                         ::testing::Values(WorldTransport::memory, WorldTransport::udp),
                         [](const ::testing::TestParamInfo<WorldTransport>& info) {
                             return info.param == WorldTransport::memory ? "link" : "udp";
                         });

}  // namespace
}  // namespace zyn::network
