// The extension set's operations on scene props and the mission around
// them, run by the script machine through both executors on a mission with
// a scene: the mission's switches, a prop's entity field, script values and
// particle systems, the campaign's cheat switch, a ray cast at the agents'
// bones and a group of the navigation mesh moved whole.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "campaign/game.h"
#include "config/application_settings.h"
#include "extension/extension_operation_executor.h"
#include "mission/hits/stick_figure.h"
#include "mission/objects/mission_object.h"
#include "operations/extension_operations.h"
#include "operations/mission_operation_fixture.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity.h"
#include "scene/entities/particle_system.h"
#include "scene/navigation/ai_mesh.h"
#include "script/triggers/trigger_context.h"
#include "support/settings_guard.h"

namespace zyn::extension {

namespace {

using test_support::kNeg;
using test_support::TestStatement;

// No test here adds more than one prop, so this id is never live.
constexpr int32_t kNoInstance = 99;
constexpr float kTolerance = 1e-3f;

// Adds the extension executor and a single prop kind to the mission fixture, so that extension
// opcodes have a handler and add_prop has a kind 0 to place.
class ScenePropExtensionTest : public operations::MissionOperationTest {
protected:
    void SetUp() override
    {
        MissionOperationTest::SetUp();
        // The executor is registered through a program-wide pointer, so TearDown has to set it
        // back to null.
        operations::set_extension_operations(&extension_operation_executor());
        load_props("1\nspr_crate 0 0 none none 0\n");
    }
    void TearDown() override
    {
        operations::set_extension_operations(nullptr);
        MissionOperationTest::TearDown();
    }

    // Returns whether the block succeeded; tests of operations that can fail, such as the ray
    // cast, depend on this result.
    static bool run_statements(std::initializer_list<TestStatement> statements) { return run_block(statements); }

    // Places kind 0, the crate loaded in SetUp, at the origin and returns its instance id, which
    // scripts use as the operand.
    static int32_t add_prop()
    {
        return the_mission().add_mission_object(mission::kObjectAddedProp, 0, 0, frame_at(0, 0, 0), -1, -1);
    }
    static mission::MissionObject& prop(int32_t id) { return the_mission().get_mission_object(id); }
};

TEST_F(ScenePropExtensionTest, MissionSwitchesZeroToTen)
{
    mission::Mission& m = the_mission();
    // Every switch starts on, so a write of 0 to the wrong index shows up as a cleared switch.
    m.hud_switches.fill(true);
    run_statements({{script::kOpSetMissionSwitch, {0, 0}},
                    {script::kOpSetMissionSwitch, {10, 0}},
                    {script::kOpSetMissionSwitch, {11, 0}},
                    {script::kOpSetMissionSwitch, {-1, 0}}});
    // Only 0 and 10 may be off: the writes to 11 and -1 fall just outside the accepted range and
    // must leave every switch alone.
    for (int32_t i = 0; i < mission::kHudSwitchCount; ++i)
        EXPECT_EQ(m.hud_switches[static_cast<size_t>(i)], i != 0 && i != 10) << i;
    // Any nonzero value counts as on, here 5.
    run_statements({{script::kOpSetMissionSwitch, {10, 5}}});
    EXPECT_TRUE(m.hud_switches[10]);
}

TEST_F(ScenePropExtensionTest, PropEntityFieldAndScriptValues)
{
    const int32_t crate = add_prop();
    scene::Entity& entity = *prop(crate).entity;
    struct Case {
        int64_t value;
        int32_t field;
    };
    // Values 0 to 5 are stored as they are; 6 and -1 both end as 5, so a negative value is taken
    // as too large and not as 0.
    const Case cases[] = {{4, 4}, {0, 0}, {5, 5}, {6, 5}, {-1, 5}};
    for (const Case& c : cases) {
        // The field shares the entity's flags with other bits, so the check masks it out and
        // shifts it down before comparing.
        run_statements({{script::kOpSetPropEntityField, {crate, c.value}}});
        EXPECT_EQ((entity.flags & scene::kEntityForcedLodMask) >> scene::kEntityForcedLodShift, c.field) << c.value;
    }

    run_statements({{script::kOpSetPropScriptValue1, {crate, 17}}, {script::kOpSetPropScriptValue2, {crate, -4}}});
    EXPECT_EQ(prop(crate).script_values[0], 17);
    EXPECT_EQ(prop(crate).script_values[1], -4);
    // A slot handed out again starts without the values of its last object.
    the_mission().remove_mission_object(crate, false);
    // The freed id must be handed out again for this check to mean anything, hence the assertion
    // that next equals crate.
    const int32_t next = add_prop();
    ASSERT_EQ(next, crate);
    EXPECT_EQ(prop(next).script_values[0], 0);
    EXPECT_EQ(prop(next).script_values[1], 0);
}

TEST_F(ScenePropExtensionTest, ParticleSystemsOfAKindOrAll)
{
    const int32_t crate = add_prop();
    scene::Entity& entity = *prop(crate).entity;
    // Kind 4 appears twice, so removing it must take both systems and not stop at the first match.
    for (int32_t kind : {4, 7, 4, 9}) {
        auto system = std::make_unique<scene::ParticleSystem>(0);
        system->kind = kind;
        entity.attach_particle_system(std::move(system));
    }
    run_statements({{script::kOpRemovePropParticles, {crate, 4}}});
    ASSERT_EQ(entity.particle_systems.size(), 2u);
    // find_particle_system returns a position in the list: with both 4s gone, 7 and 9 remain and 7
    // is at index 0.
    EXPECT_EQ(entity.find_particle_system(7), 0);
    run_statements({{script::kOpRemovePropParticles, {crate}}});  // no kind: all
    EXPECT_TRUE(entity.particle_systems.empty());
}

// The running trigger's target: its mesh (code -70 names only the mesh),
// else its mesh set (code -51, an agent's); a code without a target, nothing.
TEST_F(ScenePropExtensionTest, ParticleSystemsOfTheTriggersTarget)
{
    // Gives a mesh the kinds 4, 7 and 4, so removing kind 4 leaves one system and removing all
    // leaves none.
    const auto give_systems = [](resources::Mesh& mesh) {
        for (int32_t kind : {4, 7, 4}) {
            auto system = std::make_unique<scene::ParticleSystem>(0);
            system->kind = kind;
            mesh.attach_particle_system(std::move(system));
        }
    };
    resources::Mesh alone;
    give_systems(alone);
    auto in_set = std::make_unique<resources::Mesh>();
    give_systems(*in_set);
    // The reference is taken before the pointer moves into the set. Moving a unique_ptr leaves the
    // mesh at its address, so member stays valid while mesh_set lives.
    resources::Mesh& member = *in_set;
    resources::MetaMesh mesh_set;
    mesh_set.add_mesh(0, std::move(in_set));
    script::TriggerContext& context = script::trigger_context();
    // The context is shared by the whole program and is about to point at local meshes, so the old
    // one is put back before they go out of scope.
    const script::TriggerContext saved = context;
    context.current_mesh = &alone;
    context.current_meta_mesh = &mesh_set;

    // Runs one removal statement as if a trigger with this code were running; the code decides
    // which of the two targets in the context is used.
    const auto run_under = [](int32_t code, std::initializer_list<int64_t> operands) {
        script::StatementBlock block = test_support::make_block(
            {TestStatement{script::kOpRemoveTargetParticles, operands}});
        return script::run_block(block, {}, code);
    };
    // Both targets are set in the context, yet code 0 selects neither. The statement still
    // succeeds and all six systems stay.
    EXPECT_TRUE(run_under(0, {4})) << "no target";
    EXPECT_EQ(alone.particle_systems.size(), 3u);
    EXPECT_EQ(member.particle_systems.size(), 3u);

    run_under(-70, {4});
    ASSERT_EQ(alone.particle_systems.size(), 1u);
    EXPECT_EQ(alone.particle_systems[0]->kind_id(), 7);
    EXPECT_EQ(member.particle_systems.size(), 3u) << "the mesh first";

    // current_mesh is still set here, but code -51 picks the mesh set. The lone mesh therefore
    // keeps the one system left from the step before.
    run_under(-51, {});  // no kind: all
    EXPECT_TRUE(member.particle_systems.empty());
    EXPECT_EQ(alone.particle_systems.size(), 1u);
    context = saved;
}

TEST_F(ScenePropExtensionTest, CheatSwitchOnlyInCheatModeWithAGame)
{
    test_support::SettingsGuard<config::settings::GeneralSettings> general{config::settings::general};
    config::settings::general.bCheatMode = true;
    // The statement succeeds without a game to write to, so a script calling it outside a campaign
    // does not fail.
    EXPECT_TRUE(run_statements({{script::kOpSetCampaignCheatSwitch, {1}}})) << "no game: nothing";

    campaign::set_game(std::make_unique<campaign::Game>());
    campaign::Game& game = *campaign::game();
    // With cheat mode off the write is ignored even though a game exists; the switch keeps its
    // initial false.
    config::settings::general.bCheatMode = false;
    run_statements({{script::kOpSetCampaignCheatSwitch, {1}}});
    EXPECT_FALSE(game.cheat_switch);
    config::settings::general.bCheatMode = true;
    run_statements({{script::kOpSetCampaignCheatSwitch, {1}}});
    EXPECT_TRUE(game.cheat_switch);
    // The same operation also clears the switch, still under cheat mode.
    run_statements({{script::kOpSetCampaignCheatSwitch, {0}}});
    EXPECT_FALSE(game.cheat_switch);
    // Ends the game so that it does not outlive the test; the reference game is invalid from here
    // on.
    campaign::set_game(nullptr);
}

// A stick figure at (10, 5) and a ray along +x at the height of its body.
class RayAtAgentsTest : public ScenePropExtensionTest {
protected:
    void SetUp() override
    {
        ScenePropExtensionTest::SetUp();
        mission::build_stick_figure(m_skeleton);
        mission::pose_stick_figure(m_entity, m_skeleton);
        agent = &add_agent();
        agent->position = core::Vec4{10.0f, 5.0f, 0.0f, 0.0f};
        agent->entity = &m_entity;
        // The call receives only the agent, so its position and entity have to be set beforehand.
        mission::stand_at_position(*agent);
    }
    void TearDown() override
    {
        // The entity belongs to this fixture, not to the mission, so the agent lets go of it
        // before the mission is torn down.
        agent->entity = nullptr;
        ScenePropExtensionTest::TearDown();
    }
    // Turns a position into a ray from the given point along +x. The side axis s turns with f:
    // with f at +x and s at -y, s x f is +z, so the frame stays a proper rotation with its up axis
    // from set_identity.
    static void aim(core::Position& ray, float x, float y, float z)
    {
        ray.set_identity();
        ray.origin = core::Vec4{x, y, z, 0.0f};
        ray.f = core::Vec4{1.0f, 0.0f, 0.0f, 0.0f};
        ray.s = core::Vec4{0.0f, -1.0f, 0.0f, 0.0f};
    }

    resources::Skeleton m_skeleton;
    scene::Entity m_entity;
    mission::Agent* agent = nullptr;
};

TEST_F(RayAtAgentsTest, TheFirstAgentStruckIsStoredWithItsBone)
{
    struct Case {
        const char* what;
        float origin_x;
        float z;
        int64_t length;  // fixed point, multiplier 100
        bool hits;
        int64_t bone;
    };
    // The figure stands at x = 10, two metres from an origin of 8. A length of 400 is 4 m and
    // reaches it; 100 is 1 m and ends at x = 9. A length of 0 does not mean a ray of no length:
    // from x = -200 it must still strike 210 m away. At z = 2.2 the ray passes above the head.
    const Case cases[] = {
        {"through the body", 8.0f, 1.2f, 400, true, 1},      {"through the head", 8.0f, 1.7f, 400, true, 9},
        {"length 0 reaches far", -200.0f, 1.2f, 0, true, 1}, {"too short", 8.0f, 1.2f, 100, false, 0},
        {"over the head", 8.0f, 2.2f, 400, false, 0},
    };
    for (const Case& c : cases) {
        aim(pos(2), c.origin_x, 5.0f, c.z);
        // -5 is neither an agent id, a bone nor the -1 of a miss, so an untouched register cannot
        // pass for a result.
        reg(0) = -5;
        reg(1) = -5;
        // The operands are the register for the agent's id, the position register for the hit, the
        // position register holding the ray, and the length. The bone has no operand of its own:
        // it arrives in register 0, which is why the agent's id goes to register 1.
        const bool result = run_statements({{script::kOpCastRayAtAgents, {register_operand(1), 1, 2, c.length}}});
        EXPECT_EQ(result, c.hits) << c.what;
        // A miss stores -1 as the agent; the bone and the hit position are checked only after a
        // hit.
        if (!c.hits) {
            EXPECT_EQ(reg(1), -1) << c.what;
            continue;
        }
        EXPECT_EQ(reg(1), agent->id()) << c.what;
        EXPECT_EQ(reg(0), c.bone) << c.what;
        // The ray is level, so the hit must lie at its height, and within 0.3 m of the agent's x.
        EXPECT_NEAR(pos(1).origin.z, c.z, 0.05f) << c.what;
        EXPECT_GT(pos(1).origin.x, 9.7f) << c.what;
        EXPECT_LT(pos(1).origin.x, 10.3f) << c.what;
        // The squared length of the stored forward axis must be 1, so scripts can use it as a
        // direction without normalising it.
        EXPECT_NEAR(pos(1).f.x * pos(1).f.x + pos(1).f.y * pos(1).f.y + pos(1).f.z * pos(1).f.z, 1.0f, kTolerance)
            << c.what;
    }

    // A miss fails, so the negated statement succeeds.
    aim(pos(2), 8.0f, 5.0f, 2.2f);
    EXPECT_TRUE(run_statements({{script::kOpCastRayAtAgents | kNeg, {register_operand(1), 1, 2, 400}}}));
    EXPECT_EQ(reg(1), -1);
}

TEST_F(RayAtAgentsTest, BadRegistersAreReportedAndStoreNothing)
{
    aim(pos(2), 8.0f, 5.0f, 1.2f);
    // Ids 200 and -3 lie on either side of the valid range. One case spoils the register for the
    // hit and the other the ray's, so both operands have to be checked.
    expect_refused({script::kOpCastRayAtAgents, {register_operand(0), 200, 2, 400}, "Invalid Register ID: 200"});
    expect_refused({script::kOpCastRayAtAgents, {register_operand(0), 1, -3, 400}, "Invalid Register ID: -3"});
}

TEST_F(ScenePropExtensionTest, NavigationGroupMovesItsCornersOnce)
{
    // Faces A and B of group 3 share an edge; C of group 1 shares a corner with B.
    scene::AiMesh& mesh = the_mission().ai_mesh;
    // A covers x 0 to 2 and B covers 2 to 4, meeting at v[1] and v[2]; v[4] and v[5] belong to
    // both B and C. The pointers are used after later additions, so the mesh must not relocate its
    // vertices as it grows.
    scene::NavVertex* v[6] = {&mesh.add_vertex({0, 0, 0}), &mesh.add_vertex({2, 0, 0}), &mesh.add_vertex({2, 2, 0}),
                              &mesh.add_vertex({0, 2, 0}), &mesh.add_vertex({4, 0, 0}), &mesh.add_vertex({4, 2, 0})};
    scene::NavVertex& far = mesh.add_vertex({6, 2, 0});
    scene::NavFace& a = mesh.add_face({v[0], v[1], v[2], v[3]});
    scene::NavFace& b = mesh.add_face({v[1], v[4], v[5], v[2]});
    scene::NavFace& c = mesh.add_face({v[4], &far, v[5]});
    a.group = 3;
    b.group = 3;
    c.group = 1;
    // The centres must be computed before they are copied below as the starting values.
    mesh.update_face_centres();
    const core::Vec3 centre_a = a.centre;
    const core::Vec3 centre_c = c.centre;
    // The side of A from v[1] to v[2], which B also uses; its midpoint starts at (2, 1, 0).
    scene::NavEdge* shared = a.edges[1];
    const core::Vec3 shared_mid = shared->midpoint;

    pos(4).set_identity();
    pos(4).origin = core::Vec4{1.0f, -2.0f, 0.5f, 0.0f};
    // Operand 3 is the group and 4 the position register whose origin gives the shift.
    run_statements({{script::kOpMoveNavFaceGroup, {3, 4}}});
    const core::Vec3 shift{1.0f, -2.0f, 0.5f};
    // v[1] goes from (2, 0, 0) to (3, -2, 0.5). Moving it once for A and again for B would give
    // (4, -4, 1).
    EXPECT_EQ(v[1]->position, (core::Vec3{2, 0, 0} + shift)) << "a shared corner moves once";
    EXPECT_EQ(v[4]->position, (core::Vec3{4, 0, 0} + shift));
    EXPECT_EQ(far.position, (core::Vec3{6, 2, 0})) << "the other group's own corner stays";
    EXPECT_EQ(a.centre, centre_a + shift) << "the centre follows its corners, once";
    // C's centre stays as it was although two of its corners moved with B: only faces of the moved
    // group have their centres shifted.
    EXPECT_EQ(c.centre, centre_c);
    EXPECT_EQ(shared->midpoint, shared_mid + shift) << "a shared edge moves once";
}

TEST_F(ScenePropExtensionTest, InstanceThatIsNotLiveIsReportedAndNothingChanges)
{
    // No prop is added in this test, so both 99 and -1 name nothing, and each operation must
    // report the id it was given.
    const std::vector<RefusedCase> cases = {
        {script::kOpSetPropEntityField, {kNoInstance, 3}, "Invalid Scene_prop Instance ID: 99"},
        {script::kOpSetPropScriptValue1, {kNoInstance, 3}, "Invalid Scene_prop Instance ID: 99"},
        {script::kOpSetPropScriptValue2, {-1, 3}, "Invalid Scene_prop Instance ID: -1"},
        {script::kOpRemovePropParticles, {kNoInstance, -1}, "Invalid Scene_prop Instance ID: 99"},
    };
    for (const RefusedCase& c : cases)
        expect_refused(c);
}

}  // namespace

}  // namespace zyn::extension
