#pragma once
// The map window's tests: the real map window in its slot among the
// stand-ins of the presentation windows' fixture (which note how every other
// window was opened), a fresh Game with a main party on the map, the
// campaign clock at an hour of the test's choosing and the game keys the map
// reads bound to keys the test presses. Everything goes back afterwards.

#include <array>
#include <cstdint>
#include <memory>

#include "campaign/game.h"
#include "core/tasks/game_clock.h"
#include "input/game_keys.h"
#include "platform/input/input_queue.h"
#include "scene/sites/site_table.h"
#include "script/triggers/campaign_triggers.h"
#include "script/triggers/simple_trigger.h"
#include "script/triggers/trigger.h"
#include "ui/widget.h"
#include "ui/window_stack/window_stack.h"
#include "windows/map/map_window.h"
#include "windows/presentations/presentation_windows_fixture.h"

namespace zyn::windows {

// Keys of the keyboard's scan codes the tests press.
constexpr int32_t kMapTestEscape = 0x01;
constexpr int32_t kMapTestReturn = 0x1C;
constexpr int32_t kMapTestLeftCtrl = 0x1D;
constexpr int32_t kMapTestGrave = 0x29;
constexpr int32_t kMapTestSpace = 0x39;
constexpr int32_t kMapTestI = 0x17;
constexpr int32_t kMapTestWaitKey = 73;       // the game key MapWait
constexpr int32_t kMapTestInventoryKey = 44;  // the game key InventoryWindow
constexpr int32_t kMapTestTicksPerHour = 100000;

class MapFrameTest : public PresentationWindowsTest {
protected:
    void SetUp() override
    {
        PresentationWindowsTest::SetUp();
        load_scripts("0\n");
        empty_campaign_triggers();
        scene::clear_sites();  // a meeting finds no scene to play in
        m_saved_bindings = {input::game_key_bindings[kMapTestWaitKey][0],
                            input::game_key_bindings[kMapTestInventoryKey][0]};
        input::game_key_bindings[kMapTestWaitKey][0] = input::GameKey{kMapTestSpace};
        input::game_key_bindings[kMapTestInventoryKey][0] = input::GameKey{kMapTestI};
        ui::window_stack().register_window(ui::WindowId::campaign_map, std::make_unique<MapWindow>());
        campaign::Game& game = *campaign::game();
        game.main_party = game.parties.create_party();
        campaign::Party& main = *game.get_main_party();
        main.id = game.main_party;
        main.position = core::Vec3(3.0f, 4.0f, 0.5f);
        game.campaign_timer.init(core::kCampaignClock);
        game.campaign_timer.start = 0;
        set_campaign_hours(6.0);
    }
    void TearDown() override
    {
        input::game_key_bindings[kMapTestWaitKey][0] = m_saved_bindings[0];
        input::game_key_bindings[kMapTestInventoryKey][0] = m_saved_bindings[1];
        PresentationWindowsTest::TearDown();
        empty_campaign_triggers();
        core::clock_ticks[core::kCampaignClock] = 0;
    }

    // The map runs the campaign's triggers; a module an earlier test loaded may have left its own.
    static void empty_campaign_triggers()
    {
        script::campaign_simple_triggers().clear();
        script::campaign_triggers().clear();
    }
    static void set_campaign_hours(double hours)
    {
        core::clock_ticks[core::kCampaignClock] = static_cast<uint64_t>(hours * kMapTestTicksPerHour + 0.5);
    }
    static MapWindow& map() { return dynamic_cast<MapWindow&>(*ui::window_stack().window(ui::WindowId::campaign_map)); }
    MapWindow& open_map()
    {
        harness.switch_to(ui::WindowId::campaign_map);
        return map();
    }
    static int32_t top_window() { return ui::window_stack().ids().empty() ? -1 : ui::window_stack().ids().back(); }
    static core::Vec2 centre_of(const ui::Widget& widget) { return widget.position + widget.extent_max * 0.5f; }
    static void key(int32_t scan_code, bool down) { platform::main_window_input().push_key(scan_code, down); }
    static void mouse_button(bool down) { platform::main_window_input().push_mouse_button(0, down); }

private:
    std::array<input::GameKey, 2> m_saved_bindings{};
};

}  // namespace zyn::windows
