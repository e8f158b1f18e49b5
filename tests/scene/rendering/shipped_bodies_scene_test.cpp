// The Sample module's own bodies, read from its resource file as the program
// reads them, cloned, placed and binned into a scene the way scene props
// are: rays are stopped by the gate and the pines and pass between them,
// the crate's top is ground, and a box query finds what stands in it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "core/math/light.h"
#include "core/math/position.h"
#include "resources/bodies/body.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/scene_render_queries.h"
#include "resources/resource_fixture.h"
#include "scene/rendering/scene_render_queries_impl.h"
#include "scene/scene.h"
#include "support/source_dir.h"

namespace zyn::scene {

namespace {

class ShippedBodiesSceneTest : public resources::ResourceTest {
protected:
    void SetUp() override
    {
        resources::ResourceTest::SetUp();
        std::filesystem::current_path(std::filesystem::path(test_support::source_dir()) / "game");
        install_device();
        ASSERT_TRUE(manager->load_resource_file(core::EngineString("sample_props"), false, false));
    }

    // A clone of the named body placed at (x, y, 0), owned by entity `owner` and binned.
    resources::Body& place(const char* name, float x, float y, intptr_t owner)
    {
        const resources::BodyResource* resource = manager->find_body_resource(core::EngineString(name));
        EXPECT_NE(resource, nullptr) << name;
        std::unique_ptr<resources::Body> body = resource->body->clone();
        core::Position frame;
        frame.set_identity();
        frame.origin = core::Vec4{x, y, 0.0f, 0.0f};
        body->set_frame(frame);
        body->set_owner(owner);
        scene.static_bodies.push_back(std::move(body));
        scene.bin_body(*scene.static_bodies.back());
        return *scene.static_bodies.back();
    }

    Scene scene{core::Vec2(-50.0f, -50.0f), core::Vec2(50.0f, 50.0f), 4, 4, 2};
};

}  // namespace

TEST_F(ShippedBodiesSceneTest, RaysAndGroundAmongTheSamplesProps)
{
    resources::Body& gate = place("bo_sample_gate", 0, 0, 1);  // across x = -1.5 .. 1.5 at y = 0
    place("bo_sample_pine", 10, 0, 2);
    place("bo_sample_pine", 10, 4, 3);
    resources::Body& crate = place("bo_sample_crate", -20, -20, 4);  // a manifold: placed as a composite of faces
    ASSERT_EQ(crate.type(), resources::BodyType::composite);

    resources::Body* hit = nullptr;
    EXPECT_FALSE(scene.cast_ray(core::Vec3(0, -5, 1.5f), core::Vec3(0, 5, 1.5f), hit, 100.0f));  // through the gate
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->parent, &gate);
    EXPECT_TRUE(scene.cast_ray(core::Vec3(0, -5, 1.5f), core::Vec3(0, 5, 1.5f), hit, 4.0f));  // stops short of it
    EXPECT_EQ(hit, nullptr);
    EXPECT_TRUE(scene.cast_ray(core::Vec3(5, -5, 1.5f), core::Vec3(5, 5, 1.5f), hit, 100.0f));  // beside it
    EXPECT_FALSE(scene.cast_ray(core::Vec3(20, 0, 2), core::Vec3(0, 0.2f, 2), hit, 100.0f));    // into the first pine
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->owner, 2);
    EXPECT_TRUE(
        scene.cast_ray(core::Vec3(20, 2, 2), core::Vec3(0, 2, 2), hit, 100.0f));  // between the pines, past the gate

    // The crate's top face is the ground on it; beside it there is none.
    float height = 0.0f;
    resources::FaceBody* face = nullptr;
    scene.find_ground_below(core::Vec3(-20.2f, -19.9f, 3.0f), height, face);
    EXPECT_FLOAT_EQ(height, 1.0f);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->owner, 4);
    // Half a unit below the top is still within reach of it; the bottom faces down and is never ground.
    EXPECT_FLOAT_EQ(scene.ground_height_below(core::Vec3(-20.2f, -19.9f, 0.5f)), 1.0f);
    EXPECT_FLOAT_EQ(scene.ground_height_below(core::Vec3(-25.0f, -19.9f, 3.0f)), 100000.0f);

    BodyList found;
    scene.collect_objects_in_rect(core::Vec4{8, -1, 0, 0}, core::Vec4{12, 5, 5, 0}, Scene::kRayMask, found);
    EXPECT_EQ(found.count, 2);  // the two pines
}

TEST_F(ShippedBodiesSceneTest, ThePropsHideTheSunFromAViewOfTheScene)
{
    place("bo_sample_gate", 0, 0, 1);
    const auto restore = resources::scene_render_queries_seam().restorer();
    resources::set_scene_render_queries(&scene_answers_for_renderer());
    core::Light sun;
    sun.kind = 1;
    sun.direction = {0.0f, -1.0f, 0.0f, 0.0f};  // shining from +y, beyond the gate
    resources::RenderView view;
    view.scene = &scene;
    view.lights = {&sun};
    view.sun_visibility = 0.5f;
    view.camera.frame.origin = {0.0f, -5.0f, 1.5f, 0.0f};
    view.update_sun_visibility(0.1f);
    EXPECT_NEAR(view.sun_visibility, 0.15f, 1e-6f);  // behind the gate
    view.camera.frame.origin = {5.0f, -5.0f, 1.5f, 0.0f};
    view.update_sun_visibility(0.1f);
    EXPECT_NEAR(view.sun_visibility, 0.5f, 1e-6f);  // beside it
    restore();
}

// The village site's body (sample_village.brf), whole at the origin as the
// mission's scene takes a site body: its ground is the site's square, its
// houses stand where the interior mesh draws them, the fence closes the
// front beside the gate's gap, and the mesh and the body share their bounds.
TEST_F(ShippedBodiesSceneTest, TheVillageBodyIsTheGroundHousesAndFenceOfItsMesh)
{
    ASSERT_TRUE(manager->load_resource_file(core::EngineString("sample_village"), false, false));
    const resources::Mesh* mesh = manager->find_mesh(core::EngineString("sample_village_mesh"));
    ASSERT_NE(mesh, nullptr);
    EXPECT_LT(mesh->get_faces().size(), 500u);  // a few hundred triangles
    resources::Body& village = place("bo_sample_village", 0, 0, 1);
    const core::Vec4 low = village.compute_min();
    const core::Vec4 high = village.compute_max();
    const std::vector<resources::MeshPosition>& positions = mesh->get_positions();
    core::Vec3 mesh_low = positions.front().rest, mesh_high = positions.front().rest;
    for (const resources::MeshPosition& p : positions) {
        mesh_low = core::Vec3{std::min(mesh_low.x, p.rest.x), std::min(mesh_low.y, p.rest.y),
                              std::min(mesh_low.z, p.rest.z)};
        mesh_high = core::Vec3{std::max(mesh_high.x, p.rest.x), std::max(mesh_high.y, p.rest.y),
                               std::max(mesh_high.z, p.rest.z)};
    }
    for (const auto& [body_value, mesh_value] : {std::pair{low.x, mesh_low.x},
                                                 {low.y, mesh_low.y},
                                                 {low.z, mesh_low.z},
                                                 {high.x, mesh_high.x},
                                                 {high.y, mesh_high.y},
                                                 {high.z, mesh_high.z}})
        EXPECT_NEAR(body_value, mesh_value, 1e-4f);
    EXPECT_FLOAT_EQ(low.x, -40.0f);  // the site's bounds
    EXPECT_FLOAT_EQ(high.y, 40.0f);

    struct GroundCase {
        const char* what;
        float x, y;
        float height;
    };
    const GroundCase grounds[] = {
        {"the open ground south of the gate", 0.0f, -20.0f, 0.0f},
        {"the square", 2.0f, 6.0f, 0.0f},
        {"a corner of the site", 39.5f, -39.5f, 0.0f},
        {"house 1's ridge", -14.0f, -2.0f, 4.4f},
        {"house 4's ridge", 10.0f, 14.0f, 4.4f},
        {"the well's rim", -3.0f, 2.5f, 0.8f},
    };
    for (const GroundCase& c : grounds)
        EXPECT_NEAR(scene.ground_height_below(core::Vec3(c.x, c.y, 10.0f)), c.height, 1e-3f) << c.what;

    struct RayCase {
        const char* what;
        core::Vec3 from, to;
        bool clear;
    };
    const RayCase rays[] = {
        {"from the square west into house 1's door wall", {0, -2, 1.5f}, {-20, -2, 1.5f}, false},
        {"from the square east into house 2", {0, -2, 1.5f}, {20, -2, 1.5f}, false},
        {"north into house 3", {-6, 8, 1.5f}, {-6, 25, 1.5f}, false},
        {"through the gate's gap", {0, -20, 0.7f}, {0, 0, 0.7f}, true},
        {"into the fence beside the gate", {8, -20, 0.7f}, {8, 0, 0.7f}, false},
        {"round the end of the fence", {16, -20, 0.7f}, {16, -8, 0.7f}, true},
        {"over the fence", {8, -20, 1.5f}, {8, 0, 1.5f}, true},
        {"across the square between the houses", {-30, 8, 1.5f}, {30, 8, 1.5f}, true},
    };
    for (const RayCase& c : rays) {
        resources::Body* hit = nullptr;
        EXPECT_EQ(scene.cast_ray(c.from, c.to, hit, 100.0f), c.clear) << c.what;
    }
}

}  // namespace zyn::scene
