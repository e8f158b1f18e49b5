// The extension set's operations on an agent's body, run by the script
// machine through both executors on a mission with a scene: the prop it
// stands on, its entity's level-of-detail field and fades, the meta meshes
// in its figure's slots, its forward speed and the navigation face under it.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "extension/extension_operation_executor.h"
#include "mission/agent/agent.h"
#include "operations/extension_operations.h"
#include "operations/mission_operation_fixture.h"
#include "resources/characters/agent_visual.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity.h"
#include "scene/navigation/ai_mesh.h"
#include "scene/scene.h"

namespace zyn::extension {

namespace {

using test_support::TestStatement;

// Runs script statements that act on an agent's body and checks the value left in register 0 as
// well as the state of the agent, its entity and its meshes. The fixture plugs the extension
// executor into the mission fixture, and its helpers add an agent with a scene entity or hang an
// animated mesh in a figure slot. Where a missing store matters, the register is first set to an
// untouched mark. Some tests also use an agent that was given no entity or figure, which must pass
// quietly, while the last one uses ids of agents that are not live, which must be reported.
constexpr int32_t kNoAgent = 99;
constexpr int32_t kSlot = 3;  // a figure slot the tests hang a mesh in

class AgentBodyOperationsTest : public operations::MissionOperationTest {
protected:
    void SetUp() override
    {
        MissionOperationTest::SetUp();
        // The executor is set through a free function and not held by the fixture, so TearDown has
        // to take it out again before the mission goes.
        operations::set_extension_operations(&extension_operation_executor());
    }
    void TearDown() override
    {
        operations::set_extension_operations(nullptr);
        MissionOperationTest::TearDown();
    }

    static bool run_statements(std::initializer_list<TestStatement> statements) { return run_block(statements); }

    // An agent whose entity is in the mission's scene.
    static mission::Agent& add_agent_in_scene()
    {
        mission::Agent& agent = add_agent();
        // The entity is made by the mission's scene, so the fade test can later look it up there
        // by its id.
        agent.entity = the_mission().scene->add_entity();
        return agent;
    }

    // A meta mesh of one mesh whose vertex animation has keys up to 100, in the agent's figure slot.
    resources::MetaMesh& give_slot_mesh(mission::Agent& agent)
    {
        // The mesh is moved into the fixture's one meta mesh, and the slot only points at that.
        // Call this once in a test: a second call would add another mesh to the same meta mesh and
        // share it between two agents.
        auto mesh = std::make_unique<resources::Mesh>();
        // Keys at 0 and 100 span the times the tests use, such as 40 or the range 10 to 50.
        mesh->anim_keys.count = 2;
        mesh->anim_keys.times = {0, 100};
        m_meta_mesh.add_mesh(0, std::move(mesh));
        agent.visual = std::make_unique<resources::VisualSlots>();
        agent.visual->slots[kSlot].mesh = &m_meta_mesh;
        return m_meta_mesh;
    }

    // A member and not a local of the helper, because the agent's slot keeps a plain pointer to it
    // after the helper returns.
    resources::MetaMesh m_meta_mesh;
};

TEST_F(AgentBodyOperationsTest, TheGroundPropIsTheScenePropStoodOn)
{
    load_props("1\nspr_floor 0 0 none none 0\n");
    script::get_scene_prop_kind(0).body = &make_square_body(2.0f, 0.0f);
    mission::Mission& m = the_mission();
    const int32_t floor = m.add_mission_object(mission::kObjectAddedProp, 0, 0, frame_at(0, 0, 0), -1, -1);
    mission::Agent& agent = add_agent();
    resources::FaceBody loose_face;
    struct Case {
        const char* what;
        const resources::FaceBody* ground;
        int64_t stored;
    };
    // The statement works back from the body under the agent to a mission object. The floor's own
    // body gives the floor's id; no body at all, or one that belongs to no entity, gives -1.
    const Case cases[] = {
        {"the prop's body", static_cast<const resources::FaceBody*>(m.get_mission_object(floor).entity->physics_body),
         floor},
        {"no ground face", nullptr, -1},
        {"a face no entity holds", &loose_face, -1},
    };
    for (const Case& c : cases) {
        agent.ground_face = c.ground;
        // With the mark in place, a stored -1 can be told from a statement that stored nothing.
        reg(0) = kUntouched;
        run_statements({{script::kOpStoreAgentGroundProp, {register_operand(0), agent.id()}}});
        EXPECT_EQ(reg(0), c.stored) << c.what;
    }
    // The last case left the agent pointing at loose_face, a local that is gone before the mission
    // is torn down.
    agent.ground_face = nullptr;
}

TEST_F(AgentBodyOperationsTest, EntityFieldTakesZeroToFive)
{
    mission::Agent& agent = add_agent_in_scene();
    struct Case {
        int64_t value;
        int32_t field;  // bits 4-7 after the statement
    };
    // 0 to 5 are kept as given and anything else becomes 5, so 6 and -1 both end there. The last
    // value has 2 in its low 32 bits: cutting it to 32 bits before the range check would give 2,
    // so the 5 shows that the whole operand is checked.
    const Case cases[] = {{3, 3}, {0, 0}, {5, 5}, {6, 5}, {-1, 5}, {0x100000000 + 2, 5}};
    // This flag lies outside the field and is set once before the loop, so it has to survive all
    // six writes.
    agent.entity->flags = scene::kEntityFakeShadow;
    for (const Case& c : cases) {
        run_statements({{script::kOpSetAgentEntityField, {agent.id(), c.value}}});
        EXPECT_EQ((agent.entity->flags & scene::kEntityForcedLodMask) >> scene::kEntityForcedLodShift, c.field)
            << c.value;
        EXPECT_EQ(agent.entity->flags & scene::kEntityFakeShadow, scene::kEntityFakeShadow) << "other bits stay";
    }
    // The test gives this agent no entity. The statement then does nothing, and that is not a
    // script error.
    mission::Agent& bare = add_agent();
    EXPECT_TRUE(run_statements({{script::kOpSetAgentEntityField, {bare.id(), 2}}}));
    EXPECT_FALSE(logged("SCRIPT ERROR"));
}

TEST_F(AgentBodyOperationsTest, FigureSlotMeshesAnimateAndHide)
{
    mission::Agent& agent = add_agent();
    resources::MetaMesh& mesh = give_slot_mesh(agent);

    run_statements({{script::kOpSetAgentMeshAnimTime, {agent.id(), kSlot, 40}},
                    {script::kOpStoreAgentMeshAnimTime, {register_operand(0), agent.id(), kSlot}}});
    EXPECT_EQ(reg(0), 40);

    run_statements({{script::kOpSetAgentMeshVisible, {agent.id(), kSlot, 0}}});
    // Hiding leaves one bit, 0x2000, rather than an empty mask; showing sets the low sixteen bits.
    EXPECT_EQ(mesh.visibility_mask(), 0x2000u);
    run_statements({{script::kOpSetAgentMeshVisible, {agent.id(), kSlot, 1}}});
    EXPECT_EQ(mesh.visibility_mask(), 0xFFFFu);

    struct Case {
        script::Opcode opcode;
        resources::VertexAnimMode mode;
    };
    const Case cases[] = {{script::kOpStartAgentMeshAnim, resources::VertexAnimMode::once},
                          {script::kOpLoopAgentMeshAnim, resources::VertexAnimMode::looping}};
    for (const Case& c : cases) {
        // The operands after the slot are the first key time, the last key time and the duration
        // in milliseconds, so 2000 arrives in the mesh as 2.0 seconds.
        run_statements({{c.opcode, {agent.id(), kSlot, 10, 50, 2000}}});
        EXPECT_EQ(mesh.anim_mode, c.mode) << c.opcode;
        EXPECT_FLOAT_EQ(mesh.anim_from, 10.0f) << c.opcode;
        EXPECT_FLOAT_EQ(mesh.anim_to, 50.0f) << c.opcode;
        EXPECT_FLOAT_EQ(mesh.anim_duration, 2.0f) << c.opcode;
        advance_seconds(0.5f);
        reg(0) = kUntouched;
        run_statements({{script::kOpStoreAgentMeshAnimProgress, {register_operand(0), agent.id(), kSlot}}});
        // Half a second out of two is a quarter, stored as 25 percent. Both modes agree because
        // the loop has not come round yet.
        EXPECT_EQ(reg(0), 25) << c.opcode;
    }
}

TEST_F(AgentBodyOperationsTest, SlotsOutsideTheFigureOrEmptyDoNothing)
{
    mission::Agent& agent = add_agent();
    resources::MetaMesh& mesh = give_slot_mesh(agent);
    // Neither hiding (0x2000) nor showing (0xFFFF) gives this mask, so a write that reached the
    // mesh by mistake would be seen at the end.
    mesh.set_visibility_mask(0x1234);
    mission::Agent& figureless = add_agent();
    // These miss a mesh in four ways: a slot one past the end, slot -1, the empty slot beside the
    // used one, and an agent without a figure. The queries must then leave their register alone
    // instead of storing a zero.
    const std::vector<TestStatement> statements = {
        {script::kOpSetAgentMeshVisible, {agent.id(), resources::kVisualSlotCount, 1}},
        {script::kOpSetAgentMeshVisible, {agent.id(), -1, 1}},
        {script::kOpSetAgentMeshVisible, {agent.id(), kSlot + 1, 1}},
        {script::kOpSetAgentMeshVisible, {figureless.id(), kSlot, 1}},
        {script::kOpStartAgentMeshAnim, {agent.id(), kSlot + 1, 10, 50, 2000}},
        {script::kOpStoreAgentMeshAnimTime, {register_operand(0), agent.id(), kSlot + 1}},
        {script::kOpStoreAgentMeshAnimProgress, {register_operand(0), figureless.id(), kSlot}},
    };
    for (const TestStatement& statement : statements) {
        reg(0) = kUntouched;
        // Each statement runs in a block of its own, so an overwritten register can be traced to
        // it.
        EXPECT_TRUE(run_statements({statement})) << statement.word;
        EXPECT_EQ(reg(0), kUntouched) << statement.word;
    }
    EXPECT_EQ(mesh.visibility_mask(), 0x1234u);
    EXPECT_EQ(mesh.anim_mode, resources::VertexAnimMode::stopped);
    EXPECT_FALSE(logged("SCRIPT ERROR"));
}

TEST_F(AgentBodyOperationsTest, ForwardSpeedSetsAHorsesGait)
{
    struct Case {
        const char* what;
        int32_t kind;
        int64_t speed;
        uint32_t gait_bits;  // 0x10 spurred, 0x20 reined in
    };
    // For a horse the sign of the speed picks the bits: 250 leaves only 0x10, -120 only 0x20, and
    // 0 neither. A human takes the speed too, but both bits stay as they were.
    const Case cases[] = {
        {"a horse forward", mission::kAgentHorse, 250, 0x10},
        {"a horse backward", mission::kAgentHorse, -120, 0x20},
        {"a horse stopped", mission::kAgentHorse, 0, 0},
        {"a human keeps its flags", mission::kAgentHuman, 250, 0x30},
    };
    for (const Case& c : cases) {
        mission::Agent& agent = add_agent(c.kind);
        // Both bits start set, so the cases show that the wrong one is cleared and not merely that
        // the right one is set. 0x1 is a bit the statement must not touch.
        agent.movement_flags = 0x30 | 0x1;
        reg(0) = kUntouched;
        run_statements({{script::kOpSetForwardSpeed, {agent.id(), c.speed}},
                        {script::kOpStoreForwardSpeed, {register_operand(0), agent.id()}}});
        // The speed comes back as the same whole number, sign included, for horses and humans
        // alike.
        EXPECT_EQ(reg(0), c.speed) << c.what;
        EXPECT_EQ(agent.movement_flags & 0x30u, c.gait_bits) << c.what;
        EXPECT_EQ(agent.movement_flags & 0x1u, 0x1u) << c.what << ": the gait stays";
    }
}

TEST_F(AgentBodyOperationsTest, NavigationGroupUnderTheAgent)
{
    mission::Mission& m = the_mission();
    m.scene->ai_mesh = &m.ai_mesh;
    scene::NavVertex& a = m.ai_mesh.add_vertex({0, 0, 0});
    scene::NavVertex& b = m.ai_mesh.add_vertex({4, 0, 0});
    scene::NavVertex& c = m.ai_mesh.add_vertex({4, 4, 0});
    scene::NavVertex& d = m.ai_mesh.add_vertex({0, 4, 0});
    // One square face with sides of 4 from the origin, in group 7. The agent at (2, 2) stands
    // inside it; the one at x 200 is far off the mesh and gets -1.
    m.ai_mesh.add_face({&a, &b, &c, &d}).group = 7;
    // Has to follow add_face, since it can only work on faces that are already in the mesh.
    m.ai_mesh.update_face_centres();
    struct Case {
        float x;
        int64_t group;
    };
    const Case cases[] = {{2.0f, 7}, {200.0f, -1}};
    for (const Case& k : cases) {
        mission::Agent& agent = add_agent();
        agent.position = core::Vec4{k.x, 2.0f, 0.0f, 0.0f};
        reg(0) = kUntouched;
        run_statements({{script::kOpStoreAgentNavGroup, {register_operand(0), agent.id()}}});
        EXPECT_EQ(reg(0), k.group) << k.x;
    }
    // The mesh belongs to the mission and was only lent to the scene, so the pointer is taken back
    // before teardown.
    m.scene->ai_mesh = nullptr;
}

// The fade keeps the entity with its agent: at its end the entity is still in
// the scene, transparent after a fade-out, opaque after a fade-in.
TEST_F(AgentBodyOperationsTest, FadesKeepTheAgentsEntity)
{
    mission::Mission& m = the_mission();
    struct Case {
        script::Opcode opcode;
        bool fade_out;
        float halfway_factor;
    };
    const Case cases[] = {{script::kOpFadeOutAgent, true, 0.5f}, {script::kOpFadeInAgent, false, 0.5f}};
    for (const Case& c : cases) {
        mission::Agent& agent = add_agent_in_scene();
        // Noted by id, so that the later look-up shows the scene still holds this very entity.
        const int32_t entity_id = agent.entity->id;
        agent.entity->flags = scene::kEntityFakeShadow | scene::kEntitySilhouetteShadow | scene::kEntityNoReflection;
        agent.entity->kind = scene::kAgentEntityKind;
        run_statements({{c.opcode, {agent.id(), 200}}});  // 2 s at the multiplier 100
        // Starting either fade drops both shadow flags at once, before any time has passed, and
        // keeps the reflection flag.
        EXPECT_EQ(agent.entity->flags, scene::kEntityNoReflection) << c.opcode;
        EXPECT_EQ(agent.entity->kind, scene::kAgentEntityKind) << c.opcode << ": still the agent's";
        // One second out of two is halfway, so a fade-out and a fade-in both stand at 0.5 here.
        advance_seconds(1.0f);
        m.update_entity_fades();
        EXPECT_NEAR(agent.entity->fade_factor, c.halfway_factor, 0.01f) << c.opcode;
        // This makes 2.5 seconds in all, past the end of the fade. The update gives the fade's
        // pool record back but leaves the entity in the scene.
        advance_seconds(1.5f);
        m.update_entity_fades();
        EXPECT_EQ(m.scene->find_entity(entity_id), agent.entity) << c.opcode;
        EXPECT_EQ(m.entity_fade_pool.live_count(), 0) << c.opcode;
    }
    mission::Agent& bare = add_agent();
    EXPECT_TRUE(run_statements({{script::kOpFadeOutAgent, {bare.id(), 200}}}));
    // With no entity to fade, no pool record may be taken either.
    EXPECT_EQ(m.entity_fade_pool.live_count(), 0);
}

TEST_F(AgentBodyOperationsTest, AgentThatIsNotLiveIsReportedAndNothingChanges)
{
    mission::Agent& gone = add_agent_in_scene();
    // The id and the entity are copied out first, because both are still needed once the agent's
    // place in the pool has been freed.
    const int32_t gone_id = gone.id();
    scene::Entity* entity = gone.entity;
    ASSERT_TRUE(the_mission().agent_pool.free(gone_id));
    // Three kinds of id are refused: one whose agent was freed, -1, and 99, which no agent here
    // has. For the freed agent the expected text stops before the number, since the pool chose
    // that id.
    const std::vector<RefusedCase> cases = {
        {script::kOpStoreAgentGroundProp, {register_operand(0), kNoAgent}, "Invalid Agent ID: 99"},
        {script::kOpSetAgentEntityField, {gone_id, 3}, "Invalid Agent ID: "},
        {script::kOpSetAgentMeshAnimTime, {kNoAgent, kSlot, 4}, "Invalid Agent ID: 99"},
        {script::kOpSetAgentMeshVisible, {-1, kSlot, 0}, "Invalid Agent ID: -1"},
        {script::kOpStartAgentMeshAnim, {kNoAgent, kSlot, 1, 2, 3}, "Invalid Agent ID: 99"},
        {script::kOpLoopAgentMeshAnim, {kNoAgent, kSlot, 1, 2, 3}, "Invalid Agent ID: 99"},
        {script::kOpStoreAgentMeshAnimProgress, {register_operand(0), kNoAgent, kSlot}, "Invalid Agent ID: 99"},
        {script::kOpStoreAgentMeshAnimTime, {register_operand(0), kNoAgent, kSlot}, "Invalid Agent ID: 99"},
        {script::kOpSetForwardSpeed, {kNoAgent, 100}, "Invalid Agent ID: 99"},
        {script::kOpStoreAgentNavGroup, {register_operand(0), kNoAgent}, "Invalid Agent ID: 99"},
        {script::kOpFadeInAgent, {gone_id, 100}, "Invalid Agent ID: "},
        {script::kOpFadeOutAgent, {gone_id, 100}, "Invalid Agent ID: "},
    };
    for (const RefusedCase& c : cases)
        expect_refused(c);
    // One of the statements asked for 3 in this field and two asked for fades. The entity the
    // agent left behind shows no trace of them.
    EXPECT_EQ(entity->flags & scene::kEntityForcedLodMask, 0);
    EXPECT_EQ(the_mission().entity_fade_pool.live_count(), 0);
}

}  // namespace

}  // namespace zyn::extension
