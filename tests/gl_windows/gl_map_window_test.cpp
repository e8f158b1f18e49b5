// The map window drawn by the renderer on the OpenGL device (EGL offscreen)
// through the real window stack, with the Sample's languages and one-colour
// quads for its meshes: the map's ground (a green slab standing in for the
// world map's scene) fills the view below the horizon, above the bar, which shows its six
// buttons, the time of day and the date. The frame is saved as a PNG in the
// test's game folder, and also into the folder ZYN2_UI_PICTURES names when
// it is set, to look at.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/world_map/map_scene_build.h"
#include "campaign/world_map_cells.h"
#include "core/tasks/game_clock.h"
#include "core/text/language_table.h"
#include "gl_ui/gl_ui_fixture.h"
#include "input/input_state.h"
#include "platform/input/input_queue.h"
#include "resources/renderer/shadow_maps.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget.h"
#include "ui/window_stack/window_stack.h"
#include "windows/map/map_window.h"

namespace zyn::windows {

namespace {

constexpr uint32_t kGlMapWidth = 800;
constexpr uint32_t kGlMapHeight = 600;
constexpr uint32_t kGlMapGround = 0xFF2E8A3A;
constexpr uint32_t kGlMapBar = 0xFF201810;
constexpr uint32_t kGlMapButton = 0xFFC8A878;
constexpr float kGlMapFrameSeconds = 0.02f;
constexpr uint64_t kGlMapNoonTicks = 12 * 100000;

constexpr ui::UiQuad kGlMapUiQuads[] = {
    {"medium_button", 0.2664f, 0.072f, kGlMapButton},
    {"medium_button_down", 0.2664f, 0.072f, 0xFF9A7A4C},
    {"map_bar", 1.0f, 0.05f, kGlMapBar},
    {"track", 0.01f, 0.01f, 0xFF606060},
};

uint32_t channel(uint32_t argb, int32_t shift) { return (argb >> shift) & 0xFFu; }

bool near_colour(uint32_t pixel, uint32_t wanted)
{
    for (const int32_t shift : {16, 8, 0}) {
        const int32_t difference = static_cast<int32_t>(channel(pixel, shift)) -
                                   static_cast<int32_t>(channel(wanted, shift));
        if (difference < -0x30 || difference > 0x30)
            return false;
    }
    return true;
}

class GlMapWindowTest : public ui::GlUiTest {
protected:
    GlMapWindowTest()
    {
        screen_width = kGlMapWidth;
        screen_height = kGlMapHeight;
    }
    void SetUp() override
    {
        GlUiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_saved_language = core::language_table();
        core::language_table().set_language_code(core::EngineString("en"));
        core::language_table().load_language_files(core::EngineString((source_game_folder() + "/").c_str()));
        const std::string description = ui::ui_quads_description(kGlMapUiQuads);
        load_meshes_for_drawing(description.c_str(), "map_window_test_ui.brf");
        draw_as_the_game_does();
        platform::main_window_input().clear();
        input::input_state().init(platform::main_window_input());

        // The map a test before may have left goes: this test lends its own scene.
        campaign::release_world_map(campaign::world_map_cells());
        make_scene();
        add_slab(core::Vec3(-60.0f, -60.0f, 0.0f), core::Vec3(120.0f, 120.0f, 0.0f), kGlMapGround);
        campaign::world_map_cells().world_map_scene = scene.get();
        campaign::set_game(std::make_unique<campaign::Game>());
        campaign::Game& game = *campaign::game();
        game.main_party = game.parties.create_party();
        game.get_main_party()->id = game.main_party;
        game.map_flags.party = game.main_party;
        game.campaign_timer.init(core::kCampaignClock);
        game.campaign_timer.start = 0;
        core::clock_ticks[core::kCampaignClock] = kGlMapNoonTicks;
        ui::window_stack().register_window(ui::WindowId::campaign_map, std::make_unique<MapWindow>());
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            ui::WindowStack& stack = ui::window_stack();
            while (!stack.ids().empty())
                stack.pop();
            stack.delete_game_windows();
            ui::ui_manager().reset();
            input::input_state().release_devices();
            platform::main_window_input().clear();
            campaign::set_game(nullptr);
            // The scene is the fixture's, lent to the map for the test.
            campaign::world_map_cells().world_map_scene = nullptr;
            campaign::map_compass_entity() = nullptr;
            core::clock_ticks[core::kCampaignClock] = 0;
            // The map's shadow map holds its target material, a resource of the test's that goes with it.
            resources::shadow_mapper().release();
            core::language_table() = m_saved_language;
        }
        GlUiTest::TearDown();
    }

    std::vector<uint32_t> frame(const char* picture)
    {
        ui::ui_manager().update(kGlMapFrameSeconds);
        input::input_state().poll(kGlMapFrameSeconds);
        ui::window_stack().update_top_window(kGlMapFrameSeconds);
        return draw_ui_picture(picture);
    }
    // The share of the pixels of a band of rows (from the top) near the colour.
    static float share_near(const std::vector<uint32_t>& pixels, uint32_t first_row, uint32_t end_row, uint32_t colour)
    {
        uint32_t hits = 0;
        for (uint32_t row = first_row; row < end_row; ++row) {
            for (uint32_t x = 0; x < kGlMapWidth; ++x)
                hits += near_colour(pixels[row * kGlMapWidth + x], colour) ? 1u : 0u;
        }
        return static_cast<float>(hits) / static_cast<float>((end_row - first_row) * kGlMapWidth);
    }

    core::LanguageTable m_saved_language;
};

TEST_F(GlMapWindowTest, TheMapShowsItsGroundAboveTheBarWithItsButtonsAndTheTimeOfDay)
{
    ui::window_stack().switch_to(ui::WindowId::campaign_map);
    frame("map_window_first");
    const std::vector<uint32_t> pixels = frame("map_window");
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kGlMapWidth) * kGlMapHeight);
    const MapWindow& map = *dynamic_cast<MapWindow*>(ui::window_stack().window(ui::WindowId::campaign_map));
    EXPECT_EQ(std::string(map.time_of_day_text->text.c_str()), "Noon");

    // The bar is 0.05 of the screen's 0.75 high: its rows are the last 40.
    const uint32_t bar_top = kGlMapHeight - kGlMapHeight * 5 / 75;
    // The camera looks down at the party from behind, the horizon in the upper part of the view.
    EXPECT_GT(share_near(pixels, kGlMapHeight * 3 / 10, bar_top - 60, kGlMapGround), 0.9f)
        << "the ground fills the view";
    EXPECT_LT(share_near(pixels, bar_top + 2, kGlMapHeight, kGlMapGround), 0.05f) << "the bar covers the ground";
    EXPECT_GT(share_near(pixels, bar_top + 2, kGlMapHeight, kGlMapButton), 0.25f) << "six buttons along the bar";
    EXPECT_GT(share_near(pixels, bar_top + 2, kGlMapHeight, kGlMapBar), 0.2f) << "the bar between them";
}

}  // namespace

}  // namespace zyn::windows
