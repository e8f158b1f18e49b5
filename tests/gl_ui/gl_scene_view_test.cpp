// A scene view on the OpenGL device (EGL offscreen): a small scene, one red
// slab under an orthographic camera, drawn through the widget into its
// rectangle of the UI by the game's own frame (the frame's clear, the
// queued views, the present), read back: the pixels inside the widget's
// viewport show the slab, those outside stay cleared. Skipped where no EGL
// context can be made.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/graphics_manager.h"
#include "graphics/render_thread.h"
#include "graphics/renderer_hooks.h"
#include "gl_ui_fixture.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "ui/widgets/scene_view_widget.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"

namespace zyn::ui {

namespace {

using namespace zyn::ui;

constexpr uint32_t kGlSceneViewRed = 0xFFFF2020;

bool reddish(uint32_t argb)
{
    const uint32_t red = (argb >> 16) & 0xFF, green = (argb >> 8) & 0xFF, blue = argb & 0xFF;
    return red > 0x60 && red > 2 * green && red > 2 * blue;
}

bool dark(uint32_t argb) { return ((argb >> 16) & 0xFF) < 0x10 && ((argb >> 8) & 0xFF) < 0x10 && (argb & 0xFF) < 0x10; }

class GlSceneViewTest : public GlUiTest {
protected:
    void SetUp() override
    {
        GlUiTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            draw_as_the_game_does();
    }
};

TEST_F(GlSceneViewTest, TheSceneShowsInsideTheWidgetsViewportOnly)
{
    make_scene();
    add_slab(core::Vec3(-5.0f, -5.0f, 0.0f), core::Vec3(10.0f, 10.0f, 0.0f),
             kGlSceneViewRed);  // fills the camera's view
    ScreenRoot& root = create_screen_root(core::EngineString("gl_scene_view"), false);
    auto owned = std::make_unique<SceneViewWidget>();
    SceneViewWidget& widget = static_cast<SceneViewWidget&>(root.add_child(std::move(owned)));
    widget.scene = scene.get();
    widget.set_position(core::Vec2(0.25f, 0.25f));  // pixels 64..191 across, rows 64..127 from the top
    widget.set_extent(core::Vec2(0.5f, 0.25f));
    core::Camera& camera = widget.view->camera;
    camera.perspective = false;
    camera.frame = core::Position();
    camera.frame.origin = core::Vec4{0.0f, 0.0f, 10.0f, 1.0f};
    camera.left = camera.bottom = -2.0f;
    camera.right = camera.top = 2.0f;
    camera.near = 1.0f;
    camera.far = 100.0f;

    const std::vector<uint32_t> pixels = draw_game_frame();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth) * kHeight);
    const platform::Viewport& viewport = widget.view->viewport;
    EXPECT_EQ(viewport.x, 64u);
    EXPECT_EQ(viewport.y, 64u);
    EXPECT_EQ(viewport.width, 128u);
    EXPECT_EQ(viewport.height, 64u);
    int inside_red = 0, inside = 0, outside_lit = 0;
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const uint32_t pixel = pixels[static_cast<size_t>(y) * kWidth + x];
            const bool in = x >= 64 && x < 192 && y >= 64 && y < 128;
            if (in) {
                ++inside;
                inside_red += reddish(pixel);
            } else if (!dark(pixel)) {
                if (++outside_lit <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") outside the viewport is " << std::hex << pixel;
            }
        }
    }
    EXPECT_EQ(inside_red, inside) << "the slab fills the viewport";
    EXPECT_EQ(outside_lit, 0);

    // A skipped frame shows nothing of the scene; the next shows it again.
    widget.skip_next_render = true;
    const std::vector<uint32_t> skipped = draw_game_frame();
    ASSERT_EQ(skipped.size(), pixels.size());
    EXPECT_TRUE(dark(skipped[96 * kWidth + 128]));
    const std::vector<uint32_t> again = draw_game_frame();
    ASSERT_EQ(again.size(), pixels.size());
    EXPECT_TRUE(reddish(again[96 * kWidth + 128]));
}

}  // namespace

}  // namespace zyn::ui
