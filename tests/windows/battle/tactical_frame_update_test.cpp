// The tactical window's frame on a started battle: the mission's time step
// under pause, slow motion and the cheat-mode time speed; the HUD's parts
// around Mission::update in their order; the key triggers of the template
// and what their decisions end; leaving by the leave area, refused with an
// enemy within 8 units; a multiplayer round's freeze and its next map; and
// the game's pending screens the battle answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "core/files/text_file_reader.h"
#include "core/tasks/game_clock.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "script/records/presentation_kind.h"
#include "ui/manager/ui_manager.h"
#include "ui/window_stack/battle_window_state.h"
#include "ui/window_stack/presentation.h"
#include "ui/window_stack/window_stack.h"
#include "windows/battle/tactical_values.h"
#include "windows/battle/tactical_window.h"
#include "windows/battle/tactical_window_fixture.h"

namespace zyn::windows {
namespace {

// Seconds handed to the window per frame. The expected time steps below derive from it, so
// changing it means recomputing the first test's table.
constexpr float kTacticalTestFrame = 0.05f;
constexpr int32_t kTacticalTestKeyTab = 0x0F;  // "Leave"
constexpr int32_t kTacticalTestKeyI = 0x17;    // "InventoryWindow"
constexpr int32_t kTacticalTestKeyEscape = 0x01;
constexpr int32_t kTacticalTestKeyF = 0x21;  // "Use"
// Window numbers as they appear in the first member of a TacticalOpening, which is how the tables
// below say which window was opened.
constexpr int32_t kEscapeWindow = 5;
constexpr int32_t kBattleOptionsWindow = 13;
constexpr int32_t kInventoryWindow = 7;

// Reads the mission's clock in seconds. The cast comes before the division so that fractions of a
// second survive. The clock runs on from case to case, so callers compare two readings and not the
// value itself.
float mission_seconds()
{
    return static_cast<float>(core::clock_ticks[core::kMissionClock]) / core::kClockTicksPerUnit;
}

// One battle serves the whole table. Each case drives a single frame and checks the resulting time
// step in three places: what the player's input got, what the camera got, and how far the
// mission's clock moved.
TEST_F(TacticalWindowTest, TheMissionRunsWithTheFrameTimeThatPauseSlowMotionAndTimeSpeedMake)
{
    struct Case {
        const char* what;
        bool paused;
        bool slow_motion;
        bool cheat_mode;
        bool multiplayer;
        bool round_frozen;
        float expected;
    };
    // The time speed is 2 throughout; the frame 0.05 s.
    const Case cases[] = {
        {"a plain frame", false, false, false, false, false, 0.05f},
        {"paused", true, false, true, false, false, 0.0f},
        {"slow motion", false, true, false, false, false, 0.01f},
        {"the time speed in cheat mode", false, false, true, false, false, 0.1f},
        {"slow motion and the time speed", false, true, true, false, false, 0.02f},
        {"a multiplayer battle ignores the time speed", false, false, true, true, false, 0.05f},
        {"a frozen round pauses a multiplayer battle", false, false, false, true, true, 0.0f},
        {"a multiplayer battle's pause follows its round", true, false, false, true, false, 0.05f},
    };
    campaign::set_game(std::make_unique<campaign::Game>());  // whose paused flag pauses the battle
    start_battle();
    record_parts();
    mission::Mission& m = the_mission();
    // The factor and its target are set alike, so the speed has no other value to move towards
    // while the eight cases run their frames.
    m.time_speed.factor = 2.0f;
    m.time_speed.target_factor = 2.0f;
    for (const Case& c : cases) {
        // All five switches are written anew for each case, since the window, the mission and the
        // settings carry over from the case before.
        TacticalValues& values = tactical_values();
        campaign::game()->paused = c.paused ? 1 : 0;
        values.round_end_freeze = c.round_frozen;
        ui::battle_window_state().slow_motion = c.slow_motion;
        config::settings::general.bCheatMode = c.cheat_mode;
        m.multiplayer_mission = c.multiplayer;
        calls.clear();
        // Taken after the switches are set and directly before the update, so the difference below
        // holds this one frame alone.
        const float before = mission_seconds();
        window().update(kTacticalTestFrame);
        // Stops the test here if nothing was recorded, because front() on an empty vector is
        // undefined.
        ASSERT_FALSE(calls.empty()) << c.what;
        EXPECT_EQ(calls.front().what, "player_input") << c.what;
        EXPECT_NEAR(calls.front().seconds, c.expected, 1e-6f) << c.what << ": the player's input";
        const auto camera = std::find_if(calls.begin(), calls.end(),
                                         [](const TacticalCall& call) { return call.what == "camera"; });
        ASSERT_NE(camera, calls.end()) << c.what;
        EXPECT_NEAR(camera->seconds, c.expected, 1e-6f) << c.what << ": the camera";
        // The tolerance is wider than for the recorded steps, as this value goes through ticks, a
        // division and a subtraction of floats.
        EXPECT_NEAR(mission_seconds() - before, c.expected, 1e-4f) << c.what << ": the mission's clock";
        // Cleared after each case, so the battle is single-player again when the loop ends,
        // although its last two cases set the flag.
        m.multiplayer_mission = false;
    }
}

// Runs two frames on one battle and compares the names of the recorded parts. The mission is no
// recorded part, so its place among them is marked through its update listener.
TEST_F(TacticalWindowTest, ItsPartsRunAroundTheMissionsFrameInTheirOrder)
{
    start_battle();
    record_parts();
    mission::Mission& m = the_mission();
    bool mission_noted = false;
    // The listener is told of steps within the update and may be called more than once per frame.
    // The flag lets only the first call add an entry, which fixes where the mission's update
    // begins.
    m.update_listener = [&](mission::MissionUpdateStep) {
        if (!mission_noted)
            calls.push_back({"Mission::update", 0.0f});
        mission_noted = true;
    };
    // The action target is old.
    window().update(kTacticalTestFrame);
    // Removed before the second frame and before the test returns, because the lambda refers to
    // the local flag and would outlive it.
    m.update_listener = nullptr;
    std::vector<std::string> order;
    for (const TacticalCall& call : calls)
        order.push_back(call.what);
    // Input and the order menu come before the mission's update, so what they decide can count in
    // the same frame. The camera and the HUD's parts come after it and see the moved mission.
    const std::vector<std::string> expected = {"player_input", "order_menu",    "Mission::update", "camera",
                                               "crosshair",    "status_panels", "progress_bars",   "action_target"};
    EXPECT_EQ(order, expected);

    // The next frame finds the target fresh.
    calls.clear();
    window().update(kTacticalTestFrame);
    order.clear();
    for (const TacticalCall& call : calls)
        order.push_back(call.what);
    // The action target is missing because it was renewed a frame earlier. The mission is missing
    // only because its listener is gone, not because it stood still.
    const std::vector<std::string> next = {"player_input", "order_menu",    "camera",
                                           "crosshair",    "status_panels", "progress_bars"};
    EXPECT_EQ(order, next);
}

// Calls create() on a window that is already open, once per case, and checks which parts run, what
// becomes of an open chat and which trigger is raised.
TEST_F(TacticalWindowTest, OpeningRunsTheStatusPanelsTheCameraAndTheOpenedTrigger)
{
    start_battle();
    record_parts();
    // The chat line's own part reopens it, so that what stays open is the chat's decision.
    window().set_part(TacticalPartSlot::chat_line, nullptr);
    struct Case {
        const char* what;
        int32_t chat_mode;
        bool multiplayer;
        std::vector<std::string> parts;
        int32_t chat_mode_after;
    };
    // Whether the chat survives depends on its mode and on the kind of battle: the command line
    // stays in single-player, chat to all is closed there, and chat to the team stays in
    // multiplayer.
    const Case cases[] = {
        {"no chat line", kChatClosed, false, {"status_panels", "camera"}, kChatClosed},
        {"the command line stays open", kChatCommandLine, false, {"status_panels", "camera"}, kChatCommandLine},
        {"chat to all closes in a single-player battle",
         kChatEveryone,
         false,
         {"status_panels", "camera"},
         kChatClosed},
        {"chat to the team stays open in a multiplayer battle",
         kChatTeam,
         true,
         {"status_panels", "camera"},
         kChatTeam},
    };
    for (const Case& c : cases) {
        // Opened before create(), so that the mode found afterwards shows what create() did with a
        // chat already in progress.
        if (c.chat_mode != kChatClosed)
            window().chat.open(*window().game_ui, c.chat_mode);
        the_mission().multiplayer_mission = c.multiplayer;
        calls.clear();
        window().create();
        std::vector<std::string> order;
        for (const TacticalCall& call : calls)
            order.push_back(call.what);
        EXPECT_EQ(order, c.parts) << c.what;
        const auto camera = std::find_if(calls.begin(), calls.end(),
                                         [](const TacticalCall& call) { return call.what == "camera"; });
        ASSERT_NE(camera, calls.end()) << c.what;
        // Opening gives the camera a fixed step of 0.001 s. No frame time is involved, as create()
        // takes none.
        EXPECT_FLOAT_EQ(camera->seconds, 0.001f) << c.what;
        EXPECT_EQ(window().chat.mode(), c.chat_mode_after) << c.what;
        if (c.chat_mode_after != kChatClosed) {
            EXPECT_NE(window().chat.chat_box(), nullptr) << c.what << ": the line is built again";
        }
        // Closes whatever chat the case left, so that the next case opens its own from the closed
        // state.
        window().chat.cancel();
        // The list must match exactly: one -24 for each create(), with nothing left over from the
        // case before.
        EXPECT_EQ(take_trigger_codes(), std::vector<int64_t>{-24}) << c.what;
        // The notification text exists in multiplayer only. This has to be checked before the flag
        // is cleared below.
        EXPECT_EQ(window().notification_text != nullptr, c.multiplayer) << c.what;
        the_mission().multiplayer_mission = false;
    }
}

// Each case starts its own battle, since several of them end it. A case acts through a key,
// through an answer to a script's question or through an answer about leaving, and then compares
// the raised codes and the opened windows.
TEST_F(TacticalWindowTest, TheBattleKeysRaiseTheTemplatesTriggersAndTheirDecisionsEndTheMission)
{
    struct Case {
        const char* what;
        int32_t key;              // -1: none
        int32_t question_answer;  // -1: none
        // As with the question, -1 stands for no answer here, while 0 is a real answer: the last
        // case agrees to leave with it.
        int32_t leave_answer;
        int64_t decision;
        std::vector<int64_t> codes;
        std::vector<TacticalOpening> opened;
    };
    // What a finished battle is expected to open. Comparing with it is how the cases tell an ended
    // mission from a continued one.
    const TacticalOpening next{TacticalWindowTest::kNextWindow, 0, 0};
    // The decision matters differently by trigger. For Leave and Escape, 1 ends the battle, and
    // for Escape 0 brings up the escape menu. The inventory key raises -22 but opens nothing
    // without a campaign, even with decision 1. Agreeing to the leave area ends the battle
    // although the decision is 0.
    const Case cases[] = {
        {"Leave, the scripts stay", kTacticalTestKeyTab, -1, -1, 0, {-21}, {}},
        {"Leave, the scripts end the battle", kTacticalTestKeyTab, -1, -1, 1, {-21}, {next}},
        {"the inventory key without a campaign", kTacticalTestKeyI, -1, -1, 1, {-22}, {}},
        {"Escape, the scripts stay: the escape menu",
         kTacticalTestKeyEscape,
         -1,
         -1,
         0,
         {-23},
         {{kEscapeWindow, 0, 10}}},
        {"Escape, the scripts end the battle", kTacticalTestKeyEscape, -1, -1, 1, {-23}, {next}},
        {"a script's question answered", -1, 1, -1, 0, {-8}, {}},
        {"the leave area agreed to", -1, -1, 0, 0, {-30}, {next}},
    };
    for (const Case& c : cases) {
        start_battle();
        set_trigger_decision(c.decision);
        tactical_values().question_answer = c.question_answer;
        window().leave_answer = c.leave_answer;
        // Cases without a key still need a frame, because the answers set above are picked up when
        // the window updates.
        if (c.key >= 0)
            harness.press_key(c.key);
        else
            harness.frame(kTacticalTestFrame);
        std::vector<int64_t> codes = take_trigger_codes();
        // Drops the code that opening the window raises, so that only codes caused by the case's
        // own action are compared.
        codes.erase(std::remove(codes.begin(), codes.end(), -24), codes.end());
        EXPECT_EQ(codes, c.codes) << c.what;
        EXPECT_EQ(openings, c.opened) << c.what;
        // The answer reaches the scripts as the trigger's first parameter and is then set back to
        // -1, so a later frame does not raise -8 for it again.
        if (c.question_answer >= 0) {
            EXPECT_EQ(core::game_context().script.trigger_params[0], c.question_answer) << c.what;
            EXPECT_EQ(tactical_values().question_answer, -1) << c.what;
        }
        // Empties the stack of the battle and of anything opened above it, so that the next case
        // starts its battle on an empty one.
        while (!ui::window_stack().ids().empty())
            ui::window_stack().pop();
    }
}

TEST_F(TacticalWindowTest, EscapeOpensTheBattleOptionsInABattleAndOnlyClosesAnOpenChat)
{
    struct Case {
        const char* what;
        uint32_t template_flags;
        int32_t chat_mode;
        std::vector<int64_t> codes;
        std::vector<TacticalOpening> opened;
    };
    // Bit 0x2 of the template's flags decides between the two windows. With a chat open, Escape is
    // used up by closing it: no -23 is raised and no window opens.
    const Case cases[] = {
        {"a scene visit", 0x0, kChatClosed, {-23}, {{kEscapeWindow, 0, 10}}},
        {"a battle", 0x2, kChatClosed, {-23}, {{kBattleOptionsWindow, 0, 10}}},
        {"while chatting", 0x0, kChatCommandLine, {}, {}},
    };
    for (const Case& c : cases) {
        start_battle();
        set_trigger_decision(0);
        // Set after the battle has started, so that it replaces the flags the started mission came
        // with.
        the_mission().template_flags = c.template_flags;
        if (c.chat_mode != kChatClosed)
            window().chat.open(*window().game_ui, c.chat_mode);
        harness.press_key(kTacticalTestKeyEscape);
        std::vector<int64_t> codes = take_trigger_codes();
        codes.erase(std::remove(codes.begin(), codes.end(), -24), codes.end());
        EXPECT_EQ(codes, c.codes) << c.what;
        EXPECT_EQ(openings, c.opened) << c.what;
        EXPECT_FALSE(window().chat.is_open()) << c.what;
        while (!ui::window_stack().ids().empty())
            ui::window_stack().pop();
    }
}

// The counterpart of the inventory case without a campaign: here a game exists, and the scripts'
// decision alone makes the difference. Unlike with Leave, decision 1 permits the window and does
// not end the battle.
TEST_F(TacticalWindowTest, TheInventoryKeyOpensTheInventoryOfACampaignWhenTheScriptsAgree)
{
    struct Case {
        int64_t decision;
        std::vector<TacticalOpening> opened;
    };
    const Case cases[] = {{0, {}}, {1, {{kInventoryWindow, 0, 10}}}};
    for (const Case& c : cases) {
        campaign::set_game(std::make_unique<campaign::Game>());
        start_battle();
        set_trigger_decision(c.decision);
        harness.press_key(kTacticalTestKeyI);
        EXPECT_EQ(openings, c.opened) << "decision " << c.decision;
        while (!ui::window_stack().ids().empty())
            ui::window_stack().pop();
    }
}

TEST_F(TacticalWindowTest, LeavingByTheLeaveAreaIsRefusedWithAnEnemyWithinEightUnits)
{
    struct Case {
        const char* what;
        uint32_t template_flags;
        float enemy_distance;
        bool asked;
        bool refused;
        int32_t leave_answer;
    };
    // The limit is inclusive: 8.0 refuses and 8.01 asks. Bit 0x1 skips both the question and the
    // enemy check, and so does a missing bit 0x2. In those two cases leave_answer becomes 0 at
    // once, with the enemy only 2 units away.
    const Case cases[] = {
        {"an enemy at 8.0", 0x2, 8.0f, false, true, -1},
        {"an enemy at 8.01", 0x2, 8.01f, true, false, -1},
        {"an enemy far off", 0x2, 30.0f, true, false, -1},
        {"a template that needs no question", 0x3, 2.0f, false, false, 0},
        {"no battle: leaving without the enemy check", 0x0, 2.0f, false, false, 0},
    };
    campaign::set_game(std::make_unique<campaign::Game>());
    for (const Case& c : cases) {
        start_battle();
        record_parts();  // the leave area stays the target the test sets
        mission::Mission& m = the_mission();
        m.template_flags = c.template_flags;
        campaign::game()->paused = 1;  // nobody moves while the distance is measured
        mission::Agent& player = m.get_agent(m.player_agent);
        mission::Agent* enemy = human_of_team(1);
        ASSERT_NE(enemy, nullptr) << c.what;
        place(player, 0.0f, 0.0f);
        place(*enemy, c.enemy_distance, 0.0f);
        // Confirms that the agent counts as hostile. Otherwise the distances in the table would
        // test nothing.
        ASSERT_EQ(m.get_agent_relation(m.player_agent, enemy->id()), -1) << c.what;
        // The friend beside the player counts for nothing.
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id)) {
            mission::Agent& agent = m.get_agent(id);
            // At 1 unit the friend is closer than any enemy in the table, so a check that ignored
            // sides would refuse at 8.01 and at 30 as well.
            if (agent.is_human() && agent.team == 0 && id != m.player_agent)
                place(agent, 1.0f, 0.0f);
        }
        window().view.target_kind = kTargetLeaveArea;
        // Counts the log lines that carry the refusal's string id. Lines from earlier cases may
        // still be in the log, so only growth across the key press counts as a refusal.
        const auto refusals = [] {
            const std::deque<core::EngineString>& shown = ui::ui_manager().get_message_log();
            return std::count_if(shown.begin(), shown.end(), [](const core::EngineString& line) {
                return std::string(line.c_str()).find("ui_cant_retreat_there_are_enemies_nearby") != std::string::npos;
            });
        };
        const auto refusals_before = refusals();
        harness.press_key(kTacticalTestKeyF);
        EXPECT_EQ(ui::window_stack().is_on_top(ui::WindowId::message), c.asked) << c.what;
        const bool refused = refusals() > refusals_before;
        EXPECT_EQ(refused, c.refused) << c.what;
        // With the question on screen the answer is still open, so it is compared only where no
        // question was put.
        if (!c.asked) {
            EXPECT_EQ(window().leave_answer, c.leave_answer) << c.what;
        }
        while (!ui::window_stack().ids().empty())
            ui::window_stack().pop();
    }
}

// Drives three updates per case: one that ends the round, one shortly before the wait is over and
// one shortly after it. The fake network records what the window sends at each stage.
TEST_F(TacticalWindowTest, AMultiplayerRoundEndFreezesTheBattleUntilTheNextMap)
{
    struct Case {
        const char* what;
        core::NetworkMode mode;
        float wait;
        std::vector<std::string> at_end;
        std::vector<std::string> at_next_map;
        std::vector<int64_t> next_map_codes;
    };
    // At the round's end only the server sends something. For the next map the client joins, while
    // the server stores its player's state and raises -15 itself.
    const Case cases[] = {
        // The window opens again for the next map: it closes (the player is
        // in a menu) and is created (the player is back).
        {"a client", core::NetworkMode::client, 5.0f, {}, {"reset", "present", "join", "in menu", "back"}, {}},
        {"a server",
         core::NetworkMode::hosted_server,
         3.0f,
         {"roll", "start map"},
         {"reset", "present", "stored in menu", "stored back"},
         {-15}},
    };
    for (const Case& c : cases) {
        start_battle();
        FakeTacticalNetwork network;
        set_tactical_network(&network);
        core::game_context().network_mode = c.mode;
        the_mission().multiplayer_mission = true;
        record_parts();
        window().update(kTacticalTestFrame);
        EXPECT_TRUE(tactical_values().round_end_freeze) << c.what;
        // The timer starts below zero and counts up, so the wait is over when it reaches 0. For
        // the client it goes from -5 to -0.1 after the first advance of the clock and to 0.1 after
        // the second.
        EXPECT_NEAR(tactical_values().next_map_timer.get_elapsed_seconds(), -c.wait, 1e-3f) << c.what;
        EXPECT_EQ(network.sent, c.at_end) << c.what;
        std::vector<int64_t> codes = take_trigger_codes();
        // Searched for and not compared as a list, since other codes may be raised in the same
        // frame.
        EXPECT_NE(std::find(codes.begin(), codes.end(), -16), codes.end()) << c.what << ": the round's end";

        // Frozen: the mission stands still, once, and again until the wait is over.
        network.end_requested = false;
        // Emptied so that the check below shows that the messages of the round's end are not sent
        // again while frozen.
        network.sent.clear();
        calls.clear();
        // The wait is measured on the application's clock, which the test moves by hand. The
        // mission's clock could not end it, as a frozen round gives the mission a step of 0.
        core::advance_clock(core::kApplicationClock, c.wait - 0.1f);
        window().update(kTacticalTestFrame);
        ASSERT_FALSE(calls.empty()) << c.what;
        EXPECT_FLOAT_EQ(calls.front().seconds, 0.0f) << c.what << ": a frozen round's time step";
        EXPECT_TRUE(tactical_values().round_end_freeze) << c.what;
        EXPECT_TRUE(network.sent.empty()) << c.what;

        core::advance_clock(core::kApplicationClock, 0.2f);
        (void)take_trigger_codes();
        openings.clear();
        window().update(kTacticalTestFrame);
        EXPECT_FALSE(tactical_values().round_end_freeze) << c.what;
        EXPECT_EQ(network.sent, c.at_next_map) << c.what;
        codes = take_trigger_codes();
        codes.erase(std::remove(codes.begin(), codes.end(), -24), codes.end());
        EXPECT_EQ(codes, c.next_map_codes) << c.what;
        EXPECT_TRUE(ui::window_stack().is_on_top(ui::WindowId::battle)) << c.what;
        EXPECT_TRUE(the_mission().multiplayer_mission) << c.what;

        while (!ui::window_stack().ids().empty())
            ui::window_stack().pop();
        // The fake is local to this pass of the loop, so it is detached before it is destroyed,
        // and after the windows are gone that might still send through it.
        set_tactical_network(nullptr);
        // The mode is global, and the next case starts its battle before setting its own.
        core::game_context().network_mode = core::NetworkMode::single_player;
    }
}

TEST_F(TacticalWindowTest, ThePendingScreensOfTheGameOpenTheirWindowsOrStartAPresentation)
{
    // Holds a single presentation, which therefore gets number 0. The check of kind_id below
    // relies on that.
    std::string text = "presentationsfile version 1\n1\nprsnt_over_battle 0 0\n1\n-60\n" +
                       script::block_text({{script::kTestTrace, {60}}});
    core::TextFileReader reader;
    open_text(reader, text);
    script::read_presentations(reader);
    struct Case {
        const char* what;
        int32_t kind;
        std::vector<TacticalOpening> opened;
        size_t presentations;
        size_t pending_after;
    };
    // The window numbers are written out here; 13 is the battle options window. A presentation
    // runs inside the battle, so it counts as running and not as an opened window.
    const Case cases[] = {
        {"the controls", 19, {{15, 0, 10}}, 0, 0},          {"the battle options", 20, {{13, 0, 10}}, 0, 0},
        {"the campaign map", 17, {{6, 0, 10}}, 0, 0},       {"a presentation", 15, {}, 1, 1},
        {"a kind the battle does not answer", 5, {}, 0, 1},
    };
    for (const Case& c : cases) {
        campaign::set_game(std::make_unique<campaign::Game>());
        start_battle();
        campaign::Game& game = *campaign::game();
        game.push_pending_screen(13, 0);  // below: a request the queue keeps when emptied from the end only
        // The game is new, so front() is the request pushed just above. It must be changed before
        // the next push adds the one under test.
        game.screen_stack.front().kind = 0;
        game.push_pending_screen(c.kind, 0);
        window().update(kTacticalTestFrame);
        EXPECT_EQ(openings, c.opened) << c.what;
        EXPECT_EQ(window().running_presentations.size(), c.presentations) << c.what;
        // Two requests went in. The three that open a window leave none, while the presentation
        // and the unanswered kind each leave one.
        EXPECT_EQ(game.screen_stack.size(), c.pending_after) << c.what;
        // Guards front(), which is undefined on an empty list. The started presentation must also
        // show up in the shared battle window state.
        if (c.presentations > 0) {
            EXPECT_EQ(window().running_presentations.front()->kind_id, 0) << c.what;
            EXPECT_EQ(ui::battle_window_state().presentations.size(), 1u) << c.what;
            EXPECT_TRUE(window().shows_cursor()) << c.what << ": the presentation takes input";
        }
        while (!ui::window_stack().ids().empty())
            ui::window_stack().pop();
        // Destroys the game only after the windows are popped. The reference taken above is
        // invalid from here on.
        campaign::set_game(nullptr);
    }
}

}  // namespace
}  // namespace zyn::windows
