// The tactical window's opening and its lifecycle: the widgets a single
// player and a multiplayer battle build, the gold line that changes only
// with the gold, the cursor that only a presentation taking input shows,
// the notices a multiplayer player's menu sends, and reset_state's start.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "campaign/flow/game_flow_windows.h"
#include "campaign/game.h"
#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "mission/mission.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widgets/progress_bar.h"
#include "ui/widgets/scene_view_widget.h"
#include "ui/window_stack/battle_window_state.h"
#include "ui/window_stack/presentation.h"
#include "ui/window_stack/window_stack.h"
#include "windows/battle/input/player_input.h"
#include "windows/battle/tactical_values.h"
#include "windows/battle/tactical_window.h"
#include "windows/battle/tactical_window_fixture.h"
#include "windows/presentations/pending_screen_kinds.h"
#include "windows/presentations/quick_battle_window.h"
#include "support/seam_guard.h"

namespace zyn::windows {
namespace {

// Seconds handed to the window for one frame, a twentieth of a second.
constexpr float kTacticalOpeningFrame = 0.05f;

// Answers the gold question with a number the test can change between updates; what it does not
// override keeps the base class's behaviour.
class GoldNetwork final : public TacticalNetwork {
public:
    [[nodiscard]] int32_t own_peer_index() const override { return 0; }
    [[nodiscard]] int32_t own_gold() const override { return gold; }
    int32_t gold = 0;
};

// One window is built three times over the same battle. The order of the cases matters: the last
// one follows a case that built the gold line, so create() must also leave gold_text and gold_icon
// null when an earlier build had set them.
TEST_F(TacticalWindowTest, AMultiplayerBattleBuildsItsNotificationWatchingAndGoldLines)
{
    struct Case {
        const char* what;
        bool multiplayer;
        bool show_gold;
        bool lines;
        bool gold;
    };
    const Case cases[] = {
        {"a single-player battle", false, true, false, false},
        {"a multiplayer battle", true, true, true, true},
        {"a multiplayer battle without the gold display", true, false, true, false},
    };
    start_battle();
    for (const Case& c : cases) {
        the_mission().multiplayer_mission = c.multiplayer;
        config::settings::battle.bShowMultiplayerGold = c.show_gold;
        window().create();
        EXPECT_EQ(window().notification_text != nullptr, c.lines) << c.what;
        EXPECT_EQ(window().watching_text != nullptr, c.lines) << c.what;
        EXPECT_EQ(window().gold_text != nullptr, c.gold) << c.what;
        EXPECT_EQ(window().gold_icon != nullptr, c.gold) << c.what;
        ASSERT_NE(window().root, nullptr) << c.what;
        // The three children are checked by position, so a change in the order in which create()
        // adds them fails here even if all three are present.
        ASSERT_EQ(window().root->children.size(), 3u) << c.what;
        EXPECT_EQ(window().root->children[0].get(), window().presentation_container) << c.what;
        EXPECT_EQ(window().root->children[1].get(), window().game_ui) << c.what;
        EXPECT_EQ(window().root->children[2].get(), static_cast<ui::Widget*>(window().scene_view)) << c.what;
        EXPECT_TRUE(window().order_menu.container->is_hidden()) << c.what;
        ASSERT_NE(window().status_panels.status_container(), nullptr) << c.what;
        EXPECT_EQ(window().status_panels.status_container()->parent, window().game_ui) << c.what;
        EXPECT_TRUE(window().status_panels.prop_use_bar()->is_hidden()) << c.what;
    }
    the_mission().multiplayer_mission = false;
}

// The text is overwritten with "kept" before each update, which shows whether the update wrote to
// it. At the second 250 the shown gold is already 250, so "kept" stays; at 40 it differs, so the
// text becomes "40".
TEST_F(TacticalWindowTest, TheGoldLineChangesOnlyWhenTheGoldDoes)
{
    GoldNetwork network;
    set_tactical_network(&network);
    start_battle();
    the_mission().multiplayer_mission = true;
    window().create();
    ASSERT_NE(window().gold_text, nullptr);
    struct Step {
        int32_t gold;
        const char* shown;
    };
    const Step steps[] = {{0, "0"}, {250, "250"}, {250, "250"}, {40, "40"}};
    for (const Step& step : steps) {
        network.gold = step.gold;
        // A text the window did not write stays until the gold changes.
        window().gold_text->set_text(core::EngineString("kept"));
        // Read before the update, since the update overwrites shown_gold. The expectation is built
        // from it, so the first step, with gold 0, holds whatever value shown_gold has after
        // create().
        const int32_t before = window().shown_gold;
        window().update(kTacticalOpeningFrame);
        EXPECT_EQ(window().shown_gold, step.gold);
        const std::string text = window().gold_text->text.c_str();
        EXPECT_EQ(text, before == step.gold ? "kept" : step.shown) << "gold " << step.gold;
    }
    the_mission().multiplayer_mission = false;
}

// Bit 0 of a presentation's flags marks it as read-only. 0x1 alone shows no cursor, while 0x0 and
// 0x2 have the bit clear and do. One presentation taking input is enough, whatever else runs
// beside it.
TEST_F(TacticalWindowTest, OnlyAPresentationThatTakesInputOrEditModeShowsTheCursor)
{
    start_battle();
    struct Case {
        const char* what;
        std::vector<int32_t> flags;
        bool edit_mode;
        bool cursor;
    };
    const Case cases[] = {
        {"nothing over the battle", {}, false, false},
        {"a read-only presentation", {0x1}, false, false},
        {"a presentation taking input", {0x0}, false, true},
        {"one of each", {0x1, 0x2}, false, true},
        {"edit mode", {}, true, true},
    };
    for (const Case& c : cases) {
        window().running_presentations.clear();
        for (const int32_t flags : c.flags) {
            auto presentation = std::make_unique<ui::Presentation>();
            presentation->flags = flags;
            window().running_presentations.push_back(std::move(presentation));
        }
        tactical_values().edit_mode = c.edit_mode;
        EXPECT_EQ(window().shows_cursor(), c.cursor) << c.what;
        // Edit mode shows the cursor without blocking. The expression works for the whole table
        // because the edit mode row has no presentations; a row with both would need a column of
        // its own.
        EXPECT_EQ(window().has_blocking_presentation(), c.cursor && !c.edit_mode) << c.what;
    }
    window().running_presentations.clear();
    tactical_values().edit_mode = false;
}

// Opening a window over the battle reports the player in a menu, returning to the battle reports
// him back, and closing the battle reports him in a menu again. A client sends these notices,
// while a host stores them.
TEST_F(TacticalWindowTest, AMultiplayerPlayerIsInAMenuWhileAWindowCoversTheBattle)
{
    struct Case {
        const char* what;
        core::NetworkMode mode;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"a client tells its server", core::NetworkMode::client, {"in menu", "back", "in menu"}},
        {"a host keeps it in its own record",
         core::NetworkMode::hosted_server,
         {"stored in menu", "stored back", "stored in menu"}},
    };
    for (const Case& c : cases) {
        // The second pop below closes the battle, so each case has to start a new one.
        start_battle();
        FakeTacticalNetwork network;
        // The fake asks for the mission's end by default, which is not wanted while the menu
        // notices are being checked.
        network.end_requested = false;
        // Installed after start_battle, so the list holds nothing from the opening of the battle
        // itself.
        set_tactical_network(&network);
        core::game_context().network_mode = c.mode;
        the_mission().multiplayer_mission = true;
        // A window over the battle, popped again, then the battle closed.
        ui::window_stack().push(ui::WindowId::character);
        ui::window_stack().pop();
        ui::window_stack().pop();
        EXPECT_EQ(network.sent, c.sent) << c.what;
        // The fake lives for one pass of the loop, so the pointer to it is cleared before it is
        // destroyed.
        set_tactical_network(nullptr);
        core::game_context().network_mode = core::NetworkMode::single_player;
        the_mission().multiplayer_mission = false;
    }
}

TEST_F(TacticalWindowTest, ResetStateStartsTheCameraAndClearsTheBattlesSwitches)
{
    // The pause flag lives in the campaign game, so a game has to exist before this test can set
    // the flag and see it cleared.
    campaign::set_game(std::make_unique<campaign::Game>());
    start_battle();
    // The values from here to the reset differ from the ones expected after it; a field that
    // reset_state skipped would keep its old value and fail its check.
    BattleInputGlobals& globals = battle_input_globals();
    campaign::game()->paused = 1;
    globals.walk_toggle = true;
    globals.camera_distance_setting = 1.5f;
    ui::battle_window_state().slow_motion = true;
    BattleViewState& view = window().view;
    view.order_menu_state = kOrderMenuFirePage;
    view.spectated_agent = 3;
    view.spectator_mode = kSpectatorFollowAgent;
    view.look_pitch = 0.7f;
    view.target_kind = kTargetItem;
    window().reset_state();
    EXPECT_EQ(campaign::game()->paused, 0);
    EXPECT_FALSE(globals.walk_toggle);
    EXPECT_FALSE(ui::battle_window_state().slow_motion);
    EXPECT_EQ(view.order_menu_state, kOrderMenuClosed);
    EXPECT_EQ(view.spectated_agent, -1);
    EXPECT_EQ(view.spectator_mode, kSpectatingOwnAgent);
    EXPECT_EQ(view.target_kind, kTargetNone);
    EXPECT_FLOAT_EQ(view.look_pitch, kStartLookPitch);
    // Unlike the fields that return to fixed starting values, the camera distance is taken from
    // the camera_distance_setting of 1.5 made above.
    EXPECT_FLOAT_EQ(view.camera_distance, 1.5f);
    EXPECT_FLOAT_EQ(window().camera.frame.origin.z, 10.0f);
    EXPECT_FLOAT_EQ(view.field_of_view, 75.0f);
    // These globals are shared beyond this window, so the 1.5 set above is replaced by the
    // defaults at the end.
    globals = BattleInputGlobals{};
}

// The quick battle window's battle request goes to game flow, which starts
// the mission the game asked for and opens the battle window on it; the
// battle's end hands the next screen back to game flow.
TEST_F(TacticalWindowTest, TheQuickBattleWindowsBattleOpensTheBattleWindowOnTheFlowsMission)
{
    ui::window_stack().register_window(ui::WindowId::quick_battle, std::make_unique<QuickBattleWindow>());
    campaign::set_game(std::make_unique<campaign::Game>());
    campaign::Game& game = *campaign::game();
    // Template 0 is the single battle template that SetUp loaded.
    game.request_template = 0;
    game.request_site = 0;
    harness.switch_to(ui::WindowId::quick_battle);
    dynamic_cast<QuickBattleWindow&>(*ui::window_stack().window(ui::WindowId::quick_battle)).presentation.duration =
        -1.0f;
    // The request waits as a pending screen until the next frame, which starts the mission and
    // puts the battle window on top.
    game.push_pending_screen(kPendingBattle, 0);
    // Cleared here so that the final check sees just what opens after the battle.
    openings.clear();
    harness.frame(kTacticalOpeningFrame);
    ASSERT_TRUE(ui::window_stack().is_on_top(ui::WindowId::battle));
    // A battle opened this way carries the game flow's marker instead of the kNextWindow that
    // start_battle sets.
    EXPECT_EQ(window().next_window, ui::kNextWindowByGameFlow);
    ASSERT_NE(window().scene_view, nullptr);
    EXPECT_EQ(window().scene_view->scene, the_mission().scene.get());
    // Two null pointers would also pass the comparison above, so the scene is checked on its own.
    EXPECT_NE(the_mission().scene, nullptr);

    // The mission's end: game flow serves what follows (its game menu here).
    the_mission().end_timer.set_elapsed(1.0f);
    // The test sets both the elapsed timer and this flag, so the mission ends within the next
    // frame.
    the_mission().end_armed = true;
    harness.frame(kTacticalOpeningFrame);
    EXPECT_FALSE(ui::window_stack().is_on_top(ui::WindowId::battle));
    EXPECT_EQ(openings, (std::vector<TacticalOpening>{{18, 0, ui::kNextWindowByGameFlow}}));
}

// The dialogues the battle window starts, as the game flow's screens hear of them.
class RecordingFlowWindows final : public campaign::GameFlowWindows {
public:
    // Keeps the troop and the agent, which are what the test compares, and drops the other
    // arguments.
    void start_dialogue(int32_t troop, int32_t agent, int32_t party, int32_t token, bool on_map) override
    {
        (void)party, (void)token, (void)on_map;
        dialogues.emplace_back(troop, agent);
    }
    std::vector<std::pair<int32_t, int32_t>> dialogues;
};

// A script's choice of whom the player talks to once the mission ends: the
// conversation opens with that agent's troop, and after it comes what
// would have followed the battle.
TEST_F(TacticalWindowTest, AConversationAScriptChoseOpensWhenTheMissionEnds)
{
    RecordingFlowWindows flow_windows;
    // Declared after flow_windows, so the guard is destroyed first and the recorder outlives it.
    test_support::SeamGuard<campaign::GameFlowWindows> guard{campaign::game_flow_windows_seam(), &flow_windows};
    start_battle();
    mission::Mission& m = the_mission();
    int32_t partner = -1;
    // Takes the last live agent that is not the player. Which one it is does not matter, because
    // the troop is looked up from the agent below.
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        if (id != m.player_agent)
            partner = id;
    }
    ASSERT_GE(partner, 0);
    m.conversation_end_agent = partner;
    m.end_timer.set_elapsed(1.0f);
    m.end_armed = true;
    harness.frame(kTacticalOpeningFrame);
    // The conversation receives the battle's own next window, kNextWindow, so it leads on to where
    // the battle would have led.
    EXPECT_EQ(openings, (std::vector<TacticalOpening>{{ui::window_slot(ui::WindowId::conversation), 0, kNextWindow}}));
    const int32_t troop = m.get_agent(partner).troop;
    EXPECT_EQ(flow_windows.dialogues, (std::vector<std::pair<int32_t, int32_t>>{{troop, partner}}));
    // The mission records the partner's troop as well as handing it to the dialogue, and the two
    // must agree.
    EXPECT_EQ(m.conversation_troop, troop);
    EXPECT_EQ(m.conversation_end_agent, -1) << "used once";
}

}  // namespace
}  // namespace zyn::windows
