// The campaign's events reach module Lua through the campaign's seam: a
// campaign step raises game.OnWorldTrigger with the elapsed campaign hours,
// a save attempt game.OnSave and a loaded savegame game.OnLoadSave.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <lua.hpp>

#include "campaign/campaign_events.h"
#include "campaign/game.h"
#include "core/tasks/game_clock.h"
#include "extension/lua/lua_campaign_events.h"
#include "lua_fixture.h"
#include "support/seam_guard.h"

namespace zyn::extension {

namespace {

using Results = std::vector<std::string>;

class LuaCampaignEventsTest : public LuaTest {
protected:
    void TearDown() override
    {
        campaign::set_game(nullptr);
        core::clock_ticks[core::kCampaignClock] = 0;
        LuaTest::TearDown();
    }

    test_support::SeamGuard<campaign::CampaignEvents> m_events{campaign::campaign_events_seam(),
                                                               &lua_campaign_events()};
};

TEST_F(LuaCampaignEventsTest, EachCampaignEventRaisesItsLuaHandler)
{
    start_lua();
    ASSERT_EQ(run_lua("calls = {}\n"
                      "function game.OnWorldTrigger(hours) calls[#calls + 1] = 'world ' .. hours end\n"
                      "function game.OnSave() calls[#calls + 1] = 'save' end\n"
                      "function game.OnLoadSave() calls[#calls + 1] = 'load' end"),
              "");
    auto campaign = std::make_unique<campaign::Game>();
    // 30 hours into a campaign begun at 06:00 of day 1.
    core::clock_ticks[core::kCampaignClock] = 3600000;
    campaign->campaign_timer.init(core::kCampaignClock);
    campaign->campaign_timer.start = 600000;
    campaign::set_game(std::move(campaign));

    campaign::campaign_events().world_trigger();
    campaign::campaign_events().saved();
    campaign::campaign_events().save_loaded();
    EXPECT_EQ(eval("#calls, calls[1], calls[2], calls[3]"), (Results{"3", "world 30", "save", "load"}));
    EXPECT_EQ(lua_gettop(state()), 0);
}

// Without the wiring the campaign's events reach nobody; without a handler
// or a state they cost nothing and leave the Lua stack as it was.
TEST_F(LuaCampaignEventsTest, WithoutAHandlerOrTheWiringNothingIsRaised)
{
    campaign::campaign_events().world_trigger();  // no state yet
    start_lua();
    campaign::campaign_events().saved();  // no handler
    ASSERT_EQ(run_lua("saves = 0\nfunction game.OnSave() saves = saves + 1 end"), "");
    {
        test_support::SeamGuard<campaign::CampaignEvents> unwired{campaign::campaign_events_seam(), nullptr};
        campaign::campaign_events().saved();
    }
    EXPECT_EQ(eval("saves"), Results{"0"});
    campaign::campaign_events().saved();
    EXPECT_EQ(eval("saves"), Results{"1"});
    EXPECT_EQ(lua_gettop(state()), 0);
}

}  // namespace

}  // namespace zyn::extension
