/*
 * Checks what a blow or a missile does to a scene prop: the hit points lost, the triggers run,
 * whether the blade goes on and where the missile ends. Most tests add a door with chosen kind
 * flags, strike its body through hit_scene_prop, and read the outcome from the returned code, the
 * mission object, the attack state and the recorded trigger runs. The recorder replaces the script
 * executor during a fixture test, so it can also answer the hit trigger. The attack state is
 * shared by a test's strikes until it is reset.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "mission/agent/combat/attack_state.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/mission.h"
#include "mission/mission_timer.h"
#include "mission/hits/scene_prop_hit.h"
#include "mission/agent/combat/hit.h"
#include "mission/missiles/missile.h"
#include "mission/hits/hit_sweep.h"
#include "mission/objects/mission_object_fixture.h"
#include "scene/entities/entity.h"
#include "script/interpreter/script_host.h"
#include "script/items/item_kind.h"

namespace zyn::mission {
namespace {

// Bits of the door kind's flags, passed to add_door. With kStopsBlades a struck door ends the
// sweep; with kMissilesVanish a missile it takes is ended and not left stuck.
constexpr uint64_t kDestructible = 0x8000;
constexpr uint64_t kStopsBlades = 0x10000000;
constexpr uint64_t kMissilesVanish = 0x80000;

// Stands in for the prop kind's trigger scripts: every statement they run
// records the trigger's parameters and sets the trigger result the test chose.
class PropTriggerScripts final : public script::OperationExecutor {
public:
    // A copy of the trigger's code and parameters as they stood during the run, since the
    // registers are shared and a later trigger can overwrite them.
    struct Run {
        int32_t code;
        std::array<int64_t, 7> params;
    };
    script::OperationResult run_operation(const script::Statement& statement, int64_t* locals, int32_t trigger_code,
                                          bool bypass_hook) override
    {
        (void)statement, (void)locals, (void)bypass_hook;
        core::ScriptRegisters& registers = core::script_registers();
        Run run{trigger_code, {}};
        for (size_t i = 0; i < run.params.size(); ++i)
            run.params[i] = registers.trigger_params[i];
        runs.push_back(run);
        // An unset result differs from 0: unset keeps the damage the step proposed, while 0 is an
        // answer that cancels it.
        if (result)
            registers.trigger_result = *result;
        return script::OperationResult::kTrue;
    }
    std::vector<Run> runs;
    std::optional<int64_t> result;  // what the hit trigger answers; none: it leaves the result alone
};

class ScenePropHitTest : public PlacedObjectTest {
protected:
    void SetUp() override
    {
        PlacedObjectTest::SetUp();
        script::set_operation_executor(&m_scripts);
        give_scene();
        m_attack.reset();
    }
    void TearDown() override
    {
        // m_scripts dies with the fixture, so the base fixture's executor is put back before the
        // rest is torn down.
        script::set_operation_executor(&m_executor);
        PlacedObjectTest::TearDown();
    }
    // spr_door with the kind flags and hit points, its -42 and -43 triggers scripted.
    int32_t add_door(uint64_t flags, int32_t hit_points = 100, float x = 0.0f)
    {
        // The block holds a single statement, so one firing of a trigger makes one entry in runs,
        // and runs_of counts firings.
        const std::string block = script::block_text({{script::kTestTrace, {register_operand(0)}}});
        // The kinds are loaded anew on each call with the door as number 0, so its flags and hit
        // points are those of the latest call.
        load_props("1\nspr_door " + std::to_string(flags) + " " + std::to_string(hit_points) + " none none 2\n-42\n" +
                   block + "-43\n" + block);
        // The kind gets its body before the object is added, as strikes go through the physics
        // body on the object's entity.
        script::get_scene_prop_kind(0).body = &make_square_body(1.0f, 0.0f);
        return the_mission().add_mission_object(kObjectAddedProp, 0, 0, frame_at(x, 0, 0), -1, -1);
    }
    const resources::Body* body_of(int32_t object)
    {
        return the_mission().get_mission_object(object).entity->physics_body;
    }
    int32_t strike(int32_t object, int32_t attacker = -1, PropHitMissile* missile = nullptr)
    {
        // No object number is passed: the step finds the prop from the body. The defaults give a
        // bare fist with no attacker, worth 10 damage against a door.
        return hit_scene_prop(core::Vec4{0.2f, 0.2f, 0.0f, 1.0f}, body_of(object), attacker, script::ItemSlot(),
                              missile, m_attack, kSweepNothing);
    }
    float hit_points(int32_t object) { return the_mission().get_mission_object(object).hit_points; }
    int32_t runs_of(int32_t code) const
    {
        int32_t n = 0;
        for (const PropTriggerScripts::Run& run : m_scripts.runs)
            n += run.code == code ? 1 : 0;
        return n;
    }

    PropTriggerScripts m_scripts;
    AttackState m_attack;
};

// Two blows of 40 within 0.2 s: the first pushes the prop's recovery 0.5 s
// ahead, the second lands at 0.7 of its damage and pushes it to 0.65 s.
TEST(PropHitDampingTest, ARepeatedHitIsDampedByThePropsRecoveryTime)
{
    struct Case {
        float timer_reads;  // seconds on the hit timer before the hit
        float damage;
        float expected_damage;
        float timer_after;
    };
    // A reading below zero is recovery still to run. The damage factor is 1 plus the reading, but
    // at least 0.4: -0.3 gives 0.7, so 40 lands as 28. In the rows of 40 the timer then falls by
    // the landed damage over 80, here 0.35, to -0.65. A reading above zero counts as rested, so
    // 5.0 goes to -0.5 and not to 4.5.
    const Case cases[] = {
        {5.0f, 40.0f, 40.0f, -0.5f},    // a rested prop
        {-0.3f, 40.0f, 28.0f, -0.65f},  // 0.2 s after the first
        {-0.6f, 40.0f, 16.0f, -0.8f},   // at -0.6 and below the damping is 0.4
        {-1.0f, 200.0f, 80.0f, -1.2f},  // never more than 1.2 s ahead
    };
    for (const Case& c : cases) {
        core::Timer timer = mission_timer();
        timer.set_elapsed(c.timer_reads);
        EXPECT_FLOAT_EQ(damp_repeated_prop_hit(timer, c.damage), c.expected_damage) << c.timer_reads;
        EXPECT_NEAR(timer.get_elapsed_seconds(), c.timer_after, 1e-4f) << c.timer_reads;
    }
}

TEST_F(ScenePropHitTest, ADestructibleDoorLosesHitPointsAndBreaksOnce)
{
    const int32_t door = add_door(kDestructible | kStopsBlades, 15);
    EXPECT_EQ(strike(door), kSweepSceneStruck) << "the door stops the blade";
    EXPECT_FLOAT_EQ(hit_points(door), 5.0f) << "a fist without an attacker does 10";
    EXPECT_EQ(m_attack.struck_prop, 1);
    ASSERT_EQ(runs_of(-42), 1);
    EXPECT_EQ(m_scripts.runs[0].params[0], door);
    EXPECT_EQ(m_scripts.runs[0].params[1], 10);
    EXPECT_EQ(m_scripts.runs[0].params[2], -1);

    // Recovery reaches at most 1.2 s ahead, so after 5 s the second blow lands undamped and takes
    // the last 5 points.
    advance_seconds(5.0f);
    (void)strike(door);
    EXPECT_LE(hit_points(door), 0.0f);
    EXPECT_EQ(runs_of(-43), 1) << "the broken door's trigger";
    EXPECT_NE(the_mission().get_mission_object(door).entity->physics_body->flags & 2u, 0u) << "switched off";

    advance_seconds(5.0f);
    // strike hands the body over directly, so the switched-off door is still reached. It must keep
    // answering kSweepSceneStruck while neither trigger runs again.
    EXPECT_EQ(strike(door), kSweepSceneStruck) << "a broken door with the flag still stops blades";
    EXPECT_EQ(runs_of(-42), 2) << "and takes nothing more";
    EXPECT_EQ(runs_of(-43), 1);
}

// A door at exactly 0 hit points is broken: switched off, its -43 trigger run.
TEST_F(ScenePropHitTest, ADoorLeftAtExactlyNoHitPointsBreaks)
{
    const int32_t door = add_door(kDestructible | kStopsBlades, 10);
    (void)strike(door);  // a fist without an attacker does 10
    EXPECT_FLOAT_EQ(hit_points(door), 0.0f);
    EXPECT_EQ(runs_of(-43), 1);
    EXPECT_NE(the_mission().get_mission_object(door).entity->physics_body->flags & 2u, 0u) << "switched off";
}

// Missiles do 0.1 of their damage to props; a weapon made for props 1.1 of its own.
TEST_F(ScenePropHitTest, MissilesAndWeaponsMadeForPropsScaleThePropsDamage)
{
    script::ItemText sword;
    sword.id = "itm_sword";
    sword.flags = script::kItemTypeOneHanded;
    sword.swing_damage = 30;
    sword.speed_rating = 100;
    // The axe is the sword with one more flag, so a difference in damage comes from that flag.
    script::ItemText axe = sword;
    axe.id = "itm_axe";
    axe.flags = script::kItemTypeOneHanded | 0x4000000;
    load_item_kinds({sword, axe});
    const auto loss = [&](const script::ItemSlot& weapon, PropHitMissile* missile) {
        advance_seconds(5.0f);  // past any damping of an earlier hit
        // A thousand points keep the door from breaking, so the points lost are the whole damage.
        const int32_t door = add_door(kDestructible | kStopsBlades, 1000);
        m_attack.reset();
        m_attack.power = 1.0f;
        m_attack.direction = 1;  // a swing
        (void)hit_scene_prop(core::Vec4{0.2f, 0.2f, 0.0f, 1.0f}, body_of(door), -1, weapon, missile, m_attack,
                             kSweepNothing);
        const float lost = 1000.0f - hit_points(door);
        the_mission().remove_mission_object(door, false);
        return lost;
    };
    const float plain = loss(script::ItemSlot(0, 0), nullptr);
    // Without this a weapon that did nothing would pass the next check, since 1.1 times 0 is 0.
    ASSERT_GT(plain, 0.0f);
    EXPECT_NEAR(loss(script::ItemSlot(1, 0), nullptr), plain * 1.1f, 1e-3f);

    Missile flying;
    flying.speed = 40.0f;
    flying.base_damage = 30.0f;
    // A step of 0.8 in 0.02 s is 40 a second, equal to the launch speed, so the base damage of 30
    // is not lessened and the prop loses 3.
    flying.path[1] = core::Vec4{0.0f, 40.0f * 0.02f, 0.0f, 0.0f};
    PropHitMissile arrow;
    arrow.missile = &flying;
    EXPECT_NEAR(loss(script::ItemSlot(), &arrow), 30.0f * 0.1f, 1e-3f) << "at its launch speed an arrow does 30";
}

TEST_F(ScenePropHitTest, ABladePassesThroughADestructiblePropWithoutTheStopFlag)
{
    const int32_t door = add_door(kDestructible);
    // A power above zero is set so that its fall to 0 can be seen. The sweep goes on past the
    // door, but the blow is spent there.
    m_attack.power = 1.2f;
    EXPECT_EQ(strike(door), kSweepNothing);
    EXPECT_EQ(m_attack.power, 0.0f) << "the attack does no more damage";
    EXPECT_FLOAT_EQ(hit_points(door), 90.0f);
}

TEST_F(ScenePropHitTest, TheHitTriggerDecidesTheDamage)
{
    struct Case {
        std::optional<int64_t> result;
        float hit_points_after;
    };
    // The step proposes 10. No answer keeps it, 0 cancels it, and 35 shows that the trigger may
    // also raise it.
    const Case cases[] = {{std::nullopt, 90.0f}, {0, 100.0f}, {35, 65.0f}};
    for (const Case& c : cases) {
        m_scripts.result = c.result;
        const int32_t door = add_door(kDestructible | kStopsBlades);
        (void)strike(door);
        EXPECT_FLOAT_EQ(hit_points(door), c.hit_points_after);
        the_mission().remove_mission_object(door, false);
    }
}

TEST_F(ScenePropHitTest, APropOfTheAttackersTeamTakesNoDamageButHearsTheHit)
{
    const int32_t door = add_door(kDestructible | kStopsBlades);
    the_mission().get_mission_object(door).team = 2;
    // Sharing the door's team cuts the damage to 0 before the trigger hears of it, yet the trigger
    // still learns who struck.
    Agent& attacker = add_agent(kAgentHuman, 2);
    (void)strike(door, attacker.id());
    EXPECT_FLOAT_EQ(hit_points(door), 100.0f);
    ASSERT_EQ(runs_of(-42), 1);
    EXPECT_EQ(m_scripts.runs[0].params[1], 0) << "the trigger hears of no damage";
    EXPECT_EQ(m_scripts.runs[0].params[2], attacker.id());
}

TEST_F(ScenePropHitTest, MissilesStickInTheSceneOrAreTakenByTheProp)
{
    struct Case {
        uint64_t flags;
        int32_t result;
        MissileLanding landing;
    };
    // A prop with no flags is treated as scene: the missile sticks in the world and keeps no
    // object number. Only a missile stuck in the prop carries the door's number; one that vanishes
    // reports -1.
    const Case cases[] = {
        {0, kSweepMissileStuck, MissileLanding::stuck_in_scene},
        {kDestructible, kSweepTakenByProp, MissileLanding::stuck_in_prop},
        {0x10000, kSweepTakenByProp, MissileLanding::stuck_in_prop},
        {0x40000, kSweepTakenByProp, MissileLanding::stuck_in_prop},
        {kDestructible | kMissilesVanish, kSweepTakenByProp, MissileLanding::ended},
    };
    for (const Case& c : cases) {
        const int32_t door = add_door(c.flags);
        PropHitMissile arrow;
        m_attack.reset();
        EXPECT_EQ(strike(door, -1, &arrow), c.result) << c.flags;
        EXPECT_EQ(arrow.landing, c.landing) << c.flags;
        EXPECT_EQ(arrow.object, c.landing == MissileLanding::stuck_in_prop ? door : -1) << c.flags;
        the_mission().remove_mission_object(door, false);
    }
    PropHitMissile arrow;
    // A null body stands for the plain scene. The result is then kSweepSceneStruck, not
    // kSweepMissileStuck, though the landing is the same, so the result alone does not tell that a
    // missile stuck.
    EXPECT_EQ(hit_scene_prop(core::Vec4{}, nullptr, -1, script::ItemSlot(), &arrow, m_attack, kSweepNothing),
              kSweepSceneStruck)
        << "the plain scene";
    EXPECT_EQ(arrow.landing, MissileLanding::stuck_in_scene);
}

// An arrow shot down through a door: the missile sweep finds the door's
// body, hands it to this step and carries out what the step decided.
TEST_F(ScenePropHitTest, AMissileSweptIntoAPropLandsWhereThePropStepSays)
{
    constexpr int32_t kBow = 0;
    constexpr int32_t kArrows = 1;
    constexpr float kDoorSpacing = 5.0f;
    script::ItemText bow;
    bow.id = "itm_bow";
    bow.flags = script::kItemTypeBow;
    bow.thrust_damage = 30;
    script::ItemText arrows;
    arrows.id = "itm_arrows";
    arrows.flags = script::kItemTypeArrows;
    arrows.max_ammo = 30;
    arrows.weapon_length = 90;
    load_item_kinds({bow, arrows});
    Mission& m = the_mission();
    Agent& shooter = add_agent();
    shooter.position = core::Vec4{0.0f, 8.0f, 0.0f, 0.0f};
    struct Case {
        uint64_t flags;
        int32_t result;
        int32_t state;
        bool in_door;
    };
    const Case cases[] = {
        {0, kSweepMissileStuck, kMissileInScene, false},
        {0x10000, kSweepTakenByProp, kMissileInObject, true},
        {kDestructible | kMissilesVanish, kSweepTakenByProp, kMissileEnded, false},
    };
    float x = 0.0f;  // each door in a place of its own
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // Doors stay in the mission from case to case, so each arrow flies at its own x (5, 10,
        // 15), clear of the other doors.
        x += kDoorSpacing;
        const int32_t door = add_door(c.flags, 100, x);
        m_scripts.runs.clear();
        const int32_t id = m.launch_missile(false, core::Vec4{x + 0.2f, 0.2f, 1.0f, 0.0f},
                                            core::Vec4{0.0f, 0.0f, -1.0f, 0.0f}, script::ItemSlot(kBow, 0),
                                            script::ItemSlot(kArrows, 0), shooter.id(), 50.0f, 50.0f, -1);
        ASSERT_GE(id, 0);
        Missile& arrow = m.get_missile(id);
        // The positions are set by hand in place of a flight step: from z 0.5 to -0.2 the path
        // crosses the door's plane at z 0.
        arrow.previous_position = core::Vec4{x + 0.2f, 0.2f, 0.5f, 0.0f};
        arrow.position = core::Vec4{x + 0.2f, 0.2f, -0.2f, 0.0f};
        Hit hit;
        hit.reset();
        float recoil = 0.0f;
        EXPECT_EQ(missile_sweep(shooter, arrow, hit, recoil), c.result);
        EXPECT_EQ(runs_of(-42), 1) << "the door's hit trigger ran";
        EXPECT_EQ(arrow.state, c.state);
        EXPECT_EQ(arrow.stuck_object, c.in_door ? door : -1);
        if (c.state == kMissileInScene) {
            EXPECT_NEAR(arrow.stuck_frame.origin.x, x + 0.2f, 1e-3f);
            EXPECT_NEAR(arrow.stuck_frame.origin.y, 0.2f, 1e-3f);
        }
    }
}

// The prop-hit event's flag and the player's hit mark follow whether the
// call sweeps a missile, not the hit record's missile bit.
TEST_F(ScenePropHitTest, AServerTellsThePeersOfAPlayersHitOnAProp)
{
    core::game_context().network_mode = core::NetworkMode::hosted_server;
    m_network.set_local(4);
    Agent& player = add_agent(kAgentHuman, 0);
    // The attacker is the server's own local player, number 4 on both sides, so the hit mark
    // belongs on this machine.
    player.network_player = 4;
    const int32_t door = add_door(kDestructible | kStopsBlades);

    (void)strike(door, player.id());
    EXPECT_EQ(the_mission().prop_hit_mark_seconds, 2.0f) << "the blade shows the mark";
    // Cleared by hand, or the blade's 2 seconds would still be there and hide whether the missile
    // set the mark.
    the_mission().prop_hit_mark_seconds = 0.0f;
    PropHitMissile arrow;
    m_attack.reset();
    (void)strike(door, player.id(), &arrow);

    std::vector<MissionEvent> hits;
    for (const MissionEvent& event : m_network.events)
        if (event.kind == MissionEventKind::prop_hit)
            hits.push_back(event);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].object, door);
    EXPECT_EQ(hits[0].agent, player.id());
    EXPECT_EQ(hits[0].flags, 0u) << "a blade";
    EXPECT_EQ(hits[1].flags, 1u) << "a missile";
    EXPECT_EQ(the_mission().prop_hit_mark_seconds, 0.0f) << "only the blade shows the mark";
}

}  // namespace
}  // namespace zyn::mission
