// The Sample village's interior mesh as the player sees it: the shipped
// resource file read beside the game folder's core resources, textures and
// main effect, drawn by the real renderer on the OpenGL device (EGL
// offscreen; skipped where no EGL context can be made) from straight above
// and read back: the site's ground is green all over its bounds, the
// houses' and the well's roofs are red where the description puts them,
// and nothing is drawn beyond the site.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "gl_ui_fixture.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"

namespace zyn::ui {

namespace {

constexpr uint32_t kSide = 128;
constexpr float kHalfView = 45.0f;  // the view shows -45..45: the site's -40..40 and a border

struct Rgb {
    int red, green, blue;
};

class GlSampleVillageTest : public GlUiTest {
protected:
    GlSampleVillageTest()
    {
        screen_width = kSide;
        screen_height = kSide;
    }
    void SetUp() override
    {
        GlUiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        namespace fs = std::filesystem;
        const fs::path sample = fs::path(source_game_folder()) / "Modules" / "Sample";
        const fs::path here = fs::path(game_folder()) / "Modules" / "Sample";
        fs::create_directories(here / "Resource");
        fs::copy(sample / "Resource" / "sample_village.brf", here / "Resource" / "sample_village.brf");
        fs::copy(sample / "Textures", here / "Textures");
        ASSERT_TRUE(manager->load_resource_file(core::EngineString("sample_village"), false, false));
        manager->bind_mesh_materials();
        manager->bind_material_textures();
        for (int32_t i = 0; i < manager->texture_count(); ++i)
            manager->load_texture_step(i);
        renew_renderer_objects();
        const resources::Mesh* village = manager->find_mesh(core::EngineString("sample_village_mesh"));
        ASSERT_NE(village, nullptr);
        make_scene().add_entity()->add_mesh(village->create_copy());
    }

    // Draws the village seen from straight above and reads the picture back.
    void draw_from_above()
    {
        resources::RenderView view;
        core::Camera& camera = view.camera;
        camera.frame.set_identity();
        camera.frame.origin = core::Vec4{0.0f, 0.0f, 60.0f, 0.0f};
        camera.perspective = false;
        camera.left = camera.bottom = -kHalfView;
        camera.right = camera.top = kHalfView;
        camera.near = 1.0f;
        camera.far = 200.0f;
        view.viewport = {0, 0, kSide, kSide, 0.0f, 1.0f};
        view.flags = resources::kViewClearColor | resources::kViewClearDepth;
        view.clear_color = 0xFF000000;
        scene->render_to_view(view, true);
        ASSERT_TRUE(resources::renderer().render_frame());
        resources::renderer().clear_render_lists();
        m_pixels = read_back_buffer_argb();
        ASSERT_EQ(m_pixels.size(), static_cast<size_t>(kSide) * kSide);
    }
    // The pixel showing world (x, y).
    [[nodiscard]] Rgb at(float x, float y) const
    {
        const auto px = static_cast<size_t>((x + kHalfView) / (2.0f * kHalfView) * kSide);
        const auto py = static_cast<size_t>((kHalfView - y) / (2.0f * kHalfView) * kSide);
        const uint32_t argb = m_pixels.at(py * kSide + px);
        return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                static_cast<int>(argb & 0xFF)};
    }

    std::vector<uint32_t> m_pixels;
};

TEST_F(GlSampleVillageTest, FromAboveTheGroundIsGreenAndTheRoofsRedWhereTheyStand)
{
    draw_from_above();
    struct Case {
        const char* what;
        float x, y;
    };
    const Case grounds[] = {{"south of the gate", 0.0f, -25.0f},
                            {"the square", 2.0f, 6.0f},
                            {"the north-east corner", 37.0f, 37.0f},
                            {"the south-west corner", -37.0f, -37.0f},
                            {"between the houses", 0.0f, 25.0f}};
    for (const Case& c : grounds) {
        const Rgb p = at(c.x, c.y);
        EXPECT_TRUE(p.green > p.red && p.green > p.blue && p.green > 20)
            << c.what << ": " << p.red << " " << p.green << " " << p.blue;
    }
    const Case roofs[] = {{"house 1", -14.0f, -3.0f},
                          {"house 2", 14.0f, -1.0f},
                          {"house 3", -6.0f, 17.0f},
                          {"house 4", 10.0f, 12.0f},
                          {"the well", -3.0f, 3.5f}};
    for (const Case& c : roofs) {
        const Rgb p = at(c.x, c.y);
        EXPECT_TRUE(p.red > p.green + 10 && p.red > p.blue + 10 && p.red > 30)
            << c.what << ": " << p.red << " " << p.green << " " << p.blue;
    }
    // Beyond the site's bounds only the cleared background.
    for (const Case& c : {Case{"beyond the west edge", -43.0f, 0.0f}, Case{"beyond the north edge", 0.0f, 43.0f}}) {
        const Rgb p = at(c.x, c.y);
        EXPECT_EQ(p.red + p.green + p.blue, 0) << c.what;
    }
}

}  // namespace

}  // namespace zyn::ui
