// The battle's crosshair and attack arrows drawn by the renderer on the
// OpenGL device (EGL offscreen) in a scene seen through the battle
// camera's projection: the reticle's three parts round the screen's centre
// open with the spread, and an arrow shows beside the centre in its
// colour. Each frame is saved as a PNG in the test's game folder, and also
// into the folder ZYN2_UI_PICTURES names when it is set, to look at.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "gl_ui/gl_ui_fixture.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/resource_manager.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widgets/scene_view_widget.h"
#include "windows/battle/camera/battle_camera.h"
#include "windows/battle/camera/camera_frames.h"
#include "windows/battle/pointers/crosshair.h"

namespace zyn::windows {

namespace {

constexpr uint32_t kCrosshairScreenWidth = 640;
constexpr uint32_t kCrosshairScreenHeight = 480;
constexpr uint32_t kCrosshairGround = 0xFF406030;
constexpr float kCrosshairFov = 75.0f;

constexpr ui::UiQuad kCrosshairUiQuads[] = {
    {"crosshair_test_blend", 0.1f, 0.1f, 0xFFFFFFFF, true},
};

class GlBattleCrosshairTest : public ui::GlUiTest {
protected:
    GlBattleCrosshairTest()
    {
        screen_width = kCrosshairScreenWidth;
        screen_height = kCrosshairScreenHeight;
    }
    void SetUp() override
    {
        GlUiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const std::string description = ui::ui_quads_description(kCrosshairUiQuads);
        load_meshes_for_drawing(description.c_str(), "crosshair_test_ui.brf");
        draw_as_the_game_does();
        make_scene();
        add_slab(core::Vec3(-40.0f, 0.0f, 0.0f), core::Vec3(80.0f, 80.0f, 0.0f), kCrosshairGround);
        ui::ScreenRoot& root = ui::create_screen_root(core::EngineString("crosshair_test"), false);
        auto owned = std::make_unique<ui::SceneViewWidget>();
        view_widget = static_cast<ui::SceneViewWidget*>(&root.add_child(std::move(owned)));
        view_widget->scene = scene.get();
        view_widget->set_position(core::Vec2(0.0f, 0.0f));
        view_widget->set_extent(core::Vec2(1.0f, 0.75f));
        camera_frame = look_rotation(0.0f, -0.15f);
        camera_frame.origin = {0.0f, 0.0f, 1.7f, 0.0f};
        apply_battle_projection(view_widget->view->camera, camera_frame, kCrosshairFov, 4.0f / 3.0f);
        // The seven indicators, small quads in their entities' screen plane.
        for (int32_t i = 0; i < kIndicatorCount; ++i) {
            const bool crosshair = i < kCrosshairPartCount;
            const float w = crosshair ? 0.004f : 0.02f;
            const float h = crosshair ? 0.012f : 0.02f;
            auto mesh = std::make_unique<resources::Mesh>();
            const float uv_origin[2] = {0.0f, 1.0f}, uv_size[2] = {1.0f, 1.0f};
            mesh->add_quad(core::Vec3(-w / 2.0f, -h / 2.0f, 0.0f), core::Vec3(w, h, 0.0f), uv_origin, uv_size,
                           0xFFFFFFFF);
            mesh->set_material(manager->find_material(core::EngineString("ui_test_blended")));
            mesh->compute_bounds();
            scene::Entity* entity = scene->add_entity();
            entity->add_mesh(std::move(mesh));
            entity->visible = false;
            indicators[static_cast<size_t>(i)] = entity;
        }
    }
    void TearDown() override
    {
        if (!IsSkipped())
            ui::ui_manager().reset();
        GlUiTest::TearDown();
    }
    // Fades the indicators towards the targets over the seconds and places them before the camera.
    void show(const std::array<float, kIndicatorCount>& targets, float seconds, float spread, bool alert)
    {
        for (int32_t i = 0; i < kIndicatorCount; ++i) {
            float& o = opacity[static_cast<size_t>(i)];
            o = fade_indicator(i, o, targets[static_cast<size_t>(i)], seconds);
            scene::Entity& entity = *indicators[static_cast<size_t>(i)];
            const uint32_t colour = indicator_colour(i, o, alert, false);
            for (const std::unique_ptr<resources::Mesh>& mesh : entity.meshes)
                mesh->set_color(colour);
            entity.visible = (colour >> 24) > 0;
            entity.set_frame_scaled(indicator_frame(i, camera_frame, view_widget->view->camera.field_of_view, spread),
                                    core::Vec3(1.0f, 1.0f, 1.0f));
        }
    }
    static uint32_t at(const std::vector<uint32_t>& pixels, float x, float y)
    {
        const auto px = static_cast<size_t>(x * kCrosshairScreenWidth);
        const auto py = static_cast<size_t>(y * kCrosshairScreenHeight);
        return pixels[py * kCrosshairScreenWidth + px];
    }
    // Pixels close to the colour inside the box of screen fractions.
    static int count_near(const std::vector<uint32_t>& pixels, float x0, float y0, float x1, float y1, uint32_t colour)
    {
        int n = 0;
        for (auto y = static_cast<uint32_t>(y0 * kCrosshairScreenHeight); y < y1 * kCrosshairScreenHeight; ++y)
            for (auto x = static_cast<uint32_t>(x0 * kCrosshairScreenWidth); x < x1 * kCrosshairScreenWidth; ++x)
                n += ui::channel_distance(pixels[static_cast<size_t>(y) * kCrosshairScreenWidth + x], colour) < 40;
        return n;
    }

    // Pixels inside the box that are not the ground, and how many of those lean blue.
    static int count_unlike_ground(const std::vector<uint32_t>& pixels, float x0, float y0, float x1, float y1,
                                   int* bluish = nullptr)
    {
        int n = 0;
        for (auto y = static_cast<uint32_t>(y0 * kCrosshairScreenHeight); y < y1 * kCrosshairScreenHeight; ++y)
            for (auto x = static_cast<uint32_t>(x0 * kCrosshairScreenWidth); x < x1 * kCrosshairScreenWidth; ++x) {
                const uint32_t p = pixels[static_cast<size_t>(y) * kCrosshairScreenWidth + x];
                if (ui::channel_distance(p, kCrosshairGround) < 40)
                    continue;
                ++n;
                if (bluish && (p & 0xFF) > ((p >> 16) & 0xFF))
                    ++*bluish;
            }
        return n;
    }

    ui::SceneViewWidget* view_widget = nullptr;
    core::Position camera_frame;
    std::array<scene::Entity*, kIndicatorCount> indicators{};
    std::array<float, kIndicatorCount> opacity{};
};

TEST_F(GlBattleCrosshairTest, TheReticleClosesRoundTheCentreAsTheSpreadShrinks)
{
    std::array<float, kIndicatorCount> targets{};
    for (int32_t i = 0; i < kCrosshairPartCount; ++i)
        targets[static_cast<size_t>(i)] = kCrosshairShown;
    const float wide = crosshair_spread(0.08f, kCrosshairFov);
    show(targets, 2.0f, wide, false);
    const std::vector<uint32_t> open = draw_ui_picture("battle_crosshair_open");
    const float narrow = crosshair_spread(0.01f, kCrosshairFov);
    show(targets, 0.02f, narrow, false);
    const std::vector<uint32_t> closed = draw_ui_picture("battle_crosshair_closed");
    // The open reticle's upper part stands clear above the centre; closed it sits by the centre.
    EXPECT_GT(count_near(open, 0.45f, 0.35f, 0.55f, 0.47f, 0xFFFFFFFF), 4);
    EXPECT_EQ(count_near(open, 0.47f, 0.48f, 0.53f, 0.52f, 0xFFFFFFFF), 0);
    EXPECT_EQ(count_near(closed, 0.45f, 0.35f, 0.55f, 0.45f, 0xFFFFFFFF), 0);
    EXPECT_GT(count_near(closed, 0.46f, 0.44f, 0.54f, 0.56f, 0xFFFFFFFF), 4);
}

TEST_F(GlBattleCrosshairTest, AnArrowShowsTheAttackDirectionAndBlocksInBlue)
{
    std::array<float, kIndicatorCount> targets{};
    targets[kIndicatorArrowLeft] = kArrowShown;
    show(targets, 1.0f, 0.0f, false);
    const std::vector<uint32_t> attack = draw_ui_picture("battle_arrow_left");
    int blue = 0;
    EXPECT_GT(count_unlike_ground(attack, 0.2f, 0.45f, 0.45f, 0.6f, &blue), 4);
    EXPECT_EQ(blue, 0);
    EXPECT_EQ(count_unlike_ground(attack, 0.55f, 0.45f, 0.8f, 0.6f), 0);
    targets = {};
    targets[kIndicatorArrowUp] = kArrowShown;
    show(targets, 1.0f, 0.0f, true);
    const std::vector<uint32_t> block = draw_ui_picture("battle_arrow_up_blocking");
    // Up from the centre, in the blocking blue.
    blue = 0;
    EXPECT_GT(count_unlike_ground(block, 0.4f, 0.3f, 0.6f, 0.48f, &blue), 4);
    EXPECT_GT(blue, 4);
    EXPECT_EQ(count_unlike_ground(block, 0.2f, 0.45f, 0.45f, 0.6f), 0);
}

}  // namespace

}  // namespace zyn::windows
