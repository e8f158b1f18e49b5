// The Sample's meadow as a mission start builds its scene, through the
// program's own readers: its scenes.txt, scene_props.txt and scene-object
// file, and the props' meshes and bodies from the Sample's resource files
// through the resource manager's record lookups. The meadow's ground comes
// from its terrain code (the terrain generator's part of the start), so the
// scene spans its area without a body of its own.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/files/current_module.h"
#include "mission/mission.h"
#include "mission/mission_fixture.h"
#include "resources/bodies/body.h"
#include "resources/files/record_lookups.h"
#include "resources/resource_manager.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "script/items/item_kind.h"
#include "script/loading/module_record_files.h"
#include "script/records/scene_prop_kind.h"
#include "support/file_text.h"
#include "support/source_dir.h"

namespace zyn::mission {
namespace {

constexpr int32_t kMeadow = 0;
constexpr float kTerrainMargin = 24.0f;  // the start's inner bounds of a terrain site

class SampleMeadowSceneTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        m_resources = std::make_unique<resources::ResourceManager>();
        resources::replace_resource_manager(m_resources.get());
        for (const std::string& path :
             {test_support::source_dir() + "/game/CommonRes/common_props.brf",
              test_support::source_dir() + "/game/Modules/Sample/Resource/sample_props.brf",
              test_support::source_dir() + "/game/Modules/Sample/Resource/sample_skeletons.brf"}) {
            const std::optional<std::string> bytes = test_support::read_file_bytes(path);
            ASSERT_TRUE(bytes.has_value()) << path;
            core::EngineString error;
            ASSERT_TRUE(m_resources->read_resource_file(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(),
                                                        core::EngineString(path.c_str()), error))
                << error.c_str();
        }
        core::module_selection().module_path = sample_module_path();
        script::load_scene_props_file(sample_module_path());
        resources::look_up_scene_prop_kind_resources();
        script::load_item_kinds_file(sample_module_path(), core::EngineString("item_kinds1.txt"));
        resources::look_up_item_kind_skeletons();
        scene::load_sites_file(sample_module_path());
    }
    void TearDown() override
    {
        mission_holder().destroy_mission();  // the scene goes before the resources it copied
        script::clear_scene_prop_kinds();
        script::clear_item_kinds();
        scene::clear_sites();
        resources::replace_resource_manager(nullptr);
        m_resources.reset();
        mission_holder().create_mission();
        MissionTest::TearDown();
    }

    std::unique_ptr<resources::ResourceManager> m_resources;
};

TEST_F(SampleMeadowSceneTest, TheMeadowsPropsGetTheirMeshesAndBodiesInsideFourWalls)
{
    Mission& m = the_mission();
    scene::Site& meadow = *scene::find_site(kMeadow);
    ASSERT_NE(meadow.flags & scene::kSiteGeneratedTerrain, 0);
    m.site = kMeadow;
    m.outer_bounds = {meadow.area_min_x, meadow.area_min_y, meadow.area_max_x, meadow.area_max_y};
    m.inner_bounds = {meadow.area_min_x + kTerrainMargin, meadow.area_min_y + kTerrainMargin,
                      meadow.area_max_x - kTerrainMargin, meadow.area_max_y - kTerrainMargin};
    std::vector<uint8_t> nav_mesh;
    std::vector<uint8_t> ground_paint;
    ASSERT_TRUE(meadow.load_scene_objects(nav_mesh, ground_paint));
    ASSERT_FALSE(meadow.scene_objects.empty());

    // In the order of a start.
    m.copy_site_objects();
    m.create_scene();
    m.add_interior_meshes();
    m.layout_entry_points();
    for (int32_t id = m.mission_object_pool.first_live_index(); id < m.mission_object_pool.count_in_use();
         m.mission_object_pool.next_live_index(id))
        m.build_mission_object_entity(id, false, -1);
    m.add_boundary_walls();
    m.bake_mission_object_lighting();

    ASSERT_NE(m.scene, nullptr);
    EXPECT_TRUE(m.interior_meshes.empty()) << "a terrain site has no interior";
    EXPECT_EQ(m.mission_object_pool.live_count(), static_cast<int32_t>(meadow.scene_objects.size()));
    int32_t walls = 0;
    for (const std::unique_ptr<resources::Body>& body : m.scene->static_bodies)
        if (body->flags == 0x1000c)
            ++walls;
    EXPECT_EQ(walls, 4);

    int32_t props = 0;
    for (int32_t id = m.mission_object_pool.first_live_index(); id < m.mission_object_pool.count_in_use();
         m.mission_object_pool.next_live_index(id)) {
        const MissionObject& object = m.get_mission_object(id);
        ASSERT_NE(object.entity, nullptr) << "object " << id;
        EXPECT_EQ(object.entity->owner_index, id);
        if (!object.is_scene_prop() || !object.has_valid_prop_kind() || object.get_kind().body == nullptr)
            continue;
        ++props;
        ASSERT_NE(object.entity->physics_body, nullptr) << object.name.c_str();
        EXPECT_FALSE(object.entity->meta_meshes.empty()) << object.name.c_str();
        EXPECT_FLOAT_EQ(object.full_hit_points, static_cast<float>(object.get_kind().hit_points));
    }
    EXPECT_GT(props, 0) << "the meadow has props with bodies";
}

// Items dropped during the battle: their meshes from the Sample's resource
// file, a use body from their item kind (a sphere for arrows, two capsules
// for a shield) that stays out of the physics world, and rest on the ground.
TEST_F(SampleMeadowSceneTest, DroppedItemsGetTheirMeshAndAUseBodyFromTheirKind)
{
    Mission& m = the_mission();
    m.site = kMeadow;
    m.outer_bounds = {0, 0, 100, 100};
    m.inner_bounds = m.outer_bounds;
    m.create_scene();
    const int32_t statics = static_cast<int32_t>(m.scene->static_bodies.size());
    struct Case {
        const char* item;
        resources::BodyType use_body;
    };
    for (const Case& c : {Case{"itm_field_arrows", resources::BodyType::sphere},
                          Case{"itm_round_shield", resources::BodyType::composite}}) {
        const int32_t kind = script::find_item_kind_by_id(c.item);
        ASSERT_GT(kind, 0) << c.item;
        core::Position frame;
        frame.set_identity();
        frame.origin = core::Vec4{10, 10, 5, 0};
        const int32_t id = m.add_mission_object(kObjectDroppedItem, kind, 5, frame, -1, -1);
        const MissionObject& item = m.get_mission_object(id);
        EXPECT_EQ(item.name, c.item);
        EXPECT_TRUE(item.added_in_mission);
        ASSERT_NE(item.entity, nullptr);
        EXPECT_FALSE(item.entity->meta_meshes.empty()) << c.item;
        ASSERT_NE(item.use_body, nullptr) << c.item;
        EXPECT_EQ(item.use_body->type(), c.use_body) << c.item;
        EXPECT_EQ(item.entity->physics_body, nullptr) << "a loose item is no obstacle";
    }
    EXPECT_EQ(static_cast<int32_t>(m.scene->static_bodies.size()), statics);
}

}  // namespace
}  // namespace zyn::mission
