// What module scripts read of the screens on top and set on the trigger's
// entity, through both executors: the battle's aim marker (valid only with
// the in-battle window on top), the ground point under the mouse on the
// world map (the ray's vector when it meets no ground), and the level of
// detail forced on the running trigger's entity.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "campaign/world_map/world_map_fixture.h"
#include "extension/extension_operation_executor.h"
#include "extension/system/script_window_queries.h"
#include "mission/agent/agent.h"
#include "operations/extension_operations.h"
#include "operations/mission_operation_fixture.h"
#include "resources/bodies/manifold.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "script/interpreter/opcodes.h"
#include "script/triggers/trigger_context.h"
#include "support/seam_guard.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::extension {

namespace {

using test_support::TestStatement;

constexpr int32_t kWindowStateRegister = 4;
// Given to run_block as the code of the running trigger. Under it the operation finds its entity
// through the trigger context's current_agent; the last test also uses code 0, which gives no
// target.
constexpr int32_t kWindowStateAgentTrigger = -51;

// The screens as a test sets them.
class StagedWindows final : public ScriptWindowQueries {
public:
    // Answers without looking at the window stack, so the check for the battle on top has to come
    // from the operation itself.
    bool battle_aim_marker_valid() override { return aimed; }
    bool map_mouse_ray(core::Vec3& start, core::Vec3& end) override
    {
        // Without a view both vectors are left as the caller passed them, so only the return value
        // tells whether there is a ray.
        if (!has_view)
            return false;
        start = ray_start;
        end = ray_end;
        return true;
    }

    bool aimed = false;
    bool has_view = false;
    core::Vec3 ray_start;
    core::Vec3 ray_end;
};

class WindowStateOperationsTest : public operations::MissionOperationTest {
protected:
    void SetUp() override
    {
        // The base sets up first, and only then is the extension executor put in place; TearDown
        // undoes these in reverse.
        MissionOperationTest::SetUp();
        operations::set_extension_operations(&extension_operation_executor());
        // The window stack outlives a single test. A window left open by an earlier one would
        // change what counts as the top here.
        ASSERT_TRUE(ui::window_stack().ids().empty());
    }
    void TearDown() override
    {
        ui::window_stack().delete_game_windows();
        campaign::clear_world_map();
        // The context is global too: current_agent would otherwise go on naming an agent of this
        // test in the next one.
        script::trigger_context() = script::TriggerContext();
        operations::set_extension_operations(nullptr);
        MissionOperationTest::TearDown();
    }
    static bool run_as_trigger(int32_t code, uint32_t opcode, std::initializer_list<int64_t> operands)
    {
        // Wraps the one statement in a block of its own, because run() as used in these tests has
        // no parameter for a trigger code.
        script::StatementBlock block = test_support::make_block({TestStatement{opcode, operands}});
        return script::run_block(block, {}, code);
    }
    // The test map (the plane z = 0.1 x + 0.05 y over 16 x 16 units) with its scene.
    static void load_test_map()
    {
        core::TextFileReader reader;
        ASSERT_TRUE(reader.open(core::EngineString(campaign::fixture_map_path().c_str())));
        // The mesh must be in world_map_cells and filled before build_map_scene_grid, which is
        // handed no mesh of its own.
        campaign::world_map_cells().world_map_mesh = std::make_unique<resources::Manifold>();
        core::EngineString error;
        ASSERT_TRUE(campaign::read_map_mesh(reader, *campaign::world_map_cells().world_map_mesh, error))
            << error.c_str();
        campaign::build_map_scene_grid();
        ASSERT_NE(campaign::map_scene(), nullptr);
    }

    StagedWindows m_windows;
    // Holds a pointer to m_windows and so is declared after it: members are destroyed in reverse
    // order, and the guard goes while the staged windows still exist.
    test_support::SeamGuard<ScriptWindowQueries> m_windows_guard{script_window_queries_seam(), &m_windows};
};

TEST_F(WindowStateOperationsTest, TheAimMarkerCountsOnlyWithTheBattleOnTop)
{
    struct Case {
        const char* what;
        int32_t top;  // -1: nothing open
        bool aimed;
        bool expected;
    };
    // The first two cases leave the marker valid and still expect false, which separates the test
    // of the top window from the test of the marker.
    const Case cases[] = {
        {"no window", -1, true, false},
        {"the map on top", ui::window_slot(ui::WindowId::campaign_map), true, false},
        {"the battle, its marker not placed", ui::window_slot(ui::WindowId::battle), false, false},
        {"the battle, its marker valid", ui::window_slot(ui::WindowId::battle), true, true},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty stack; otherwise the map or battle pushed by the case
        // before would still lie there.
        ui::window_stack().delete_game_windows();
        if (c.top >= 0)
            ui::window_stack().push(c.top);
        m_windows.aimed = c.aimed;
        EXPECT_EQ(run(script::kOpBattleAimMarkerIsValid, {}), c.expected) << c.what;
    }
}

TEST_F(WindowStateOperationsTest, TheMousePointOnTheMapIsTheGroundUnderItOrElseTheRay)
{
    load_test_map();
    const resources::Manifold& mesh = *campaign::map_mesh();
    ui::window_stack().push(ui::WindowId::campaign_map);
    m_windows.has_view = true;
    // A reference to the register itself, so each run's result can be read from it without
    // fetching it again.
    core::Position& target = pos(kWindowStateRegister);
    target.set_identity();
    // An identity has 0 in f.z. With 1 here, the check after each run would notice an operation
    // that resets the whole position instead of writing the origin alone.
    target.f = core::Vec4{0.0f, 0.0f, 1.0f, 0.0f};
    struct Case {
        const char* what;
        core::Vec3 start;
        core::Vec3 end;
        core::Vec3 expected;
    };
    // Straight down at 4.5, 4.5 the plane gives z = 0.45 + 0.225 = 0.675. The last ray meets no
    // ground: cut to the mesh's height range it runs from max.z down to min.z, and the expected
    // value is its end minus its start, a vector and not a place, hence 0 in x and y.
    const Case cases[] = {
        {"straight down onto the plane", {4.5f, 4.5f, 50.0f}, {4.5f, 4.5f, -50.0f}, {4.5f, 4.5f, 0.675f}},
        // y = 2 + 10 t and z = 10 - 20 t meet z = 0.2 + 0.05 y at t = 9.7 / 20.5.
        {"slanting down", {2.0f, 2.0f, 10.0f}, {2.0f, 12.0f, -10.0f}, {2.0f, 6.7317f, 0.5366f}},
        {"off the map: the clipped ray",
         {100.0f, 100.0f, 50.0f},
         {100.0f, 100.0f, -50.0f},
         {0.0f, 0.0f, mesh.min.z - mesh.max.z}},
    };
    for (const Case& c : cases) {
        m_windows.ray_start = c.start;
        m_windows.ray_end = c.end;
        ASSERT_TRUE(run(script::kOpStoreMapMousePoint, {kWindowStateRegister})) << c.what;
        EXPECT_NEAR(target.origin.x, c.expected.x, 0.01f) << c.what;
        EXPECT_NEAR(target.origin.y, c.expected.y, 0.01f) << c.what;
        EXPECT_NEAR(target.origin.z, c.expected.z, 0.01f) << c.what;
        EXPECT_FLOAT_EQ(target.f.z, 1.0f) << c.what << ": the axes stay";
    }

    // Without a map view, or with another window on top, the register stays.
    const core::Vec4 kept = target.origin;
    // This ray would meet the ground at 8, 8, while the kept origin has about 0, 0 from the last
    // case, so a wrong write would show in x and y.
    m_windows.ray_start = {8.0f, 8.0f, 50.0f};
    m_windows.ray_end = {8.0f, 8.0f, -50.0f};
    m_windows.has_view = false;
    ASSERT_TRUE(run(script::kOpStoreMapMousePoint, {kWindowStateRegister}));
    m_windows.has_view = true;
    // The map stays open beneath the inventory and the view is back, so only the window on top can
    // now stop the write.
    ui::window_stack().push(ui::WindowId::inventory);
    ASSERT_TRUE(run(script::kOpStoreMapMousePoint, {kWindowStateRegister}));
    EXPECT_EQ(target.origin.x, kept.x);
    EXPECT_EQ(target.origin.y, kept.y);
    expect_refused({script::kOpStoreMapMousePoint, {128}, "Invalid Register ID: 128"});
}

TEST_F(WindowStateOperationsTest, TheTriggersEntityTakesAForcedLevelOfZeroToFive)
{
    mission::Agent& agent = add_agent();
    agent.entity = the_mission().scene->add_entity();
    // Assigned, not added: the level bits start at 0 and the fake shadow bit is the one other bit
    // that can be lost.
    agent.entity->flags = scene::kEntityFakeShadow;
    script::trigger_context().current_agent = agent.id();
    struct Case {
        int32_t code;
        int64_t value;
        int32_t field;  // bits 4-7 afterwards
    };
    // The cases share one entity and depend on their order. Going from 3 to 0 shows that the old
    // level is cleared and not merged with the new one; after 5 is set, the values 6 and -1 and
    // the trigger without a target must each leave 5.
    const Case cases[] = {
        {kWindowStateAgentTrigger, 3, 3}, {kWindowStateAgentTrigger, 0, 0},  {kWindowStateAgentTrigger, 5, 5},
        {kWindowStateAgentTrigger, 6, 5}, {kWindowStateAgentTrigger, -1, 5}, {0, 2, 5},  // no target
    };
    for (const Case& c : cases) {
        // A refused value does not fail the statement, so run_as_trigger has to return true for
        // those cases as well.
        ASSERT_TRUE(run_as_trigger(c.code, script::kOpSetTriggerTargetEntityField, {c.value}));
        EXPECT_EQ((agent.entity->flags & scene::kEntityForcedLodMask) >> scene::kEntityForcedLodShift, c.field)
            << c.code << ", " << c.value;
        EXPECT_EQ(agent.entity->flags & scene::kEntityFakeShadow, scene::kEntityFakeShadow) << "other bits stay";
    }
    // Values out of range and the missing target are passed over without a script error.
    EXPECT_FALSE(logged("SCRIPT ERROR"));
}

}  // namespace

}  // namespace zyn::extension
