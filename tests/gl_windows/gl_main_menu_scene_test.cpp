// The main menu with its live scene drawn by the renderer on the OpenGL
// device (EGL offscreen) through the real window stack, with the Sample's
// layout and English texts: a menu opened again while its mission still
// runs shows the mission's scene (a green field standing in for it) through
// the mission's scripted camera behind the column of buttons, and leaves
// out the flat background that the menu shows without a scene. The frame
// is saved as a PNG in the test's game folder, and also into the folder
// ZYN2_UI_PICTURES names when it is set, to look at.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "config/application_settings.h"
#include "gl_ui/gl_ui_fixture.h"
#include "gl_windows/gl_sample_screen_data.h"
#include "mission/mission.h"
#include "scene/scene.h"
#include "support/settings_guard.h"
#include "support/window_harness.h"
#include "ui/widget_container.h"
#include "ui/widgets/scene_view_widget.h"
#include "ui/window_stack/window_stack.h"
#include "windows/start/main_menu_window.h"

namespace zyn::windows {

namespace {

constexpr uint32_t kMenuSceneScreenWidth = 640;
constexpr uint32_t kMenuSceneScreenHeight = 480;
constexpr uint32_t kMenuSceneField = 0xFF2E8A3A;
constexpr float kMenuSceneFieldOfView = 60.0f;  // degrees, as a script sets the mission camera's

class GlMainMenuSceneTest : public ui::GlUiTest {
protected:
    GlMainMenuSceneTest()
    {
        screen_width = kMenuSceneScreenWidth;
        screen_height = kMenuSceneScreenHeight;
    }
    void SetUp() override
    {
        GlUiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        draw_as_the_game_does();
        ASSERT_TRUE(m_screen_data.load(source_game_folder()));
        config::settings::general.bMainMenuScene = true;
        make_scene();
        add_slab(core::Vec3(-300.0f, -40.0f, 0.0f), core::Vec3(600.0f, 400.0f, 0.0f), kMenuSceneField);
        // The mission lends the fixture's scene for the test; its camera
        // stands south of the field, above it, looking north and down.
        m_made_mission = !mission::mission_holder().has_mission();
        if (m_made_mission)
            mission::mission_holder().create_mission();
        mission::Mission& m = *mission::mission();
        std::swap(m.scene, scene);
        m_saved_camera = m.scripted_camera;
        core::Position frame;
        const float forward_length = std::sqrt(1.0f + 0.09f);
        frame.f = core::Vec4(0.0f, 1.0f / forward_length, -0.3f / forward_length, 0.0f);
        frame.u = core::Vec4(0.0f, 0.3f / forward_length, 1.0f / forward_length, 0.0f);
        frame.s = core::Vec4(-1.0f, 0.0f, 0.0f, 0.0f);  // a mission camera's side axis points left
        frame.origin = core::Vec4(0.0f, -30.0f, 12.0f, 1.0f);
        m.scripted_camera.from_frame = frame;
        m.scripted_camera.duration = 0.0f;
        m.scripted_camera.from_field_of_view = kMenuSceneFieldOfView;
        m.scripted_camera.to_field_of_view = kMenuSceneFieldOfView;
        ui::window_stack().register_window(ui::WindowId::main_menu, std::make_unique<MainMenuWindow>());
        m_harness = std::make_unique<test_support::WindowHarness>();
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            m_harness.reset();
            ui::window_stack().delete_game_windows();
            mission::Mission& m = *mission::mission();
            std::swap(m.scene, scene);
            m.scripted_camera = m_saved_camera;
            if (m_made_mission)
                mission::mission_holder().destroy_mission();
            m_screen_data.restore();
        }
        GlUiTest::TearDown();
    }

    // The share of the pixels of a rectangle of the UI's screen space near the colour.
    [[nodiscard]] static float share_like(const std::vector<uint32_t>& pixels, core::Vec2 low, core::Vec2 high,
                                          uint32_t colour)
    {
        int hits = 0;
        int all = 0;
        for (float y = low.y; y < high.y; y += 0.005f) {
            for (float x = low.x; x < high.x; x += 0.005f) {
                const auto column = static_cast<size_t>(x * kMenuSceneScreenWidth);
                const auto row = static_cast<size_t>((0.75f - y) / 0.75f * kMenuSceneScreenHeight);
                hits += ui::channel_distance(pixels[row * kMenuSceneScreenWidth + column], colour) <= 0x30;
                ++all;
            }
        }
        return all > 0 ? static_cast<float>(hits) / static_cast<float>(all) : 0.0f;
    }

    std::unique_ptr<test_support::WindowHarness> m_harness;
    test_support::SettingsGuard<config::settings::GeneralSettings> m_general{config::settings::general};
    test_support::SampleScreenData m_screen_data;
    mission::ScriptedCamera m_saved_camera;
    bool m_made_mission = false;
};

}  // namespace

TEST_F(GlMainMenuSceneTest, TheRunningMissionsFieldShowsBehindTheMenusButtonsThroughTheMissionCamera)
{
    // Back from the options or the credits: the mission runs on.
    auto& window = dynamic_cast<MainMenuWindow&>(*ui::window_stack().window(ui::WindowId::main_menu));
    window.scene_started = true;
    m_harness->switch_to(ui::WindowId::main_menu);
    ASSERT_NE(window.scene.view, nullptr);
    EXPECT_EQ(window.scene.view->scene, mission::mission()->scene.get());
    EXPECT_EQ(window.root->meshes[0], nullptr) << "no flat background over the scene";
    const std::vector<uint32_t> shown = draw_ui_picture("main_menu_scene");
    ASSERT_EQ(shown.size(), static_cast<size_t>(kMenuSceneScreenWidth) * kMenuSceneScreenHeight);
    // The field fills the screen below the horizon left of the buttons;
    // above the horizon the view's black.
    EXPECT_GT(share_like(shown, core::Vec2(0.02f, 0.03f), core::Vec2(0.6f, 0.5f), kMenuSceneField), 0.97f);
    EXPECT_GT(share_like(shown, core::Vec2(0.02f, 0.7f), core::Vec2(0.6f, 0.74f), 0xFF000000), 0.97f);
    // The buttons' texts in their column over the field.
    EXPECT_LT(share_like(shown, core::Vec2(0.72f, 0.2f), core::Vec2(0.99f, 0.5f), kMenuSceneField), 0.97f);
}

}  // namespace zyn::windows
