#pragma once
// The map window on the writer's small test map (tests/campaign/world_map):
// a Game with the main party on the western plain and a band of raiders
// (10 men, 2 of them wounded, 3 prisoners) beside it, the map scene built
// over them, and the real map window opened through the window stack and
// driven by the window harness. Points of the world are clicked where the
// window's own view shows them.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "campaign/parties/party.h"
#include "campaign/world_map/world_map_fixture.h"
#include "core/context/game_context.h"
#include "core/tasks/game_clock.h"
#include "core/math/vec3.h"
#include "support/window_harness.h"
#include "ui/manager/ui_manager.h"
#include "ui/widgets/scene_view_widget.h"
#include "ui/window_stack/window_stack.h"
#include "windows/map/map_frame_fixture.h"
#include "windows/map/map_window.h"

namespace zyn::windows {

// The map runs the campaign's triggers; a module an earlier test loaded may
// have left its own (the frame tests' helper empties them).
struct CampaignTriggerEmptier : MapFrameTest {
    using MapFrameTest::empty_campaign_triggers;
};

class MapWindowTest : public campaign::WorldMapTest {
protected:
    static constexpr float kMainX = 2.5f;
    static constexpr float kMainY = 2.5f;
    static constexpr float kRaidersX = 4.5f;
    static constexpr float kRaidersY = 3.5f;
    static constexpr float kViewZoom = 20.0f;

    void SetUp() override
    {
        campaign::WorldMapTest::SetUp();
        m_saved_campaign_ticks = core::clock_ticks[core::kCampaignClock];
        load_scripts("0\n");  // no hook of an earlier test's module answers
        CampaignTriggerEmptier::empty_campaign_triggers();
        load_fixture_map();
        main_party = make_party({hero(campaign::kPlayerHero), regulars(20)}, kMainX, kMainY);
        campaign().main_party = main_party;
        campaign().map_flags.party = main_party;
        raiders = make_party({regulars(10, 2), prisoners(3)}, kRaidersX, kRaidersY);
        party(raiders).name = core::EngineString("Raiders");
        party(raiders).spotted = 1;
        party(raiders).visibility = 1.0f;
        campaign().build_map_scene();
        harness = std::make_unique<test_support::WindowHarness>();
        ui::window_stack().register_window(ui::WindowId::campaign_map, std::make_unique<MapWindow>());
        harness->switch_to(ui::WindowId::campaign_map);
        // Drawn back far enough to show the river and the lake beside the plain.
        window().zoom = kViewZoom;
        harness->frame();
    }
    void TearDown() override
    {
        harness.reset();
        ui::window_stack().delete_game_windows();
        campaign::WorldMapTest::TearDown();
        core::clock_ticks[core::kCampaignClock] = m_saved_campaign_ticks;
    }

    static campaign::Party& party(int32_t id) { return *campaign().get_party(id); }
    static MapWindow& window()
    {
        return *static_cast<MapWindow*>(ui::window_stack().get_window(ui::window_slot(ui::WindowId::campaign_map)));
    }
    // Where the map window's view shows the point of the ground at (x, y).
    static core::Vec2 screen_of_ground(float x, float y)
    {
        float z = 0.0f;
        EXPECT_TRUE(campaign::get_map_ground_height(x, y, z));
        return window().view->world_to_screen(core::Vec3(x, y, z));
    }
    static core::Vec2 screen_of_party(int32_t id) { return window().view->world_to_screen(party(id).position); }
    void click_ground(float x, float y)
    {
        const core::Vec2 at = screen_of_ground(x, y);
        ASSERT_TRUE(at.x > 0.0f && at.x < 1.0f && at.y > 0.05f && at.y < 0.75f) << x << ", " << y << " is off screen";
        harness->click(at);
    }
    // Time runs on the map: frames of a tenth of a second.
    void run_frames(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            harness->frame(0.1f);
    }
    static std::string tooltip_text()
    {
        std::string text;
        const ui::UiManager& ui = ui::ui_manager();
        for (int32_t i = 0; i < ui.get_tooltip_line_count(); ++i)
            text += std::string(ui.get_tooltip_line(i).c_str()) + "\n";
        return text;
    }

    int32_t main_party = -1;
    int32_t raiders = -1;
    std::unique_ptr<test_support::WindowHarness> harness;

private:
    uint64_t m_saved_campaign_ticks = 0;
};

}  // namespace zyn::windows
