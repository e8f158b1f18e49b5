// The character and statistics windows drawn by the renderer on the OpenGL
// device (EGL offscreen) through the real window stack, with the Sample's
// troops, skills, layout variables and languages and one-colour quads for
// the meshes: the player's sheet in character creation with its hint in the
// name box, the same after a click on strength's drawn "+", and the
// statistics window's two buttons. Each frame is saved as a PNG in the
// test's game folder, and also into the folder ZYN2_UI_PICTURES names when
// it is set, to look at.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "config/campaign_settings.h"
#include "gl_ui/gl_ui_fixture.h"
#include "gl_windows/gl_window_pixels.h"
#include "gl_windows/gl_sample_screen_data.h"
#include "graphics/graphics_manager.h"
#include "input/input_state.h"
#include "platform/input/input_queue.h"
#include "script/loading/module_record_files.h"
#include "script/records/skill.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"
#include "ui/widgets/focus_widget.h"
#include "ui/widgets/image_button.h"
#include "ui/window_stack/window_stack.h"
#include "windows/character/character_window.h"
#include "windows/character/stats_window.h"
#include "windows/dialogs/message_window.h"
#include "windows/dialogs/selection_window.h"

namespace zyn::windows {

namespace {

constexpr uint32_t kCharacterScreenWidth = 800;
constexpr uint32_t kCharacterScreenHeight = 600;
constexpr uint32_t kCharacterParchment = 0xFFD8C8A4;
// Shared by the quad table and the assertion on the button, so the expected pixel follows the mesh
// if the colour changes.
constexpr uint32_t kCharacterPlusColour = 0xFF9A7A4C;
constexpr float kCharacterFrameSeconds = 0.02f;
constexpr int32_t kCharacterCaptain = 0;

// Each entry gives a mesh name, its width and height, and its one colour. The assertions tell
// widgets from their ground by these colours, so a window and what lies on it need clearly
// different values. The literals 0xFF2A2118 and 0xFFEFE4CC are repeated in the tests and must
// change with the table.
constexpr ui::UiQuad kCharacterUiQuads[] = {
    {"character_window", 1.0f, 0.75f, kCharacterParchment}, {"meeting_window", 1.0f, 0.75f, 0xFF2A2118},
    {"button1_up", 0.1f, 0.1f, kCharacterPlusColour},       {"button1_down", 0.1f, 0.1f, 0xFF6A4A24},
    {"button1_hl", 0.1f, 0.1f, 0x40FFFFFF, true},           {"party_button", 0.36f, 0.06f, 0xFFEFE4CC},
    {"party_button_down", 0.36f, 0.06f, 0xFFFAF4E4},        {"short_button", 0.216f, 0.072f, 0xFF9A7A4C},
    {"short_button_down", 0.216f, 0.072f, 0xFF6A4A24},      {"medium_button", 0.2664f, 0.072f, 0xFF9A7A4C},
    {"medium_button_down", 0.2664f, 0.072f, 0xFF6A4A24},    {"longer_button", 0.6984f, 0.072f, 0xFFB09060},
    {"longer_button_down", 0.6984f, 0.072f, 0xFF8A6A3C},    {"track", 0.01f, 0.01f, 0xFF606060},
    {"slidebar_new_light", 0.01f, 0.01f, 0xFF3A2A18},       {"slidebar_new_mid", 0.01f, 0.01f, 0xFF3A2A18},
    {"slidebar_new_dark", 0.01f, 0.01f, 0xFF3A2A18},        {"scrollbar_new_light", 0.01f, 0.01f, 0xFF8A6A3C},
    {"scrollbar_new_mid", 0.01f, 0.01f, 0xFF8A6A3C},        {"scrollbar_new_dark", 0.01f, 0.01f, 0xFF8A6A3C},
};

// Fixture that owns the saved copies of the globals it overwrites and offers the frame, click and
// pixel helpers.
class GlCharacterWindowTest : public ui::GlUiTest {
protected:
    // The size is set here because GlUiTest::SetUp is the first thing SetUp runs, and it must find
    // the size in place.
    GlCharacterWindowTest()
    {
        screen_width = kCharacterScreenWidth;
        screen_height = kCharacterScreenHeight;
    }
    void SetUp() override
    {
        GlUiTest::SetUp();
        // A skip or a fatal failure in the base only leaves the base's own function, so it has to
        // be tested here before anything is drawn or loaded.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_sample_screen.load(source_game_folder()));
        const std::string sample = source_game_folder() + "/Modules/Sample/";
        const std::string description = ui::ui_quads_description(kCharacterUiQuads);
        load_meshes_for_drawing(description.c_str(), "character_window_test_ui.brf");
        draw_as_the_game_does();
        // Drops events left in the queue, so that a press from earlier cannot reach the first
        // polled frame.
        platform::main_window_input().clear();
        input::input_state().init(platform::main_window_input());
        // Copied before the Sample's skills are loaded over them; TearDown writes this copy back.
        m_saved_skills = script::skills();
        (void)script::load_skills_file(core::EngineString(sample.c_str()));
        script::load_troops_file(core::EngineString(sample.c_str()), core::EngineString("troops.txt"));
        script::Troop& captain = script::get_troop(kCharacterCaptain);
        // An empty name makes the name box draw its hint, which the first test looks for.
        captain.name.clear();
        // Two points let one click succeed and still leave one, so the test can tell spending a
        // point from clearing them.
        captain.attribute_points = 2;
        captain.skill_points = 1;
        captain.proficiency_points = 6;
        campaign::set_game(std::make_unique<campaign::Game>());
        campaign::game()->player_troop = kCharacterCaptain;
        campaign::game()->character_option = 0;
        config::settings::campaign.bSkipTutorial = true;
        ui::WindowStack& stack = ui::window_stack();
        stack.register_window(ui::WindowId::message, std::make_unique<MessageWindow>());
        stack.register_window(ui::WindowId::selection, std::make_unique<SelectionWindow>());
        stack.register_window(ui::WindowId::character, std::make_unique<CharacterWindow>());
        // The statistics window is registered under the character_export id, and the second test
        // looks it up by that id.
        stack.register_window(ui::WindowId::character_export, std::make_unique<StatsWindow>());
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            ui::WindowStack& stack = ui::window_stack();
            // The stack is emptied before the windows are deleted, so no open entry is left when
            // they go.
            while (!stack.ids().empty())
                stack.pop();
            stack.delete_game_windows();
            ui::ui_manager().reset();
            input::input_state().release_devices();
            platform::main_window_input().clear();
            campaign::set_game(nullptr);
            campaign::game_flow().reset();
            script::clear_troops();
            script::skills() = m_saved_skills;
            m_sample_screen.restore();
        }
        // Stands outside the skip check because m_saved_campaign is filled at construction and
        // therefore holds the right values even when SetUp returned early.
        config::settings::campaign = m_saved_campaign;
        GlUiTest::TearDown();
    }

    // Runs one frame and returns its pixels. Input is polled before the window's update, so an
    // event pushed before the call is seen by the window in this frame, and what the window
    // changes then is in the picture.
    std::vector<uint32_t> frame(const char* picture)
    {
        ui::ui_manager().update(kCharacterFrameSeconds);
        input::input_state().poll(kCharacterFrameSeconds);
        ui::window_stack().update_top_window(kCharacterFrameSeconds);
        return draw_ui_picture(picture);
    }
    // Clicks the middle of the widget over three frames: the cursor resting on it, the button
    // pressed, the button released. The pixels returned are those of the release frame. All three
    // frames use the same picture name.
    std::vector<uint32_t> click(const ui::Widget& widget, const char* picture)
    {
        const core::Vec2 point = widget.position + (widget.extent_min + widget.extent_max) * 0.5f;
        graphics::ScreenState& screen = graphics::graphics_manager().screen;
        screen.cursor_x = static_cast<int32_t>(point.x * kCharacterScreenWidth);
        // Cursor pixels count down from the top while interface y counts up, hence the flip: y 0.6
        // gives (1 - 0.8) * 600 = 120, and y 0.75 gives row 0.
        screen.cursor_y = static_cast<int32_t>((1.0f - point.y / 0.75f) * kCharacterScreenHeight);
        frame(picture);
        platform::main_window_input().push_mouse_button(0, true);
        frame(picture);
        platform::main_window_input().push_mouse_button(0, false);
        return frame(picture);
    }
    static uint32_t pixel(const std::vector<uint32_t>& pixels, core::Vec2 at)
    {
        return test_support::ui_pixel(pixels, kCharacterScreenWidth, kCharacterScreenHeight, at);
    }
    // Pixels of the widget's rectangle far from the colour.
    static int pixels_unlike(const std::vector<uint32_t>& pixels, const ui::Widget& widget, uint32_t color)
    {
        return test_support::ui_pixels_unlike(pixels, kCharacterScreenWidth, kCharacterScreenHeight, widget, color);
    }
    // Opens the character window in its creation stage. The fields are set before the switch so
    // that the window opens with them, and the cast relies on SetUp having registered a
    // CharacterWindow under this id.
    static CharacterWindow& open_creating()
    {
        CharacterWindow& window = *dynamic_cast<CharacterWindow*>(ui::window_stack().window(ui::WindowId::character));
        window.mode = 0;
        window.stage = kCharacterCreationStage;
        window.next_window = ui::window_slot(ui::WindowId::campaign_map);
        ui::window_stack().switch_to(ui::WindowId::character);
        return window;
    }

private:
    test_support::SampleScreenData m_sample_screen;
    std::array<script::Skill, script::kSkillCount> m_saved_skills{};
    // The initialiser runs when the fixture is constructed, before SetUp turns on bSkipTutorial.
    config::settings::CampaignSettings m_saved_campaign = config::settings::campaign;
};

}  // namespace

// Draws the sheet once, raises strength by a click, and compares both the troop's numbers and the
// label's pixels from before and after.
TEST_F(GlCharacterWindowTest, TheSheetShowsTheTroopAndAClickOnADrawnPlusSpendsAPoint)
{
    CharacterWindow& window = open_creating();
    const std::vector<uint32_t> before = frame("character_creation");
    ASSERT_EQ(window.creation, kCharacterCreating);
    // The parchment where no widget lies, the "+" of strength in its own colour.
    EXPECT_LE(ui::channel_distance(pixel(before, core::Vec2(0.6f, 0.7f)), kCharacterParchment), 12);
    const ui::ImageButton& plus = *window.attribute_buttons[script::kAttributeStrength];
    // The probe sits 0.004 units in from the button's position, about 3 pixels each way, to hit
    // the plain quad and not the "+" drawn on it. The tolerance of 12 allows for rounding of the
    // colour.
    EXPECT_LE(ui::channel_distance(pixel(before, plus.position + core::Vec2(0.004f, 0.004f)), kCharacterPlusColour),
              12);
    // The labels' dark text on the parchment.
    EXPECT_GT(pixels_unlike(before, *window.attribute_labels[0], kCharacterParchment), 20);
    // 0xFFEFE4CC is the colour of the party_button quad, the ground of the name box here; pixels
    // far from it are the text.
    EXPECT_GT(pixels_unlike(before, *window.name_box, 0xFFEFE4CC), 20) << "the hint's text";
    // At this point the name is empty and 2 attribute, 1 skill and 6 proficiency points are
    // unspent.
    EXPECT_TRUE(window.done_button->is_disabled());

    // Read before the click so that the check is on the increase and does not depend on the value
    // in the Sample's troops.txt.
    const int32_t strength = script::get_troop(kCharacterCaptain).get_attribute(script::kAttributeStrength);
    const std::vector<uint32_t> after = click(plus, "character_strength_raised");
    EXPECT_EQ(script::get_troop(kCharacterCaptain).get_attribute(script::kAttributeStrength), strength + 1);
    EXPECT_EQ(script::get_troop(kCharacterCaptain).attribute_points, 1);
    int changed = 0;
    const ui::Widget& label = *window.attribute_labels[0];
    // Both steps equal one pixel, 0.75 / 600 and 1 / 800. A difference above 40 counts as changed,
    // well beyond the 12 allowed for rounding elsewhere, so only redrawn digits add to the count.
    for (float y = label.position.y; y < label.position.y + label.extent_max.y; y += 0.75f / kCharacterScreenHeight)
        for (float x = label.position.x; x < label.position.x + label.extent_max.x; x += 1.0f / kCharacterScreenWidth)
            changed += ui::channel_distance(pixel(before, core::Vec2(x, y)), pixel(after, core::Vec2(x, y))) > 40;
    EXPECT_GT(changed, 5) << "the strength label shows the new value";
    // One more frame is needed because the Reset button is checked after the window has updated
    // again with the point already spent.
    frame("character_strength_raised");
    EXPECT_FALSE(window.reset_button->is_hidden()) << "the next frame offers Reset";
}

// Opens the statistics window over the same captain and checks that its export, import and done
// buttons stand out from the ground.
TEST_F(GlCharacterWindowTest, TheStatisticsWindowShowsItsButtons)
{
    StatsWindow& window = *dynamic_cast<StatsWindow*>(ui::window_stack().window(ui::WindowId::character_export));
    window.next_window = ui::window_slot(ui::WindowId::character);
    ui::window_stack().switch_to(ui::WindowId::character_export);
    const std::vector<uint32_t> pixels = frame("statistics");
    for (const ui::ImageButton* button : {window.export_button, window.import_button, window.done_button}) {
        ASSERT_NE(button, nullptr);
        // 0xFF2A2118 is the meeting_window quad's colour, so the count is of pixels the button and
        // its text cover. The button's text in the message tells which one failed.
        EXPECT_GT(pixels_unlike(pixels, *button, 0xFF2A2118), 200) << button->text.c_str();
    }
}

}  // namespace zyn::windows
