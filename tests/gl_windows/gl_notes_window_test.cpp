// The notes and game log windows drawn by the renderer on the OpenGL device
// (EGL offscreen) through the real window stack, with the Sample's layout
// variables and English texts and one-colour quads for the meshes: a
// click on the drawn link of a quest's note opens the linked town's page,
// and a game log of 120 entries shows its newest at the bottom of its
// panel. Each frame is saved as a PNG in the test's game folder, and also
// into the folder ZYN2_UI_PICTURES names when it is set, to look at.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/quests/quest.h"
#include "gl_ui/gl_ui_fixture.h"
#include "gl_windows/gl_sample_screen_data.h"
#include "graphics/graphics_manager.h"
#include "input/input_state.h"
#include "platform/input/input_queue.h"
#include "ui/manager/ui_manager.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/link_text_widget.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/window_stack/window_stack.h"
#include "windows/notes/game_log_window.h"
#include "windows/notes/note_pages.h"
#include "windows/notes/notes_window.h"

namespace zyn::windows {

namespace {

// Fills a small game by hand, drives the two windows through the same update, input and draw steps
// frame by frame, and judges them both by their widgets' fields and by the pixels that come back.
// SetUp puts quests, parties and windows into process-wide objects, so TearDown has to take them
// out again for the next test. A test picks the page or the log text in the game first, then
// switches to the window, then draws at least one frame before it looks at widgets or pixels.
constexpr uint32_t kNotesScreenWidth = 800;
constexpr uint32_t kNotesScreenHeight = 600;
// Serves both as the colour of the two window quads and as the reference text_pixels measures
// against, so drawn text stands out by its distance from it.
constexpr uint32_t kNotesParchment = 0xFFD8C8A0;
constexpr float kNotesFrameSeconds = 0.02f;

// Sizes are in UI space, where the screen is 1.0 wide and 0.75 high: the two window quads cover
// all of it, and a short button of 0.216 by 0.072 comes to about 173 by 58 pixels.
constexpr ui::UiQuad kNotesUiQuads[] = {
    {"note_window", 1.0f, 0.75f, kNotesParchment},
    {"game_log_window", 1.0f, 0.75f, kNotesParchment},
    {"short_button", 0.216f, 0.072f, 0xFFC8A878},
    {"short_button_down", 0.216f, 0.072f, 0xFF9A7A4C},
    {"longer_button", 0.6984f, 0.072f, 0xFFC8A878},
    {"longer_button_down", 0.6984f, 0.072f, 0xFF9A7A4C},
    {"track", 0.01f, 0.01f, 0xFF606060},
};

class GlNotesWindowTest : public ui::GlUiTest {
protected:
    GlNotesWindowTest()
    {
        screen_width = kNotesScreenWidth;
        screen_height = kNotesScreenHeight;
    }
    void SetUp() override
    {
        GlUiTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be asked for here before anything is loaded or drawn.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_sample_screen.load(source_game_folder()));
        const std::string description = ui::ui_quads_description(kNotesUiQuads);
        load_meshes_for_drawing(description.c_str(), "notes_test_ui.brf");
        draw_as_the_game_does();
        platform::main_window_input().clear();
        input::input_state().init(platform::main_window_input());
        campaign::set_game(std::make_unique<campaign::Game>());
        campaign::Game& game = *campaign::game();
        for (const char* name : {"Deliver a Letter", "Clear the Road"}) {
            campaign::Quest& quest = game.quests.emplace_back();
            quest.name = quest.display_name = name;
            quest.string_slots.flag = true;
        }
        // The markup carries the target of the link: p gives the party page kind and 1 the party's
        // id, which the click test reads back from the text's spans.
        game.quests[0].string_slots.strings[0] = "The letter is for the council of <p=1>Westmarch</>.";
        // The order of creation matters: the ids run from 0, so Westmarch becomes party 1, the one
        // the link names.
        for (const char* name : {"Eastford", "Westmarch"}) {
            campaign::Party& party = *game.get_party(game.parties.create_party());
            party.name = name;
            party.string_slots.flag = true;
        }
        game.get_party(1)->string_slots.strings[0] = "A walled town on the western road.";
        ui::WindowStack& stack = ui::window_stack();
        stack.register_window(ui::WindowId::notes, std::make_unique<NotesWindow>());
        stack.register_window(ui::WindowId::game_log, std::make_unique<GameLogWindow>());
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown after a skipped SetUp too, and then none of these objects were
        // set up.
        if (!IsSkipped()) {
            ui::WindowStack& stack = ui::window_stack();
            // The stack is emptied while the windows and the game still exist; the windows are
            // deleted next and the game goes after them.
            while (!stack.ids().empty())
                stack.pop();
            stack.delete_game_windows();
            ui::ui_manager().reset();
            input::input_state().release_devices();
            platform::main_window_input().clear();
            campaign::set_game(nullptr);
            m_sample_screen.restore();
        }
        GlUiTest::TearDown();
    }

    // Advances everything by one step of 0.02 seconds. Input is polled before the top window's
    // update, so an event queued ahead of the call has been read by the time the window runs.
    std::vector<uint32_t> frame(const char* picture)
    {
        ui::ui_manager().update(kNotesFrameSeconds);
        input::input_state().poll(kNotesFrameSeconds);
        ui::window_stack().update_top_window(kNotesFrameSeconds);
        return draw_ui_picture(picture);
    }
    // Takes three frames: one with the cursor moved, one with the button down and one with it up,
    // so that press and release are polled separately.
    void click_at(core::Vec2 point, const char* picture)
    {
        graphics::ScreenState& screen = graphics::graphics_manager().screen;
        screen.cursor_x = static_cast<int32_t>(point.x * kNotesScreenWidth);
        // UI space counts y upwards from the bottom and the cursor counts rows downwards from the
        // top: a y of 0.375 gives (1 - 0.5) * 600 = row 300.
        screen.cursor_y = static_cast<int32_t>((1.0f - point.y / 0.75f) * kNotesScreenHeight);
        frame(picture);
        platform::main_window_input().push_mouse_button(0, true);
        frame(picture);
        platform::main_window_input().push_mouse_button(0, false);
        frame(picture);
    }
    static NotesWindow& notes() { return *dynamic_cast<NotesWindow*>(ui::window_stack().window(ui::WindowId::notes)); }
    // Pixels darker than the parchment by far (text) in a box of UI space.
    static int text_pixels(const std::vector<uint32_t>& pixels, core::Vec2 min, core::Vec2 max)
    {
        int count = 0;
        // Both steps come to 0.00125, the size of one pixel in UI space, so the box is sampled
        // about once a pixel.
        for (float y = min.y; y < max.y; y += 0.75f / kNotesScreenHeight) {
            for (float x = min.x; x < max.x; x += 1.0f / kNotesScreenWidth) {
                const auto px = std::min<size_t>(static_cast<size_t>(x * kNotesScreenWidth), kNotesScreenWidth - 1);
                // A y of 0 would give row 600, one past the end, hence the clamp to 599; the
                // column is held to 799 in the same way.
                const auto py = std::min<size_t>(static_cast<size_t>((0.75f - y) / 0.75f * kNotesScreenHeight),
                                                 kNotesScreenHeight - 1);
                count += ui::channel_distance(pixels[py * kNotesScreenWidth + px], kNotesParchment) > 100;
            }
        }
        return count;
    }

private:
    // Loaded in SetUp and restored in TearDown, so the screen data it replaces lasts for one test.
    test_support::SampleScreenData m_sample_screen;
};

TEST_F(GlNotesWindowTest, ClickingTheDrawnLinkOfAQuestsNoteOpensTheTownsPage)
{
    campaign::game()->note_kind = kNotePageQuest;
    // Entry 0 is the quest whose note holds the link; kind and entry are set before the switch so
    // that the window opens on that page.
    campaign::game()->note_entry = 0;
    ui::window_stack().switch_to(ui::WindowId::notes);
    frame("notes_quest");
    ui::LinkTextWidget* page = notes().page_text;
    ASSERT_NE(page, nullptr);
    // Stops the test unless there is exactly one link, since the lines below read element 0 of the
    // span arrays.
    ASSERT_EQ(page->spans.paired_count(), 1) << "one link in the note: " << page->text.c_str();
    EXPECT_EQ(page->spans.kinds[0], kNotePageParty);
    EXPECT_EQ(page->spans.ids[0], 1);
    const ui::SpanPoint start = page->spans.starts[0];
    const ui::SpanPoint end = page->spans.ends[0];
    // Span points are relative to the page's position, so the middle between the link's start and
    // end is added to it to get a point on the screen.
    const core::Vec2 link = page->position + core::Vec2((start.x + end.x) * 0.5f, (start.y + end.y) * 0.5f);
    click_at(link, "notes_link_pressed");
    const std::vector<uint32_t> town = frame("notes_town");
    EXPECT_EQ(notes().current_kind, kNotePageParty);
    EXPECT_EQ(notes().current_id, 1);
    EXPECT_EQ(std::string(notes().page_title->text.c_str()), "Westmarch");
    EXPECT_FALSE(notes().back_button->is_disabled()) << "the quest is the way back";
    // The box is 440 by 48 pixels, about 21,000 samples, of which roughly one in a hundred must be
    // text.
    EXPECT_GT(text_pixels(town, core::Vec2(0.05f, 0.6f), core::Vec2(0.6f, 0.66f)), 200) << "the town's note is drawn";
}

TEST_F(GlNotesWindowTest, AGameLogOfAHundredAndTwentyEntriesShowsItsNewestAtTheBottom)
{
    std::string log;
    // Builds three fields an entry with a bar between all of them, as in Day 1|0|Entry 1|Day
    // 2|0|Entry 2; the empty check keeps a bar from leading the text.
    for (int32_t i = 1; i <= 120; ++i)
        log += (log.empty() ? "" : "|") + std::string("Day ") + std::to_string(i) + "|0|Entry " + std::to_string(i);
    campaign::game()->log_text = log.c_str();
    GameLogWindow& window = *dynamic_cast<GameLogWindow*>(ui::window_stack().window(ui::WindowId::game_log));
    window.mode = kGameLogMode;
    ui::window_stack().switch_to(ui::WindowId::game_log);
    const std::vector<uint32_t> pixels = frame("game_log_120");
    ASSERT_NE(window.scroll_panel, nullptr);
    EXPECT_FLOAT_EQ(window.scroll_panel->extent_max.y, 0.64f) << "the panel is as high as it gets";
    // This box is a strip 24 pixels high, rows 512 to 536 from the top, where the panel's last
    // lines lie.
    EXPECT_GT(text_pixels(pixels, core::Vec2(0.03f, 0.08f), core::Vec2(0.5f, 0.11f)), 100)
        << "lines at the bottom of the panel";
}

}  // namespace

}  // namespace zyn::windows
