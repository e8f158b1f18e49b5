// What an item's trigger puts on the mesh set it builds, through the real
// executor under the trigger code that names that set: a material on one
// mesh of each level of a run, or on the trigger's single mesh without a
// set; copies of the meshes of a base name added level by level; and
// nothing under any other code.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "operations/mission_operation_fixture.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/resource_manager.h"
#include "script/interpreter/opcodes.h"
#include "script/triggers/trigger_context.h"

namespace zyn::operations {
namespace {

constexpr int32_t kItemMeshTrigger = -50;
constexpr int64_t kTargetSetName = 7;  // string register

class TargetMeshSetTest : public MissionOperationTest {
protected:
    void SetUp() override
    {
        MissionOperationTest::SetUp();
        resources::replace_resource_manager(&m_resources);
        m_gilded = new resources::Material();
        m_gilded->name = core::EngineString("gilded_steel");
        m_resources.materials.push_back(m_gilded);
        for (const char* name : {"plume", "plume.1", "plume.2"}) {
            auto* mesh = new resources::Mesh();
            mesh->name = core::EngineString(name);
            m_resources.meshes.push_back(mesh);
        }
        m_resources.sort_meshes();
        const int32_t level_sizes[] = {3, 2, 1};
        for (int32_t level = 0; level < 3; ++level)
            for (int32_t i = 0; i < level_sizes[level]; ++i)
                m_set.add_mesh(level, std::make_unique<resources::Mesh>());
        script::trigger_context().current_meta_mesh = &m_set;
    }
    void TearDown() override
    {
        script::trigger_context() = script::TriggerContext();
        script::script_context().string_registers[kTargetSetName].clear();
        resources::replace_resource_manager(nullptr);
        MissionOperationTest::TearDown();
    }
    static bool run_under(int32_t code, std::initializer_list<int64_t> operands, uint32_t opcode)
    {
        script::StatementBlock block = test_support::make_block({test_support::TestStatement{opcode, operands}});
        return test_support::run_block(block, {}, code);
    }
    std::vector<std::vector<bool>> gilded() const
    {
        std::vector<std::vector<bool>> shape;
        for (int32_t level = 0; level < m_set.lod_count; ++level) {
            shape.emplace_back();
            for (const resources::Mesh* mesh : m_set.lod_lists[static_cast<size_t>(level)])
                shape.back().push_back(mesh->material == m_gilded);
        }
        return shape;
    }

    resources::ResourceManager m_resources;
    resources::Material* m_gilded = nullptr;
    resources::MetaMesh m_set;
};

TEST_F(TargetMeshSetTest, AMaterialGoesOnOneMeshOfEachLevelOfTheRun)
{
    script::script_context().string_registers[kTargetSetName] = core::EngineString("gilded steel");
    ASSERT_TRUE(run_under(-40, {kTargetSetName, 1, 0, 0}, script::kOpSetTargetSetMaterial));
    EXPECT_EQ(gilded(), (std::vector<std::vector<bool>>{{false, false, false}, {false, false}, {false}}));
    ASSERT_TRUE(run_under(kItemMeshTrigger, {kTargetSetName, 1, 0, 0}, script::kOpSetTargetSetMaterial));
    EXPECT_EQ(gilded(), (std::vector<std::vector<bool>>{{false, true, false}, {false, true}, {false}}));
    ASSERT_TRUE(run_under(kItemMeshTrigger, {kTargetSetName, -1, 2, 3}, script::kOpSetTargetSetMaterial));
    EXPECT_EQ(gilded(), (std::vector<std::vector<bool>>{{false, true, false}, {false, true}, {true}}));

    // Without a mesh set, the trigger's mesh takes it.
    resources::Mesh single;
    script::trigger_context().current_meta_mesh = nullptr;
    script::trigger_context().current_mesh = &single;
    ASSERT_TRUE(run_under(kItemMeshTrigger, {kTargetSetName, 0, 0, 0}, script::kOpSetTargetSetMaterial));
    EXPECT_EQ(single.material, m_gilded);
}

TEST_F(TargetMeshSetTest, TheMeshesOfABaseNameAreCopiedLevelByLevel)
{
    script::script_context().string_registers[kTargetSetName] = core::EngineString("plume");
    ASSERT_TRUE(run_under(kItemMeshTrigger, {kTargetSetName, 1, 0, 0x7F}, script::kOpAddMeshesToTargetSet));
    // Levels 1 and 2 (of three found) each got one copy; level 0 was before the run.
    EXPECT_EQ(m_set.lod_lists[0].size(), 3u);
    EXPECT_EQ(m_set.lod_lists[1].size(), 3u);
    EXPECT_EQ(m_set.lod_lists[2].size(), 2u);
    ASSERT_TRUE(run_under(-51, {kTargetSetName, 0, 0, 0}, script::kOpAddMeshesToTargetSet));
    EXPECT_EQ(m_set.lod_lists[0].size(), 3u) << "another trigger adds nothing";
}

}  // namespace
}  // namespace zyn::operations
