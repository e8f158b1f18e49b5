// The map window through the real window stack and UI manager, with
// synthetic clicks and keys: the clock texts on its bar, the console line,
// resting, the order in which the Game's requests and the bar's buttons are
// served, the wait key, the saved view and the windows the bar opens.

#include "windows/map/map_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "campaign/flow/game_flow.h"
#include "campaign/map_events/map_event.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "config/campaign_settings.h"
#include "core/files/binary_file_reader.h"
#include "core/files/binary_file_writer.h"
#include "core/text/language_table.h"
#include "script/interpreter/opcodes.h"
#include "support/settings_guard.h"
#include "ui/manager/ui_manager.h"
#include "ui/widgets/focus_widget.h"
#include "windows/map/map_time_texts.h"
#include "windows/map/map_frame_fixture.h"
#include "windows/presentations/pending_screen_kinds.h"

namespace zyn::windows {

namespace {

// Opens the map window through the window stack and works it with synthetic keys, clicks and
// frames. Results are read from three places: the window's own widgets and fields, the Game that
// holds pending requests, rest and battles, and the openings list, where the windows opened from
// the map are recorded with their subject and the window to return to. Several tests depend on
// what falls into the same frame, so input is pushed first and takes effect with the next frame.
// Loops that open other windows empty the stack before the next case.
constexpr int32_t kMapTestMapId = ui::window_slot(ui::WindowId::campaign_map);

// A widget that was never made reads as "(none)", so the comparison fails with a readable text
// instead of a crash.
std::string shown_text(const ui::Widget* widget) { return widget ? std::string(widget->text.c_str()) : "(none)"; }

std::string localized(const char* key) { return core::localize(core::EngineString(key)).c_str(); }

TEST(MapTimeOfDayTest, TheTimeOfDayIsNamedByTheFirstRowTheHourIsBelow)
{
    struct Case {
        double hour;
        const char* key;
    };
    // Each row's hour is an upper bound that no longer belongs to it: 0.99 is still midnight and
    // 1.0 is late night. From 23.0 the day is back at midnight.
    const Case cases[] = {
        {0.0, "ui_midnight"},   {0.99, "ui_midnight"},       {1.0, "ui_late_night"}, {3.99, "ui_late_night"},
        {4.0, "ui_dawn"},       {6.0, "ui_early_morning"},   {8.0, "ui_morning"},    {11.0, "ui_noon"},
        {13.0, "ui_afternoon"}, {16.0, "ui_late_afternoon"}, {18.0, "ui_dusk"},      {20.0, "ui_evening"},
        {22.99, "ui_evening"},  {23.0, "ui_midnight"},       {23.5, "ui_midnight"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(map_time_of_day_key(c.hour), c.key) << c.hour;
}

TEST_F(MapFrameTest, TheBarShowsTheTimeOfDayOfTheCampaignsHourOfTheDay)
{
    struct Case {
        double hours;  // since the campaign's start
        const char* key;
    };
    // The first two cases lie three days in: 72.99 hours is 0.99 of the day and 73.0 is 1.0, so
    // whole days must be taken off before the name is looked up.
    const Case cases[] = {{24.0 * 3 + 0.99, "ui_midnight"},
                          {24.0 * 3 + 1.0, "ui_late_night"},
                          {23.5, "ui_midnight"},
                          {12.0, "ui_noon"}};
    for (const Case& c : cases) {
        set_campaign_hours(c.hours);
        MapWindow& window = open_map();
        harness.frame();
        // Both the label's text and the window's own copy of the text last shown are checked,
        // since the two have to agree.
        EXPECT_EQ(shown_text(window.time_of_day_text), localized(c.key)) << c.hours;
        EXPECT_EQ(std::string(window.shown_time_of_day.c_str()), localized(c.key)) << c.hours;
    }
}

// The module's date hook records the hours it was asked for.
class MapDateTest : public MapFrameTest {
protected:
    void SetUp() override
    {
        MapFrameTest::SetUp();
        // The hook copies its second parameter, the campaign hours, to a local and traces it, so
        // the trace lists the hour of each call in order.
        load_scripts("1\ngame_get_date_text 0\n" +
                     script::block_text({{script::kOpStoreSecondParameter, {test_support::local(0)}},
                                         {script::kTestTrace, {test_support::local(0)}}}));
    }
};

TEST_F(MapDateTest, TheDateHookRunsOncePerWholeHourAndAgainAtOnceWhenTheMapOpensAgain)
{
    set_campaign_hours(30.25);
    open_map();
    harness.frame();
    harness.frame();
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{30})) << "once for hour 30, not every frame";
    // Still whole hour 30, so the frame must not call the hook again.
    set_campaign_hours(30.99);
    harness.frame();
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{30}));
    set_campaign_hours(31.0);
    harness.frame();
    harness.frame();
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{30, 31}));

    harness.switch_to(ui::WindowId::game_menu);
    // No real hour is -1, so the first frame after reopening sees a changed hour and asks the
    // module again.
    EXPECT_EQ(map().shown_hour, -1) << "closing forgets the hour shown";
    open_map();
    harness.frame();
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{30, 31, 31})) << "the same hour again after reopening";
}

TEST_F(MapFrameTest, CtrlAndGraveOpenTheConsoleLineAndEscapeClosesOnlyTheLine)
{
    MapWindow& window = open_map();
    harness.frame();
    // Ctrl gets a frame of its own before the grave key, so it is already held when that key goes
    // down.
    key(kMapTestLeftCtrl, true);
    harness.frame();
    key(kMapTestGrave, true);
    harness.frame();
    key(kMapTestGrave, false);
    key(kMapTestLeftCtrl, false);
    harness.frame();
    ASSERT_TRUE(window.command_line_is_open());
    ASSERT_NE(window.command_box, nullptr);
    EXPECT_FALSE(window.command_box->is_hidden());
    // The open line must hold the focus, or typed keys would go to the map instead.
    EXPECT_EQ(ui::ui_manager().focus, window.command_box);

    // The first Escape is used up by the line. Text input must end with it, and the map stays on
    // top.
    harness.press_key(kMapTestEscape);
    EXPECT_FALSE(window.command_line_is_open());
    EXPECT_TRUE(window.command_box->is_hidden());
    EXPECT_FALSE(ui::ui_manager().text_input_active);
    EXPECT_EQ(top_window(), kMapTestMapId) << "the Escape that closed the line opens no escape menu";
    EXPECT_TRUE(openings.empty());

    // With the line closed, the same key now opens the escape menu, with the map as the window to
    // return to.
    harness.press_key(kMapTestEscape);
    EXPECT_EQ(openings, (std::vector<Opening>{{ui::window_slot(ui::WindowId::escape_menu), 0, 0, kMapTestMapId}}));
}

TEST_F(MapFrameTest, AConsoleLineLeftOpenOpensAgainWithTheMapAndReturnClosesIt)
{
    // The open line is remembered in the Game and not in the window, so it is set before the map
    // opens and read while it opens.
    campaign::game()->map_window_values.mode = kMapCommandLineOpen;
    MapWindow& window = open_map();
    ASSERT_NE(window.command_box, nullptr);
    EXPECT_EQ(ui::ui_manager().focus, window.command_box);
    harness.press_key(kMapTestReturn);
    EXPECT_FALSE(window.command_line_is_open());
    EXPECT_TRUE(window.command_box->is_hidden());
    EXPECT_EQ(top_window(), kMapTestMapId);
}

TEST_F(MapFrameTest, WhileRestingTheButtonsKeysAndClicksDoNothingAndTheClockRuns)
{
    campaign::Game& game = *campaign::game();
    test_support::SettingsGuard<config::settings::CampaignSettings> campaign{config::settings::campaign};
    // A fixed time multiplier keeps the hours that pass independent of the player's settings, and
    // 100 hours of rest are far more than these few frames use up.
    config::settings::campaign.fTimeMultiplier = 0.25f;
    game.rest_hours = 100.0f;
    // Zero marks a rest that a click cannot cut.
    game.rest_option_b = 0;
    MapWindow& window = open_map();
    // Read before any input, so the clock is compared over all the frames that the clicks and the
    // key run.
    const uint64_t before = core::clock_ticks[core::kCampaignClock];
    harness.click(centre_of(*window.inventory_button));
    harness.click(centre_of(*window.camp_button));
    harness.press_key(kMapTestI);
    harness.frame(0.1f);
    EXPECT_TRUE(openings.empty()) << "nothing opens while resting";
    EXPECT_EQ(top_window(), kMapTestMapId);
    // The camp button would create a battle, and the first one would take entry 0, so a dead entry
    // 0 shows that the button did nothing.
    EXPECT_FALSE(game.map_events.is_live(0)) << "the camp button made no battle";
    EXPECT_TRUE(window.wait_text->is_hidden()) << "a rest that cannot be cut shows no hint";
    EXPECT_GT(core::clock_ticks[core::kCampaignClock], before) << "the campaign clock runs while resting";
    EXPECT_LT(game.rest_hours, 100.0f);
    EXPECT_GT(game.rest_hours, 0.0f) << "a click does not end a rest that cannot be cut";

    // Ends the rest by hand and runs one more frame: a click that had been kept instead of dropped
    // would open its window now.
    game.rest_hours = 0.0f;
    harness.frame();
    EXPECT_TRUE(openings.empty()) << "a click made during the rest does not act once it is over";
}

TEST_F(MapFrameTest, ARestThatCanBeCutShowsItsHintAndEndsOnALeftClick)
{
    campaign::Game& game = *campaign::game();
    game.rest_hours = 100.0f;
    // One marks a rest that the player may cut, which is also what brings up the hint.
    game.rest_option_b = 1;
    MapWindow& window = open_map();
    harness.frame();
    EXPECT_FALSE(window.wait_text->is_hidden());
    // A point on the open map, away from the bar, so it is the click itself that ends the rest and
    // not a button.
    harness.click(core::Vec2(0.5f, 0.4f));
    // At or below zero counts as over, so the check does not depend on the exact value left
    // behind.
    EXPECT_LE(game.rest_hours, 0.0f);
    harness.frame();
    EXPECT_TRUE(window.wait_text->is_hidden());
}

// What the Game asks for in the frame a button is released: the request is
// served and the button's window does not open.
TEST_F(MapFrameTest, NoticeMeetingEncounterAndPendingMenuAreServedBeforeTheButtonsOfTheSameFrame)
{
    struct Case {
        const char* request;
        int32_t opened;
    };
    // Meeting and encounter both end in the conversation window, so the request's name and not the
    // window tells these two cases apart.
    const Case cases[] = {
        {"notice", ui::window_slot(ui::WindowId::message)},
        {"meeting", ui::window_slot(ui::WindowId::conversation)},
        {"encounter", ui::window_slot(ui::WindowId::conversation)},
        {"pending menu", ui::window_slot(ui::WindowId::game_menu)},
    };
    for (const Case& c : cases) {
        campaign::Game& game = *campaign::game();
        const std::string request = c.request;
        openings.clear();
        MapWindow& window = open_map();
        // The button is pressed before the request exists. The request is then made between press
        // and release, so that both are waiting in the one frame that follows the release.
        harness.move_mouse(centre_of(*window.inventory_button));
        harness.frame();
        mouse_button(true);
        harness.frame();
        if (request == "notice") {
            game.notice_pending = 1;
        } else if (request == "meeting") {
            game.pending_meeting_map = 1;
        } else if (request == "encounter") {
            // An encounter is a battle the main party belongs to. The new party's id is set by
            // hand because creating it this way does not go through the fixture's helper.
            const int32_t other = game.parties.create_party();
            game.get_party(other)->id = other;
            ASSERT_GE(game.create_battle_event(core::Vec2(3.0f, 4.0f), game.main_party, other), 0);
        } else {
            game.push_pending_screen(kPendingGameMenu, 0);
        }
        mouse_button(false);
        harness.frame();
        ASSERT_FALSE(openings.empty()) << c.request;
        // The first opening has to be the request's window. Others may follow it, but the
        // inventory must not be among them.
        EXPECT_EQ(openings.front().id, c.opened) << c.request;
        for (const Opening& opening : openings)
            EXPECT_NE(opening.id, ui::window_slot(ui::WindowId::inventory)) << c.request;
        // A served request has to be cleared, or it would be served again whenever the map next
        // runs.
        EXPECT_EQ(game.notice_pending, 0) << c.request;
        EXPECT_EQ(game.pending_meeting_map, 0) << c.request;
        EXPECT_TRUE(game.screen_stack.empty()) << c.request;
        // Leaves no window open, so that the next case opens the map afresh.
        while (!ui::window_stack().ids().empty())
            ui::window_stack().pop();
        // Takes the main party out of the battle; otherwise the pending menu case would meet the
        // same encounter first.
        if (request == "encounter")
            game.get_main_party()->map_event = -1;
    }
}

TEST_F(MapFrameTest, AnEncounterWithoutAMenuFromItsHookGoesToTheGameFlowWithItsBattle)
{
    campaign::Game& game = *campaign::game();
    const int32_t other = game.parties.create_party();
    game.get_party(other)->id = other;
    // The main party is the second side here, so encounter_party_a has to name the other party and
    // not simply the side to be expected first.
    const int32_t battle = game.create_battle_event(core::Vec2(3.0f, 4.0f), other, game.main_party);
    ASSERT_GE(battle, 0);
    open_map();
    harness.frame();
    const campaign::GameFlow& flow = campaign::game_flow();
    // The flow must get the battle's id and not a party's, since the meeting is built from the
    // battle. The same id comes back as the first spare value.
    EXPECT_EQ(flow.map_event, battle);
    EXPECT_EQ(game.encounter_party_a, other);
    EXPECT_EQ(game.encounter_party_b, -100000);
    EXPECT_EQ(flow.encounter_without_menu, 1);
    EXPECT_EQ(flow.spare_values, (std::array<int32_t, 2>{battle, -1}));
    EXPECT_EQ(top_window(), ui::window_slot(ui::WindowId::conversation)) << "the flow starts the meeting at once";
}

TEST_F(MapFrameTest, HoldingTheWaitKeyHoldsTheMainPartyUnlessCtrlIsHeldAndTimeRunsEitherWay)
{
    struct Case {
        bool ctrl;
        int32_t behaviour;
    };
    const Case cases[] = {{false, campaign::kBehaviourHold}, {true, campaign::kBehaviourTravelToPoint}};
    for (const Case& c : cases) {
        campaign::Game& game = *campaign::game();
        campaign::Party& main = *game.get_main_party();
        // Set again for each case, because the case without Ctrl leaves the party holding. The
        // target is far enough away that the party is still on its way after these few frames.
        main.current_behaviour = campaign::kBehaviourTravelToPoint;
        main.current_target_point = core::Vec2(10.0f, 10.0f);
        open_map();
        harness.frame();
        // The speed before the key is down, so the change to running always is seen to come from
        // the key.
        EXPECT_EQ(game.map_speed_mode, campaign::kMapSpeedWhileMoving) << c.ctrl;
        if (c.ctrl)
            key(kMapTestLeftCtrl, true);
        // With Ctrl the wait key lets time run but leaves the travel order alone; without it the
        // order is replaced by holding.
        key(kMapTestSpace, true);
        harness.frame();
        EXPECT_EQ(main.current_behaviour, c.behaviour) << c.ctrl;
        EXPECT_EQ(game.map_speed_mode, campaign::kMapSpeedAlways) << c.ctrl;
        // Both keys are released and a frame is run, so no key is still held in the next case.
        key(kMapTestSpace, false);
        key(kMapTestLeftCtrl, false);
        harness.frame();
    }
}

TEST_F(MapFrameTest, TheSavedViewIsTheNineCameraValuesInTheirOrderAndReadsBackTheSame)
{
    MapWindow written;
    // The values all differ, so two fields swapped in the file would show. The fourth component is
    // not saved.
    written.camera_target = core::Vec4{1.5f, 2.5f, 3.5f, 0.0f};
    written.follow_velocity = core::Vec4{-1.0f, -2.0f, -3.0f, 0.0f};
    written.yaw = 0.25f;
    written.pitch = 0.75f;
    written.zoom = 42.0f;
    const std::string path = m_home.path() + "/map_view.bin";
    core::BinaryFileWriter writer;
    ASSERT_TRUE(writer.open(core::EngineString(path.c_str())));
    written.save_state(writer);
    // The file has to be closed before it is read back, as written data may still be buffered
    // until then.
    ASSERT_TRUE(writer.close());

    core::BinaryFileReader raw;
    ASSERT_TRUE(raw.open(core::EngineString(path.c_str())));
    // Reading exactly the declared number of floats and then finding the end of the file proves
    // both the count and the size.
    std::vector<float> values(MapWindow::kSavedFloatCount);
    for (float& value : values)
        raw.read_float(value);
    EXPECT_TRUE(raw.is_ok());
    EXPECT_TRUE(raw.at_end()) << "nine floats and nothing else";
    // The order in the file is the camera target's x, y and z, the follow velocity's x, y and z,
    // then yaw, pitch and zoom.
    EXPECT_EQ(values, (std::vector<float>{1.5f, 2.5f, 3.5f, -1.0f, -2.0f, -3.0f, 0.25f, 0.75f, 42.0f}));

    // The raw reader is already at the end of the file, so the window loads through a new one.
    core::BinaryFileReader reader;
    ASSERT_TRUE(reader.open(core::EngineString(path.c_str())));
    MapWindow loaded;
    loaded.load_state(reader);
    EXPECT_FLOAT_EQ(loaded.camera_target.y, 2.5f);
    EXPECT_FLOAT_EQ(loaded.follow_velocity.z, -3.0f);
    EXPECT_FLOAT_EQ(loaded.yaw, 0.25f);
    EXPECT_FLOAT_EQ(loaded.pitch, 0.75f);
    EXPECT_FLOAT_EQ(loaded.zoom, 42.0f);
}

TEST_F(MapFrameTest, ASavedViewCutShortLeavesTheViewAsItWas)
{
    const std::string path = m_home.path() + "/short_view.bin";
    core::BinaryFileWriter writer;
    ASSERT_TRUE(writer.open(core::EngineString(path.c_str())));
    // Four of nine floats cover the camera target and the follow velocity's x. A loader that
    // stored each value as it was read would leave 9 in the target's x; all nine must be read
    // before one is taken over.
    for (int32_t i = 0; i < 4; ++i)
        writer.write_float(9.0f);
    ASSERT_TRUE(writer.close());
    core::BinaryFileReader reader;
    ASSERT_TRUE(reader.open(core::EngineString(path.c_str())));
    MapWindow loaded;
    loaded.load_state(reader);
    EXPECT_FLOAT_EQ(loaded.camera_target.x, 0.0f);
    // A new window starts from the initial zoom and pitch, and the failed load has to leave them
    // so.
    EXPECT_FLOAT_EQ(loaded.zoom, kMapInitialZoom);
    EXPECT_FLOAT_EQ(loaded.pitch, kMapInitialPitch);
}

// Each button opens its window with the map to return to, also when that
// window is not built yet (its slot is empty).
TEST_F(MapFrameTest, TheBarsButtonsOpenTheirWindowsWithTheMapToReturnTo)
{
    struct Case {
        const char* button;
        ui::WindowId window;
        bool registered;
    };
    // The inventory comes twice, the second time with its slot emptied. That case stands last
    // because the slot stays empty for the rest of the test.
    const Case cases[] = {
        {"inventory", ui::WindowId::inventory, true}, {"party", ui::WindowId::party, true},
        {"character", ui::WindowId::character, true}, {"quests", ui::WindowId::notes, true},
        {"reports", ui::WindowId::game_menu, true},   {"inventory", ui::WindowId::inventory, false},
    };
    for (const Case& c : cases) {
        campaign::Game& game = *campaign::game();
        // The character window is opened for this troop, so its number has to come back as the
        // opening's subject.
        game.player_troop = 5;
        openings.clear();
        // Registering a null window empties the slot while its id remains usable.
        if (!c.registered)
            ui::window_stack().register_window(c.window, nullptr);
        MapWindow& window = open_map();
        const std::string name = c.button;
        // Picked after the map has opened, because the bar's buttons are taken from the open
        // window.
        ui::Widget* button = name == "inventory"   ? window.inventory_button
                             : name == "party"     ? window.party_button
                             : name == "character" ? window.character_button
                             : name == "quests"    ? window.quests_button
                                                   : window.reports_button;
        harness.click(centre_of(*button));
        // The stack holds the id even for an empty slot, so this check applies to both kinds of
        // case.
        EXPECT_EQ(top_window(), ui::window_slot(c.window)) << c.button;
        if (c.registered) {
            // The list is asserted to have one entry before it is indexed below.
            ASSERT_EQ(openings.size(), 1u) << c.button;
            EXPECT_EQ(openings[0].id, ui::window_slot(c.window)) << c.button;
            EXPECT_EQ(openings[0].next_window, kMapTestMapId) << c.button;
        } else {
            EXPECT_TRUE(openings.empty()) << "an empty slot opens nothing and nothing fails";
        }
        if (name == "character" && !openings.empty()) {
            EXPECT_EQ(openings[0].subject, 5);
        }
        // Quests share the notes window, and reports below share the game menu, so the value set
        // in the Game tells which page was asked for.
        if (name == "quests") {
            EXPECT_EQ(game.note_kind, 4);
        }
        if (name == "reports") {
            EXPECT_EQ(game.window_state, 4);
        }
        // Pops whatever the button opened along with the map, so the next case starts on an empty
        // stack.
        while (!ui::window_stack().ids().empty())
            ui::window_stack().pop();
    }
}

TEST_F(MapFrameTest, TheCampButtonMakesABattleOfTheMainPartyAndTheCampParty)
{
    campaign::Game& game = *campaign::game();
    // The camp is itself a party, and the button needs its id in the Game to have a second side
    // for the battle.
    game.camp_party = game.parties.create_party();
    game.get_party(game.camp_party)->id = game.camp_party;
    MapWindow& window = open_map();
    harness.click(centre_of(*window.camp_button));
    // The main party's battle id is asserted first, as -1 could not be used to look up the event.
    ASSERT_GE(game.get_main_party()->map_event, 0);
    const campaign::MapEvent& event = game.map_events.get(game.get_main_party()->map_event);
    EXPECT_EQ(event.kind, campaign::kMapEventBattle);
    // The order matters: the main party is the first side and the camp the second.
    EXPECT_EQ(event.party_a, game.main_party);
    EXPECT_EQ(event.party_b, game.camp_party);
}

TEST_F(MapFrameTest, ACharacterRequestTheModuleAnswersOpensNothing)
{
    // The hook puts 1 in register 0, which tells the window that the module has dealt with the
    // request itself.
    load_scripts("1\ngame_character_screen_requested 0\n" +
                 script::block_text({{script::kTestAssign, {test_support::reg(0), 1}}}));
    MapWindow& window = open_map();
    harness.click(centre_of(*window.character_button));
    EXPECT_TRUE(openings.empty());
    EXPECT_EQ(top_window(), kMapTestMapId);
}

TEST_F(MapFrameTest, APresentationPendingWhenTheMapOpensOpensInsteadWithTheMapToReturnTo)
{
    // The pushed value 3 is the presentation's number and must arrive as that window's mode.
    campaign::game()->push_pending_screen(kPendingPresentation, 3);
    harness.switch_to(ui::WindowId::campaign_map);
    EXPECT_EQ(top_window(), ui::window_slot(ui::WindowId::presentation));
    // The request has to be gone, or the presentation would open again on every return to the map.
    EXPECT_TRUE(campaign::game()->screen_stack.empty());
    const ui::GameWindow& presentation = *ui::window_stack().window(ui::WindowId::presentation);
    EXPECT_EQ(presentation.mode, 3);
    EXPECT_EQ(presentation.next_window, kMapTestMapId);
}

// The label follows the hours the last campaign step ran.
TEST_F(MapFrameTest, PausedShowsWhileTheLastCampaignStepRanNoTime)
{
    campaign::Game& game = *campaign::game();
    MapWindow& window = open_map();
    harness.frame(0.05f);
    EXPECT_FALSE(window.paused_text->is_hidden()) << "the main party holds: time stands";
    // Set by hand as if the last step had run a tenth of an hour.
    game.step_hours = 0.1f;
    // The label is set from the step before this frame's own step replaces it. So it hides now
    // although step_hours is already 0 at the end, and it shows again only in the next frame.
    harness.frame(0.05f);
    EXPECT_TRUE(window.paused_text->is_hidden());
    EXPECT_EQ(game.step_hours, 0.0f) << "the step of this frame ran no time";
    harness.frame(0.05f);
    EXPECT_FALSE(window.paused_text->is_hidden());
}

}  // namespace

}  // namespace zyn::windows
