// The running trigger's targets, looked up in the running mission: the
// scene prop instance and the agent of the trigger context, the missile
// being launched, their entities' first meshes, and the weapon class of the
// agent's item.

#include <gtest/gtest.h>

#include <memory>

#include "mission/agent/agent.h"
#include "mission/missiles/missile.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "operations/mission_operation_fixture.h"
#include "operations/checks/trigger_targets.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity.h"
#include "script/items/item_kind.h"
#include "script/record_fixture.h"
#include "script/triggers/trigger_context.h"

namespace zyn::operations {

namespace {

// The prop, the agent and the missile have different ids, so a lookup that used the wrong one
// would not find a live record by chance.
constexpr int32_t kProp = 2;
constexpr int32_t kAgent = 1;
constexpr int32_t kMissile = 0;
constexpr int32_t kBowSlot = 0;
constexpr int32_t kShieldSlot = 1;
// SetUp puts no item in this slot, so it stands for an agent with an empty hand.
constexpr int32_t kEmptySlot = 2;
constexpr int32_t kBowClass = 14;

// Builds one live prop, agent and missile in the mission and points the trigger context at them.
// The entities and meshes are members of the fixture, so tests can compare the returned pointers
// by identity, and TearDown must detach them before the members are destroyed.
class TriggerTargetsTest : public MissionOperationTest {
protected:
    void SetUp() override
    {
        MissionOperationTest::SetUp();
        script::ItemText bow;
        bow.id = "itm_bow";
        bow.flags = script::kItemTypeBow;
        script::ItemText shield;
        shield.id = "itm_shield";
        shield.flags = script::kItemTypeShield;
        // The order matters: the bow becomes item kind 0 and the shield kind 1, the numbers given
        // to the agent's slots below.
        load_item_kinds({bow, shield});

        mission::Mission& m = the_mission();
        ASSERT_TRUE(m.mission_object_pool.allocate_at(kProp));
        ASSERT_TRUE(m.agent_pool.allocate_at(kAgent));
        ASSERT_TRUE(m.missile_pool.allocate_at(kMissile));
        m.get_mission_object(kProp).entity = &m_prop;
        mission::Agent& agent = m.get_agent(kAgent);
        agent.entity = &m_agent;
        agent.items[kBowSlot].kind = 0;
        agent.items[kShieldSlot].kind = 1;
        m.get_missile(kMissile).entity = &m_missile;
        // Only the prop's entity gets meshes of its own. They are separate objects from the
        // context's meshes, so a result shows which of the two sources it came from.
        m_prop.meshes.push_back(std::make_unique<resources::Mesh>());
        m_prop.meta_meshes.push_back(std::make_unique<resources::MetaMesh>());

        // The context outlives the test, so it is copied before the fields below are changed.
        m_saved = script::trigger_context();
        script::TriggerContext& context = script::trigger_context();
        context.current_object = kProp;
        context.current_agent = kAgent;
        context.current_weapon_slot = kBowSlot;
        context.current_mesh = &m_mesh;
        context.current_meta_mesh = &m_mesh_set;
    }
    void TearDown() override
    {
        // The test owns the entities: the mission lets go of them first.
        mission::Mission& m = the_mission();
        m.get_mission_object(kProp).entity = nullptr;
        m.get_agent(kAgent).entity = nullptr;
        m.get_missile(kMissile).entity = nullptr;
        m.launching_missile = nullptr;
        script::trigger_context() = m_saved;
        MissionOperationTest::TearDown();
    }

    scene::Entity m_prop;
    scene::Entity m_agent;
    scene::Entity m_missile;
    resources::Mesh m_mesh;
    resources::MetaMesh m_mesh_set;
    script::TriggerContext m_saved;
};

TEST_F(TriggerTargetsTest, EachCodeNamesItsTarget)
{
    // The codes -104 and -101 find their entity through this pointer; the next test leaves it
    // unset and gets null.
    the_mission().launching_missile = &the_mission().get_missile(kMissile);
    // One set of names serves the three target columns of the table. Each lambda below turns the
    // names of its own kind into a pointer and any other name into null; kObject stands for the
    // missile's entity.
    enum Target { kNone, kObject, kPropEntity, kAgentEntity, kPropMesh, kPropMeshSet, kMesh, kMeshSet };
    const auto entity = [&](Target t) -> scene::Entity* {
        return t == kObject ? &m_missile : t == kPropEntity ? &m_prop : t == kAgentEntity ? &m_agent : nullptr;
    };
    const auto mesh = [&](Target t) -> resources::Mesh* {
        return t == kPropMesh ? m_prop.meshes.front().get() : t == kMesh ? &m_mesh : nullptr;
    };
    const auto mesh_set = [&](Target t) -> resources::MetaMesh* {
        return t == kPropMeshSet ? m_prop.meta_meshes.front().get() : t == kMeshSet ? &m_mesh_set : nullptr;
    };
    struct Case {
        int32_t code;
        Target entity;
        Target mesh;
        Target mesh_set;
        int32_t weapon_class;
    };
    // Codes -100, -76, -48 and -42 take entity and meshes from the prop, while -40 pairs the
    // prop's entity with the context's meshes. The codes -49 and -41 lie right beside codes that
    // have targets yet answer nothing, so a lookup by range would fail here. A weapon class of -1
    // means none.
    const Case cases[] = {
        {-104, kObject, kNone, kMeshSet, -1},
        {-101, kObject, kNone, kMeshSet, -1},
        {-100, kPropEntity, kPropMesh, kPropMeshSet, -1},
        {-76, kPropEntity, kPropMesh, kPropMeshSet, -1},
        {-48, kPropEntity, kPropMesh, kPropMeshSet, -1},
        {-42, kPropEntity, kPropMesh, kPropMeshSet, -1},
        {-40, kPropEntity, kMesh, kMeshSet, -1},
        {-70, kNone, kMesh, kNone, -1},
        {-51, kAgentEntity, kNone, kMeshSet, kBowClass},
        {-50, kAgentEntity, kMesh, kMeshSet, kBowClass},
        {-49, kNone, kNone, kNone, -1},
        {-41, kNone, kNone, kNone, -1},
        {0, kNone, kNone, kNone, -1},
        {-1, kNone, kNone, kNone, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(get_trigger_target_entity(c.code), entity(c.entity)) << c.code;
        EXPECT_EQ(get_trigger_target_mesh(c.code), mesh(c.mesh)) << c.code;
        EXPECT_EQ(get_trigger_target_mesh_set(c.code), mesh_set(c.mesh_set)) << c.code;
        EXPECT_EQ(get_trigger_target_weapon_class(c.code), c.weapon_class) << c.code;
    }
}

TEST_F(TriggerTargetsTest, GoneTargetsAnswerNothing)
{
    mission::Mission& m = the_mission();
    EXPECT_EQ(get_trigger_target_entity(-101), nullptr) << "no missile is being launched";

    // The weapon class of the context's slot: another item's, none for an
    // empty slot or a negative one.
    script::TriggerContext& context = script::trigger_context();
    context.current_weapon_slot = kShieldSlot;
    // The shield's class differs from the bow's 14, which shows that the slot is read from the
    // context at each call.
    EXPECT_EQ(get_trigger_target_weapon_class(-50), 12);
    context.current_weapon_slot = kEmptySlot;
    EXPECT_EQ(get_trigger_target_weapon_class(-50), -1);
    context.current_weapon_slot = -1;
    EXPECT_EQ(get_trigger_target_weapon_class(-51), -1);
    // The bow is selected again so that the -1 expected further down comes from the missing agent
    // and not from the slot.
    context.current_weapon_slot = kBowSlot;

    // -50 falls back to the scene prop instance when the agent is gone.
    m.get_agent(kAgent).entity = nullptr;
    ASSERT_TRUE(m.agent_pool.free(kAgent));
    EXPECT_EQ(get_trigger_target_entity(-50), &m_prop);
    // Code -51 has no such fallback: without the agent it has no entity.
    EXPECT_EQ(get_trigger_target_entity(-51), nullptr);
    EXPECT_EQ(get_trigger_target_weapon_class(-50), -1) << "a gone agent has no weapon";
    // The slot is made live again, without its entity, for the steps that follow.
    ASSERT_TRUE(m.agent_pool.allocate_at(kAgent));

    // A prop without meshes, then a freed instance, has none.
    m_prop.meshes.clear();
    m_prop.meta_meshes.clear();
    // Both lists are empty now, so the lookup has to notice that there is no first mesh to return.
    EXPECT_EQ(get_trigger_target_mesh(-100), nullptr);
    EXPECT_EQ(get_trigger_target_mesh_set(-100), nullptr);
    m.get_mission_object(kProp).entity = nullptr;
    ASSERT_TRUE(m.mission_object_pool.free(kProp));
    EXPECT_EQ(get_trigger_target_entity(-100), nullptr);
    // Neither source of -50 can answer: the agent has been given no new entity and the prop is
    // freed.
    EXPECT_EQ(get_trigger_target_entity(-50), nullptr);
    ASSERT_TRUE(m.mission_object_pool.allocate_at(kProp));

    // Without a mission nothing is a target but the context's own meshes.
    mission::mission_holder().destroy_mission();
    // From here on the reference m belongs to the destroyed mission and must not be used; the
    // lines at the end ask the_mission() again.
    EXPECT_EQ(get_trigger_target_entity(-100), nullptr);
    EXPECT_EQ(get_trigger_target_entity(-50), nullptr);
    EXPECT_EQ(get_trigger_target_weapon_class(-50), -1);
    // This mesh pointer lives in the trigger context, so it does not depend on a mission.
    EXPECT_EQ(get_trigger_target_mesh(-50), &m_mesh);
    mission::mission_holder().create_mission();
    // TearDown reaches for the prop, the agent and the missile by id, so the new mission needs the
    // same three slots live.
    ASSERT_TRUE(the_mission().mission_object_pool.allocate_at(kProp));
    ASSERT_TRUE(the_mission().agent_pool.allocate_at(kAgent));
    ASSERT_TRUE(the_mission().missile_pool.allocate_at(kMissile));
}

}  // namespace

}  // namespace zyn::operations
