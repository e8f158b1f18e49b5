#include "windows/loading/loaded_sample_fixture.h"

#include <fstream>
#include <memory>

#include "app/program_wiring.h"
#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "campaign/map/map_icon.h"
#include "campaign/parties/party.h"
#include "campaign/party_templates/party_template.h"
#include "core/context/game_context.h"
#include "core/log/log.h"
#include "core/tasks/game_clock.h"
#include "resources/animation/skeleton_bodies.h"
#include "ui/manager/ui_manager.h"
#include "ui/window_stack/window_stack.h"
#include "windows/loading/game_starting_window.h"
#include "windows/loading/loading_window.h"

namespace zyn::windows {

namespace {

// At file scope because the hook is a plain function with no fixture to reach. It outlives each
// test, so SetUp clears it.
std::vector<std::string> g_loaded_sample_log;

void record_loaded_sample_log(const core::EngineString& line) { g_loaded_sample_log.emplace_back(line.c_str()); }

}  // namespace

void LoadedSampleTest::SetUp()
{
    app::AppFixture::SetUp();
    copy_sample_module("Mod");
    // No module resources are loaded here, so the copy has no skins.
    write_game_file("Modules/Mod/skins.txt", "skins_file version 1\n0\n");
    // Appending keeps the module's own script. This has to happen before the loading loop, during
    // which Lua starts.
    std::ofstream(game + "/Modules/Mod/lua/main.lua", std::ios::app)
        << "\nfunction game.OnLoadSave() _log(\"Lua saw a savegame load.\") end\n"
           "game.hookScript(game.getScriptNo(\"zyn_savegame_loaded\"), function(slot)\n"
           "  _log(string.format(\"zyn_savegame_loaded runs for slot %d.\", slot))\n"
           "  return true\n"
           "end)\n";
    make_application();
    app::wire_program();
    g_loaded_sample_log.clear();
    core::set_log_event_hook(&record_loaded_sample_log);
    // With the menu scene off, loading takes fewer steps and leaves no campaign game behind.
    m_home.write_file(".local/share/Torvane Kaldrin ZYN2/Mod/module_config.ini", "[General]\nbMainMenuScene = false\n");
    ui::WindowStack& stack = ui::window_stack();
    stack.register_window(ui::WindowId::loading, std::make_unique<LoadingWindow>());
    stack.switch_to(ui::WindowId::loading);
    // The bound turns a stalled load into a failed assertion instead of a hang.
    for (int update = 0; update < 1000 && stack.is_on_top(ui::WindowId::loading); ++update)
        stack.update_top_window(0.016f);
    ASSERT_FALSE(stack.is_on_top(ui::WindowId::loading)) << "the module did not finish loading";
    // Delivers the load's pending lines first; clearing alone would let them turn up later among
    // the test's own.
    core::pump_log_events();
    g_loaded_sample_log.clear();
    for (int32_t id = 0; id < ui::kWindowIdCount; ++id)
        stack.register_window(id, std::make_unique<StandInWindow>(id, openings));
    stack.register_window(ui::WindowId::game_starter, std::make_unique<GameStartingWindow>());
}

void LoadedSampleTest::TearDown()
{
    ui::WindowStack& stack = ui::window_stack();
    while (!stack.ids().empty())
        stack.pop();
    stack.delete_game_windows();
    ui::ui_manager().reset();
    resources::skeleton_body_defs().clear();
    campaign::set_game(nullptr);
    campaign::party_templates().clear();
    campaign::clear_map_icons();
    campaign::game_flow().reset();
    core::game_context().network_mode = core::NetworkMode::single_player;
    app::AppFixture::TearDown();
}

const std::vector<std::string>& LoadedSampleTest::logged_lines()
{
    // The reference is to the live list, so a later call can lengthen what an earlier caller
    // holds.
    core::pump_log_events();
    return g_loaded_sample_log;
}

std::string LoadedSampleTest::campaign_summary()
{
    // Needs a current game, which SetUp does not create.
    const campaign::Game& game = *campaign::game();
    std::string summary = std::to_string(core::clock_ticks[core::kCampaignClock]);
    for (const int32_t count : {game.hour_count, game.day_count, game.week_count, game.month_count})
        summary += " " + std::to_string(count);
    const campaign::PartyTable& parties = game.parties;
    for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id)) {
        const campaign::Party& party = *parties.find_party(id);
        summary += "\nparty " + std::to_string(id) + " " + std::to_string(party.position.x) + " " +
                   std::to_string(party.position.y) + " " + std::to_string(party.current_behaviour) + " " +
                   std::to_string(party.current_target);
        // For example, 12 of troop 5 with 3 wounded adds " 5x12/3".
        for (int32_t i = 0; i < party.stack_count; ++i) {
            const campaign::PartyStack& stack = party.get_stack(i);
            summary += " " + std::to_string(stack.troop) + "x" + std::to_string(stack.count) + "/" +
                       std::to_string(stack.wounded);
        }
    }
    return summary;
}

}  // namespace zyn::windows
