// A player who joins a battle late is sent the whole state in one order:
// both team records, each player's join and score, every agent with its
// four sent factors, the missiles in flight, every mission object, then
// where the props that moved stand and where the moving ones are going.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "network/mission_over_sessions_fixture.h"

namespace zyn::network {
namespace {

// Bob joins only once the server's mission already holds soldiers, an arrow and two displaced
// props, so what he is told of them comes from the full state. The expected event types are then
// rebuilt from the server's own peer table and pools and compared with the types Bob's session
// applied. Only types and their order are checked, not what the events carry. The class adds
// nothing to its base; it gives this test a suite name with its own choice of transports.
class LateJoinerFullStateTest : public MissionOverSessionsTest {};

constexpr int32_t type_of(ServerEvent event) { return static_cast<int32_t>(event); }

TEST_P(LateJoinerFullStateTest, ALateJoinerGetsTheStateInItsOrder)
{
    core::TextFileReader props;
    // The leading 2 is the number of kinds; the spawns below name them by position, 0 for spr_gate
    // and 1 for spr_bridge.
    open_text(props, "2\nspr_gate 0 0 none none 0\nspr_bridge 0 0 none none 0\n");
    script::read_scene_prop_kinds(props);
    start_world();
    (void)join("Alice");
    spawn_soldiers();
    int32_t arrow = -1;
    int32_t gate = -1;
    int32_t bridge = -1;
    {
        // The arrow and props are made with the server's network in the seam and the mode set to
        // hosted server; the mode is put back by hand before the block ends.
        test_support::SeamGuard<mission::MissionNetwork> sending{mission::mission_network_seam(), server_network.get()};
        core::game_context().network_mode = core::NetworkMode::hosted_server;
        arrow = server_mission.shoot_missile(false, core::Vec4{0.0f, 0.0f, 1.5f, 0.0f},
                                             core::Vec4{0.0f, 1.0f, 0.0f, 0.0f}, script::ItemSlot(),
                                             script::ItemSlot(kArrows, 0), -1);
        core::Position at;
        at.set_identity();
        at.origin = core::Vec4{2.0f, 2.0f, 0.0f, 0.0f};
        gate = server_mission.spawn_mission_object(mission::kObjectAddedProp, 0, 0, at, -1, 0.0f);
        bridge = server_mission.spawn_mission_object(mission::kObjectAddedProp, 1, 0, at, -1, 0.0f);
        core::game_context().network_mode = core::NetworkMode::client;
    }
    // A failed ASSERT leaves the test at once, so these wait until the client mode is restored.
    ASSERT_GE(arrow, 0);
    ASSERT_GE(gate, 0);
    ASSERT_GE(bridge, 0);
    core::Position to;
    to.set_identity();
    to.origin = core::Vec4{6.0f, 2.0f, 0.0f, 0.0f};
    server_mission.get_mission_object(gate).set_position(to);
    // Moving the bridge before animating it makes it owe two events, its place and its course. A
    // prop that is only animated from where it was spawned gets no prop_position.
    to.origin = core::Vec4{-3.0f, 12.0f, 0.0f, 0.0f};
    server_mission.get_mission_object(bridge).set_position(to);
    to.origin = core::Vec4{-3.0f, 20.0f, 0.0f, 0.0f};
    server_mission.get_mission_object(bridge).start_animation(8.0f, to, 0.0f);

    const int32_t bob = world.add_client("Bob", core::EngineString(),
                                         SessionWorld::settings(core::NetworkMode::client));
    // With the gate's id below the bridge's, this event closes the burst, so the wait ends when
    // the rest has been applied.
    ASSERT_TRUE(world.run_until([&] {
        const std::vector<int32_t> applied = world.client(bob).session->applied_server_event_types();
        return std::count(applied.begin(), applied.end(), type_of(ServerEvent::prop_animation_from)) > 0;
    }));

    // What the burst should hold, in its order.
    std::vector<int32_t> expected{type_of(ServerEvent::team_info), type_of(ServerEvent::team_info)};
    {
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        for (int32_t slot = 0; slot < world.server->peers().slot_count(); ++slot) {
            const wire::Peer& peer = world.server->peers().peer_at(slot);
            // Slots without a joined player add nothing to the expected list.
            if (peer.state == wire::PeerState::connected && peer.joined) {
                expected.push_back(type_of(ServerEvent::player_joined));
                expected.push_back(type_of(ServerEvent::player_stats));
            }
        }
    }
    // Two team records plus a join and a score for each of three players make 8.
    ASSERT_EQ(expected.size(), 2u + 2u * 3u) << "the host, Alice and Bob himself";
    for (int32_t id = server_mission.agent_pool.first_live_index(); id < server_mission.agent_pool.count_in_use();
         server_mission.agent_pool.next_live_index(id)) {
        expected.push_back(type_of(ServerEvent::agent_spawn));
        // Each agent's factors follow its own spawn directly, so one agent takes five entries
        // before the next begins.
        expected.insert(expected.end(), 4, type_of(ServerEvent::agent_factor));
    }
    expected.push_back(type_of(ServerEvent::missile));
    // The pool is walked rather than counting two props, so any other object the mission holds is
    // expected too.
    for (int32_t id = server_mission.mission_object_pool.first_live_index();
         id < server_mission.mission_object_pool.count_in_use(); server_mission.mission_object_pool.next_live_index(id))
        expected.push_back(type_of(ServerEvent::mission_object_spawn));
    // In id order: the gate stands elsewhere; the bridge too, and it is moving.
    const std::vector<int32_t> gate_moves{type_of(ServerEvent::prop_position)};
    const std::vector<int32_t> bridge_moves{type_of(ServerEvent::prop_position),
                                            type_of(ServerEvent::prop_animation_from)};
    // A gate with the lower id gives position, position, animation; otherwise it is position,
    // animation, position.
    for (const std::vector<int32_t>* moves :
         gate < bridge ? std::vector{&gate_moves, &bridge_moves} : std::vector{&bridge_moves, &gate_moves})
        expected.insert(expected.end(), moves->begin(), moves->end());

    // Bob's session may apply other kinds of event as well; those are filtered out before
    // comparing.
    const std::set<int32_t> burst_types(expected.begin(), expected.end());
    std::vector<int32_t> got;
    for (int32_t type : world.client(bob).session->applied_server_event_types())
        if (burst_types.count(type) > 0)
            got.push_back(type);
    // Checked before the resize, which would pad a short list with zeros. The resize itself drops
    // later events of the same types that came after the burst.
    ASSERT_GE(got.size(), expected.size());
    got.resize(expected.size());
    EXPECT_EQ(got, expected);
}

// Runs over the in-memory transport alone.
INSTANTIATE_TEST_SUITE_P(Transports, LateJoinerFullStateTest, ::testing::Values(WorldTransport::memory),
                         [](const ::testing::TestParamInfo<WorldTransport>&) { return "link"; });

}  // namespace
}  // namespace zyn::network
