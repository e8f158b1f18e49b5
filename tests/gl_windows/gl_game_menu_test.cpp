// The Sample's game menus and conversation drawn by the renderer on the
// OpenGL device (EGL offscreen) through the real window stack, with the
// Sample's layout variables and languages and one-colour quads for the
// meshes: the encounter and town menus with their texts and option buttons,
// and the conversation's greeting with the player's two answers, then the
// partner's answer after a click on the first. Each frame is saved as a
// PNG in the test's game folder, and also into the folder ZYN2_UI_PICTURES
// names when it is set, to look at.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campaign/dialogue/dialogue_state.h"
#include "campaign/game.h"
#include "campaign/menus/game_menu.h"
#include "config/game_variables.h"
#include "core/files/key_value_text.h"
#include "core/text/language_table.h"
#include "gl_ui/gl_ui_fixture.h"
#include "gl_windows/gl_window_pixels.h"
#include "gl_windows/gl_sample_screen_data.h"
#include "graphics/graphics_manager.h"
#include "input/input_state.h"
#include "platform/input/input_queue.h"
#include "script/loading/module_record_files.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/widgets/image_button.h"
#include "ui/window_stack/window_stack.h"
#include "windows/conversation/conversation_window.h"
#include "windows/menus/menu_window.h"

namespace zyn::windows {

namespace {

// The fixture loads the Sample's menus, dialogue sentences and troops into process-wide state,
// creates a game and registers the two windows under test. A test first chooses the menu or the
// dialogue in the campaign state, then switches the window stack to the window that shows it. Each
// call of frame() advances the interface and returns the pixels it drew, which are checked
// together with the texts held by the widgets. As nearly all of this state is global, TearDown has
// to undo what SetUp did before the next test starts.
constexpr uint32_t kMenuScreenWidth = 800;
constexpr uint32_t kMenuScreenHeight = 600;
constexpr uint32_t kMenuBackground = 0xFF3A3226;
constexpr uint32_t kMenuButtonColor = 0xFF5A4A30;
constexpr float kMenuFrameSeconds = 0.02f;

// Sizes are in UI units, where the screen is 1 wide and 0.75 high, so the menu's and the
// conversation's backgrounds fill it. The pixel checks count what differs from these two colours,
// so a colour changed here must change in the checks too; the conversation test repeats 0xFF2A3440
// as a literal.
constexpr ui::UiQuad kMenuUiQuads[] = {
    {"meeting_window", 1.0f, 0.75f, kMenuBackground}, {"conversation_window", 1.0f, 0.75f, 0xFF2A3440},
    {"dlg_button", 0.6f, 0.04f, kMenuButtonColor},    {"dlg_button_down", 0.6f, 0.04f, 0xFF302818},
    {"message_window", 1.0f, 1.0f, 0xFF8A7048},       {"track", 0.01f, 0.01f, 0xFF606060},
};

class GlGameMenuTest : public ui::GlUiTest {
protected:
    GlGameMenuTest()
    {
        screen_width = kMenuScreenWidth;
        screen_height = kMenuScreenHeight;
    }
    void SetUp() override
    {
        GlUiTest::SetUp();
        // A skip or a fatal failure in the base SetUp leaves only that function, so it has to be
        // asked for here before anything uses the device.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_sample_screen.load(source_game_folder()));
        const std::string sample = source_game_folder() + "/Modules/Sample/";
        const std::string description = ui::ui_quads_description(kMenuUiQuads);
        load_meshes_for_drawing(description.c_str(), "game_menu_test_ui.brf");
        draw_as_the_game_does();
        // The input queue outlives a test, so events left in it are dropped before the input state
        // is tied to it.
        platform::main_window_input().clear();
        input::input_state().init(platform::main_window_input());
        // The counts are those of the Sample's own data: a menu or sentence added to the module
        // fails here until the number follows.
        ASSERT_EQ(campaign::load_game_menus(core::EngineString(sample.c_str())), 5);
        ASSERT_EQ(campaign::load_dialogue_sentences(core::EngineString(sample.c_str())), 5);
        script::load_troops_file(core::EngineString(sample.c_str()), core::EngineString("troops.txt"));
        campaign::set_game(std::make_unique<campaign::Game>());
        ui::WindowStack& stack = ui::window_stack();
        stack.register_window(ui::WindowId::game_menu, std::make_unique<MenuWindow>());
        stack.register_window(ui::WindowId::conversation, std::make_unique<ConversationWindow>());
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when an assertion in SetUp failed, so the cleanup may
        // begin from a half-built state. Only a skipped test, which set up nothing here, leaves it
        // out.
        if (!IsSkipped()) {
            ui::WindowStack& stack = ui::window_stack();
            while (!stack.ids().empty())
                stack.pop();
            stack.delete_game_windows();
            ui::ui_manager().reset();
            input::input_state().release_devices();
            platform::main_window_input().clear();
            campaign::set_game(nullptr);
            campaign::clear_game_menus();
            campaign::dialogue_state().clear_sentences();
            script::clear_troops();
            m_sample_screen.restore();
        }
        GlUiTest::TearDown();
    }

    std::vector<uint32_t> frame(const char* picture)
    {
        // Input is polled before the top window updates, so the window reacts to a queued event in
        // the same frame, and the picture drawn last already shows the result.
        ui::ui_manager().update(kMenuFrameSeconds);
        input::input_state().poll(kMenuFrameSeconds);
        ui::window_stack().update_top_window(kMenuFrameSeconds);
        return draw_ui_picture(picture);
    }
    void click(const ui::Widget& widget, const char* picture)
    {
        // The extents are offsets from the widget's position, so their mean gives its centre. UI y
        // grows upwards to 0.75 while the cursor's y grows downwards in pixels: the point (0.25,
        // 0.1875) becomes the cursor position (200, 450).
        const core::Vec2 point = widget.position + (widget.extent_min + widget.extent_max) * 0.5f;
        graphics::ScreenState& screen = graphics::graphics_manager().screen;
        screen.cursor_x = static_cast<int32_t>(point.x * kMenuScreenWidth);
        screen.cursor_y = static_cast<int32_t>((1.0f - point.y / 0.75f) * kMenuScreenHeight);
        frame(picture);
        // The press and the release go through separate frames, after one that only moves the
        // cursor, so the button sees the pointer arrive, the press and the release in turn.
        platform::main_window_input().push_mouse_button(0, true);
        frame(picture);
        platform::main_window_input().push_mouse_button(0, false);
        frame(picture);
    }
    static uint32_t pixel(const std::vector<uint32_t>& pixels, core::Vec2 at)
    {
        return test_support::ui_pixel(pixels, kMenuScreenWidth, kMenuScreenHeight, at);
    }
    static int pixels_unlike(const std::vector<uint32_t>& pixels, core::Vec2 min, core::Vec2 max, uint32_t color)
    {
        // The tests pass the background as the colour, so the count tells how much was drawn over
        // it.
        return test_support::ui_pixels_unlike(pixels, kMenuScreenWidth, kMenuScreenHeight, min, max, color);
    }
    static std::vector<std::string> shown_options(const MenuWindow& menu)
    {
        std::vector<std::string> texts;
        // Empty entries and hidden buttons are passed over and the array's order is kept, so
        // comparing the result with a list also catches an extra, missing or misplaced option.
        for (const ui::ImageButton* button : menu.option_buttons) {
            if (button && (button->state & ui::Widget::kHiddenState) == 0)
                texts.emplace_back(button->text.c_str());
        }
        return texts;
    }

private:
    test_support::SampleScreenData m_sample_screen;
};

TEST_F(GlGameMenuTest, TheSamplesEncounterAndTownMenusShowTheirTextsAndOptions)
{
    struct Case {
        const char* menu;
        const char* picture;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        // Shown without a campaign's script state, where the loot's
        // condition does not hide its option.
        {"mnu_sample_encounter", "menu_encounter", {"Fight.", "Leave.", "Take the loot."}},
        {"mnu_sample_town",
         "menu_town",
         {"Walk around.", "Trade with the merchants.", "Recruit volunteers.", "Talk to the caravan master.", "Leave."}},
    };
    for (const Case& c : cases) {
        // The menu's id goes into the game's state before the switch, and both cases run through
        // the same registered window.
        campaign::game()->window_state = campaign::find_game_menu_id(core::EngineString(c.menu));
        ui::window_stack().switch_to(ui::WindowId::game_menu);
        const std::vector<uint32_t> shown = frame(c.picture);
        const MenuWindow& menu = *dynamic_cast<MenuWindow*>(ui::window_stack().window(ui::WindowId::game_menu));
        EXPECT_EQ(shown_options(menu), c.options) << c.menu;
        // The rectangle is the band at the top of the screen, about 520 by 112 pixels, of which
        // more than 200 must differ from the background.
        EXPECT_GT(pixels_unlike(shown, core::Vec2(0.01f, 0.6f), core::Vec2(0.66f, 0.74f), kMenuBackground), 200)
            << c.menu << ": the menu's text shows at the top";
        const ui::ImageButton& first = *menu.option_buttons[0];
        EXPECT_GT(pixels_unlike(shown, first.position + first.extent_min, first.position + first.extent_max,
                                kMenuBackground),
                  30)
            << c.menu << ": the first option's text shows";
    }
}

TEST_F(GlGameMenuTest, TheSamplesConversationShowsItsLinesAndAnswers)
{
    // Troop 7 is the partner if the loaded troops have it, otherwise troop 0.
    campaign::dialogue_state().start(script::find_troop(7) ? 7 : 0, -1, -1, 0, true);
    ui::window_stack().switch_to(ui::WindowId::conversation);
    const std::vector<uint32_t> greeting = frame("conversation_greeting");
    ConversationWindow& window = *dynamic_cast<ConversationWindow*>(
        ui::window_stack().window(ui::WindowId::conversation));
    EXPECT_EQ(std::string(window.partner_text->text.c_str()), "Well met, traveller. What brings you to these roads?");
    // This one is fatal because the lines below dereference the first choice button.
    ASSERT_EQ(window.choice_count, 2);
    EXPECT_EQ(std::string(window.choice_buttons[0]->text.c_str()), "Have you seen any bandits nearby?");
    EXPECT_GT(pixels_unlike(greeting, window.partner_text->position,
                            window.partner_text->position + window.partner_text->extent_max, 0xFF2A3440),
              100)
        << "the greeting shows";
    click(*window.choice_buttons[0], "conversation_answer");
    // The pictures click() draws are discarded, so one more frame supplies the pixels for the
    // checks on the answer.
    const std::vector<uint32_t> answer = frame("conversation_answer");
    EXPECT_EQ(std::string(window.partner_text->text.c_str()),
              "They camp in the forest east of the river. Keep your sword close.");
    // The partner's answer leaves the player nothing to choose, so the hint to continue takes the
    // place of the answers.
    EXPECT_EQ(window.choice_count, 0);
    EXPECT_GT(pixels_unlike(answer, window.continue_hint->position,
                            window.continue_hint->position + window.continue_hint->extent_max, 0xFF2A3440),
              20)
        << "the hint to click on shows";
}

}  // namespace
}  // namespace zyn::windows
