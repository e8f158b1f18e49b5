// The campaign Game as module loading creates it: every field with a reset
// value takes it, bind_slot binds the slot, the start kind and the module,
// and the records the Game owns go with it only when it owns them.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>

#include "campaign/campaign_loading.h"
#include "campaign/campaign_record_fixture.h"
#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "core/files/current_module.h"
#include "core/tasks/game_clock.h"
#include "mission/hits/player_tallies.h"
#include "support/settings_guard.h"

namespace zyn::campaign {
namespace {

// Checks the campaign Game through its whole life: construction, reset, binding to a slot,
// creation by the loader, and the release of its module records. Some tests use a local Game,
// while others let create_game install the shared one and read it back through game(). The tests
// also touch state that lives outside the Game, namely the module selection, the player tallies,
// the campaign clock and the game flow. A test that changes such state has to leave it clean for
// the next one, in its own body or through the fixture.
class GameTest : public CampaignRecordTest {
protected:
    void TearDown() override
    {
        // Drops the shared Game that create_game installed, so the next test does not start with a
        // campaign already there. The tallies are a separate shared object that does not go away
        // with the Game, so they are cleared on their own. The base fixture is taken down last.
        set_game(nullptr);
        mission::player_tallies() = mission::PlayerTallies{};
        CampaignRecordTest::TearDown();
    }

    // Two tests below overwrite the selected module with "Sample". As a member, the guard outlives
    // TearDown and is destroyed with the fixture.
    test_support::SettingsGuard<core::ModuleSelection> m_module{core::module_selection()};
};

// Sets every field that has a reset value away from it.
void scramble(Game& game)
{
    // Each value here differs from the one the reset test expects, for example slot 7 against -1
    // and party 6 against 1. A new Game already holds its defaults, so a field left out here would
    // pass the test even if reset() never touched it. A field added to reset() therefore needs a
    // line here and a row in the table.
    game.save_slot = 7;
    game.seed = 99;
    game.save_name = "Old save";
    game.is_special_start = 1;
    game.main_party = 5;
    game.second_party = 6;
    game.map_flags = {3, 0};
    game.player_troop = 4;
    game.paused = 1;
    game.reveal_map = 1;
    game.mission_hud_flag = 1;
    game.pending_menu_result = 8;
    game.pending_menu_id = 2;
    // This flag, character_option and show_gold_changes default to 1, so moving them off their
    // default means writing 0.
    game.save_anytime = 0;
    game.character_option = 0;
    game.menu_window_text = "menu";
    game.screen_stack.push_back({1, 2});
    game.armour_view_flag = 1;
    game.encounter_party_a = 1;
    game.encounter_party_b = 2;
    game.encounter_kind = 1;
    game.encounter_active = 1;
    game.default_prisoner_price = 55;
    game.show_gold_changes = 0;
    game.script_scale = 3.0f;
    game.pending_meeting_map = 1;
    game.pending_meeting_other = 1;
    game.pending_meeting_args = {4, 5, 6};
    game.map_speed_mode = 2;
    game.notice_text = "notice";
    game.notice_title = "title";
    game.notice_pending = 1;
    game.map_zoom = 4.0f;
    game.rest_hours = 3.0f;
    game.rest_option_a = 1;
    game.rest_option_b = 1;
    game.rest_speed = 4;
    game.script_range_min = 20;
    game.script_range_max = 80;
    game.inventory_flags = 1;
    game.window_state = 4;
    game.conversation_troop = 3;
    game.request_site = 2;
    game.request_value = 7;
    game.request_template = 9;
    game.request_extra = 11;
    game.note_kind = 2;
    game.note_entry = 3;
    game.battle_flags = {1, 1};
    game.hour_count = 10;
    game.day_count = 1;
    game.week_count = 1;
    game.month_count = 1;
    game.year_count = 1;
    game.cloudiness = 0.9f;
    game.haze = 0.1f;
    game.difficulty_hours = 5.0f;
    game.difficulty_average = 0.7f;
    game.log_text = "a|b";
    game.step_hours = 0.5f;
    game.map_window_values = {1, 1};
    game.trigger_context = 3;
    game.overlay_value = 4;
    game.dialogue_values = {50, 1};
    // One entry stands for the whole array; the reset test looks at the same index 2.
    game.dialogue_texts[2] = "talk";
    game.dialogue_flag = 1;
}

TEST_F(GameTest, AResetGameHoldsEveryDefault)
{
    Game game;
    scramble(game);
    // A start of 0 could not be told from a timer that was never restarted, so the clock gets a
    // distinctive value just before reset().
    core::clock_ticks[core::kCampaignClock] = 1234567;
    game.reset();
    // The clock is shared with other tests and goes back to 0 at once. The timer check further
    // down still works because it reads the start stored during reset().
    core::clock_ticks[core::kCampaignClock] = 0;
    // Every field is widened to double so that integers and floats fit one table. The float
    // defaults used here, such as 0.5, 20 or -10, are exact in both types. A default like 0.1f
    // would not equal 0.1 after widening and would need its expected value written as a float.
    struct Case {
        const char* field;
        double value;
        double expected;
    };
    const Case cases[] = {
        {"save_slot", static_cast<double>(game.save_slot), -1},
        {"seed", static_cast<double>(game.seed), 0},
        {"is_special_start", static_cast<double>(game.is_special_start), 0},
        {"main_party", static_cast<double>(game.main_party), 0},
        {"second_party", static_cast<double>(game.second_party), 1},
        {"map_flags.party", static_cast<double>(game.map_flags.party), 0},
        {"map_flags.follow", static_cast<double>(game.map_flags.follow), 1},
        {"player_troop", static_cast<double>(game.player_troop), 0},
        {"paused", static_cast<double>(game.paused), 0},
        {"reveal_map", static_cast<double>(game.reveal_map), 0},
        {"mission_hud_flag", static_cast<double>(game.mission_hud_flag), 0},
        {"pending_menu_result", static_cast<double>(game.pending_menu_result), 0},
        {"pending_menu_id", static_cast<double>(game.pending_menu_id), -1},
        {"save_anytime", static_cast<double>(game.save_anytime), 1},
        {"character_option", static_cast<double>(game.character_option), 1},
        {"screen_stack", static_cast<double>(game.screen_stack.size()), 0},
        {"armour_view_flag", static_cast<double>(game.armour_view_flag), 0},
        {"encounter_party_a", static_cast<double>(game.encounter_party_a), -100000},
        {"encounter_party_b", static_cast<double>(game.encounter_party_b), -100000},
        {"encounter_kind", static_cast<double>(game.encounter_kind), 0},
        {"encounter_active", static_cast<double>(game.encounter_active), 0},
        {"default_prisoner_price", static_cast<double>(game.default_prisoner_price), 20},
        {"show_gold_changes", static_cast<double>(game.show_gold_changes), 1},
        {"script_scale", game.script_scale, 1.0},
        {"pending_meeting_map", static_cast<double>(game.pending_meeting_map), 0},
        {"pending_meeting_other", static_cast<double>(game.pending_meeting_other), 0},
        {"pending_meeting_args[0]", static_cast<double>(game.pending_meeting_args[0]), -1},
        {"pending_meeting_args[1]", static_cast<double>(game.pending_meeting_args[1]), -1},
        {"pending_meeting_args[2]", static_cast<double>(game.pending_meeting_args[2]), 0},
        {"map_speed_mode", static_cast<double>(game.map_speed_mode), 1},
        {"notice_pending", static_cast<double>(game.notice_pending), 0},
        {"map_zoom", game.map_zoom, 1.0},
        {"rest_hours", game.rest_hours, -10.0},
        {"rest_option_a", static_cast<double>(game.rest_option_a), 0},
        {"rest_option_b", static_cast<double>(game.rest_option_b), 0},
        {"rest_speed", static_cast<double>(game.rest_speed), 0},
        {"script_range_min", static_cast<double>(game.script_range_min), 0},
        {"script_range_max", static_cast<double>(game.script_range_max), 100},
        {"inventory_flags", static_cast<double>(game.inventory_flags), 0},
        {"window_state", static_cast<double>(game.window_state), -1},
        {"conversation_troop", static_cast<double>(game.conversation_troop), -1},
        {"request_site", static_cast<double>(game.request_site), -1},
        {"request_value", static_cast<double>(game.request_value), 0},
        {"request_template", static_cast<double>(game.request_template), 0},
        {"request_extra", static_cast<double>(game.request_extra), 0},
        {"note_kind", static_cast<double>(game.note_kind), -1},
        {"note_entry", static_cast<double>(game.note_entry), -1},
        {"battle_flags[0]", static_cast<double>(game.battle_flags[0]), 0},
        {"battle_flags[1]", static_cast<double>(game.battle_flags[1]), 0},
        {"hour_count", static_cast<double>(game.hour_count), 0},
        {"day_count", static_cast<double>(game.day_count), 0},
        {"week_count", static_cast<double>(game.week_count), 0},
        {"month_count", static_cast<double>(game.month_count), 0},
        {"year_count", static_cast<double>(game.year_count), 0},
        {"cloudiness", game.cloudiness, 0.5},
        {"haze", game.haze, 0.5},
        {"difficulty_hours", game.difficulty_hours, 100.0},
        {"difficulty_average", game.difficulty_average, 0.0},
        {"step_hours", game.step_hours, 0.0},
        {"map_window_values.mode", static_cast<double>(game.map_window_values.mode), 0},
        {"map_window_values.edit", static_cast<double>(game.map_window_values.edit), 0},
        {"trigger_context", static_cast<double>(game.trigger_context), -1},
        {"overlay_value", static_cast<double>(game.overlay_value), -1},
        {"dialogue_values.relation", static_cast<double>(game.dialogue_values.relation), 0},
        {"dialogue_values.show_relation", static_cast<double>(game.dialogue_values.show_relation), 0},
        {"dialogue_flag", static_cast<double>(game.dialogue_flag), 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.value, c.expected) << c.field;
    // Texts do not fit the numeric table, so they are checked here for being empty.
    for (const core::EngineString* text : {&game.save_name, &game.menu_window_text, &game.notice_text,
                                           &game.notice_title, &game.log_text, &game.dialogue_texts[2]})
        EXPECT_TRUE(text->empty());
    EXPECT_EQ(game.timer.clock, core::kCampaignClock);
    EXPECT_EQ(game.timer.start, 1234567u) << "the campaign-clock timer restarts at reset";
    // The clock is read again here, so the check relies on it still showing the value that reset()
    // took.
    EXPECT_FLOAT_EQ(game.reset_seconds, core::get_app_clock_seconds());
}

TEST_F(GameTest, ANewGameBuildsItsFixedBlocksAndIsReset)
{
    // Nothing calls reset() here, so the slot of -1 and the rest hours of -10 show that the
    // constructor alone brings the Game to its reset values.
    const Game game;
    EXPECT_EQ(game.save_slot, -1);
    EXPECT_FLOAT_EQ(game.rest_hours, -10.0f);
    for (const core::Color* colour : {&game.map_ambient, &game.map_light, &game.map_fog, &game.mission_lights[0],
                                      &game.mission_lights[1], &game.mission_lights[2]})
        EXPECT_FLOAT_EQ(colour->a, 1.0f);
    // A normal colour has no red below zero, so a negative one keeps this default distinct from a
    // black light.
    for (const core::Color& light : game.mission_lights)
        EXPECT_LT(light.r, 0.0f) << "no mission light is forced";
    // The samples lie flat in one array, four floats to a sample. Sample 2 fills indexes 8 to 11,
    // so its 0.5 is at index 9.
    for (int32_t sample = 0; sample < 4; ++sample) {
        EXPECT_FLOAT_EQ(game.map_weather_samples[sample * 4 + 0], 0.0f);
        EXPECT_FLOAT_EQ(game.map_weather_samples[sample * 4 + 1], 0.5f) << "sample " << sample;
        EXPECT_FLOAT_EQ(game.map_weather_samples[sample * 4 + 2], 0.0f);
        EXPECT_FLOAT_EQ(game.map_weather_samples[sample * 4 + 3], 0.0f);
    }
    // The array holds 32-bit words, and this one carries a float by its bit pattern: 1.0f is
    // 0x3F800000. Comparing with the integer 1 would fail.
    EXPECT_EQ(game.misc_values[kMiscValueUnitIndex], std::bit_cast<uint32_t>(1.0f));
    EXPECT_EQ(game.misc_values[0], 0u);
    // The names count from 1 while the array counts from 0, so index 0 holds "ui_group_1".
    for (int32_t i = 0; i < kGroupNameCount; ++i)
        EXPECT_EQ(game.group_names[static_cast<size_t>(i)], core::EngineString::format("ui_group_%d", i + 1));
    EXPECT_EQ(game.campaign_timer.clock, core::kCampaignClock);
    EXPECT_EQ(game.campaign_timer.start, 0u);
    // A bare Game owns no records; in the loading test below the flag is already 1 after
    // create_game.
    EXPECT_EQ(game.owns_module_records, 0);
    EXPECT_EQ(game.faction_count(), 0);
    EXPECT_EQ(game.quest_count(), 0);
    EXPECT_EQ(game.mission_weather.values[0], -1);
    EXPECT_FLOAT_EQ(game.mission_weather.fog_distance, -1.0f);
}

TEST_F(GameTest, BindSlotTakesTheSlotTheStartKindAndTheModuleAndStartsThePlayersValuesAgain)
{
    // bind_slot is given only the slot and the start kind, so it has to find the module's name and
    // path in this selection, which must be filled before the call.
    core::module_selection().current_module_name = "Sample";
    core::module_selection().module_path = "Modules\\Sample\\";
    // Kinds 0 and 1 are ordinary starts and 2 to 6 are special ones. Each turn builds its own Game
    // so that no bound value carries over.
    for (int32_t kind = 0; kind <= 6; ++kind) {
        Game game;
        // These ids differ from the ones expected after binding (troops 0 and 1, parties 0 and 2),
        // so the checks can pass only if bind_slot writes them.
        game.player_troop = 3;
        game.second_troop = 4;
        game.main_party = 5;
        game.camp_party = 6;
        game.map_flags = {7, 0};
        // The tallies are shared, not part of the new Game, and the previous turn left them at
        // zero. They are filled again so that every kind has something to clear.
        mission::player_tallies() = mission::PlayerTallies{1, 2, 3, 4};
        // Adding 10 keeps the slot apart from both the kind and the unbound -1: kind 3 binds slot
        // 13 as a special start.
        game.bind_slot(kind + 10, is_special_start_kind(kind));
        EXPECT_EQ(game.save_slot, kind + 10);
        EXPECT_EQ(game.is_special_start, kind >= 2 ? 1 : 0) << "kind " << kind;
        EXPECT_EQ(game.module_name, "Sample");
        EXPECT_EQ(game.module_path, "Modules\\Sample\\");
        EXPECT_EQ(game.player_troop, 0);
        EXPECT_EQ(game.second_troop, 1);
        EXPECT_EQ(game.main_party, 0);
        EXPECT_EQ(game.camp_party, 2);
        EXPECT_EQ(game.map_flags.party, 0);
        EXPECT_EQ(game.map_flags.follow, 1);
        const mission::PlayerTallies& tallies = mission::player_tallies();
        // The four tallies added up to 10 before the call, and one sum covers them all.
        EXPECT_EQ(tallies.kills + tallies.friendly_kills + tallies.knock_outs + tallies.friendly_knock_outs, 0)
            << "kind " << kind;
    }
}

TEST_F(GameTest, ModuleLoadingCreatesTheGameBoundAndOwningItsRecords)
{
    core::module_selection().current_module_name = "Sample";
    // The first argument is the slot and the second the special start flag. The new Game is not
    // returned but becomes the one game() gives.
    campaign_loading().create_game(0, 1);
    // An assertion rather than an expectation, because every line below goes through this pointer.
    ASSERT_NE(game(), nullptr);
    EXPECT_EQ(game()->save_slot, 0);
    EXPECT_EQ(game()->is_special_start, 1);
    EXPECT_EQ(game()->module_name, "Sample");
    EXPECT_EQ(game()->owns_module_records, 1);
    EXPECT_EQ(game()->network_player_index, -1);
    EXPECT_EQ(game()->rest_hours, -10.0f);
    EXPECT_TRUE(logged("Creating game..."));
}

// The game flow of an earlier campaign (a request left pending, an
// encounter) does not reach into the one being started.
TEST_F(GameTest, StartingTheGameFlowForgetsTheLastCampaignsRequestsAndKeepsTheMissionCounter)
{
    campaign_loading().create_game(0, 1);
    GameFlow& flow = game_flow();
    // Two separate request bits, 0x80 and 0x08, so that clearing just one of them would show.
    flow.requests = 0x88;
    flow.mission_counter = 7;
    campaign_loading().reset_game_flow();
    EXPECT_EQ(flow.requests, 0u);
    EXPECT_EQ(flow.mission_counter, 7);
    EXPECT_TRUE(logged("Initializing meta mission..."));
    // The flow belongs to no Game, and TearDown does not touch it. The counter deliberately
    // survived reset_game_flow with its 7, so it is set back by hand for later tests.
    flow.reset();
    flow.mission_counter = 0;
}

TEST_F(GameTest, FreeingTheModuleRecordsEmptiesThemAndEndsTheOwnership)
{
    Game game;
    // Ids are positions in the list: three factions make 0 to 2 valid, while 3 and -1 must give
    // null instead of reading outside the list. The two quests follow the same rule.
    game.factions.resize(3);
    game.quests.resize(2);
    // Set by hand because a bare Game starts without ownership; otherwise the check for 0 after
    // freeing would prove nothing.
    game.owns_module_records = 1;
    EXPECT_NE(game.find_faction(2), nullptr);
    EXPECT_EQ(game.find_faction(3), nullptr);
    EXPECT_EQ(game.find_faction(-1), nullptr);
    EXPECT_NE(game.find_quest(1), nullptr);
    EXPECT_EQ(game.find_quest(2), nullptr);
    game.free_module_records();
    EXPECT_EQ(game.owns_module_records, 0);
    EXPECT_EQ(game.faction_count(), 0);
    EXPECT_EQ(game.quest_count(), 0);
    // Id 0 was in range before the records were freed, so the lookup has to follow the list's
    // present size.
    EXPECT_EQ(game.find_faction(0), nullptr);
}

}  // namespace
}  // namespace zyn::campaign
