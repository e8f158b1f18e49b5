// What a client's mission does, over a real session, with the server's
// events of a push of the player's own agent, a prop moved to a start and
// animated from there, a particle burst (sent only to the players near it),
// a leap and a script's jump; and an event
// naming what the mission does not have changing nothing and leaving a line
// in the log.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/files/text_file_reader.h"
#include "mission/agent/combat/hit.h"
#include "network/two_players_fixture.h"
#include "resources/meshes/mesh.h"
#include "scene/scene.h"
#include "script/records/particle_system_kind.h"

namespace zyn::network {
namespace {

// Sends server events to Alice's client over a session and checks what they do to the mission.
// Alice's side plays the same mission object as the server, so the tests read the effects directly
// from the_mission() and the two men. A test fills an EventValues in the order of the event's
// fields, tells Alice, and runs the world until the effect or the expected log line appears. The
// last test goes the other way round, sending a mission event through the server's network and
// seeing which players it reaches.
constexpr int32_t kParticleKinds = 2;

// One particle kind of the file form.
std::string particle_kind_text(const std::string& id)
{
    return id + " 0 prt_drop 10 2.5 0.5 1 3 4"
                " 0.1 0.8 0.9 0.6  0 0.2 1 0.3  0 0.4 1 0.5  0 0.6 1 0.7  0 1 1 2"
                " 0.5 0.25 0.125  1 2 3  0.75 0 0.3\n";
}

core::Position frame_at(float x, float y, float z)
{
    // The axes are set before the origin, so nothing done to the frame afterwards can disturb the
    // place asked for.
    core::Position frame;
    frame.set_identity();
    frame.origin = core::Vec4{x, y, z, 0.0f};
    return frame;
}

class ServerEventActionsTest : public TwoPlayersTest {
protected:
    void SetUp() override
    {
        // Has to hold before the base SetUp runs, which prepares the two players.
        alice_plays_the_mission = true;
        TwoPlayersTest::SetUp();
        // The table of kinds is global to the process, so a copy is kept for TearDown to put back.
        m_saved_kinds = script::particle_system_kinds();
        core::TextFileReader reader;
        open_text(reader, std::to_string(kParticleKinds) + "\n" + particle_kind_text("psys_dust") +
                              particle_kind_text("psys_sparks"));
        script::load_particle_system_kinds(reader);
        // Each kind points at a mesh owned by this fixture, so the loaded table must not outlive
        // the test.
        for (script::ParticleSystemKind& kind : script::particle_system_kinds())
            kind.mesh = &m_particle_mesh;
        // A new scene starts with no live particle systems, which the counts of 0 and 1 in the
        // tests rely on.
        the_mission().scene = std::make_unique<scene::Scene>();
    }
    void TearDown() override
    {
        // The base goes first, so the session and mission come down while the kinds they use are
        // still in place; only then is the saved table restored.
        TwoPlayersTest::TearDown();
        script::particle_system_kinds() = m_saved_kinds;
    }

    static EventValues event_of(ServerEvent type)
    {
        EventValues values;
        values.type = static_cast<uint16_t>(type);
        return values;
    }
    // Alice is told, and the frames run until the condition holds.
    bool tell_alice_until(const EventValues& values, const std::function<bool()>& condition)
    {
        // The event needs some rounds to arrive, so the result is false if the condition has not
        // come true by the time run_until gives up.
        tell(alice_slot, values);
        return world.run_until(condition);
    }
    bool logged_sync_error(const std::string& text)
    {
        // Finds any matching line in the log, so a test calls clear_log before it sends the event.
        return world.run_until([&] { return logged("Synchronization error: " + text); });
    }

    std::vector<script::ParticleSystemKind> m_saved_kinds;
    resources::Mesh m_particle_mesh;
};

TEST_F(ServerEventActionsTest, APushMovesThePlayersOwnAgentAndHoldsOffTheNextPush)
{
    // The push event carries only a vector and names no agent; it lands on whichever agent the
    // mission holds as its player's.
    the_mission().player_agent = alices_man->id();
    alices_man->grounded = 1;
    EventValues push = event_of(ServerEvent::player_knockback);
    push.add_vector(core::Vec3(1.5f, -2.0f, 0.5f));
    ASSERT_TRUE(tell_alice_until(push, [&] { return alices_man->frame_impulse[0] != 0.0f; }));
    EXPECT_NEAR(alices_man->frame_impulse[0], 1.5f, 0.03f);
    EXPECT_NEAR(alices_man->frame_impulse[1], -2.0f, 0.03f);
    EXPECT_NEAR(alices_man->frame_impulse[2], 0.5f, 0.03f);
    EXPECT_EQ(alices_man->grounded, 0) << "the push lifts him off his feet";
    // Elapsed time below zero means the timer was set to a moment still ahead; it reads negative
    // until that moment comes.
    EXPECT_LT(alices_man->knock_back_timer.get_elapsed_seconds(), 0.0f) << "no other push before it passes";
    EXPECT_EQ(bobs_man->frame_impulse, (std::array<float, 3>{})) << "only the player's own agent is pushed";
}

// A blow that staggers a player's man on the server pushes him there, and
// the server tells that player, whose side moves the man it plays. Alice's
// side plays the server's very mission, so her copy of the push lands on
// the same man: he ends up pushed twice as far.
TEST_F(ServerEventActionsTest, ABlowThatPushesAPlayersManOnTheServerPushesHimOnThePlayersSide)
{
    the_mission().player_agent = alices_man->id();
    alices_man->grounded = 1;
    alices_man->set_health(100.0f);
    mission::Hit hit;
    hit.attacker = bobs_man->id();
    hit.flags = mission::kHitFlagKick | mission::kHitFlagNoInterruptTest;  // a kick staggers him with a push
    hit.impact_direction = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
    hit.damage = 10.0f;
    hit.raw_damage = 10.0f;
    hit.damage_type = 2;
    alices_man->keep_strongest_hit(hit);
    alices_man->apply_pending_hit();
    // Copied before any further round runs, so it holds the server's own push alone, without the
    // one that comes back through Alice's client.
    const std::array<float, 3> on_the_server = alices_man->frame_impulse;
    // Also keeps the wait below sound: a push above 2 that lands a second time adds more than the
    // 1 the wait looks for.
    ASSERT_GT(on_the_server[1], 2.0f) << "the kick pushes him along its way";
    ASSERT_TRUE(world.run_until([&] { return alices_man->frame_impulse[1] > on_the_server[1] + 1.0f; }));
    // The tolerance is twice the 0.03 allowed for one push in the test above.
    for (size_t axis = 0; axis < on_the_server.size(); ++axis)
        EXPECT_NEAR(alices_man->frame_impulse[axis], 2.0f * on_the_server[axis], 0.06f) << axis;
    EXPECT_EQ(bobs_man->frame_impulse, (std::array<float, 3>{})) << "the kicker is not pushed";
}

TEST_F(ServerEventActionsTest, APropAnimatedFromAStartBeginsThereAndMovesToItsTarget)
{
    struct Case {
        const char* what;
        bool turning;
        float turn;
    };
    const Case cases[] = {{"a plain move", false, 0.0f}, {"a quarter turn", true, 90.0f}};
    for (const Case& c : cases) {
        // A dropped item serves here as the object to animate. It stands at 1, 1, away from the
        // event's start at 10, 20, so the start checked below can only come from the event.
        const int32_t gate = the_mission().add_mission_object(mission::kObjectDroppedItem, kSword, 0,
                                                              frame_at(1.0f, 1.0f, 0.0f), -1, -1);
        ASSERT_GE(gate, 0);
        EventValues animation = event_of(ServerEvent::prop_animation_from);
        animation.add_int(gate);
        animation.add_frame(frame_at(10.0f, 20.0f, 0.0f));
        animation.add_frame(frame_at(14.0f, 20.0f, 2.0f));
        animation.add_float(2.5f);
        animation.add_int(c.turning ? 1 : 0);
        animation.add_float(c.turn);
        // A reference into the mission, good only until the object is removed at the end of the
        // loop.
        const mission::MissionObject& object = the_mission().get_mission_object(gate);
        ASSERT_TRUE(tell_alice_until(animation, [&] { return object.animation_state == 0; })) << c.what;
        EXPECT_NEAR(object.animation_start.origin.x, 10.0f, 0.02f) << c.what;
        EXPECT_NEAR(object.animation_start.origin.y, 20.0f, 0.02f) << c.what;
        EXPECT_NEAR(object.animation_target.origin.x, 14.0f, 0.02f) << c.what;
        EXPECT_NEAR(object.animation_target.origin.z, 2.0f, 0.02f) << c.what;
        EXPECT_NEAR(object.animation_duration, 2.5f, 0.01f) << c.what;
        EXPECT_NEAR(object.animation_spin, c.turn, 0.01f) << c.what;
        the_mission().remove_mission_object(gate, false);
    }

    clear_log();
    EventValues stranger = event_of(ServerEvent::prop_animation_from);
    stranger.add_int(900);
    stranger.add_frame(frame_at(10.0f, 20.0f, 0.0f));
    stranger.add_frame(frame_at(14.0f, 20.0f, 0.0f));
    stranger.add_float(1.0f);
    // With the flag clear no turn follows, and the event is complete without it.
    stranger.add_int(0);
    tell(alice_slot, stranger);
    EXPECT_TRUE(logged_sync_error("a prop animation under way names object 900, which this mission does not have"));
}

TEST_F(ServerEventActionsTest, AParticleBurstOfAKindTheModuleHasStartsAtItsFrame)
{
    EventValues burst = event_of(ServerEvent::particle_burst);
    // Kinds are named by their place in the table, counted from 0, so 1 is the second of the two
    // loaded.
    burst.add_int(1);
    burst.add_frame(frame_at(30.0f, 40.0f, 1.0f));
    burst.add_float(60.0f);
    ASSERT_TRUE(tell_alice_until(burst, [&] { return the_mission().scene->live_particle_system_count() == 1; }));

    clear_log();
    EventValues unknown = burst;
    // With two kinds the valid numbers are 0 and 1, so 2 is the first one past the end.
    unknown.values[0].integer = kParticleKinds;
    tell(alice_slot, unknown);
    EXPECT_TRUE(logged_sync_error("a particle burst names particle system 2, which this mission does not have"));
    // Still the burst from before: the refused event added none.
    EXPECT_EQ(the_mission().scene->live_particle_system_count(), 1);
}

TEST_F(ServerEventActionsTest, ALeapLiftsTheAgentOffItsFeet)
{
    bobs_man->grounded = 1;
    // The leap adds to the impulse already there, so the rise is measured from this value.
    const float lift_before = bobs_man->frame_impulse[2];
    EventValues leap = event_of(ServerEvent::agent_leap);
    leap.add_int(bobs_man->id());
    ASSERT_TRUE(tell_alice_until(leap, [&] { return bobs_man->frame_impulse[2] > lift_before + 1.0f; }));
    EXPECT_NEAR(bobs_man->frame_impulse[2] - lift_before, 4.5f, 0.01f) << "a man on foot leaps 4.5 up";
    EXPECT_EQ(bobs_man->grounded, 0) << "the leap leaves him off the ground";
    EXPECT_EQ(alices_man->frame_impulse[2], 0.0f) << "only the agent named leaps";
}

TEST_F(ServerEventActionsTest, AJumpMakesTheAgentWaitBeforeItJumpsAgain)
{
    // The wait after a jump is kept in the timer named for the kick. It must not be running yet,
    // or the condition below would hold before the event arrived.
    ASSERT_GE(bobs_man->state_timers[mission::kTimerKickCooldown].get_elapsed_seconds(), 0.0f);
    EventValues jump = event_of(ServerEvent::agent_jump);
    jump.add_int(bobs_man->id());
    ASSERT_TRUE(tell_alice_until(jump, [&] {
        return bobs_man->state_timers[mission::kTimerKickCooldown].get_elapsed_seconds() < 0.0f;
    }));

    clear_log();
    EventValues stranger = event_of(ServerEvent::agent_jump);
    stranger.add_int(900);
    tell(alice_slot, stranger);
    EXPECT_TRUE(logged_sync_error("a script's jump names agent 900, which this mission does not have"));
}

// A script's burst on the server goes, as the particle event, only to the
// players whose view (a player's agent) lies within its radius of it: Alice's
// man stands 4 nearer to the west than Bob's.
TEST_F(ServerEventActionsTest, AServersBurstReachesOnlyThePlayersWhoseViewIsNearIt)
{
    const auto burst_west_of_alice = [this](float distance) {
        {
            // The session uses the peers as well, so its lock is held while the views are written,
            // and let go before the burst is sent.
            std::lock_guard<std::recursive_mutex> hold(world.server->lock());
            for (const auto& [slot, man] : {std::pair{alice_slot, alices_man}, std::pair{bob_slot, bobs_man}})
                world.server->peers().peer_at(slot).view_position.origin = man->position;
        }
        mission::MissionEvent burst;
        burst.kind = mission::MissionEventKind::particle_burst;
        burst.value = 1;
        burst.frame.set_identity();
        // West is towards lower x, so the distance counts from Alice's man, and Bob's man is 4
        // further away.
        burst.frame.origin = alices_man->position - core::Vec4{distance, 0.0f, 0.0f, 0.0f};
        burst.strength = 20.0f;
        burst.radius = 22.0f;
        mission::mission_network().send_event(burst);
    };
    const auto bob_told_of_a_burst = [this] {
        const auto& told = world.client(bob).side().told();
        return std::any_of(told.begin(), told.end(), [](const SessionMissionSide::Told& t) {
            return t.kind == SessionMissionSide::Told::Kind::server_event &&
                   t.value == static_cast<int32_t>(ServerEvent::particle_burst);
        });
    };

    burst_west_of_alice(23.0f);
    // A condition that is never true runs the full 10 rounds, giving a burst sent by mistake time
    // to arrive.
    world.run_until([] { return false; }, 10);
    EXPECT_EQ(the_mission().scene->live_particle_system_count(), 0) << "23 from Alice, beyond the radius";

    // With a radius of 22, the burst before was 23 from Alice and 27 from Bob and reached neither;
    // this one is 20 from Alice and 24 from Bob, so the radius falls between them.
    burst_west_of_alice(20.0f);
    EXPECT_TRUE(world.run_until([&] { return the_mission().scene->live_particle_system_count() == 1; }))
        << "20 from Alice";
    world.run_until([] { return false; }, 10);
    EXPECT_FALSE(bob_told_of_a_burst()) << "24 from Bob";
}

}  // namespace
}  // namespace zyn::network
