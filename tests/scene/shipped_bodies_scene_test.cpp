// The Sample module's own bodies, read from its resource file as the program
// reads them, cloned, placed and binned into a scene the way scene props
// are: rays are stopped by the gate and the pines and pass between them,
// the crate's top is ground, and a box query finds what stands in it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/light.h"
#include "core/position.h"
#include "resources/body.h"
#include "resources/render_view.h"
#include "resources/resource_fixture.h"
#include "resources/scene_render_queries.h"
#include "scene/scene.h"
#include "scene/scene_render_queries_impl.h"
#include "support/source_dir.h"

namespace {

class ShippedBodiesSceneTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        std::filesystem::current_path(std::filesystem::path(source_dir()) / "game");
        install_device();
        ASSERT_TRUE(manager->load_resource_file(EngineString("sample_props"), false, false));
    }

    // A clone of the named body placed at (x, y, 0), owned by entity `owner` and binned.
    Body& place(const char* name, float x, float y, intptr_t owner)
    {
        const BodyResource* resource = manager->find_body_resource(EngineString(name));
        EXPECT_NE(resource, nullptr) << name;
        std::unique_ptr<Body> body = resource->body->clone();
        Position frame;
        frame.set_identity();
        frame.origin = Vec4{x, y, 0.0f, 0.0f};
        body->set_frame(frame);
        body->set_owner(owner);
        scene.static_bodies.push_back(std::move(body));
        scene.bin_body(*scene.static_bodies.back());
        return *scene.static_bodies.back();
    }

    Scene scene{Vec2(-50.0f, -50.0f), Vec2(50.0f, 50.0f), 4, 4, 2};
};

}  // namespace

TEST_F(ShippedBodiesSceneTest, RaysAndGroundAmongTheSamplesProps)
{
    Body& gate = place("bo_sample_gate", 0, 0, 1);  // across x = -1.5 .. 1.5 at y = 0
    place("bo_sample_pine", 10, 0, 2);
    place("bo_sample_pine", 10, 4, 3);
    Body& crate = place("bo_sample_crate", -20, -20, 4);  // a manifold: placed as a composite of faces
    ASSERT_EQ(crate.type(), BodyType::composite);

    Body* hit = nullptr;
    EXPECT_FALSE(scene.cast_ray(Vec3(0, -5, 1.5f), Vec3(0, 5, 1.5f), hit, 100.0f));  // through the gate
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->parent, &gate);
    EXPECT_TRUE(scene.cast_ray(Vec3(0, -5, 1.5f), Vec3(0, 5, 1.5f), hit, 4.0f));  // stops short of it
    EXPECT_EQ(hit, nullptr);
    EXPECT_TRUE(scene.cast_ray(Vec3(5, -5, 1.5f), Vec3(5, 5, 1.5f), hit, 100.0f));  // beside it
    EXPECT_FALSE(scene.cast_ray(Vec3(20, 0, 2), Vec3(0, 0.2f, 2), hit, 100.0f));  // into the first pine
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->owner, 2);
    EXPECT_TRUE(scene.cast_ray(Vec3(20, 2, 2), Vec3(0, 2, 2), hit, 100.0f));  // between the pines, past the gate

    // The crate's top face is the ground on it; beside it there is none.
    float height = 0.0f;
    FaceBody* face = nullptr;
    scene.find_ground_below(Vec3(-20.2f, -19.9f, 3.0f), height, face);
    EXPECT_FLOAT_EQ(height, 1.0f);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->owner, 4);
    // Half a unit below the top is still within reach of it; the bottom faces down and is never ground.
    EXPECT_FLOAT_EQ(scene.ground_height_below(Vec3(-20.2f, -19.9f, 0.5f)), 1.0f);
    EXPECT_FLOAT_EQ(scene.ground_height_below(Vec3(-25.0f, -19.9f, 3.0f)), 100000.0f);

    BodyList found;
    scene.collect_objects_in_rect(Vec4{8, -1, 0, 0}, Vec4{12, 5, 5, 0}, Scene::kRayMask, found);
    EXPECT_EQ(found.count, 2);  // the two pines
}

TEST_F(ShippedBodiesSceneTest, ThePropsHideTheSunFromAViewOfTheScene)
{
    place("bo_sample_gate", 0, 0, 1);
    const auto restore = scene_render_queries_seam().restorer();
    set_scene_render_queries(&scene_answers_for_renderer());
    Light sun;
    sun.kind = 1;
    sun.direction = {0.0f, -1.0f, 0.0f, 0.0f};  // shining from +y, beyond the gate
    RenderView view;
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
