// A client's request to use a scene prop, sent over a real session to a
// listen server whose mission has a door (use trigger -44, start trigger
// -47) and the players' men beside it: the server starts the use for the
// sender's own agent, runs the door's start trigger and tells that player,
// and no one else, that its agent began; a request whose peer names an
// agent that is not the sender's starts nothing and leaves a line in the log.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/context/game_context.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "mission/objects/mission_object.h"
#include "mission/objects/mission_object_fixture.h"
#include "network/session/session_mission_network.h"
#include "network/session_world.h"
#include "resources/bodies/body.h"
#include "scene/entities/entity.h"
#include "script/records/scene_prop_kind.h"
#include "support/seam_guard.h"
#include "wire/network_clock_fixture.h"

namespace zyn::network {
namespace {

constexpr int64_t kStartMark = 47;

class PropUseRequestTest : public mission::PlacedObjectTest {
protected:
    void SetUp() override
    {
        PlacedObjectTest::SetUp();
        give_scene();
        // spr_door (kind 0): its start trigger traces its mark, the agent and the door.
        load_props("1\nspr_door 0 0 none none 2\n-44\n" + script::block_text({{script::kTestSucceed}}) + "-47\n" +
                   script::block_text({{script::kTestTrace, {kStartMark}},
                                       {script::kTestTrace, {register_operand(0)}},
                                       {script::kTestTrace, {register_operand(1)}}}));
        script::get_scene_prop_kind(0).body = &make_square_body(1.0f, 0.0f);
        door = the_mission().add_mission_object(mission::kObjectAddedProp, 0, 0, frame_at(0.0f, 0.0f, 0.0f), -1, -1);
        ASSERT_GE(door, 0);

        core::game_context().network_mode = core::NetworkMode::hosted_server;
        world.start_server(SessionWorld::settings(core::NetworkMode::hosted_server), &the_mission());
        server_network.emplace(world.server.get(), &the_mission());
        server_seam.emplace(mission::mission_network_seam(), &*server_network);
        alice = world.add_client("Alice");
        bob = world.add_client("Bob");
        ASSERT_TRUE(
            world.run_until([&] { return world.client(alice).has_joined() && world.client(bob).has_joined(); }));
        alice_slot = world.server_slot_of(alice);
        bob_slot = world.server_slot_of(bob);
        ASSERT_GT(alice_slot, 0);
        ASSERT_GT(bob_slot, 0);
        alices_man = &man_of(alice_slot, -1.5f);
        bobs_man = &man_of(bob_slot, 1.5f);
        m_executor.trace.clear();
    }
    void TearDown() override
    {
        world.stop_sessions();
        for (mission::Agent* man : {alices_man, bobs_man})
            if (man != nullptr)
                man->entity = nullptr;  // the figures are the test's
        server_seam.reset();
        server_network.reset();
        PlacedObjectTest::TearDown();
    }

    // A man standing beside the door (not on it), the agent that the
    // player's peer names and that belongs to the player.
    mission::Agent& man_of(int32_t slot, float x)
    {
        mission::Agent& man = add_agent();
        man.position = core::Vec4{x, 0.0f, 0.0f, 0.0f};
        auto& figure = m_figures.emplace_back(std::make_unique<scene::Entity>());
        figure->collision_body = std::make_unique<resources::CapsuleBody>(0.4f, core::Vec4{x, 0.0f, 0.4f, 0.0f},
                                                                          core::Vec4{x, 0.0f, 1.4f, 0.0f});
        man.entity = figure.get();
        man.network_player = slot;
        man.controller = mission::kControllerRemotePlayer;
        name_peer_agent(slot, man.id());
        return man;
    }
    void name_peer_agent(int32_t slot, int32_t agent)
    {
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        world.server->peers().peer_at(slot).agent = agent;
    }
    // The client's request, as the battle window sends it: the prop and a clear stop flag.
    void ask_to_use(int32_t client, int32_t object)
    {
        EventValues values;
        values.type = static_cast<uint16_t>(ClientEvent::use_scene_prop);
        values.add_int(object);
        values.add_int(0);
        wire::NetworkEvent event;
        ASSERT_TRUE(
            build_event_from_values(EventDirection::client_to_server, values, world.server->settings().events, event));
        world.client(client).session->send_to_server(event);
    }
    // The props the client was told its agent began to use, oldest first.
    std::vector<int32_t> told_prop_uses(int32_t client)
    {
        std::vector<int32_t> props;
        for (const Told& told : world.client(client).side().told())
            if (told.kind == Told::Kind::server_event &&
                told.event.type == static_cast<uint16_t>(ServerEvent::scene_prop_used))
                props.push_back(told.event.int_at(0));
        return props;
    }

    // The sessions go first, then the mission they play.
    FixtureSites sites;
    wire::DrivenNetworkClock clock;
    SessionWorld world{WorldTransport::memory};
    std::optional<SessionMissionNetwork> server_network;
    std::optional<test_support::SeamGuard<mission::MissionNetwork>> server_seam;
    std::vector<std::unique_ptr<scene::Entity>> m_figures;
    int32_t door = -1;
    int32_t alice = -1;
    int32_t bob = -1;
    int32_t alice_slot = -1;
    int32_t bob_slot = -1;
    mission::Agent* alices_man = nullptr;
    mission::Agent* bobs_man = nullptr;
};

TEST_F(PropUseRequestTest, TheServerStartsTheSendersOwnAgentOnThePropAndTellsThatPlayer)
{
    ask_to_use(alice, door);
    ASSERT_TRUE(world.run_until([&] { return alices_man->used_prop == door; }));
    EXPECT_EQ(bobs_man->used_prop, -1);
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{kStartMark, alices_man->id(), door}))
        << "the start trigger ran once";
    EXPECT_TRUE(world.run_until([&] { return told_prop_uses(alice) == std::vector<int32_t>{door}; }));
    world.run_until([] { return false; }, 10);
    EXPECT_TRUE(told_prop_uses(bob).empty()) << "only the player whose agent began is told";

    ask_to_use(bob, door);
    world.run_until([] { return false; }, 10);
    EXPECT_EQ(bobs_man->used_prop, -1) << "a prop in use takes nobody else";
    EXPECT_TRUE(told_prop_uses(bob).empty());
}

TEST_F(PropUseRequestTest, ARequestForAnAgentThatIsNotTheSendersStartsNothing)
{
    struct Case {
        const char* what;
        int32_t named;  // the agent Alice's peer names
    };
    const Case cases[] = {
        {"Bob's man", bobs_man->id()},
        {"no agent", -1},
        {"an agent not in the mission", 900},
    };
    for (const Case& c : cases) {
        name_peer_agent(alice_slot, c.named);
        clear_log();
        ask_to_use(alice, door);
        ASSERT_TRUE(world.run_until([&] {
            return logged("Player " + std::to_string(alice_slot) + " asked agent " + std::to_string(c.named) +
                          " to use scene prop " + std::to_string(door) + ", but that agent is not its own");
        })) << c.what;
        EXPECT_EQ(bobs_man->used_prop, -1) << c.what;
        EXPECT_EQ(alices_man->used_prop, -1) << c.what;
        EXPECT_TRUE(m_executor.trace.empty()) << c.what;
    }
    world.run_until([] { return false; }, 10);
    EXPECT_TRUE(told_prop_uses(alice).empty());
    EXPECT_TRUE(told_prop_uses(bob).empty());
}

}  // namespace
}  // namespace zyn::network
