// The extension set's battle operations run by the script machine through
// both executors: collision windows and battle switches that change only
// the value in use, frames along a missile's path, the template and missile
// checks with and without a mission, and the entry points' cursors.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "config/battle_settings.h"
#include "config/config_store.h"
#include "extension/extension_operation_executor.h"
#include "mission/missiles/missile.h"
#include "operations/agent_operation_fixture.h"

namespace zyn::extension {

namespace {

using test_support::kNeg;
using test_support::reg;

// Goes into a register before a statement runs. A later match with the expected result then proves
// a write, not a value left over from before.
constexpr int64_t kBattleOperationsUntouched = -777;
constexpr float kTolerance = 1e-4f;

// Runs statements against a mission with the extension set installed. The helpers build the one
// missile the frame tests need and read back what an operation left in the config store or in a
// position register.
class BattleOperationsTest : public operations::AgentOperationTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the extension executor is installed on top of it
        // before a test runs its first statement.
        operations::AgentOperationTest::SetUp();
        operations::set_extension_operations(&extension_operation_executor());
    }

    // Whether the [Battle] key was taken out of its file.
    static bool detached(const char* key)
    {
        // A key that is absent counts as not detached. After the store has been cleared, true
        // therefore means the operation itself made the entry and marked it with kNoFile.
        const config::ConfigEntry* entry = config::config_store.find("Battle", key);
        return entry != nullptr && entry->file_index == config::ConfigStore::kNoFile;
    }

    // A live missile of the pool with its path laid out along +x, rising.
    static mission::Missile& add_missile()
    {
        // The missile is built by hand in a pool slot and never launched, so its state and its
        // sample indices are left for the test to set.
        mission::Mission& m = the_mission();
        mission::Missile& missile = m.get_missile(m.missile_pool.allocate());
        // Sample i lies at (i, 0, 0.1 i), so each step along the path is (1, 0, 0.1). Sample 3,
        // for example, is (3, 0, 0.3).
        for (int32_t i = 0; i < mission::kMissilePathSamples; ++i)
            missile.path[static_cast<size_t>(i)] = core::Vec4{static_cast<float>(i), 0.0f, 0.1f * static_cast<float>(i),
                                                              0.0f};
        // Points along +y while the path runs along +x, so a frame shows which of the two its
        // forward axis was taken from.
        missile.launch_direction = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
        missile.speed = 40.0f;
        return missile;
    }

    // The expected forward may have any length except zero, since it is divided by its length
    // here. Cases can thus pass a plain path step such as (1, 0, 0.1).
    static void expect_frame(const core::Position& frame, const core::Vec4& origin, const core::Vec4& forward,
                             const char* what)
    {
        // For the step (1, 0, 0.1) this is about 1.005, so the frame's f is expected near (0.995,
        // 0, 0.0995).
        const float length = std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
        EXPECT_NEAR(frame.origin.x, origin.x, kTolerance) << what;
        EXPECT_NEAR(frame.origin.y, origin.y, kTolerance) << what;
        EXPECT_NEAR(frame.origin.z, origin.z, kTolerance) << what;
        EXPECT_NEAR(frame.f.x, forward.x / length, kTolerance) << what;
        EXPECT_NEAR(frame.f.y, forward.y / length, kTolerance) << what;
        EXPECT_NEAR(frame.f.z, forward.z / length, kTolerance) << what;
        // Orthonormal: up is unit and square to forward.
        EXPECT_NEAR(frame.u.x * frame.u.x + frame.u.y * frame.u.y + frame.u.z * frame.u.z, 1.0f, kTolerance) << what;
        // A dot product of zero means the axes are square. The side axis s is not compared.
        EXPECT_NEAR(frame.u.x * frame.f.x + frame.u.y * frame.f.y + frame.u.z * frame.f.z, 0.0f, kTolerance) << what;
    }

    // The tests overwrite the global battle settings and clear the global config store, so each
    // fixture holds a guard on both for as long as it lives.
    test_support::SettingsGuard<config::settings::BattleSettings> m_battle{config::settings::battle};
    test_support::SettingsGuard<config::ConfigStore> m_store{config::config_store};
};

// Operands are whole percents and the settings are fractions: 20 and 70 become 0.2 and 0.7. One
// bad bound rejects the pair, so with 20 and 101 the valid minimum is not stored either.
TEST_F(BattleOperationsTest, CollisionWindowsTakePercentAndChangeNothingOutOfRange)
{
    using config::settings::BattleSettings;
    // Pointers to members let a single loop check windows that live in different fields of the
    // settings.
    struct Case {
        const char* what;
        // The prop operation takes the attack direction as its first operand, 0 to 3, ahead of the
        // two bounds. The ally operation takes the bounds alone.
        test_support::TestStatement statement;
        float BattleSettings::*min;
        float BattleSettings::*max;
        // Only the minimum's key is looked up in the store; the maximum is checked through its
        // setting.
        const char* min_key;
        bool changes;
    };
    // Direction 4 is checked against the overswing window, the one for direction 3, so a direction
    // clamped to the last valid one would show up as a change.
    const Case cases[] = {
        {"ally collision",
         {script::kOpSetAllyCollisionProgress, {20, 70}},
         &BattleSettings::fMinActionProgressForAllyCollision,
         &BattleSettings::fMaxActionProgressForAllyCollision,
         "fMinActionProgressForAllyCollision",
         true},
        {"ally collision, max 101",
         {script::kOpSetAllyCollisionProgress, {20, 101}},
         &BattleSettings::fMinActionProgressForAllyCollision,
         &BattleSettings::fMaxActionProgressForAllyCollision,
         "fMinActionProgressForAllyCollision",
         false},
        {"ally collision, min -1",
         {script::kOpSetAllyCollisionProgress, {-1, 70}},
         &BattleSettings::fMinActionProgressForAllyCollision,
         &BattleSettings::fMaxActionProgressForAllyCollision,
         "fMinActionProgressForAllyCollision",
         false},
        {"thrust",
         {script::kOpSetPropCollisionProgress, {0, 20, 70}},
         &BattleSettings::fMinActionProgressForPropCollisionThrust,
         &BattleSettings::fMaxActionProgressForPropCollisionThrust,
         "fMinActionProgressForPropCollisionThrust",
         true},
        {"swing right",
         {script::kOpSetPropCollisionProgress, {1, 20, 70}},
         &BattleSettings::fMinActionProgressForPropCollisionSwingRight,
         &BattleSettings::fMaxActionProgressForPropCollisionSwingRight,
         "fMinActionProgressForPropCollisionSwingRight",
         true},
        {"swing left",
         {script::kOpSetPropCollisionProgress, {2, 20, 70}},
         &BattleSettings::fMinActionProgressForPropCollisionSwingLeft,
         &BattleSettings::fMaxActionProgressForPropCollisionSwingLeft,
         "fMinActionProgressForPropCollisionSwingLeft",
         true},
        {"overswing",
         {script::kOpSetPropCollisionProgress, {3, 20, 70}},
         &BattleSettings::fMinActionProgressForPropCollisionOverswing,
         &BattleSettings::fMaxActionProgressForPropCollisionOverswing,
         "fMinActionProgressForPropCollisionOverswing",
         true},
        {"direction 4",
         {script::kOpSetPropCollisionProgress, {4, 20, 70}},
         &BattleSettings::fMinActionProgressForPropCollisionOverswing,
         &BattleSettings::fMaxActionProgressForPropCollisionOverswing,
         "fMinActionProgressForPropCollisionOverswing",
         false},
        {"thrust, max 101",
         {script::kOpSetPropCollisionProgress, {0, 20, 101}},
         &BattleSettings::fMinActionProgressForPropCollisionThrust,
         &BattleSettings::fMaxActionProgressForPropCollisionThrust,
         "fMinActionProgressForPropCollisionThrust",
         false},
    };
    for (const Case& c : cases) {
        // Both globals start afresh for each case. Otherwise the 0.2 and 0.7 of an earlier case,
        // or the entry it left in the store, would decide the result of the next one.
        config::settings::battle = BattleSettings{};
        config::config_store.clear();
        const BattleSettings defaults;
        // Holds for the rejected cases too: an operand out of range does not make the statement
        // fail.
        EXPECT_TRUE(run_statements({c.statement})) << c.what;
        if (c.changes) {
            EXPECT_FLOAT_EQ(config::settings::battle.*c.min, 0.2f) << c.what;
            EXPECT_FLOAT_EQ(config::settings::battle.*c.max, 0.7f) << c.what;
            EXPECT_TRUE(detached(c.min_key)) << c.what;
        } else {
            // Compared exactly, without a tolerance, because a rejected statement must leave the
            // very value the defaults hold.
            EXPECT_EQ(config::settings::battle.*c.min, defaults.*c.min) << c.what;
            EXPECT_EQ(config::settings::battle.*c.max, defaults.*c.max) << c.what;
            EXPECT_FALSE(detached(c.min_key)) << c.what;
        }
    }
    // Only the window named changes.
    config::settings::battle = BattleSettings{};
    // The ends of the range, 0 and 100, are accepted, and 100 becomes 1.0. Direction 1 is the
    // swing to the right, so the thrust window has to keep its default.
    run_statements({{script::kOpSetPropCollisionProgress, {1, 0, 100}}});
    EXPECT_EQ(config::settings::battle.fMaxActionProgressForPropCollisionThrust,
              BattleSettings{}.fMaxActionProgressForPropCollisionThrust);
    EXPECT_FLOAT_EQ(config::settings::battle.fMaxActionProgressForPropCollisionSwingRight, 1.0f);
    EXPECT_FALSE(logged("SCRIPT ERROR"));
}

// An operand other than zero switches the setting on, here 7, and zero switches it off.
TEST_F(BattleOperationsTest, BattleSwitchesFollowTheOperandAndLeaveTheirFile)
{
    struct Case {
        uint32_t opcode;
        // Both settings are bools of the same struct, so one member pointer type serves both
        // opcodes.
        bool config::settings::BattleSettings::*setting;
        const char* key;
    };
    const Case cases[] = {
        {script::kOpSetHorseFriendlyFire, &config::settings::BattleSettings::bHorseFriendlyFire, "bHorseFriendlyFire"},
        {script::kOpSetShowCrosshair, &config::settings::BattleSettings::bShowCrosshair, "bShowCrosshair"},
    };
    for (const Case& c : cases) {
        // The entry first gets a file index, so that finding kNoFile afterwards means the
        // operation replaced it.
        config::config_store.entry("Battle", c.key).file_index = 1;
        run_statements({{c.opcode, {7}}});
        EXPECT_TRUE(config::settings::battle.*c.setting) << c.key;
        EXPECT_TRUE(detached(c.key)) << c.key;
        run_statements({{c.opcode, {0}}});
        EXPECT_FALSE(config::settings::battle.*c.setting) << c.key;
    }
}

// Covers each operation twice, first with a mission in the holder and then with none, where the
// script must get an answer and no error.
TEST_F(BattleOperationsTest, TemplateAndMissileTestsWithAndWithoutAMission)
{
    the_mission().template_no = 3;
    const mission::Missile& missile = add_missile();
    // One missile was added, so the first live index is its id, and id + 1 names a slot that is
    // not live.
    const int64_t id = the_mission().missile_pool.first_live_index();
    r(0) = kBattleOperationsUntouched;
    EXPECT_TRUE(run_statements({{script::kOpStoreMissionTemplate, {reg(0)}}, {script::kOpIsLiveMissile, {id}}}));
    EXPECT_EQ(r(0), 3);
    // A slot that is not live and a negative id both make the check fail quietly; neither logs a
    // script error.
    EXPECT_FALSE(run_statements({{script::kOpIsLiveMissile, {id + 1}}}));
    EXPECT_FALSE(run_statements({{script::kOpIsLiveMissile, {-1}}}));
    (void)missile;

    // From here on there is no mission: the template reads as -1, and even missile id 0 is not
    // live. The missile reference taken above is not used past this point.
    mission::mission_holder().destroy_mission();
    EXPECT_TRUE(run_statements({{script::kOpStoreMissionTemplate, {reg(0)}}}));
    EXPECT_EQ(r(0), -1);
    EXPECT_FALSE(run_statements({{script::kOpIsLiveMissile, {0}}}));
    // The negated form succeeds where the plain one just failed, so having no mission counts as an
    // ordinary false and not as an error.
    EXPECT_TRUE(run_statements({{script::kOpIsLiveMissile | kNeg, {0}}}));
    EXPECT_FALSE(logged("SCRIPT ERROR"));
    // Puts a mission back in the holder, so teardown does not meet an empty one.
    mission::mission_holder().create_mission();
}

// The forward axis has three sources: the launch direction for sample 0, the step between two
// samples for the rest of the path and for a missile in flight, and the last move for a stuck one.
TEST_F(BattleOperationsTest, MissileFramesLookAlongItsPath)
{
    mission::Missile& missile = add_missile();
    const int64_t id = the_mission().missile_pool.first_live_index();
    // In flight the direction is path[5] - path[4], which is (1, 0, 0.1).
    missile.previous_sample = 4;
    missile.next_sample = 5;
    // The two positions differ by (0, 1, 0), a direction the path never takes. The stuck case
    // expects this one, so it cannot pass by reading the samples.
    missile.position = core::Vec4{9.0f, 8.0f, 7.0f, 0.0f};
    missile.previous_position = core::Vec4{9.0f, 7.0f, 7.0f, 0.0f};

    struct Case {
        const char* what;
        test_support::TestStatement statement;
        // For the two missile frame cases this alone selects the source of the direction, since
        // the missile's other fields stay the same throughout the loop.
        int32_t state;
        core::Vec4 origin;
        core::Vec4 forward;
    };
    // Point 3 expects path[3] as origin and path[3] - path[2] as forward. Point 0 has no earlier
    // sample to subtract, so it falls back on the launch direction.
    const Case cases[] = {
        {"the launch point looks along the launch",
         {script::kOpStoreMissilePathFrame, {1, 0, id}},
         mission::kMissileFlying,
         core::Vec4{0.0f, 0.0f, 0.0f, 0.0f},
         core::Vec4{0.0f, 1.0f, 0.0f, 0.0f}},
        {"a later point looks along the step reaching it",
         {script::kOpStoreMissilePathFrame, {1, 3, id}},
         mission::kMissileFlying,
         core::Vec4{3.0f, 0.0f, 0.3f, 0.0f},
         core::Vec4{1.0f, 0.0f, 0.1f, 0.0f}},
        {"the last point",
         {script::kOpStoreMissilePathFrame, {1, 499, id}},
         mission::kMissileFlying,
         core::Vec4{499.0f, 0.0f, 49.9f, 0.0f},
         core::Vec4{1.0f, 0.0f, 0.1f, 0.0f}},
        {"a flying missile looks along its flight",
         {script::kOpStoreMissileFrame, {1, id}},
         mission::kMissileFlying,
         core::Vec4{9.0f, 8.0f, 7.0f, 0.0f},
         core::Vec4{1.0f, 0.0f, 0.1f, 0.0f}},
        {"a stuck missile looks along its last step",
         {script::kOpStoreMissileFrame, {1, id}},
         mission::kMissileInScene,
         core::Vec4{9.0f, 8.0f, 7.0f, 0.0f},
         core::Vec4{0.0f, 1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        missile.state = c.state;
        // Clears the frame the case before has stored, as two neighbouring cases share the same
        // forward axis and the last two share the same origin.
        pos(1).set_identity();
        EXPECT_TRUE(run_statements({c.statement})) << c.what;
        expect_frame(pos(1), c.origin, c.forward, c.what);
    }
    EXPECT_FALSE(logged("SCRIPT ERROR"));
}

// A bad point and a bad missile differ in how they are reported: the point is passed over, while
// the missile id is named in an error.
TEST_F(BattleOperationsTest, MissileFramesOfABadMissileOrPointChangeNothing)
{
    add_missile();
    // The error expected for id + 1 ends in 1, so this test relies on the first missile of a new
    // pool having id 0.
    const int64_t id = the_mission().missile_pool.first_live_index();
    struct Case {
        const char* what;
        test_support::TestStatement statement;
        const char* error;  // null: silently
    };
    const Case cases[] = {
        {"point 500", {script::kOpStoreMissilePathFrame, {1, 500, id}}, nullptr},
        {"point -1", {script::kOpStoreMissilePathFrame, {1, -1, id}}, nullptr},
        {"a free missile slot", {script::kOpStoreMissilePathFrame, {1, 0, id + 1}}, "Invalid Missile ID: 1"},
        {"a missile id past the pool", {script::kOpStoreMissileFrame, {1, 100000}}, "Invalid Missile ID: 100000"},
        {"a negative missile id", {script::kOpStoreMissileFrame, {1, -3}}, "Invalid Missile ID: -3"},
    };
    for (const Case& c : cases) {
        // The origin of 5 and the identity's forward along +y are the marks looked for after the
        // statement; a stored frame would replace them.
        pos(1).set_identity();
        pos(1).origin = core::Vec4{5.0f, 5.0f, 5.0f, 0.0f};
        run_statements({c.statement});
        EXPECT_EQ(pos(1).origin.x, 5.0f) << c.what;
        EXPECT_EQ(pos(1).f.y, 1.0f) << c.what;
        if (c.error != nullptr) {
            EXPECT_TRUE(reported(c.error)) << c.what;
        }
    }
    // The -1 in the second case is a point on the path and must not be reported as though it were
    // a missile's id.
    EXPECT_FALSE(logged("SCRIPT ERROR: Invalid Missile ID: -1"));
}

// With a mission the register takes the camera's frame; without one it keeps what it held.
TEST_F(BattleOperationsTest, CameraFrameIsReadOnlyWithAMission)
{
    the_mission().camera_frame.set_identity();
    the_mission().camera_frame.origin = core::Vec4{1.0f, 2.0f, 3.0f, 0.0f};
    // Turned so that f.x is no longer zero. With an unturned camera the comparison of f.x would
    // hold even for a register nobody had written.
    the_mission().camera_frame.rotate_z(1.0f);
    pos(2).set_identity();
    EXPECT_TRUE(run_statements({{script::kOpStoreCameraFrame, {2}}}));
    EXPECT_EQ(pos(2).origin.y, 2.0f);
    EXPECT_EQ(pos(2).f.x, the_mission().camera_frame.f.x);
    EXPECT_NE(pos(2).f.x, 0.0f);

    mission::mission_holder().destroy_mission();
    // Wipes the frame stored above, so an origin.y of 0 and not 2 shows that nothing was copied
    // this time.
    pos(2).set_identity();
    run_statements({{script::kOpStoreCameraFrame, {2}}});
    EXPECT_EQ(pos(2).origin.y, 0.0f);
    EXPECT_EQ(pos(2).f.y, 1.0f);
    mission::mission_holder().create_mission();
}

// Without a scene no place is found, so the cursor opens new rows.
TEST_F(BattleOperationsTest, AdvancingAnEntryPointMovesOnlyItsCursor)
{
    // The reference and the counts in `before` belong to the same mission, which stays in place
    // for the whole test.
    mission::Mission& m = the_mission();
    std::vector<int32_t> before;
    for (const mission::EntryPoint& entry : m.entry_points)
        before.push_back(entry.rows);
    // Neither 128 nor -1 names an entry point, so every row count must still match its first
    // reading.
    run_statements({{script::kOpAdvanceEntryPoint, {128}}, {script::kOpAdvanceEntryPoint, {-1}}});
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(m.entry_points[i].rows, before[i]) << i;

    // The loop above has shown that the counts did not move, so `before` still serves as the
    // baseline. The neighbours 4 and 6 would reveal an index that is off by one.
    run_statements({{script::kOpAdvanceEntryPoint, {5}}});
    EXPECT_GT(m.entry_points[5].rows, before[5]);
    EXPECT_EQ(m.entry_points[4].rows, before[4]);
    EXPECT_EQ(m.entry_points[6].rows, before[6]);
}

}  // namespace

}  // namespace zyn::extension
