/*
 * Drives the scene prop operations of the script machine and checks what they leave in the
 * registers, the mission's objects, the trigger trace and the messages for the peers. A test calls
 * load_kinds first, since props are added by kind number, then adds props and runs operations by
 * opcode. A hit takes the longest path: it can run the kind's trigger blocks, takes the damage or
 * the trigger's answer off the hit points and, on a server, records a message. Trigger parameters
 * are global and hold those of the last trigger, so they are read right after the hit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "core/context/script_registers.h"

#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "operations/mission_operation_fixture.h"
#include "scene/entities/entity.h"
#include "script/interpreter/script_host.h"
#include "script/records/scene_prop_kind.h"

namespace zyn::operations {
namespace {

using test_support::reg;

constexpr int64_t kPropDestination = reg(0);
constexpr uint64_t kDestructible = 0x8000;

// Kinds are loaded by the tests themselves and not in a SetUp, because the gate's flags and the
// hit trigger's answer differ from test to test.
class PropOperationTest : public MissionOperationTest {
protected:
    // spr_crate (kind 0) and spr_gate (kind 1, with the flags, counted for
    // the kind check as module loading counts them); the gate's hit trigger
    // records 4200 and, with a result, answers it; its destruction trigger
    // records 4300.
    void load_kinds(uint64_t gate_flags, std::optional<int64_t> hit_result = std::nullopt)
    {
        std::string hit = hit_result ? script::block_text(
                                           {{script::kTestTrace, {4200}}, {script::kTestSetResult, {*hit_result}}})
                                     : script::block_text({{script::kTestTrace, {4200}}});
        const std::string broken = script::block_text({{script::kTestTrace, {4300}}});
        // The gate's line ends in its trigger count, 2. Each trigger number is then followed by
        // its block: -42 by the hit trace, -43 by the destruction trace. Adding a trigger means
        // changing the count as well.
        load_props("2\nspr_crate 0 0 none none 0\nspr_gate " + std::to_string(gate_flags) + " 0 none none 2\n-42\n" +
                   hit + "-43\n" + broken);
        // Set on the gate alone: the collision test relies on the crate having no body.
        script::get_scene_prop_kind(1).body = &make_ball_body(1.0f);
        script::script_record_counts().scene_prop_kinds = script::scene_prop_kind_count();
    }
    // A ball of that radius about the origin, owned by the test.
    resources::BodyResource& make_ball_body(float radius)
    {
        auto resource = std::make_unique<resources::BodyResource>();
        resource->body = std::make_unique<resources::SphereBody>(radius, core::Vec4{0.0f, 0.0f, 0.0f, 0.0f});
        // The vector holds pointers, so the resource keeps its address when the vector grows; the
        // prop kind stores that address.
        m_bodies.push_back(std::move(resource));
        return *m_bodies.back();
    }
    // Trigger parameter n (1-based) as the last trigger left it.
    static int64_t trigger_param(int32_t n) { return core::script_registers().trigger_params[n - 1]; }
    int32_t add_prop(int32_t kind, float x = 0.0f)
    {
        return the_mission().add_mission_object(mission::kObjectAddedProp, kind, 0, frame_at(x, 0.0f, 0.0f), -1, -1);
    }
    static mission::MissionObject& object(int32_t id) { return the_mission().get_mission_object(id); }
    const std::vector<int64_t>& trace() const { return m_executor.trace; }
    const std::vector<mission::MissionEvent>& events() const { return m_network.events; }
};

TEST_F(PropOperationTest, PropsOfAKindAreCountedAndFoundByIndex)
{
    load_kinds(0);
    const int32_t first = add_prop(0);
    (void)add_prop(1);
    const int32_t second = add_prop(0, 5.0f);
    the_mission().add_mission_object(mission::kObjectDroppedItem, 0, 0, frame_at(1, 1, 0), -1, -1);

    ASSERT_TRUE(run(script::kOpStorePropCount, {kPropDestination, 0}));
    EXPECT_EQ(reg(0), 2) << "items of kind 0 are not props";
    // Counted in pool order, whatever order they were added in.
    ASSERT_TRUE(run(script::kOpStorePropInstance, {kPropDestination, 0, 0}));
    EXPECT_EQ(reg(0), std::min(first, second));
    ASSERT_TRUE(run(script::kOpStorePropInstance, {kPropDestination, 0, 1}));
    EXPECT_EQ(reg(0), std::max(first, second));
    // A mark that a refused lookup must leave in the register. With two props the valid indexes
    // are 0 and 1, so 2 and -1 are the nearest wrong ones.
    reg(0) = 99;
    EXPECT_FALSE(run(script::kOpStorePropInstance, {kPropDestination, 0, 2})) << "index equal to the count";
    EXPECT_FALSE(run(script::kOpStorePropInstance, {kPropDestination, 0, -1}));
    EXPECT_EQ(reg(0), 99);
    EXPECT_TRUE(run(script::kOpIsLiveMissionObject, {second}));
    EXPECT_FALSE(run(script::kOpIsLiveMissionObject, {4000}));
    EXPECT_FALSE(logged("SCRIPT ERROR")) << "the live-object test never reports";
}

TEST_F(PropOperationTest, HitPointsAndTeamAreReadAndSet)
{
    load_kinds(kDestructible);
    const int32_t crate = add_prop(0);
    ASSERT_TRUE(run(script::kOpSetPropFullHitPoints, {crate, 75}));
    ASSERT_TRUE(run(script::kOpStorePropHitPoints, {kPropDestination, crate}));
    EXPECT_EQ(reg(0), 75);
    ASSERT_TRUE(run(script::kOpDamageProp, {crate, -1, 30, 0}));
    ASSERT_TRUE(run(script::kOpStorePropHitPoints, {kPropDestination, crate}));
    EXPECT_EQ(reg(0), 45);
    ASSERT_TRUE(run(script::kOpStorePropFullHitPoints, {kPropDestination, crate}));
    EXPECT_EQ(reg(0), 75);
    // Restoring goes back to the full 75 set for this prop, not to the 100 a fresh crate starts
    // with.
    ASSERT_TRUE(run(script::kOpSetPropHitPoints, {crate, 10}));
    ASSERT_TRUE(run(script::kOpRestorePropHitPoints, {crate}));
    EXPECT_FLOAT_EQ(object(crate).hit_points, 75.0f);

    ASSERT_TRUE(run(script::kOpSetPropTeam, {crate, 4}));
    ASSERT_TRUE(run(script::kOpStorePropTeam, {kPropDestination, crate}));
    EXPECT_EQ(reg(0), 4);
    ASSERT_TRUE(run(script::kOpStorePropKind, {kPropDestination, crate}));
    EXPECT_EQ(reg(0), 0);
}

// The gate's hit trigger sees the gate, the damage and the agent, and may
// answer other damage; a server tells the peers; the broken destructible
// gate is switched off and runs its destruction trigger once.
TEST_F(PropOperationTest, AScriptedHitRunsTheKindsTriggersAndReachesThePeers)
{
    load_kinds(kDestructible);
    set_server();
    const int32_t gate = add_prop(1);
    const int32_t striker = add_agent().index;
    ASSERT_TRUE(run(script::kOpSetPropFullHitPoints, {gate, 50}));

    // The last operand, 1, turns the hit trigger and the message on. 50 - 20 leaves 30, and it is
    // this remainder, not the damage, that the event carries.
    ASSERT_TRUE(run(script::kOpDamageProp, {gate, striker, 20, 1}));
    EXPECT_EQ(trace(), (std::vector<int64_t>{4200}));
    EXPECT_EQ(trigger_param(1), gate);
    EXPECT_EQ(trigger_param(2), 20);
    EXPECT_EQ(trigger_param(3), striker);
    EXPECT_EQ(trigger_param(4), -1) << "no weapon";
    EXPECT_FLOAT_EQ(object(gate).hit_points, 30.0f);
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].kind, mission::MissionEventKind::prop_hit);
    EXPECT_EQ(events()[0].object, gate);
    EXPECT_EQ(events()[0].agent, striker);
    EXPECT_EQ(events()[0].value, 30);
    EXPECT_EQ(events()[0].flags, 1u);

    // 30 - 30 = 0 breaks the gate. The trailing 0 holds back the hit trigger and the message but
    // not the destruction trigger.
    ASSERT_TRUE(run(script::kOpDamageProp, {gate, -1, 30, 0}));
    EXPECT_EQ(events().size(), 1u) << "a hit without triggers sends nothing";
    EXPECT_EQ(trace(), (std::vector<int64_t>{4200, 4300})) << "broken: only the destruction trigger";
    EXPECT_EQ(trigger_param(1), gate);
    EXPECT_EQ(trigger_param(2), -1) << "no agent";
    EXPECT_NE(object(gate).entity->physics_body->flags & 2u, 0u) << "switched off";

    ASSERT_TRUE(run(script::kOpDamageProp, {gate, -1, 30, 1}));
    EXPECT_EQ(trace().size(), 2u) << "a prop without hit points takes nothing more";
    EXPECT_EQ(events().size(), 1u);
}

TEST_F(PropOperationTest, TheHitTriggersResultReplacesTheDamage)
{
    load_kinds(0, 5);
    const int32_t gate = add_prop(1);
    ASSERT_TRUE(run(script::kOpSetPropFullHitPoints, {gate, 50}));
    // The trigger answers 5, so 50 - 5 = 45 is left; the 40 asked for would have left 10.
    ASSERT_TRUE(run(script::kOpDamageProp, {gate, -1, 40, 1}));
    EXPECT_FLOAT_EQ(object(gate).hit_points, 45.0f);
    EXPECT_TRUE(events().empty()) << "single player sends nothing";

    struct Case {
        int64_t damage, triggers;
    };
    // Both hits return true and change nothing. If the -5 with triggers were let through, the
    // trigger's answer of 5 would bring the points down to 40.
    for (const Case c : {Case{0, 0}, Case{-5, 1}}) {
        ASSERT_TRUE(run(script::kOpDamageProp, {gate, -1, c.damage, c.triggers}));
        EXPECT_FLOAT_EQ(object(gate).hit_points, 45.0f) << c.damage;
    }
    EXPECT_EQ(trace().size(), 1u) << "no trigger for a refused hit";
}

TEST_F(PropOperationTest, MovesAndAnimationsReachThePeersUnlessLocal)
{
    load_kinds(0);
    set_server();
    const int32_t crate = add_prop(0);
    pos(1) = frame_at(4.0f, 5.0f, 0.0f);

    // The last operand, 1, keeps the move local. Below, x goes from 4 to 6 so that the recorded
    // frame can be told from this first move.
    ASSERT_TRUE(run(script::kOpSetPropFrame, {crate, 1, 1}));
    EXPECT_FLOAT_EQ(object(crate).current_frame.origin.x, 4.0f);
    EXPECT_TRUE(events().empty()) << "local only";
    pos(1) = frame_at(6.0f, 5.0f, 0.0f);
    ASSERT_TRUE(run(script::kOpSetPropFrame, {crate, 1, 0}));
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].kind, mission::MissionEventKind::prop_position);
    EXPECT_FLOAT_EQ(events()[0].frame.origin.x, 6.0f);
    ASSERT_TRUE(run(script::kOpStorePropStartFrame, {2, crate}));
    EXPECT_FLOAT_EQ(pos(2).origin.x, 0.0f) << "the start frame stays where it was placed";

    pos(1) = frame_at(10.0f, 5.0f, 0.0f);
    // Time is in hundredths of a second, so 250 arrives as 2.5, while the turn of 9000 goes to the
    // peers as given. The test does not advance the clock, so the prop is still animating when
    // asked.
    ASSERT_TRUE(run(script::kOpAnimatePropTurning, {crate, 1, 250, 9000}));
    ASSERT_TRUE(run(script::kOpPropIsAnimating, {kPropDestination, crate}));
    EXPECT_EQ(reg(0), 1);
    ASSERT_TRUE(run(script::kOpStorePropAnimationTarget, {3, crate}));
    EXPECT_FLOAT_EQ(pos(3).origin.x, 10.0f);
    ASSERT_EQ(events().size(), 2u);
    EXPECT_EQ(events()[1].kind, mission::MissionEventKind::prop_animation);
    EXPECT_FLOAT_EQ(events()[1].seconds, 2.5f);
    EXPECT_EQ(events()[1].value, 9000);
    EXPECT_EQ(events()[1].flags, 1u);

    ASSERT_TRUE(run(script::kOpStopPropAnimation, {crate}));
    ASSERT_TRUE(run(script::kOpPropIsAnimating, {kPropDestination, crate}));
    EXPECT_EQ(reg(0), 0);
    ASSERT_EQ(events().size(), 3u);
    EXPECT_EQ(events()[2].kind, mission::MissionEventKind::prop_animation_stop);
    EXPECT_EQ(events()[2].object, crate);

    ASSERT_TRUE(run(script::kOpAnimatePropTo, {crate, 1, 100}));
    ASSERT_EQ(events().size(), 4u);
    EXPECT_EQ(events()[3].flags, 0u) << "no turn";
}

// Gates (balls of radius 1) at x = 0, 1.5 and 10.
TEST_F(PropOperationTest, PropsCollideWithAnotherPropOrAnyOtherOne)
{
    load_kinds(0);
    const int32_t near_a = add_prop(1, 0.0f);
    const int32_t near_b = add_prop(1, 1.5f);
    const int32_t far = add_prop(1, 10.0f);
    const int32_t crate = add_prop(0, 0.5f);  // no body
    struct Case {
        int64_t a, b;
        bool touch;
    };
    // Two gates touch when their centres are closer than 1 + 1 = 2: a gap of 1.5 does, gaps of 10
    // and 8.5 do not. A second operand of -1 means any other prop. The crate at 0.5 lies inside a
    // gate but has no body, and a prop does not touch itself.
    const Case cases[] = {
        {near_a, near_b, true}, {near_b, near_a, true}, {near_a, far, false}, {near_a, near_a, false},
        {near_a, crate, false}, {near_a, -1, true},     {far, -1, false},     {crate, -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(script::kOpPropsCollide, {c.a, c.b}), c.touch) << c.a << " with " << c.b;

    // With near_b off, near_a is left with the far gate and the crate without a body, so the
    // search over any other prop fails too.
    ASSERT_TRUE(run(script::kOpSetPropActive, {near_b, 0}));
    EXPECT_FALSE(run(script::kOpPropsCollide, {near_a, near_b})) << "a switched-off prop touches nothing";
    EXPECT_FALSE(run(script::kOpPropsCollide, {near_a, -1}));
    EXPECT_FALSE(run(script::kOpPropsCollide, {near_a, 4000})) << "false after the failed check";
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Scene_prop Instance ID: 4000"));
}

TEST_F(PropOperationTest, VisibilityAndLifetime)
{
    load_kinds(0);
    const int32_t crate = add_prop(0);
    ASSERT_TRUE(run(script::kOpStorePropVisible, {kPropDestination, crate}));
    EXPECT_EQ(reg(0), 1);
    ASSERT_TRUE(run(script::kOpSetPropVisible, {crate, 0}));
    ASSERT_TRUE(run(script::kOpStorePropVisible, {kPropDestination, crate}));
    EXPECT_EQ(reg(0), 0);

    // Lifetimes are in whole seconds, unlike the hundredths used for animations. The crate was
    // placed without one, so the operation succeeds and leaves timed unset.
    ASSERT_TRUE(run(script::kOpSetPropLifetime, {crate, 5}));
    EXPECT_FALSE(object(crate).timed) << "an object that does not expire stays";
    // Gives the crate a lifetime directly, since the operation will not start one. The expiry
    // timer reads minus the time left: -100 here, still -100 after the refused -1, then -5.
    object(crate).set_lifetime(100.0f);
    ASSERT_TRUE(run(script::kOpSetPropLifetime, {crate, -1}));
    EXPECT_NEAR(object(crate).expiry.get_elapsed_seconds(), -100.0f, 1e-3f) << "a negative lifetime is refused";
    ASSERT_TRUE(run(script::kOpSetPropLifetime, {crate, 5}));
    EXPECT_NEAR(object(crate).expiry.get_elapsed_seconds(), -5.0f, 1e-3f);
}

// An instance operand that names no live object reports it and changes nothing.
TEST_F(PropOperationTest, AMissingInstanceIsAScriptErrorAndChangesNothing)
{
    load_kinds(0);
    set_server();
    const int32_t crate = add_prop(0);
    const int32_t gone = add_prop(0);
    the_mission().remove_mission_object(gone, false);
    const auto bad_instance = [](int32_t id) { return "Invalid Scene_prop Instance ID: " + std::to_string(id); };
    // A removed object's id, -1 and 5000 are tried on operations that read, write, move and hit.
    const RefusedCase cases[] = {
        {script::kOpStorePropHitPoints, {kPropDestination, gone}, bad_instance(gone)},
        {script::kOpSetPropHitPoints, {-1, 5}, bad_instance(-1)},
        {script::kOpSetPropFrame, {gone, 1, 0}, bad_instance(gone)},
        {script::kOpAnimatePropTo, {5000, 1, 100}, bad_instance(5000)},
        {script::kOpDamageProp, {gone, -1, 10, 1}, bad_instance(gone)},
    };
    for (const RefusedCase& c : cases)
        expect_refused(c);
    clear_log();
    // The prop is valid here and the agent is not. The operation returns true all the same, so the
    // logged error, the starting 100 hit points and the lack of a message are what show that the
    // hit was dropped.
    ASSERT_TRUE(run(script::kOpDamageProp, {crate, 3000, 10, 1}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Agent ID: 3000"));
    EXPECT_FLOAT_EQ(object(crate).hit_points, 100.0f);
    EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace zyn::operations
