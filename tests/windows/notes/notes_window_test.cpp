// The notes window through the real window stack and UI manager: the page
// it opens on, the category buttons, the links (the clicked span as the
// link text widget records it) with the back and forward path they make,
// the game log it opens, the map button of a location page and the return.

#include "windows/notes/notes_window.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/ui_flags.h"
#include "ui/widgets/link_text_widget.h"
#include "ui/widgets/scroll_panel.h"
#include "windows/notes/notes_fixture.h"

namespace zyn::windows {

namespace {

class NotesWindowTest : public NotesTest {
protected:
    // A click on a link of the text as the widget reports one: the link's
    // kind and id recorded and the widget's event raised (the drawn text's
    // links are clicked in tests/gl_windows/gl_notes_window_test.cpp).
    void click_link(ui::LinkTextWidget* text, int32_t kind, int32_t id)
    {
        ASSERT_NE(text, nullptr);
        text->clicked_kind = kind;
        text->clicked_id = id;
        text->raise_event(ui::kEventActivated);
        notes_window().update(0.0f);  // a frame's input step would start with no events
        harness.frame();
    }
    std::pair<int32_t, int32_t> shown() const { return {notes_window().current_kind, notes_window().current_id}; }
};

TEST_F(NotesWindowTest, ItOpensOnTheRequestedPageWithItsCategoryPressed)
{
    note(kNotePageQuest, 1, 0, "Bandits on the road.", 10);
    NotesWindow& window = open_notes(kNotePageQuest, 1);
    EXPECT_EQ(text_of(window.page_title), "Clear the Road");
    EXPECT_EQ(text_of(window.page_text), "Bandits on the road. (current)");
    EXPECT_EQ(text_of(window.list_title), "Quests");
    EXPECT_EQ(text_of(window.list_text), "Clear the Road");
    EXPECT_EQ(window.quests_button->get_int_value(), 1);
    EXPECT_FALSE(usable(window.quests_button));
    EXPECT_TRUE(usable(window.troops_button));
    EXPECT_FALSE(usable(window.back_button));
    EXPECT_FALSE(usable(window.forward_button));
    EXPECT_TRUE(window.map_button->is_hidden()) << "a quest page follows no party";
}

TEST_F(NotesWindowTest, ACategoryButtonListsItsKind)
{
    list(kNotePageTroop, kNotesTestCaptain);
    list(kNotePageTroop, kNotesTestBandit);
    NotesWindow& window = open_notes(kNotePageQuest, 0);
    click(window.troops_button);
    EXPECT_EQ(shown(), std::make_pair(kNotePageTroop, 0));
    EXPECT_EQ(text_of(window.list_text), "<trp=1>Bandit</>\n<trp=3>Captain</>");
    EXPECT_EQ(text_of(window.page_text), "Pick a name.") << "troop 0 is not listed";
    EXPECT_EQ(text_of(window.page_title), "");
    EXPECT_FALSE(usable(window.troops_button));
}

// From A three links (B, C, D) and Back shows C with Forward enabled; Back
// again shows B; Forward shows C; a category button forgets both paths.
TEST_F(NotesWindowTest, BackAndForwardWalkThePagesTheLinksVisited)
{
    for (const int32_t troop : {kNotesTestArcher, kNotesTestBandit, kNotesTestSecondArcher, kNotesTestCaptain})
        note(kNotePageTroop, troop, 0, "Seen.");
    NotesWindow& window = open_notes(kNotePageTroop, kNotesTestArcher);
    click_link(window.page_text, kNotePageTroop, kNotesTestBandit);
    click_link(window.page_text, kNotePageTroop, kNotesTestSecondArcher);
    click_link(window.list_text, kNotePageTroop, kNotesTestCaptain);
    EXPECT_EQ(shown(), std::make_pair(kNotePageTroop, kNotesTestCaptain));
    EXPECT_TRUE(usable(window.back_button));
    EXPECT_FALSE(usable(window.forward_button));

    click(window.back_button);
    EXPECT_EQ(shown(), std::make_pair(kNotePageTroop, kNotesTestSecondArcher));
    EXPECT_TRUE(usable(window.forward_button));
    click(window.back_button);
    EXPECT_EQ(shown(), std::make_pair(kNotePageTroop, kNotesTestBandit));
    click(window.forward_button);
    EXPECT_EQ(shown(), std::make_pair(kNotePageTroop, kNotesTestSecondArcher));
    EXPECT_EQ(window.back_history, (std::vector<NotesWindow::PageRef>{{kNotePageTroop, kNotesTestArcher},
                                                                      {kNotePageTroop, kNotesTestBandit}}));
    EXPECT_EQ(window.forward_history, (std::vector<NotesWindow::PageRef>{{kNotePageTroop, kNotesTestCaptain}}));

    // A new link forgets the way forward.
    click_link(window.page_text, kNotePageTroop, kNotesTestArcher);
    EXPECT_FALSE(usable(window.forward_button));
    // A link to the page shown adds nothing to the way back.
    const size_t back = window.back_history.size();
    click_link(window.page_text, kNotePageTroop, kNotesTestArcher);
    EXPECT_EQ(window.back_history.size(), back);

    click(window.quests_button);
    EXPECT_FALSE(usable(window.back_button));
    EXPECT_FALSE(usable(window.forward_button));
    EXPECT_TRUE(window.back_history.empty());
}

// The Sample's list panel: from y 0.16, 0.5 high. An empty list's panel is
// its 0.001 (the headless font lays out no height) at the panel's top edge.
TEST_F(NotesWindowTest, AnEmptyListsPanelShrinksFromBelowAndKeepsItsTopEdge)
{
    constexpr float kListTop = 0.16f + 0.5f;
    NotesWindow& window = open_notes(kNotePageTroop, 0);
    ASSERT_NE(window.list_panel, nullptr);
    EXPECT_NEAR(window.list_panel->extent_max.y, 0.001f, 1e-5f);
    EXPECT_NEAR(window.list_panel->relative_position.y + window.list_panel->extent_max.y, kListTop, 1e-4f);
    ASSERT_NE(window.page_panel, nullptr);
    EXPECT_NEAR(window.page_panel->relative_position.y + window.page_panel->extent_max.y, kListTop, 1e-4f);
}

TEST_F(NotesWindowTest, TheGameLogButtonsOpenTheLogInTheirModesReturningWhereTheNotesWould)
{
    const struct {
        const char* what;
        bool log;
        int32_t mode;
    } cases[] = {{"game log", true, kGameLogMode}, {"recent messages", false, 0}};
    for (const auto& c : cases) {
        NotesWindow& window = open_notes(kNotePageQuest, 0);
        game_log_window().mode = -5;
        click(c.log ? window.game_log_button : window.recent_messages_button);
        EXPECT_EQ(ui::window_stack().ids().back(), ui::window_slot(ui::WindowId::game_log)) << c.what;
        EXPECT_EQ(game_log_window().mode, c.mode) << c.what;
        EXPECT_EQ(game_log_window().next_window, kNotesTestMap) << c.what;
    }
}

TEST_F(NotesWindowTest, ALocationPageFromTheMapShowsTheMapButtonWhichFollowsTheParty)
{
    note(kNotePageParty, 1, 0, "A river town.");
    NotesWindow& window = open_notes(kNotePageParty, 1);
    ASSERT_TRUE(usable(window.map_button));
    click(window.map_button);
    EXPECT_EQ(game().map_flags.party, 1);
    EXPECT_EQ(game().map_flags.follow, 1);
    EXPECT_EQ(opened.back(), kNotesTestMap);

    // Opened from elsewhere (a game menu), or on a location without notes, no button.
    game().note_kind = kNotePageParty;
    game().note_entry = 1;
    notes_window().next_window = 18;
    harness.switch_to(ui::WindowId::notes);
    harness.frame();
    EXPECT_TRUE(notes_window().map_button->is_hidden());
    NotesWindow& blank = open_notes(kNotePageParty, 0);
    EXPECT_TRUE(blank.map_button->is_hidden());
}

TEST_F(NotesWindowTest, ReturnAndEscapeGoBackToTheWindowThatOpenedIt)
{
    NotesWindow& window = open_notes(kNotePageQuest, 0);
    click(window.return_button);
    EXPECT_EQ(opened.back(), kNotesTestMap);
    open_notes(kNotePageQuest, 0);
    opened.clear();
    harness.press_key(1);
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), kNotesTestMap);
}

}  // namespace

}  // namespace zyn::windows
