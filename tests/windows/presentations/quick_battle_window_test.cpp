// The quick battle window: it runs the module's battle designer over the
// "load_window" background, and when the designer's time is up answers the
// game's top pending-screen request: none ends the game and returns to the
// main menu (through the loading window's main menu scene when the
// configuration has one), a battle goes to game flow, a presentation
// restarts in place, a game menu opens it, anything else waits.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "config/application_settings.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "ui/widget_container.h"
#include "ui/window_stack/presentation.h"
#include "ui/window_stack/window_stack.h"
#include "windows/presentations/presentation_windows_fixture.h"
#include "windows/presentations/quick_battle_window.h"

namespace zyn::windows {

namespace {

constexpr int32_t kMainMenu = 4;
constexpr int32_t kLoading = 3;
constexpr int32_t kQuickBattleGameMenu = 18;
constexpr int32_t kNotes = 21;
constexpr int32_t kQuickBattle = 29;
// Not a window id but a next_window value: it leaves the choice of the window to game flow.
constexpr int32_t kQuickBattleFlowDecides = ui::kNextWindowByGameFlow;

// Adds to the shared fixture the one mesh the quick battle window shows. The test owns that mesh
// although it sits in the resource manager's list, so it has to come out of the list before it is
// deleted.
class QuickBattleWindowTest : public PresentationWindowsTest {
protected:
    void SetUp() override
    {
        PresentationWindowsTest::SetUp();
        auto background = std::make_unique<resources::Mesh>();
        background->name = core::EngineString("load_window");
        m_background = background.get();
        resources::resource_manager().meshes.push_back(background.release());
    }
    void TearDown() override
    {
        // The windows go first, because the quick battle root points at the mesh that is deleted
        // below.
        PresentationWindowsTest::TearDown();
        std::vector<resources::Mesh*>& meshes = resources::resource_manager().meshes;
        meshes.erase(std::remove(meshes.begin(), meshes.end(), m_background), meshes.end());
        delete m_background;
    }

    // The cast is to a reference, so a slot holding another kind of window throws std::bad_cast
    // instead of handing back null.
    QuickBattleWindow& window()
    {
        return dynamic_cast<QuickBattleWindow&>(*ui::window_stack().window(ui::WindowId::quick_battle));
    }
    // Open on the designer (the second record), its time then up.
    QuickBattleWindow& open_until_the_designer_ends()
    {
        read_presentations({"prsnt_other", "prsnt_game_custom_battle_designer"});
        harness.switch_to(ui::WindowId::quick_battle);
        // Opening the designer has already run its load trigger, so both records are emptied here;
        // what a test finds in them afterwards comes from the frames it runs itself.
        openings.clear();
        m_executor.trace.clear();
        window().presentation.duration = 0.0f;
        return window();
    }

private:
    resources::Mesh* m_background = nullptr;
};

TEST_F(QuickBattleWindowTest, ItRunsTheDesignerOverTheLoadWindowBackground)
{
    struct Case {
        const char* what;
        std::vector<std::string> presentations;
        int32_t running;
    };
    // The expected kind is the designer's place among the records: second of two gives 1. A module
    // without it gives -1 and no running presentation, yet the window must still open with its
    // root and background.
    const Case cases[] = {
        {"the module's designer", {"prsnt_other", "prsnt_game_custom_battle_designer"}, 1},
        {"a module without one", {"prsnt_other"}, -1},
    };
    for (const Case& c : cases) {
        read_presentations(c.presentations);
        harness.switch_to(ui::WindowId::quick_battle);
        QuickBattleWindow& quick = window();
        ASSERT_NE(quick.root, nullptr) << c.what;
        EXPECT_EQ(quick.root->name, "quick_battle") << c.what;
        EXPECT_EQ(quick.presentation.kind_id, c.running) << c.what;
        EXPECT_EQ(ui::running_presentation(), c.running < 0 ? nullptr : &quick.presentation) << c.what;
        ASSERT_NE(quick.root->meshes[0], nullptr) << c.what;
        EXPECT_EQ(quick.root->meshes[0]->name, "load_window") << c.what;
    }
}

TEST_F(QuickBattleWindowTest, WithNothingPendingTheGameEndsAndTheMainMenuOpens)
{
    struct Case {
        const char* what;
        bool main_menu_scene;
        Opening opened;
    };
    const Case cases[] = {
        {"straight to the main menu", false, {kMainMenu, 0, 0, 0}},
        {"through the loading window, which builds the menu scene", true, {kLoading, 5, 0, 0}},
    };
    for (const Case& c : cases) {
        config::settings::general.bMainMenuScene = c.main_menu_scene;
        // The first case uses the game made by the set-up and ends with none, so the second has to
        // make its own.
        if (!campaign::game())
            campaign::set_game(std::make_unique<campaign::Game>());
        // A mark left in a window that takes no part in the test: finding 0 there afterwards shows
        // that the reset reached the other windows too.
        ui::window_stack().window(ui::WindowId::party)->mode = 3;
        open_until_the_designer_ends();
        harness.frame(0.05f);
        EXPECT_EQ(campaign::game(), nullptr) << c.what << ": the campaign game is gone";
        EXPECT_EQ(ui::window_stack().window(ui::WindowId::party)->mode, 0) << c.what << ": the windows were reset";
        EXPECT_EQ(openings, std::vector<Opening>{c.opened}) << c.what;
        if (c.main_menu_scene) {
            EXPECT_EQ(ui::window_stack().get_window()->stage, 0) << c.what;
        }
        ui::window_stack().reset_windows();
    }
}

// Each case puts the request under test on top of one of kind 2. When the window answers it, the
// whole pending list ends empty, the 2 included; when it waits, both requests stay.
TEST_F(QuickBattleWindowTest, ItsEndAnswersThePendingRequest)
{
    struct Case {
        const char* what;
        int32_t kind;
        int32_t next_window;
        std::vector<Opening> opened;
        std::vector<int32_t> pending_after;
        uint32_t requests_after;
    };
    // The two game menu cases differ in next_window. With 6 the menu opens directly, with a
    // next_window of 0, and game flow's 0x2 stays untouched. With the game flow value the notes
    // request is served instead: window 21 opens and no bit is left.
    const Case cases[] = {
        // Game flow serves the request below (0x2: nothing of its own, so
        // the game menu) and keeps the battle bit for its next call.
        {"a battle", 13, 6, {{kQuickBattleGameMenu, 0, 0, kQuickBattleFlowDecides}}, {}, campaign::kRequestBattle},
        {"the game menu", 18, 6, {{kQuickBattleGameMenu, 0, 0, 0}}, {}, 0x2},
        {"the game menu when game flow decides",
         18,
         kQuickBattleFlowDecides,
         {{kNotes, 0, 0, kQuickBattleFlowDecides}},
         {},
         0},
        {"a request it waits out", 5, 6, {}, {2, 5}, 0x2},
        {"a request past its table", 19, 6, {}, {2, 19}, 0x2},
    };
    for (const Case& c : cases) {
        QuickBattleWindow& quick = open_until_the_designer_ends();
        quick.next_window = c.next_window;
        campaign::Game& game = *campaign::game();
        // Raised beforehand, so that the 0 expected for kind 18 shows the window lowered it.
        game.quick_battle_flag = 1;
        push_pending(2);
        push_pending(c.kind);
        // Game flow answers 0x2 with the game menu, the same window kind 18 opens by itself.
        // Asking for the notes makes the two paths end in different windows.
        campaign::game_flow().requests = c.next_window == kQuickBattleFlowDecides ? campaign::kRequestNotes : 0x2;
        harness.frame(0.05f);
        EXPECT_EQ(openings, c.opened) << c.what;
        EXPECT_EQ(pending_kinds(), c.pending_after) << c.what;
        EXPECT_EQ(campaign::game_flow().requests, c.requests_after) << c.what;
        EXPECT_EQ(ui::running_presentation(), nullptr) << c.what << ": the designer stopped";
        if (c.kind == 18) {
            EXPECT_EQ(game.quick_battle_flag, 0) << c.what;
        }
        // Waiting leaves the window on top with its designer stopped, and a further frame must not
        // open anything either.
        if (c.opened.empty()) {
            EXPECT_TRUE(ui::window_stack().is_on_top(ui::WindowId::quick_battle)) << c.what;
            harness.frame(0.05f);
            EXPECT_TRUE(openings.empty()) << c.what << ": the next frame waits again";
        }
        game.screen_stack.clear();
        campaign::game_flow().requests = 0;
        ui::window_stack().switch_to(ui::WindowId::campaign_map);
        openings.clear();
        // An Opening includes next_window, so a value left by one case would show in the next: the
        // battle case leaves the game flow value in the game menu, where the case after it expects
        // 0.
        for (int32_t id = 0; id < ui::kWindowIdCount; ++id)
            ui::window_stack().window(id)->next_window = 0;
    }
}

TEST_F(QuickBattleWindowTest, APresentationRequestRestartsItInPlace)
{
    QuickBattleWindow& quick = open_until_the_designer_ends();
    // Kept for comparison: this slot holds the real window, which adds nothing to openings, so the
    // unchanged pointer is what tells a restart in place from a second opening.
    ui::WidgetContainer* root = quick.root;
    push_pending(15, 0);
    harness.frame(0.05f);
    EXPECT_TRUE(pending_kinds().empty());
    EXPECT_EQ(quick.mode, 0);
    EXPECT_EQ(quick.presentation.kind_id, 0);
    EXPECT_EQ(ui::running_presentation(), &quick.presentation);
    EXPECT_EQ(quick.root, root) << "the same root";
    // The designer's own load was cleared from the trace earlier, so this single 60 belongs to
    // record 0, the one the request's argument names.
    EXPECT_EQ(m_executor.trace, std::vector<int64_t>{60});
    EXPECT_TRUE(openings.empty());
    EXPECT_EQ(ui::window_stack().ids(), std::vector<int32_t>{kQuickBattle});
}

}  // namespace

}  // namespace zyn::windows
