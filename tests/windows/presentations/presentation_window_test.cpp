// The presentation window: it runs the presentation its mode names, leaves
// for its next window once the presentation's time is up (game flow decides
// at 100), starts a pending meeting, and opens the screen the game's top
// pending-screen request asks for, going where it would have gone.

#include <gtest/gtest.h>

#include <vector>

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "ui/widget_container.h"
#include "ui/window_stack/presentation.h"
#include "ui/window_stack/window_stack.h"
#include "windows/presentations/presentation_window.h"
#include "windows/presentations/presentation_windows_fixture.h"

namespace zyn::windows {

namespace {

constexpr int32_t kRequestTroop = 5;
constexpr int32_t kPresentationId = 22;
constexpr int32_t kGameMenu = 18;
constexpr int32_t kFlowDecides = ui::kNextWindowByGameFlow;

class PresentationWindowTest : public PresentationWindowsTest {
protected:
    // The window opened on the second of two presentations, going to the map when done.
    PresentationWindow& open_window()
    {
        read_presentations({"prsnt_first", "prsnt_second"});
        auto& window = dynamic_cast<PresentationWindow&>(*ui::window_stack().window(ui::WindowId::presentation));
        window.mode = 1;
        window.next_window = 6;
        harness.switch_to(ui::WindowId::presentation);
        openings.clear();
        m_executor.trace.clear();
        return window;
    }
};

TEST_F(PresentationWindowTest, ItRunsThePresentationItsModeNamesInTheRootPresentation)
{
    PresentationWindow& window = open_window();
    ASSERT_NE(window.root, nullptr);
    EXPECT_EQ(window.root->name, "presentation");
    EXPECT_EQ(window.presentation.kind_id, 1);
    EXPECT_EQ(ui::running_presentation(), &window.presentation);
    EXPECT_NE(harness.find_container("presentation_presentation"), nullptr) << "the presentation's own root inside";

    // Its time not up: nothing else happens frame after frame.
    harness.frame(0.05f);
    harness.frame(0.05f);
    EXPECT_TRUE(openings.empty());
    EXPECT_TRUE(ui::window_stack().is_on_top(ui::WindowId::presentation));
}

TEST_F(PresentationWindowTest, WhenItsTimeIsUpItGoesToItsNextWindowOrLetsGameFlowDecide)
{
    struct Case {
        const char* what;
        int32_t next_window;
        Opening opened;
    };
    const Case cases[] = {
        {"to the map", 6, {6, 0, 0, 0}},
        {"game flow with nothing pending opens the game menu", kFlowDecides, {kGameMenu, 0, 0, kFlowDecides}},
    };
    for (const Case& c : cases) {
        PresentationWindow& window = open_window();
        window.next_window = c.next_window;
        // A script set the duration to 0: the next frame leaves.
        window.presentation.duration = 0.0f;
        harness.frame(0.05f);
        EXPECT_EQ(openings, std::vector<Opening>{c.opened}) << c.what;
        EXPECT_EQ(ui::window_stack().ids(), std::vector<int32_t>{c.opened.id}) << c.what;
        EXPECT_EQ(ui::running_presentation(), nullptr) << c.what;
        window.presentation.duration = 1.0f;
    }
}

TEST_F(PresentationWindowTest, APendingScreenRequestOpensItsWindowGoingWhereThisOneWouldHave)
{
    struct Case {
        int32_t kind;
        Opening opened;
        std::vector<int32_t> pending_after;  // under the request: one of kind 2
        uint32_t requests_left = 0;
    };
    const Case cases[] = {
        {3, {7, 4, kRequestTroop, 6}, {}},
        {4, {7, 2, kRequestTroop, 6}, {}},
        {11, {11, 1, kRequestTroop, 6}, {}},
        {12, {11, 2, kRequestTroop, 6}, {}},
        {16, {21, 0, 0, 6}, {}},
        {18, {kGameMenu, 0, 0, 6}, {}},
        {19, {15, 0, 0, 6}, {}},
        {20, {13, 0, 0, 6}, {}},
        // Game flow serves the request below (0x2, nothing of its own: the
        // game menu) and keeps the bit this window set for its next call.
        {13, {kGameMenu, 0, 0, kFlowDecides}, {2}, campaign::kRequestBattle},
        {14, {kGameMenu, 0, 0, kFlowDecides}, {2}, campaign::kRequestConversationMission},
    };
    for (const Case& c : cases) {
        open_window();
        campaign::game()->request_troop = kRequestTroop;
        campaign::game_flow().requests = 0x2;
        push_pending(2);
        push_pending(c.kind);
        harness.frame(0.05f);
        EXPECT_EQ(openings, std::vector<Opening>{c.opened}) << "kind " << c.kind;
        EXPECT_EQ(pending_kinds(), c.pending_after) << "kind " << c.kind;
        if (c.requests_left != 0) {
            EXPECT_EQ(campaign::game_flow().requests, c.requests_left) << "kind " << c.kind;
        }
        campaign::game()->screen_stack.clear();
        campaign::game_flow().requests = 0;
        ui::window_stack().window(c.opened.id)->mode = 0;
        ui::window_stack().window(c.opened.id)->subject = 0;
    }
}

TEST_F(PresentationWindowTest, APresentationRequestReopensTheWindowWithThatPresentation)
{
    PresentationWindow& window = open_window();
    push_pending(15, 0);
    harness.frame(0.05f);
    EXPECT_TRUE(pending_kinds().empty());
    EXPECT_EQ(ui::window_stack().ids(), std::vector<int32_t>{kPresentationId});
    EXPECT_EQ(window.mode, 0);
    EXPECT_EQ(window.presentation.kind_id, 0);
    EXPECT_EQ(window.next_window, 6) << "it still goes where it would have gone";
    EXPECT_EQ(m_executor.trace, std::vector<int64_t>{60}) << "the new presentation was loaded";
}

TEST_F(PresentationWindowTest, OtherRequestsAreLeftAlone)
{
    open_window();
    for (const int32_t kind : {1, 2, 5, 17, 21}) {
        push_pending(kind);
        harness.frame(0.05f);
        EXPECT_TRUE(openings.empty()) << "kind " << kind;
        EXPECT_EQ(pending_kinds(), std::vector<int32_t>{kind}) << "kind " << kind;
        campaign::game()->screen_stack.clear();
    }
    EXPECT_TRUE(ui::window_stack().is_on_top(ui::WindowId::presentation));
}

TEST_F(PresentationWindowTest, APendingMeetingOpensTheConversationThatReturnsHere)
{
    open_window();
    campaign::Game& game = *campaign::game();
    game.pending_meeting_other = 1;
    harness.frame(0.05f);
    EXPECT_EQ(game.pending_meeting_other, 0);
    EXPECT_EQ(openings, (std::vector<Opening>{{12, 0, 0, kPresentationId}}));
    EXPECT_TRUE(ui::window_stack().is_on_top(ui::WindowId::conversation));
}

TEST_F(PresentationWindowTest, AClickOnAnOverlayReachesThePresentationsScripts)
{
    PresentationWindow& window = open_window();
    ASSERT_EQ(add_middle_button(window.presentation), 0);
    harness.click(kButtonCentre);
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{62, 0}));
}

}  // namespace

}  // namespace zyn::windows
