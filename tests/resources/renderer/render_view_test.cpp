// What a view carries besides its batches: how much of the sun its camera
// sees, the sun flare placed and coloured from that, the full versions of
// on-demand textures its batches ask for, and the linked view's matrices
// taken when it is copied into a renderer slot.

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "core/math/light.h"
#include "core/math/position.h"
#include "resources/materials/material.h"
#include "resources/materials/texture.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/batch_lights.h"
#include "resources/renderer/mesh_batch.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "resources/renderer/scene_render_queries.h"
#include "resources/renderer/sun_flare.h"
#include "resources/renderer/view_matrices.h"
#include "resources/resource_fixture.h"

namespace zyn::resources {

namespace {

// A scene that blocks every segment (the view only passes the pointer on).
class BlockedSky final : public SceneRenderQueries {
public:
    // Keeps the last segment it was asked about, so a test can read back which ray the view cast
    // after the call has returned.
    bool segment_is_free(const scene::Scene&, const core::Vec3& start, const core::Vec3& end, float max_length) override
    {
        last_start = start;
        last_end = end;
        last_length = max_length;
        return false;
    }
    core::Vec3 last_start, last_end;
    float last_length = 0.0f;
};

TEST(SunVisibilityTest, RisesWithAFreeSkyFallsWhenBlockedAndStaysInRange)
{
    core::Light sun;
    sun.kind = core::kLightDirectional;
    sun.direction = {0.0f, 0.0f, -1.0f, 0.0f};
    RenderView view;
    view.lights = {&sun};
    view.camera.frame.origin = {1.0f, 2.0f, 3.0f, 0.0f};
    // Nothing to block the sun without a scene: 3.5 per second up to 1.
    view.update_sun_visibility(0.1f);
    EXPECT_NEAR(view.sun_visibility, 0.35f, 1e-6f);
    // 0.35 + 1.0 x 3.5 would be 3.85, so this step shows the upper clamp, and the result is
    // exactly 1.
    view.update_sun_visibility(1.0f);
    EXPECT_EQ(view.sun_visibility, 1.0f);
    EXPECT_EQ(view.sun_direction, sun.direction);

    BlockedSky blocked;
    // The query seam is shared beyond this test. restore() further down puts the earlier queries
    // back while blocked is still alive, so no pointer to a dead local is left behind.
    const auto restore = scene_render_queries_seam().restorer();
    set_scene_render_queries(&blocked);
    // The view needs a non-null scene before it asks the queries. These bytes are not a Scene
    // object, which works because BlockedSky ignores its scene argument; a query that read the
    // scene could not be used here.
    alignas(16) unsigned char scene_stand_in[16] = {};
    view.scene = reinterpret_cast<scene::Scene*>(scene_stand_in);
    // With the sky blocked the value falls at the same rate: 1 - 0.2 x 3.5 = 0.3.
    view.update_sun_visibility(0.2f);
    EXPECT_NEAR(view.sun_visibility, 0.3f, 1e-6f);
    EXPECT_EQ(blocked.last_start, core::Vec3(1.0f, 2.0f, 3.0f));
    // The light's direction points away from the sun, so the ray runs against it: 3 - (-1 x 500) =
    // 503 on z.
    EXPECT_EQ(blocked.last_end, core::Vec3(1.0f, 2.0f, 503.0f));  // 500 towards the sun
    EXPECT_EQ(blocked.last_length, 500.0f);
    view.update_sun_visibility(1.0f);
    EXPECT_EQ(view.sun_visibility, 0.0f);
    restore();

    RenderView dark;  // no light: the sun direction defaults
    // A step of zero time cannot change the visibility, which leaves the sun direction as the one
    // thing to check.
    dark.update_sun_visibility(0.0f);
    EXPECT_EQ(dark.sun_direction, (core::Vec4{0.0f, 1.0f, 0.0f, 0.0f}));
}

TEST(SunFlareTest, ColourAndSizeFollowTheLookTheVisibilityAndTheFog)
{
    // The flare inputs are shared state, so they are saved here and put back at the end of the
    // test.
    const SunFlareInputs saved = sun_flare_inputs();
    sun_flare_inputs() = SunFlareInputs{300.0f, 1.0f};  // fog lets half through
    RenderView view;
    view.sun_direction = {0.0f, 0.0f, -1.0f, 0.0f};  // the sun straight above
    view.sun_visibility = 1.0f;
    view.camera.frame.origin = {10.0f, 0.0f, 0.0f, 0.0f};
    // The look vector is -u = (0, 0, 1), which is also the direction towards the sun, so the two
    // agree fully and the look factor is 1.
    view.camera.frame.u = {0.0f, 0.0f, -1.0f, 0.0f};  // looking up along -u
    view.camera.frame.f = {0.0f, 1.0f, 0.0f, 0.0f};
    view.camera.frame.s = {-1.0f, 0.0f, 0.0f, 0.0f};
    MeshBatch batch;
    batch.transform_kind = 3;
    // The call also writes batch.color. The channels are cut down to whole numbers, not rounded:
    // 0.55 x 256 = 140.8 gives 8C, 128 gives 80 and 102.4 gives 66.
    const core::Matrix4 w = compute_batch_world_matrix(view, batch);
    // o = 1 x 1 x 1 x 0.5: red 0.55, green 0.5, blue 0.4 of 256.
    EXPECT_EQ(batch.color, 0xFF8C8066u);
    // The flare sits 500 units from the camera towards the sun, so x keeps the camera's 10 and z
    // becomes 0 + 500.
    EXPECT_EQ(w.m[3][0], 10.0f);
    EXPECT_EQ(w.m[3][2], 500.0f);
    // The length of the first row is the scale, whatever way the matrix is turned.
    const float scale = std::sqrt(w.m[0][0] * w.m[0][0] + w.m[0][1] * w.m[0][1] + w.m[0][2] * w.m[0][2]);
    EXPECT_NEAR(scale, (5.0f + 2.0f) * 50.0f, 1e-3f);

    view.camera.frame.u = {0.0f, 0.0f, 1.0f, 0.0f};  // looking down: no flare, unscaled
    // The same batch is used again, so the colour from the first call has to be overwritten with
    // black; alpha stays at FF.
    const core::Matrix4 away = compute_batch_world_matrix(view, batch);
    EXPECT_EQ(batch.color, 0xFF000000u);
    EXPECT_NEAR(std::sqrt(away.m[0][0] * away.m[0][0] + away.m[0][1] * away.m[0][1] + away.m[0][2] * away.m[0][2]),
                1.0f, 1e-5f);
    sun_flare_inputs() = saved;
}

class RenderViewTest : public ResourceTest {};

TEST_F(RenderViewTest, CountTextureUsesAsksOnceForEachOnDemandTextureNotAskedFor)
{
    install_device();
    load_stone_meshes_for_drawing();
    Material& stone = *manager->find_material(core::EngineString("stone"));
    // These textures are locals, while the material that points at them belongs to the manager.
    // The slots must be emptied again before the test returns.
    Texture diffuse, normal, plain;
    diffuse.flags = normal.flags = kTextureOnDemand;
    stone.textures[0] = &diffuse;
    stone.textures[2] = &normal;
    stone.textures[4] = &plain;  // not an on-demand texture
    RenderView view;
    // Both meshes are drawn with the stone material, so each of its textures is met twice while
    // counting. That is what makes the expected 2, and not 4, a test of asking once.
    manager->find_mesh(core::EngineString("block"))->submit_to_view(view, core::Position());
    manager->find_mesh(core::EngineString("slab"))->submit_to_view(view, core::Position());
    struct Case {
        const char* name;
        bool enabled;
        uint32_t material_flags;
        bool alpha_only;
        int32_t requested;
    };
    const Case cases[] = {
        {"off while on-demand loading is off", false, 0, false, 0},
        {"alpha only asks nothing of an opaque material", true, 0, true, 0},
        {"alpha only asks for the diffuse of an alpha-tested one", true, 0x1000, true, 1},
        {"all five slots, each texture once", true, 0, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Asking for a texture changes its state, so each case has to start with both textures not
        // yet asked for.
        diffuse.ondemand_state = normal.ondemand_state = 0;
        manager->ondemand_enabled = c.enabled;
        stone.flags = c.material_flags;
        EXPECT_EQ(view.count_texture_uses(c.alpha_only), c.requested);
    }
    EXPECT_EQ(view.count_texture_uses(false), 0);  // both asked for already
    // The requests are cancelled while diffuse and normal still exist; only then are the slots
    // cleared and the textures left to go out of scope.
    manager->cancel_ondemand_textures();
    manager->ondemand_enabled = false;
    stone.textures = {};
    stone.flags = 0;
    renderer().clear_render_lists();
    renderer().release_renderer_device_objects();
}

TEST_F(RenderViewTest, ACopyTakesTheLinkedViewsMatricesAndTheBatches)
{
    RenderView mirror;
    mirror.camera.perspective = false;
    mirror.camera.frame.origin = {0.0f, 0.0f, -7.0f, 0.0f};
    RenderView queued;
    queued.linked_view = &mirror;
    queued.dof_focus = 12.0f;
    MeshBatch batch;
    queued.batches = {&batch};
    RenderView slot;
    slot.copy_from(queued);
    EXPECT_EQ(slot.source, &queued);
    EXPECT_EQ(slot.dof_focus, 12.0f);
    // The expected matrices come from the mirror's own camera through the same functions, so the
    // copies can be compared exactly, without a tolerance.
    const core::Matrix4 projection = camera_projection(mirror.camera);
    const core::Matrix4 view_matrix = mirror.camera.get_view_matrix();
    EXPECT_EQ(std::vector<float>(slot.linked_projection.data(), slot.linked_projection.data() + 16),
              std::vector<float>(projection.data(), projection.data() + 16));
    EXPECT_EQ(std::vector<float>(slot.linked_view_matrix.data(), slot.linked_view_matrix.data() + 16),
              std::vector<float>(view_matrix.data(), view_matrix.data() + 16));
    EXPECT_EQ(slot.batches, std::vector<MeshBatch*>{&batch});
    // Copying moves the batch list: the slot now holds the pointers and the queued view is left
    // with none.
    EXPECT_TRUE(queued.batches.empty());
    slot.linked_view = nullptr;  // the slot hands nothing back to the pool
}

TEST_F(RenderViewTest, ARecycledViewGivesBackItsLinkedViewAndPooledTextures)
{
    RenderView* view = manager->acquire_render_view();
    RenderView* mirror = manager->acquire_render_view();
    Texture reflection, color;
    reflection.in_use = color.in_use = 1;
    view->linked_view = mirror;
    view->reflection_texture = &reflection;
    view->color_target = &color;
    view->current_color_target = &color;
    manager->release_render_view(view);
    // Releasing by itself does not reset the view; the checks below look at what this recycling
    // pass has done.
    manager->recycle_render_views();  // the linked view goes back to the pool while its owner is released
    EXPECT_EQ(view->linked_view, nullptr);
    EXPECT_EQ(reflection.in_use, 0);
    EXPECT_EQ(color.in_use, 0);
    EXPECT_EQ(view->current_color_target, nullptr);
    // The mirror was handed back during the first pass, so a second pass is needed before both
    // views are in the free list.
    manager->recycle_render_views();
    EXPECT_EQ(manager->free_views.size(), 2u);
    manager->free_render_views();
    EXPECT_TRUE(manager->free_views.empty());
}

}  // namespace

}  // namespace zyn::resources
