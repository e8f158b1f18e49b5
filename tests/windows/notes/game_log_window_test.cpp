// The game log window: the campaign log's page (the last 100 entries, date
// and text), the recent messages in its other mode, the page buttons, the
// notes it opens on a list or a link, and the return.

#include "windows/notes/game_log_window.h"

#include <gtest/gtest.h>

#include <string>

#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/link_text_widget.h"
#include "ui/widget_container.h"
#include "ui/widgets/scroll_panel.h"
#include "windows/notes/notes_fixture.h"

namespace zyn::windows {

namespace {

// A log of entries 1..n as scripts write it: "<date>|<colour>|<text>" joined by '|'.
std::string game_log_of(int32_t entries)
{
    // Two entries give "Day 1|16777215|Entry 1|Day 2|16777215|Entry 2". Fields and entries share
    // the same separator, so a reader has to count in threes. Zero entries give an empty string.
    std::string log;
    for (int32_t i = 1; i <= entries; ++i)
        log += (log.empty() ? "" : "|") + std::string("Day ") + std::to_string(i) + "|16777215|Entry " +
               std::to_string(i);
    return log;
}

// The page expected for entries first to last: a tab between date and text, the colour left out,
// and a line feed between lines but none after the last.
std::string page_lines(int32_t first, int32_t last)
{
    std::string page;
    for (int32_t i = first; i <= last; ++i)
        page += (page.empty() ? "" : "\n") + std::string("Day ") + std::to_string(i) + "\tEntry " + std::to_string(i);
    return page;
}

TEST(GameLogPageTextTest, ThePageShowsTheLastHundredEntriesDateAndText)
{
    // The cases surround the limit of 100: a log of 120 entries loses its oldest 20, so the page
    // runs from 21 to 120 with the oldest line on top.
    const struct {
        int32_t entries;
        std::string page;
    } cases[] = {
        {0, ""},
        {1, "Day 1\tEntry 1"},
        {100, page_lines(1, 100)},
        {120, page_lines(21, 120)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(game_log_page_text(core::EngineString(game_log_of(c.entries).c_str())).c_str()), c.page)
            << c.entries << " entries";
    }
    EXPECT_EQ(std::string(game_log_page_text(core::EngineString("-1")).c_str()), "") << "a savegame's empty log";
    EXPECT_EQ(std::string(game_log_page_text(core::EngineString("Day 1|0")).c_str()), "") << "two fields are no entry";
}

class GameLogWindowTest : public NotesTest {
protected:
    // Mode and next window are set before the switch, because the window builds its page and
    // buttons when it opens.
    GameLogWindow& open_log(int32_t log_mode)
    {
        GameLogWindow& window = game_log_window();
        window.mode = log_mode;
        window.next_window = kNotesTestMap;
        harness.switch_to(ui::WindowId::game_log);
        harness.frame();
        return window;
    }
};

TEST_F(GameLogWindowTest, TheLogPageOrTheRecentMessagesByMode)
{
    game().log_text = game_log_of(120).c_str();
    GameLogWindow& window = open_log(kGameLogMode);
    EXPECT_EQ(text_of(window.log_text), page_lines(21, 120));
    EXPECT_EQ(window.game_log_button->get_int_value(), 1);
    EXPECT_FALSE(usable(window.game_log_button));
    EXPECT_TRUE(usable(window.recent_messages_button));
    EXPECT_TRUE(ui::ui_manager().hide_messages) << "the fading lines stay off the page";
    EXPECT_EQ(window.clear_button, nullptr);
    EXPECT_EQ(window.background_check, nullptr);

    // Posted while the log page is showing, so the messages can appear only once the other mode
    // rebuilds the text.
    ui::ui_manager().display_message(core::EngineString("First"), 0xFFFFFFFF);
    ui::ui_manager().display_message(core::EngineString("Second"), 0xFFFF0000);
    click(window.recent_messages_button);
    EXPECT_EQ(window.mode, 0);
    const std::string recent = text_of(window.log_text);
    EXPECT_NE(recent.find("First"), std::string::npos) << recent;
    // Older messages stand above newer ones. The last letter of "Second" then has to be the last
    // character of the whole page.
    EXPECT_LT(recent.find("First"), recent.find("Second")) << recent;
    EXPECT_EQ(recent.back(), 'd') << "no line feed ends the page";
    EXPECT_FALSE(usable(window.recent_messages_button));
    click(window.game_log_button);
    EXPECT_EQ(window.mode, kGameLogMode);
    EXPECT_EQ(text_of(window.log_text), page_lines(21, 120));
}

TEST_F(GameLogWindowTest, AnEmptyLogShowsAnEmptyPageInASmallPanel)
{
    game().log_text.clear();
    GameLogWindow& window = open_log(kGameLogMode);
    EXPECT_EQ(text_of(window.log_text), "");
    ASSERT_NE(window.scroll_panel, nullptr);
    EXPECT_LT(window.scroll_panel->extent_max.y, 0.1f);
}

TEST_F(GameLogWindowTest, TheListButtonsAndALinkOpenTheNotes)
{
    const struct {
        const char* what;
        ui::ImageButton* GameLogWindow::*button;
        int32_t kind;
    } cases[] = {
        {"troops", &GameLogWindow::troops_button, kNotePageTroop},
        {"locations", &GameLogWindow::locations_button, kNotePageParty},
        {"factions", &GameLogWindow::factions_button, kNotePageFaction},
        {"quests", &GameLogWindow::quests_button, kNotePageQuest},
        {"info pages", &GameLogWindow::info_pages_button, kNotePageInfo},
    };
    // The window is opened again for each button, since the click before has left it for the
    // notes. Every list starts at entry 0, and the notes inherit the log's next window, so
    // returning from them leads to the map and not back to the log.
    for (const auto& c : cases) {
        GameLogWindow& window = open_log(kGameLogMode);
        click(window.*c.button);
        EXPECT_EQ(ui::window_stack().ids().back(), ui::window_slot(ui::WindowId::notes)) << c.what;
        EXPECT_EQ(notes_window().current_kind, c.kind) << c.what;
        EXPECT_EQ(notes_window().current_id, 0) << c.what;
        EXPECT_EQ(notes_window().next_window, kNotesTestMap) << c.what;
    }
    note(kNotePageParty, 1, 0, "A river town.");
    GameLogWindow& window = open_log(kGameLogMode);
    // Sets the clicked link and raises the event directly, because finding the link's place in the
    // laid-out text would tie the test to the layout. The window acts on it in update(), and the
    // frame after that shows the notes.
    window.log_text->clicked_kind = kNotePageParty;
    window.log_text->clicked_id = 1;
    window.log_text->raise_event(ui::kEventActivated);
    window.update(0.0f);
    harness.frame();
    EXPECT_EQ(notes_window().current_kind, kNotePageParty);
    EXPECT_EQ(notes_window().current_id, 1);
    EXPECT_EQ(text_of(notes_window().page_text), "A river town.");
}

TEST_F(GameLogWindowTest, ReturnGoesBackAndInAMultiplayerGameTheMessagesCanBeCleared)
{
    GameLogWindow& window = open_log(kGameLogMode);
    click(window.return_button);
    EXPECT_EQ(opened.back(), kNotesTestMap);

    // Has to be set before the window opens, as that is when it decides between the campaign
    // buttons and the clear button with the background check.
    core::game_context().network_mode = core::NetworkMode::client;
    ui::ui_manager().display_message(core::EngineString("Hello"), 0xFFFFFFFF);
    GameLogWindow& shared = open_log(0);
    EXPECT_EQ(shared.game_log_button, nullptr) << "no campaign pages in a multiplayer game";
    ASSERT_NE(shared.clear_button, nullptr);
    ASSERT_NE(shared.background_check, nullptr);
    EXPECT_NE(text_of(shared.log_text).find("Hello"), std::string::npos);
    // Clearing must empty the manager's message log as well as the visible page; otherwise the old
    // lines would return at the next opening.
    click(shared.clear_button);
    EXPECT_TRUE(ui::ui_manager().get_message_log().empty());
    EXPECT_EQ(text_of(game_log_window().log_text), "");

    // Its background switch: off, the page is a plain black quad.
    ASSERT_NE(game_log_window().background_check, nullptr);
    EXPECT_EQ(game_log_window().background_check->get_int_value(), 1);
    // The window is opened again because the setting is read while it is being built.
    config::settings::general.bEnableLogWindowBackground = false;
    open_log(0);
    ASSERT_NE(game_log_window().root->mesh(0), nullptr);
    EXPECT_EQ(game_log_window().background_check->get_int_value(), 0);
    // The context is shared by the whole test program, so the mode goes back to single player for
    // the tests that follow.
    core::game_context().network_mode = core::NetworkMode::single_player;
}

}  // namespace

}  // namespace zyn::windows
