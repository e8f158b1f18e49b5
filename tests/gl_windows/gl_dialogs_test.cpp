// The message and selection windows drawn by the renderer on the OpenGL
// device (EGL offscreen) over a full-screen window, with the Sample's layout
// variables and one-colour quads for their meshes, and answered by a click
// through the main window's input: each box shows its texts and buttons,
// and once answered it is gone from the screen. Each frame is saved as a
// PNG in the test's game folder, and also into the folder ZYN2_UI_PICTURES
// names when it is set, to look at.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/game_variables.h"
#include "core/files/key_value_text.h"
#include "gl_ui/gl_ui_fixture.h"
#include "gl_windows/gl_window_pixels.h"
#include "graphics/graphics_manager.h"
#include "input/input_state.h"
#include "platform/gfx/image_file.h"
#include "platform/input/input_queue.h"
#include "resources/resource_manager.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widgets/focus_widget.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/dialog_box.h"
#include "windows/dialogs/message_window.h"
#include "windows/dialogs/selection_window.h"

namespace zyn::windows {

namespace {

// Opens modal boxes over a plain backdrop and checks them by the colours of single pixels and by
// counting pixels that differ from the box. SetUp loads the layout variables and registers the
// backdrop and both dialogs, then makes the backdrop the current window. Each test calls a
// dialog's setup first and pushes its window second, then draws with frame(). Where a test
// answers, click() queues mouse events for the next frames, and a further frame shows whether the
// box has gone. The window stack, input state and layout variables are global, so TearDown has to
// undo what SetUp did.
constexpr uint32_t kScreenWidth = 800;
constexpr uint32_t kScreenHeight = 600;
// Backdrop and box have clearly different colours, so a single pixel at a fixed point is enough to
// tell whether a box is open.
constexpr uint32_t kBackground = 0xFF40506A;
constexpr uint32_t kBoxColor = 0xFF8A7048;
// The common resources' medium and longer buttons, which come before the test's own of the same names.
constexpr uint32_t kMediumButtonUp = 0xFFC8A878;
constexpr uint32_t kMediumButtonDown = 0xFF9A7A4C;
// The test's own longer_button quad is 0xFF3C6C9C, but the common mesh of that name is found
// first, so this is the colour expected on screen.
constexpr uint32_t kLongerButtonUp = 0xFFC8A878;
constexpr float kFrameSeconds = 0.02f;

// Mesh name, width, height and colour. The text box pieces differ from kBoxColor on purpose of
// counting: their pixels are what shows that the entry field was drawn.
constexpr ui::UiQuad kUiQuads[] = {
    {"dialog_test_background", 1.0f, 0.75f, kBackground}, {"message_window", 1.0f, 1.0f, kBoxColor},
    {"medium_button", 0.2664f, 0.072f, kMediumButtonUp},  {"medium_button_down", 0.2664f, 0.072f, kMediumButtonDown},
    {"longer_button", 0.7f, 0.072f, 0xFF3C6C9C},          {"longer_button_down", 0.7f, 0.072f, 0xFF1C3C5C},
    {"text_box_border_l", 0.01f, 0.026f, 0xFF202020},     {"text_box_border_r", 0.01f, 0.026f, 0xFF202020},
    {"text_box_border_m", 0.02f, 0.026f, 0xFF303848},     {"text_box_cursor", 0.003f, 0.026f, 0xFFFFFFFF},
};

// The full-screen window beneath: a background picture.
class BackdropWindow final : public ui::GameWindow {
public:
    [[nodiscard]] bool is_top_level() const override { return true; }
    void create() override
    {
        ui::ScreenRoot& root = ui::create_screen_root(core::EngineString("backdrop"), false);
        // The picture runs from (0, 0) to (1.0, 0.75), the whole interface plane, so a pixel
        // outside a dialog shows kBackground.
        ui::create_image_widget(root, core::EngineString("picture"), core::EngineString("dialog_test_background"), 0.0f,
                                0.0f, 1.0f, 0.75f);
    }
};

// Fixture with the backdrop already open; tests only push dialogs on top of it.
class GlDialogsTest : public ui::GlUiTest {
protected:
    // Set in the constructor so that the size is known before GlUiTest::SetUp runs.
    GlDialogsTest()
    {
        screen_width = kScreenWidth;
        screen_height = kScreenHeight;
    }
    void SetUp() override
    {
        GlUiTest::SetUp();
        // Returning from the base's SetUp does not end this one, so a skip or fatal failure there
        // is tested before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_saved_variables = config::game_variables();
        // Cleared after the copy is taken and before the load, so that the layout comes from the
        // Sample's file alone and no key of an earlier test lingers.
        config::game_variables().clear();
        ASSERT_TRUE(core::load_key_value_text(
            core::EngineString((source_game_folder() + "/Modules/Sample/game_variables.txt").c_str()),
            config::game_variables()));
        const std::string description = ui::ui_quads_description(kUiQuads);
        load_meshes_for_drawing(description.c_str(), "dialog_test_ui.brf");
        draw_as_the_game_does();
        // Emptied before input is set up on it, so the first poll meets no old events.
        platform::main_window_input().clear();
        input::input_state().init(platform::main_window_input());
        ui::WindowStack& stack = ui::window_stack();
        stack.register_window(ui::WindowId::main_menu, std::make_unique<BackdropWindow>());
        stack.register_window(ui::WindowId::message, std::make_unique<MessageWindow>());
        stack.register_window(ui::WindowId::selection, std::make_unique<SelectionWindow>());
        // The backdrop takes the main_menu id and becomes the current window before any test
        // pushes a dialog.
        stack.switch_to(ui::WindowId::main_menu);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            ui::window_stack().delete_game_windows();
            ui::ui_manager().reset();
            // Set back by hand because a test may end with its box still open, as the text entry
            // test does, and the flag must not carry over into the next one.
            ui::ui_manager().message_box_open = false;
            input::input_state().release_devices();
            platform::main_window_input().clear();
            config::game_variables() = m_saved_variables;
        }
        GlUiTest::TearDown();
    }

    // Fetches the registered window and dereferences the cast, so it may be called only after
    // SetUp has registered a MessageWindow under this id.
    static MessageWindow& message()
    {
        return *dynamic_cast<MessageWindow*>(ui::window_stack().window(ui::WindowId::message));
    }
    static SelectionWindow& selection()
    {
        return *dynamic_cast<SelectionWindow*>(ui::window_stack().window(ui::WindowId::selection));
    }

    // One application frame, drawn, read back and saved under the name.
    std::vector<uint32_t> frame(const char* picture)
    {
        ui::ui_manager().update(kFrameSeconds);
        // Polling comes before the window's update, so a mouse event pushed just before frame()
        // acts on the dialog in this frame, and the drawing that follows shows the result.
        input::input_state().poll(kFrameSeconds);
        ui::window_stack().update_top_window(kFrameSeconds);
        return draw_ui_picture(picture);
    }

    // A left click at the middle of the widget, over two drawn frames.
    void click(const ui::Widget& widget, const char* picture)
    {
        // The extents are relative to the widget's position, so half their sum added to it gives
        // the centre.
        const core::Vec2 point = widget.position + (widget.extent_min + widget.extent_max) * 0.5f;
        graphics::ScreenState& screen = graphics::graphics_manager().screen;
        screen.cursor_x = static_cast<int32_t>(point.x * kScreenWidth);
        // Turns upward interface y into a downward pixel row: a point at y 0.62 gives (1 - 0.62 /
        // 0.75) * 600, about row 104.
        screen.cursor_y = static_cast<int32_t>((1.0f - point.y / 0.75f) * kScreenHeight);
        // Press and release go into separate frames, so that the window sees the button held in
        // one update and let go in the next.
        platform::main_window_input().push_mouse_button(0, true);
        frame(picture);
        platform::main_window_input().push_mouse_button(0, false);
        frame(picture);
    }

    // Takes a point in interface units, not pixels, and reads the colour there from a picture of
    // this fixture's size.
    static uint32_t pixel(const std::vector<uint32_t>& pixels, core::Vec2 at)
    {
        return test_support::ui_pixel(pixels, kScreenWidth, kScreenHeight, at);
    }

    // Pixels of the widget's rectangle far from the colour.
    static int pixels_unlike(const std::vector<uint32_t>& pixels, const ui::Widget& widget, uint32_t color)
    {
        return test_support::ui_pixels_unlike(pixels, kScreenWidth, kScreenHeight, widget, color);
    }

private:
    core::KeyValueMap m_saved_variables;
};

// Follows a yes/no question from opening to answer: the box and its second button are found by
// colour, the button is clicked, and the same points must then show the backdrop.
TEST_F(GlDialogsTest, TheYesNoQuestionShowsOverTheScreenAndLeavesItWhenAnswered)
{
    // Starts at -1 so that the later check proves the click wrote an answer. The window is given
    // its address, so the variable has to live until the question is answered.
    int32_t answer = -1;
    message().setup_yes_no(core::EngineString("Save the changes made to the scene?"), core::EngineString("Save"),
                           core::EngineString("Discard"), &answer);
    // push, unlike the switch_to in SetUp, leaves the backdrop underneath, where it is still drawn
    // around the box.
    ui::window_stack().push(ui::WindowId::message);
    const std::vector<uint32_t> shown = frame("message_yes_no");

    // The box over the backdrop, the question's text in it, both buttons.
    EXPECT_LE(ui::channel_distance(pixel(shown, core::Vec2(0.27f, 0.62f)), kBoxColor), 12);
    // (0.1, 0.1) is pixel (80, 520), outside the box, while (0.27, 0.62) is near pixel (216, 104),
    // inside it. Together they show that the box covers part of the screen and not the whole.
    EXPECT_LE(ui::channel_distance(pixel(shown, core::Vec2(0.1f, 0.1f)), kBackground), 12);
    ASSERT_NE(message().question_label, nullptr);
    EXPECT_GT(pixels_unlike(shown, *message().question_label, kBoxColor), 50) << "the question shows";
    ASSERT_NE(message().button1, nullptr);
    ASSERT_NE(message().button2, nullptr);
    // Four pixels in from the button's position each way (0.005 * 800 and 0.005 / 0.75 * 600),
    // clear of the text in the middle. It is kept as a plain point, so the check after the answer
    // does not need the button.
    const core::Vec2 second = message().button2->position + core::Vec2(0.005f, 0.005f);
    EXPECT_LE(ui::channel_distance(pixel(shown, second), kMediumButtonUp), 12) << std::hex << pixel(shown, second);

    click(*message().button2, "message_answered");
    EXPECT_EQ(answer, MessageWindow::kAnswerSecond);
    // A frame of its own after the click's two, so the check does not depend on the release frame
    // already being drawn without the box.
    const std::vector<uint32_t> after = frame("message_answered");
    EXPECT_LE(ui::channel_distance(pixel(after, core::Vec2(0.27f, 0.62f)), kBackground), 12) << "the box is gone";
    EXPECT_LE(ui::channel_distance(pixel(after, second), kBackground), 12);
}

// Shows the same MessageWindow twice with different setups, first as a notice and then with a text
// field, and checks only what is drawn, without answering.
TEST_F(GlDialogsTest, TheMessageAndTheTextEntryBoxesShow)
{
    message().setup_message(core::EngineString("Notice"), core::EngineString("The module has no savegames yet."));
    ui::window_stack().push(ui::WindowId::message);
    const std::vector<uint32_t> shown = frame("message_notice");
    EXPECT_GT(pixels_unlike(shown, *message().title_label, kBoxColor), 20) << "the title shows";
    EXPECT_GT(pixels_unlike(shown, *message().question_label, kBoxColor), 50);
    // The notice is taken off the stack before the window is set up again, since both boxes use
    // the one registered window.
    ui::window_stack().pop();

    // Both variables are handed over by address and must outlive the open box; the address is also
    // the text the field starts with.
    core::EngineString address("127.0.0.1");
    int32_t answer = -1;
    message().setup_text_entry(core::EngineString("Join"), core::EngineString("The server's address:"),
                               core::EngineString("Join"), core::EngineString("Cancel"), &address, &answer);
    ui::window_stack().push(ui::WindowId::message);
    const std::vector<uint32_t> entry = frame("message_text_entry");
    ASSERT_NE(message().simple_text_box, nullptr);
    // The field's border, middle and text differ from the box's colour, so the count stays low if
    // the field is missing.
    EXPECT_GT(pixels_unlike(entry, *message().simple_text_box, kBoxColor), 20) << "the text box shows";
}

// Opens a selection with two options, checks the question and both option buttons, then clicks the
// second and expects its index.
TEST_F(GlDialogsTest, TheSelectionShowsItsQuestionAndOptionsAndAClickAnswers)
{
    // The array has a place for every option slot; the ones not assigned stay empty strings, and
    // the test looks at the first two buttons only.
    std::array<core::EngineString, SelectionWindow::kOptionSlots> options;
    options[0] = core::EngineString("Save anywhere");
    options[1] = core::EngineString("Save on leaving only");
    selection().setup(core::EngineString("How should the game be saved?"), options);
    ui::window_stack().push(ui::WindowId::selection);
    const std::vector<uint32_t> shown = frame("selection");
    EXPECT_LE(ui::channel_distance(pixel(shown, core::Vec2(0.27f, 0.62f)), kBoxColor), 12);
    EXPECT_GT(pixels_unlike(shown, *selection().question_label, kBoxColor), 50);
    for (ui::Widget* option : {selection().option_buttons[0], selection().option_buttons[1]}) {
        ASSERT_NE(option, nullptr);
        const core::Vec2 corner = option->position + core::Vec2(0.004f, 0.004f);
        // Compares with the common mesh's colour near the button's corner, about 3 pixels in, away
        // from the option's text. On failure the pixel is printed in hex to compare with the
        // constants.
        EXPECT_LE(ui::channel_distance(pixel(shown, corner), kLongerButtonUp), 12) << std::hex << pixel(shown, corner);
    }

    click(*selection().option_buttons[1], "selection_answered");
    // Options count from 0, so the second one, "Save on leaving only", is 1. The window object
    // stays registered after its box closes, which is why it can still be asked.
    EXPECT_EQ(selection().selected, 1);
    const std::vector<uint32_t> after = frame("selection_answered");
    EXPECT_LE(ui::channel_distance(pixel(after, core::Vec2(0.27f, 0.62f)), kBackground), 12) << "the box is gone";
}

}  // namespace

}  // namespace zyn::windows
