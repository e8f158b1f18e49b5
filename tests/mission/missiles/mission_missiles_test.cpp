// The mission's side of missiles: the scene rectangle, the hidden entity
// near the launch point, a client's own shot giving way to the server's,
// the frame's step that lets a client's own shots fly a second alone, a
// shot without a shooter, and the end events a server sends.

#include <gtest/gtest.h>

#include "core/context/game_context.h"
#include "mission/missiles/missile.h"
#include "mission/missiles/missile_field.h"
#include "mission/objects/mission_object_fixture.h"
#include "scene/entities/entity.h"
#include "script/items/item_kind.h"

namespace zyn::mission {
namespace {

// Each test starts on a site with a flat missile field, launches through launch_missile or
// shoot_missile, and reads the missile's own fields or the recorded events back. A local shot
// lives in local_missiles and has no number to look it up by, while any other shot is reached with
// get_missile and the number its launch returned. Time has two sides here: the mission clock is
// moved first, and the same seconds are then handed to the update that flies the missiles. Events
// pile up in the inherited recording network, so a test that counts them clears the list before
// the call it judges.
constexpr int32_t kMissionMissilesBow = 0;
constexpr int32_t kMissionMissilesArrows = 1;
constexpr int32_t kThrownStone = 2;  // its own missile, of speed 25

class MissionMissilesTest : public PlacedObjectTest {
protected:
    void SetUp() override
    {
        PlacedObjectTest::SetUp();
        // The clock counts ticks, so 100 units are multiplied out; launches then happen at a time
        // well above zero.
        core::clock_ticks[core::kMissionClock] = 100ull * static_cast<uint64_t>(core::kClockTicksPerUnit);
        // The stone starts as a copy of the arrows and changes only what makes it a thrown weapon
        // with a speed of its own.
        script::ItemText stone = make_test_arrows();
        stone.id = "itm_thrown_stone";
        stone.flags = script::kItemTypeThrown;
        stone.capabilities = 0x10000;
        stone.missile_speed = 25;
        // The order gives the item numbers: bow 0, arrows 1, stone 2, as the constants above
        // expect.
        load_item_kinds({make_test_bow(), make_test_arrows(), stone});
        load_site(0, "none", "none", -100.0f, -100.0f, 100.0f, 100.0f);
        give_scene();
        lay_flat_missile_field(the_mission());
    }
    // An arrow from (0, 0, 2) along +y.
    static Missile& launch(bool local, int32_t shooter, float speed = 10.0f)
    {
        // The list holds local shots by pointer, so the returned reference survives later launches
        // but not the removal of its shot.
        Mission& m = the_mission();
        const int32_t id = m.launch_missile(local, core::Vec4{0.0f, 0.0f, 2.0f, 0.0f},
                                            core::Vec4{0.0f, 1.0f, 0.0f, 0.0f},
                                            script::ItemSlot(kMissionMissilesBow, 0),
                                            script::ItemSlot(kMissionMissilesArrows, 0), shooter, speed, speed, -1);
        if (local)
            return *m.local_missiles.back();
        // A negative number would mean that no missile was made, and get_missile must not be asked
        // for it.
        EXPECT_GE(id, 0);
        return m.get_missile(id);
    }
};

TEST_F(MissionMissilesTest, TheSceneRectangleHoldsItsLowerEdgesButNotItsUpperOnes)
{
    struct Case {
        float x, y;
        bool inside;
    };
    // Each outside case crosses one edge and keeps the other coordinate at 0, so a failure points
    // at a single comparison. The corner (-10, -20) tests both lower edges at once.
    const Case cases[] = {
        {-10.0f, -20.0f, true}, {-10.01f, 0.0f, false}, {0.0f, -20.01f, false},
        {29.99f, 39.99f, true}, {30.0f, 0.0f, false},   {0.0f, 40.0f, false},
    };
    Mission& m = the_mission();
    m.outer_bounds = {-10.0f, -20.0f, 30.0f, 40.0f};
    for (const Case& c : cases)
        EXPECT_EQ(m.is_inside_scene(core::Vec4{c.x, c.y, 0.0f, 0.0f}), c.inside) << c.x << " " << c.y;
}

TEST_F(MissionMissilesTest, TheFlyingEntityShowsOnlyFartherThan1Point7FromTheLaunch)
{
    Missile& missile = launch(false, -1, 10.0f);
    ASSERT_NE(missile.entity, nullptr);
    EXPECT_FALSE(missile.entity->visible) << "hidden at the launch";
    struct Step {
        float seconds;  // more since the last step
        bool visible;
    };
    // At 10 units a second the first step ends near y 1.6, still hidden, and the second near 1.9,
    // past the 1.7 limit.
    const Step steps[] = {{0.16f, false}, {0.03f, true}};
    for (const Step& step : steps) {
        advance_seconds(step.seconds);
        missile.update_flight(step.seconds);
        EXPECT_EQ(missile.entity->visible, step.visible) << "at y " << missile.position.y;
    }
}

// A client's own shot flies alone until the server's copy of that
// shooter's shot arrives: the copy starts its visible path where the own
// shot was, and the own shot is gone. Another shooter's copy leaves it.
TEST_F(MissionMissilesTest, TheServersCopyOfAClientsOwnShotTakesItsPlace)
{
    Mission& m = the_mission();
    constexpr int32_t kShooter = 4;
    Missile& own = launch(true, kShooter);
    advance_seconds(0.2f);
    m.update_missiles(0.2f);
    // Taken by value, because the server's copy below removes the own shot and the reference must
    // not be read after that.
    const core::Vec4 where = own.position;
    // 0.2 s at speed 10 is about 2 units, far enough from the launch to tell the two starting
    // points apart below.
    ASSERT_GT(where.y, 1.9f);
    (void)launch(false, kShooter + 1);
    ASSERT_EQ(m.local_missiles.size(), 1u) << "another shooter's shot";
    const Missile& copy = launch(false, kShooter);
    EXPECT_TRUE(m.local_missiles.empty());
    // Only the visible path starts at the own shot's place, near y 2; the launch position stays at
    // the true launch, y 0.
    EXPECT_FLOAT_EQ(copy.visual_start.y, where.y);
    EXPECT_FLOAT_EQ(copy.launch_position.y, 0.0f);
}

TEST_F(MissionMissilesTest, AClientsOwnShotsFlyOneSecondAlone)
{
    Mission& m = the_mission();
    (void)launch(true, 1);
    // This half second passes on the clock without an update, yet it counts towards the first
    // shot's age.
    advance_seconds(0.5f);
    (void)launch(true, 2);
    struct Step {
        float seconds;
        size_t left;
    };
    // The shots' ages after each step are 0.95 and 0.45, then 1.05 and 0.55, so the first goes;
    // the second is then about 1.0 and still there, and goes at 1.1.
    const Step steps[] = {{0.45f, 2}, {0.1f, 1}, {0.45f, 1}, {0.1f, 0}};
    for (const Step& step : steps) {
        advance_seconds(step.seconds);
        m.update_missiles(step.seconds);
        EXPECT_EQ(m.local_missiles.size(), step.left);
    }
}

// Without a shooter a thrown weapon flies at its own missile speed less
// 0.1; a server announces the shot, a single player's mission does not.
TEST_F(MissionMissilesTest, AShotWithoutAShooterAndItsAnnouncement)
{
    struct Case {
        core::NetworkMode mode;
        bool announced;
    };
    const Case cases[] = {{core::NetworkMode::single_player, false}, {core::NetworkMode::standalone_server, true}};
    Mission& m = the_mission();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        core::game_context().network_mode = c.mode;
        m_network.events.clear();
        // The direction has length 3 on purpose of the check below: the missile must store it as a
        // unit vector and not fly three times as fast.
        const int32_t id = m.shoot_missile(false, core::Vec4{0.0f, 0.0f, 2.0f, 0.0f},
                                           core::Vec4{0.0f, 3.0f, 0.0f, 0.0f}, script::ItemSlot(kThrownStone, 0),
                                           script::ItemSlot(kThrownStone, 0), -1);
        ASSERT_GE(id, 0);
        const Missile& missile = m.get_missile(id);
        // 25 less 0.1 is 24.9, while the reference speed keeps the full 25.
        EXPECT_NEAR(missile.speed, 24.9f, 1e-4f);
        EXPECT_FLOAT_EQ(missile.reference_speed, 25.0f);
        EXPECT_NEAR(missile.launch_direction.y, 1.0f, 1e-6f);
        // Only launches of this very missile count, so other events in the list cannot disturb the
        // result.
        int32_t launched = 0;
        for (const MissionEvent& event : m_network.events)
            launched += event.kind == MissionEventKind::missile_launched && event.missile == id ? 1 : 0;
        EXPECT_EQ(launched, c.announced ? 1 : 0);
    }
}

TEST_F(MissionMissilesTest, TheEndEventNamesWhereTheMissileStuck)
{
    struct Case {
        int32_t state;
        MissionEventKind kind;
        int32_t agent, bone, object;
    };
    // A -1 marks a field that the state has no use for: a shield hit names the agent but no bone,
    // an object hit names only the object.
    const Case cases[] = {
        {kMissileInScene, MissionEventKind::missile_in_scene, -1, -1, -1},
        {kMissileInBone, MissionEventKind::missile_in_bone, 3, 7, -1},
        {kMissileInObject, MissionEventKind::missile_in_object, -1, -1, 9},
        {kMissileInShield, MissionEventKind::missile_in_shield, 3, -1, -1},
        {kMissileEnded, MissionEventKind::missile_ended, -1, -1, -1},
    };
    Mission& m = the_mission();
    Missile& missile = launch(false, -1);
    // All three are set at once, so an event that copies a field its state does not call for shows
    // up as a mismatch with -1.
    missile.stuck_agent = 3;
    missile.stuck_bone = 7;
    missile.stuck_object = 9;
    missile.stuck_frame.origin = core::Vec4{1.0f, 2.0f, 3.0f, 0.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        m_network.events.clear();
        // The same missile serves every case, since send_missile_end picks the kind of event from
        // the state alone.
        missile.state = c.state;
        m.send_missile_end(missile);
        ASSERT_EQ(m_network.events.size(), 1u);
        const MissionEvent& event = m_network.events[0];
        EXPECT_EQ(event.kind, c.kind);
        EXPECT_EQ(event.missile, missile.index);
        EXPECT_EQ(event.agent, c.agent);
        EXPECT_EQ(event.bone, c.bone);
        EXPECT_EQ(event.object, c.object);
        // The stuck frame travels with every kind, even those that name no agent, bone or object.
        EXPECT_FLOAT_EQ(event.frame.origin.z, 3.0f);
    }
}

}  // namespace
}  // namespace zyn::mission
