// A scene prop's vertex animation and materials through the real executor
// on a prop of the mission tests' fixture, given a meta mesh of its own:
// the time clamped to the meshes' last key, a timed animation's progress
// once and looping, and a material on one mesh of every level that has it.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "operations/mission_operation_fixture.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/resource_manager.h"
#include "scene/entities/entity.h"
#include "script/interpreter/opcodes.h"
#include "script/records/scene_prop_kind.h"

namespace zyn::operations {
namespace {

constexpr int64_t kVertexAnimMaterialName = 6;  // string register
constexpr float kVertexAnimLastKey = 20.0f;

class PropVertexAnimationTest : public MissionOperationTest {
protected:
    void SetUp() override
    {
        MissionOperationTest::SetUp();
        // The global manager points at this fixture's own member, so a material name looked up by
        // a script resolves to m_sails. TearDown must unset it before the member dies.
        resources::replace_resource_manager(&m_resources);
        m_sails = new resources::Material();
        m_sails->name = core::EngineString("mill_sails");
        m_resources.materials.push_back(m_sails);
        load_props("1\nspr_mill 0 0 none none 0\n");
        script::script_record_counts().scene_prop_kinds = script::scene_prop_kind_count();
        m_prop = the_mission().add_mission_object(mission::kObjectAddedProp, 0, 0, frame_at(0.0f, 0.0f, 0.0f), -1, -1);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use entity()
        // without a null check. TearDown still runs.
        ASSERT_GE(m_prop, 0);
        ASSERT_NE(entity(), nullptr);
    }
    void TearDown() override
    {
        // After the material test the prop's meshes point at m_sails, so the mission is emptied
        // before the manager is detached.
        the_mission().clear();
        resources::replace_resource_manager(nullptr);
        MissionOperationTest::TearDown();
    }
    scene::Entity* entity() { return the_mission().get_mission_object(m_prop).entity; }
    // Gives the prop a meta mesh whose levels hold that many meshes, each
    // with vertex-animation keys up to kVertexAnimLastKey.
    resources::MetaMesh& give_meta_mesh(const std::vector<int32_t>& level_sizes)
    {
        auto meta = std::make_unique<resources::MetaMesh>();
        for (size_t level = 0; level < level_sizes.size(); ++level) {
            for (int32_t i = 0; i < level_sizes[level]; ++i) {
                auto mesh = std::make_unique<resources::Mesh>();
                mesh->anim_keys.count = 2;
                // Two times to match the count of 2: keys at 0 and 20, which makes 20 the upper
                // end of the clamp.
                mesh->anim_keys.times = {0, static_cast<int32_t>(kVertexAnimLastKey)};
                meta->add_mesh(static_cast<int32_t>(level), std::move(mesh));
            }
        }
        // Taken before the move: the meta mesh stays where it is on the heap, so the reference
        // holds for as long as the entity owns it.
        resources::MetaMesh& made = *meta;
        entity()->meta_meshes.insert(entity()->meta_meshes.begin(), std::move(meta));
        return made;
    }
    // Reads a prop value into register 0. The register starts at kUntouched, so getting kUntouched
    // back means the operation wrote nothing.
    int64_t stored(uint32_t opcode)
    {
        reg(0) = kUntouched;
        EXPECT_TRUE(run(opcode, {test_support::reg(0), m_prop}));
        return reg(0);
    }

    int32_t m_prop = -1;
    resources::ResourceManager m_resources;
    resources::Material* m_sails = nullptr;  // the manager's
};

TEST_F(PropVertexAnimationTest, APropWithoutAMetaMeshIsLeftAlone)
{
    entity()->meta_meshes.clear();
    // A prop without meshes is no error: the set succeeds and the store leaves its register alone.
    // An unknown prop id, 50 past the real one, is refused with a message.
    EXPECT_TRUE(run(script::kOpSetPropVertexAnimTime, {m_prop, 5}));
    EXPECT_EQ(stored(script::kOpStorePropVertexAnimTime), kUntouched);
    expect_refused({script::kOpSetPropVertexAnimTime,
                    {m_prop + 50, 5},
                    "Invalid Scene_prop Instance ID: " + std::to_string(m_prop + 50)});
}

TEST_F(PropVertexAnimationTest, TheTimeIsClampedToTheLastKey)
{
    give_meta_mesh({2});
    ASSERT_TRUE(run(script::kOpSetPropVertexAnimTime, {m_prop, 7}));
    EXPECT_EQ(stored(script::kOpStorePropVertexAnimTime), 7);
    ASSERT_TRUE(run(script::kOpSetPropVertexAnimTime, {m_prop, 90}));
    EXPECT_EQ(stored(script::kOpStorePropVertexAnimTime), 20);
}

TEST_F(PropVertexAnimationTest, ATimedAnimationRunsOnceOrLoops)
{
    give_meta_mesh({1});
    EXPECT_EQ(stored(script::kOpStorePropVertexAnimProgress), 100);  // none runs
    // Key 0 to key 20 over 1000 ms, so 0.25 s gives 250 / 1000 = 25 percent. Another second passes
    // the end, and progress stays at 100.
    ASSERT_TRUE(run(script::kOpPlayPropVertexAnim, {m_prop, 0, 20, 1000}));
    advance_seconds(0.25f);
    EXPECT_EQ(stored(script::kOpStorePropVertexAnimProgress), 25);
    advance_seconds(1.0f);
    EXPECT_EQ(stored(script::kOpStorePropVertexAnimProgress), 100);
    ASSERT_TRUE(run(script::kOpLoopPropVertexAnim, {m_prop, 0, 20, 1000}));
    // One full round of 1000 ms and half of the next: a loop drops the finished round and reports
    // 50, where the single run above stopped at 100.
    advance_seconds(1.5f);
    EXPECT_EQ(stored(script::kOpStorePropVertexAnimProgress), 50);
}

TEST_F(PropVertexAnimationTest, AMaterialGoesOnOneMeshOfEachLevelThatHasItOrOnEveryMesh)
{
    resources::MetaMesh& meta = give_meta_mesh({3, 2, 1});
    script::script_context().string_registers[kVertexAnimMaterialName] = core::EngineString("mill sails");
    resources::Material* fallback = m_sails;  // found once its blank is an underscore
    // Mesh 2 exists on level 0 alone, as the levels hold 3, 2 and 1 meshes; the shorter levels are
    // skipped and keep their materials.
    ASSERT_TRUE(run(script::kOpSetPropMaterial, {m_prop, 2, kVertexAnimMaterialName}));
    const std::vector<std::vector<bool>> expected = {{false, false, true}, {false, false}, {false}};
    for (int32_t level = 0; level < 3; ++level)
        for (int32_t i = 0; i < static_cast<int32_t>(expected[static_cast<size_t>(level)].size()); ++i)
            EXPECT_EQ(meta.get_mesh(level, i)->material == fallback,
                      expected[static_cast<size_t>(level)][static_cast<size_t>(i)])
                << level << " " << i;
    ASSERT_TRUE(run(script::kOpSetPropMaterial, {m_prop, -1, kVertexAnimMaterialName}));
    // Mesh 0 was still without the material on each level after the first call, so finding it here
    // shows that -1 reached meshes which index 2 left out.
    for (int32_t level = 0; level < 3; ++level)
        EXPECT_EQ(meta.get_mesh(level, 0)->material, fallback) << level;
    script::script_context().string_registers[kVertexAnimMaterialName].clear();
}

}  // namespace
}  // namespace zyn::operations
