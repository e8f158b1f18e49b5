// What scripts change on the agent a running trigger is about, through the
// real executor: a tableau's material on the first mesh of the agent's
// figure, and the emission of a particle system its entity carries.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "operations/mission_operation_fixture.h"
#include "resources/characters/agent_visual.h"
#include "resources/materials/material.h"
#include "resources/materials/tableau_material.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity.h"
#include "scene/entities/particle_system.h"
#include "scene/scene.h"
#include "script/interpreter/opcodes.h"
#include "script/records/particle_system_kind.h"
#include "script/triggers/trigger_context.h"

namespace zyn::operations {
namespace {

// Passed to script::run_block as the trigger code; the particle cases also pass 0, under which the
// emission count stays as it was.
constexpr int32_t kAgentTriggerCode = -51;
constexpr int32_t kBannerKey = 5;
// Slots 0 and 1 stay empty, so the search for a figure has to step over them; dress_agent also
// fills slot 5.
constexpr int32_t kFigureSlot = 2;  // the first slot the test fills

// SetUp points the global trigger context at one agent and registers one tableau whose instance is
// m_banner. Tests then run a single statement under a chosen trigger code and inspect the meshes,
// the banner or the particle system. The trigger context, particle kinds and tableau list outlive
// a test, so TearDown restores or empties them.
class TriggerAgentEffectsTest : public MissionOperationTest {
protected:
    void SetUp() override
    {
        MissionOperationTest::SetUp();
        m_saved_context = script::trigger_context();
        m_saved_particle_kinds = script::particle_system_kinds();
        mission::Agent& agent = add_agent();
        agent.entity = the_mission().scene->add_entity();
        m_agent = agent.id();
        script::trigger_context().current_agent = m_agent;

        // One tableau with a live instance for the banner's key.
        m_banner.tableau_key = kBannerKey;
        resources::tableau_materials().emplace_back();
        // The list holds the address of a fixture member, so TearDown has to take it out before
        // the fixture is destroyed.
        resources::tableau_materials().back().instances.push_back(&m_banner);
        // With a count of 1, tableau 0 is valid and 1 is the first refused ID.
        script::script_record_counts().tableau_materials = 1;

        // A figure whose first filled slot has two meshes on its first level and one on the next.
        for (int32_t level : {0, 0, 1})
            m_figure_mesh.add_mesh(level, std::make_unique<resources::Mesh>());
        m_later_mesh.add_mesh(0, std::make_unique<resources::Mesh>());
    }
    void TearDown() override
    {
        mission::Agent& agent = the_mission().get_agent(m_agent);
        // The slots point at meshes the fixture owns. An agent that was never dressed has a null
        // visual, and resetting that does nothing.
        agent.visual.reset();
        resources::tableau_materials().back().instances.clear();
        resources::tableau_materials().clear();
        // Also drops the kinds a test added, whose mesh pointer refers to a local of the finished
        // test body.
        script::particle_system_kinds() = m_saved_particle_kinds;
        script::trigger_context() = m_saved_context;
        MissionOperationTest::TearDown();
    }
    // Runs the statement as the block of a trigger of that code.
    static bool run_as_trigger(int32_t code, uint32_t opcode, std::initializer_list<int64_t> operands)
    {
        script::StatementBlock block = test_support::make_block({test_support::TestStatement{opcode, operands}});
        // The qualification matters: the inherited run_block would be found first, and it takes no
        // trigger code.
        return script::run_block(block, {}, code);
    }
    // Kept out of SetUp so that a test can first run the operation on an agent without a figure.
    void dress_agent()
    {
        mission::Agent& agent = the_mission().get_agent(m_agent);
        agent.visual = std::make_unique<resources::VisualSlots>();
        agent.visual->slots[kFigureSlot].mesh = &m_figure_mesh;
        agent.visual->slots[kFigureSlot + 3].mesh = &m_later_mesh;
    }

    resources::Material m_banner;
    resources::MetaMesh m_figure_mesh;
    resources::MetaMesh m_later_mesh;
    int32_t m_agent = -1;
    script::TriggerContext m_saved_context;
    std::vector<script::ParticleSystemKind> m_saved_particle_kinds;
};

TEST_F(TriggerAgentEffectsTest, ATableauGoesOnTheFirstMeshOfTheFirstLevelOfTheAgentsFigure)
{
    dress_agent();
    // Operand 0 is the tableau's index and 5 the key that selects m_banner among its instances.
    ASSERT_TRUE(run_as_trigger(kAgentTriggerCode, script::kOpSetTriggerAgentTableau, {0, kBannerKey}));
    EXPECT_EQ(m_figure_mesh.get_mesh(0, 0)->material, &m_banner);
    EXPECT_NE(m_figure_mesh.get_mesh(0, 1)->material, &m_banner) << "only the first mesh";
    EXPECT_NE(m_figure_mesh.get_mesh(1, 0)->material, &m_banner) << "only the first level";
    EXPECT_NE(m_later_mesh.get_mesh(0, 0)->material, &m_banner) << "only the first filled slot";
    EXPECT_EQ(m_banner.user_count, 1);
}

TEST_F(TriggerAgentEffectsTest, ATableauNeedsALiveTriggerAgentWithAFigure)
{
    // No figure: nothing, and nothing to report.
    clear_log();
    ASSERT_TRUE(run_as_trigger(kAgentTriggerCode, script::kOpSetTriggerAgentTableau, {0, kBannerKey}));
    EXPECT_FALSE(logged("SCRIPT ERROR"));
    EXPECT_EQ(m_banner.user_count, 0);

    dress_agent();
    const RefusedCase cases[] = {
        {script::kOpSetTriggerAgentTableau, {1, kBannerKey}, "Invalid Tableau ID: 1"},
    };
    for (const RefusedCase& c : cases)
        expect_refused(c);
    // The tableau operand is valid again, so only the agent can be refused. TearDown looks the
    // agent up by m_agent and is unaffected.
    script::trigger_context().current_agent = -1;
    expect_refused({script::kOpSetTriggerAgentTableau, {0, kBannerKey}, "Invalid Agent ID: -1"});
    EXPECT_NE(m_figure_mesh.get_mesh(0, 0)->material, &m_banner);
}

TEST_F(TriggerAgentEffectsTest, TheTriggerEntitysSystemOfTheKindEmitsTheGivenCount)
{
    resources::Mesh particle;
    script::ParticleSystemKind kind;
    kind.id = "psys_torch_fire";
    kind.mesh = &particle;
    const int32_t fire = script::add_particle_system_kind(kind);
    kind.id = "psys_torch_smoke";
    const int32_t smoke = script::add_particle_system_kind(kind);
    // Makes both new kinds valid and smoke + 1 the first ID past the end: starting from an empty
    // list, fire is 0, smoke 1 and 2 is refused.
    script::script_record_counts().particle_system_kinds = static_cast<int32_t>(script::particle_system_kinds().size());
    scene::Entity& entity = *the_mission().get_agent(m_agent).entity;
    // Only fire is attached, which leaves smoke a valid kind that the entity lacks.
    entity.attach_particle_system(scene::create_particle_system(fire, core::Vec3(), 0));
    const scene::ParticleSystem& system = *entity.particle_systems[0];

    struct Case {
        const char* what;
        int32_t code;
        int32_t kind;
        int32_t count;
        int32_t remaining;
    };
    // The order matters, as all cases share one system: the first sets 40, the next two must leave
    // it despite asking for 7 and 9, and the last brings it to 0.
    const Case cases[] = {
        {"the entity's fire", kAgentTriggerCode, fire, 40, 40},
        {"a kind the entity does not carry", kAgentTriggerCode, smoke, 7, 40},
        {"a trigger without a target", 0, fire, 9, 40},
        {"none from now", kAgentTriggerCode, fire, 0, 0},
    };
    for (const Case& c : cases) {
        // The condition holds even in the cases that change nothing.
        ASSERT_TRUE(run_as_trigger(c.code, script::kOpSetParticleEmission, {c.kind, c.count})) << c.what;
        EXPECT_EQ(system.emit_remaining, c.remaining) << c.what;
        EXPECT_EQ(system.emit_total, c.remaining) << c.what;
    }
    expect_refused(
        {script::kOpSetParticleEmission, {smoke + 1, 3}, "Invalid particle_system ID: " + std::to_string(smoke + 1)});
}

}  // namespace
}  // namespace zyn::operations
