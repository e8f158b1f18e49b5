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
#include "resources/material.h"
#include "resources/mesh.h"
#include "resources/render_view.h"
#include "resources/renderer.h"
#include "scene/entity.h"
#include "scene/scene.h"
#include "ui/scene_view_widget.h"
#include "ui/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"

namespace {

using namespace zyn::ui;

constexpr uint32_t kRed = 0xFFFF2020;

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
        if (IsSkipped() || HasFatalFailure())
            return;
        set_renderer_hooks(&renderer());
        GraphicsManager& graphics = graphics_manager();
        m_saved_back_buffer = graphics.back_buffer_desc;
        graphics.back_buffer_desc.width = kWidth;
        graphics.back_buffer_desc.height = kHeight;
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            ui_manager().reset();
            m_scene.reset();
            graphics_manager().back_buffer_desc = m_saved_back_buffer;
            set_renderer_hooks(nullptr);
        }
        GlUiTest::TearDown();
    }

    // One red slab filling the camera's view, lit by ambient light alone.
    void build_scene()
    {
        m_scene = std::make_unique<Scene>(Vec2(-50.0f, -50.0f), Vec2(50.0f, 50.0f), 2, 2, 0);
        m_scene->ambient_color = Color(1.0f, 1.0f, 1.0f, 1.0f);
        auto slab = std::make_unique<Mesh>();
        const float uv_origin[2] = {0.0f, 1.0f}, uv_size[2] = {1.0f, 1.0f};
        slab->add_quad(Vec3(-5.0f, -5.0f, 0.0f), Vec3(10.0f, 10.0f, 0.0f), uv_origin, uv_size, kRed);
        slab->set_material(manager->find_material(EngineString("matte")));
        slab->compute_bounds();
        m_scene->add_entity()->add_mesh(std::move(slab));
    }

    std::vector<uint32_t> draw_frame()
    {
        ui_manager().submit();
        execute_render_calls(false);
        renderer().clear_render_lists();
        return read_back_buffer_argb();
    }

    std::unique_ptr<Scene> m_scene;
    platform::SurfaceDesc m_saved_back_buffer;
};

TEST_F(GlSceneViewTest, TheSceneShowsInsideTheWidgetsViewportOnly)
{
    build_scene();
    ScreenRoot& root = create_screen_root(EngineString("gl_scene_view"), false);
    auto owned = std::make_unique<SceneViewWidget>();
    SceneViewWidget& widget = static_cast<SceneViewWidget&>(root.add_child(std::move(owned)));
    widget.scene = m_scene.get();
    widget.set_position(Vec2(0.25f, 0.25f));  // pixels 64..191 across, rows 64..127 from the top
    widget.set_extent(Vec2(0.5f, 0.25f));
    Camera& camera = widget.view->camera;
    camera.perspective = false;
    camera.frame = Position();
    camera.frame.origin = Vec4{0.0f, 0.0f, 10.0f, 1.0f};
    camera.left = camera.bottom = -2.0f;
    camera.right = camera.top = 2.0f;
    camera.near = 1.0f;
    camera.far = 100.0f;

    const std::vector<uint32_t> pixels = draw_frame();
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
    const std::vector<uint32_t> skipped = draw_frame();
    ASSERT_EQ(skipped.size(), pixels.size());
    EXPECT_TRUE(dark(skipped[96 * kWidth + 128]));
    const std::vector<uint32_t> again = draw_frame();
    ASSERT_EQ(again.size(), pixels.size());
    EXPECT_TRUE(reddish(again[96 * kWidth + 128]));
}

}  // namespace
