// The text box and the focus widget through the UI manager's frame: a click
// gives it the focus, typed characters (as the application tick hands them
// over) and the input method's text edit it, Enter, Escape and a click
// elsewhere commit the edit; and the numeric mode.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/text/language_table.h"
#include "graphics/game_loop.h"
#include "graphics/graphics_manager.h"
#include "platform/window/window.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/ui_frame_fixture.h"
#include "ui/widget_container.h"
#include "ui/widgets/focus_widget.h"

namespace zyn::ui {

namespace {

using namespace zyn::ui;

constexpr int32_t kBackspace = 8;
constexpr int32_t kEnter = 13;
constexpr int32_t kEscape = 27;
const core::Vec2 kBoxAt{0.2f, 0.3f};
const core::Vec2 kInsideBox{0.25f, 0.31f};
const core::Vec2 kElsewhere{0.8f, 0.6f};

class TextBoxTest : public UiFrameTest {
protected:
    void SetUp() override
    {
        UiFrameTest::SetUp();
        m_saved_language = core::language_table().language();
    }
    void TearDown() override
    {
        core::language_table().set_language_code(m_saved_language);
        graphics::graphics_manager().screen.set_composition(nullptr, 0);
        UiFrameTest::TearDown();
    }

    TextBox& add_box()
    {
        auto owned = std::make_unique<TextBox>();
        owned->text_scale = core::Vec2(0.02f, 0.02f);
        TextBox& box = static_cast<TextBox&>(add_root().add_child(std::move(owned)));
        box.set_position(kBoxAt);
        box.set_width(0.3f);
        return box;
    }
    static void click_at(core::Vec2 point)
    {
        move_mouse(point);
        frame();
        press();
        release();
        frame();
    }

    core::EngineString m_saved_language;
};

TEST_F(TextBoxTest, TypedCharactersAndBackspaceEditUtf8Text)
{
    struct Case {
        const char* language;
        std::vector<int32_t> typed;
        std::string expected;
    };
    const Case cases[] = {
        {"en", {'a', 'b', kBackspace}, "a"},
        {"en", {0xE9}, "\xC3\xA9"},
        {"en", {0xE9, kBackspace}, ""},                     // both bytes go
        {"en", {0x20AC, 'a', kBackspace, kBackspace}, ""},  // three bytes go
        {"en", {'<', 'x', '>', 7, 31}, "x"},                // no angle brackets, no control codes
        {"en", {kBackspace, kBackspace}, ""},               // nothing to remove
        {"cns", {0x4E2D}, "\xE4\xB8\xAD "},                 // a blank follows a CJK character
        {"cns", {'a', 0x4E2D, kBackspace}, "a"},            // and goes with it
        {"cnt", {0x4E2D, 0x6587, kBackspace}, "\xE4\xB8\xAD "},
        {"cns", {' ', kBackspace}, ""},  // a lone blank
        {"en", {0x4E2D, kBackspace}, ""},
        {"en", {0xD83D, 'z'}, "z"},  // a lone surrogate is no character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language + std::string(" ") + c.expected);
        ui_manager().reset();
        core::language_table().set_language_code(core::EngineString(c.language));
        TextBox& box = add_box();
        click_at(kInsideBox);
        ASSERT_TRUE(box.focused);
        for (const int32_t character : c.typed)
            type(character);
        EXPECT_EQ(std::string(box.get_text().c_str()), c.expected);
        EXPECT_TRUE(box.focused);
    }
}

// Enter and Escape both commit: the text stays, the focus goes, the event is raised.
TEST_F(TextBoxTest, EnterOrEscapeCommitsTheTextAndGivesUpTheFocus)
{
    for (const int32_t key : {kEnter, kEscape}) {
        ui_manager().reset();
        TextBox& box = add_box();
        click_at(kInsideBox);
        EXPECT_TRUE(ui_manager().text_input_active);
        box.clear_events();
        type('a');
        type('b');
        EXPECT_FALSE(box.has_event(kEventActivated));
        type(key);
        EXPECT_EQ(std::string(box.get_text().c_str()), "ab") << key;
        EXPECT_FALSE(box.focused);
        EXPECT_EQ(ui_manager().focus, nullptr);
        EXPECT_FALSE(ui_manager().text_input_active);
        EXPECT_TRUE(box.take_event(kEventActivated));
        type('c');  // no longer focused: ignored
        EXPECT_EQ(std::string(box.get_text().c_str()), "ab");
    }
}

TEST_F(TextBoxTest, AClickElsewhereCommitsAndAClickOnItKeepsTheFocus)
{
    TextBox& box = add_box();
    click_at(kInsideBox);
    type('a');
    click_at(core::Vec2(kInsideBox.x + 0.1f, kInsideBox.y));
    EXPECT_TRUE(box.focused);
    click_at(kElsewhere);
    EXPECT_FALSE(box.focused);
    EXPECT_TRUE(box.has_event(kEventActivated));
    EXPECT_EQ(std::string(box.get_text().c_str()), "a");
}

TEST_F(TextBoxTest, TheLengthLimitStopsTypingButNotTheInputMethod)
{
    TextBox& box = add_box();
    box.max_length = 256;
    click_at(kInsideBox);
    for (int i = 0; i < 257; ++i)
        type('a' + i % 6);
    EXPECT_EQ(box.get_text().count_utf8_chars(), 256);
    // The input method's committed text goes in whole, angle brackets too.
    core::language_table().set_language_code(core::EngineString("cns"));
    graphics::graphics_manager().screen.set_composition(u"<\u4e2d>", 3);
    type('>');  // the character the input method's commit arrives with
    const std::string text = box.get_text().c_str();
    EXPECT_EQ(text.substr(256), "<\xE4\xB8\xAD >");
    EXPECT_EQ(graphics::graphics_manager().screen.composition[0], u'\0');  // the buffer is used once
    type(kBackspace);
    EXPECT_EQ(std::string(box.get_text().c_str()).substr(256), "<\xE4\xB8\xAD ");
}

TEST_F(TextBoxTest, AHintTextIsClearedByTheFirstClickOnly)
{
    TextBox& box = add_box();
    box.set_text_color(0xFF808080);
    box.set_text(core::EngineString("name"));
    box.clear_on_focus = true;
    click_at(kInsideBox);
    EXPECT_TRUE(box.get_text().empty());
    EXPECT_EQ(box.color, 0xFF000000u);
    type('x');
    type(kEnter);
    click_at(kInsideBox);
    EXPECT_EQ(std::string(box.get_text().c_str()), "x");
}

// While typing the minimum does not hold; the commit applies it.
TEST_F(TextBoxTest, ANumericBoxAppliesItsRangeWhenCommitted)
{
    struct Case {
        int32_t min, max;
        std::vector<int32_t> typed;
        std::string shown_before_enter;
        std::string shown;
        int32_t value;
    };
    const Case cases[] = {
        {5, 100, {'1'}, "1", "5", 5},
        {5, 100, {'4', '2'}, "42", "42", 42},
        {5, 100, {'4', '2', kBackspace}, "4", "5", 5},
        {0, 2001, {'9', '9', '9', '9', '9'}, "2000", "2000", 2000},  // held below the maximum
        {0, 2001, {'x', '3', '<'}, "3", "3", 3},                     // digits only
        {0, 1000, {'9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9'}, "999", "999", 999},  // no overflow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        ui_manager().reset();
        TextBox& box = add_box();
        box.numeric = true;
        box.int_min = c.min;
        box.int_max = c.max;
        click_at(kInsideBox);
        for (const int32_t character : c.typed)
            type(character);
        EXPECT_EQ(std::string(box.get_text().c_str()), c.shown_before_enter);
        type(kEnter);
        EXPECT_EQ(std::string(box.get_text().c_str()), c.shown);
        EXPECT_EQ(box.get_int_value(), c.value);
    }
}

TEST_F(TextBoxTest, ANumericBoxWithAnEmptyRangeShowsNothing)
{
    TextBox& box = add_box();
    box.numeric = true;
    box.int_min = 3;
    box.int_max = 3;
    box.set_int_value(3);
    EXPECT_EQ(box.get_int_value(), -1);
    EXPECT_TRUE(box.get_text().empty());
    TextBox& plain = add_box();
    plain.set_int_value(9);  // not numeric: nothing
    EXPECT_EQ(plain.get_int_value(), 0);
}

TEST_F(TextBoxTest, TheCaretBlinksWhileFocused)
{
    TextBox& box = add_box();
    click_at(kInsideBox);
    struct Step {
        float after;
        bool shown;
    };
    const Step steps[] = {{0.1f, true}, {0.5f, false}, {0.5f, true}};
    for (const Step& step : steps) {
        frame(step.after);
        EXPECT_EQ(box.mesh_visible[Widget::kCaretMeshSlot], step.shown) << step.after;
    }
    type(kEnter);
    frame();
    EXPECT_FALSE(box.mesh_visible[Widget::kCaretMeshSlot]);
}

// Taking the focus from another widget makes that one give it up; a
// focused box that goes away leaves no focus behind.
TEST_F(TextBoxTest, OneWidgetHoldsTheFocusAndAGoneOneReleasesIt)
{
    TextBox& first = add_box();
    auto second_owned = std::make_unique<FocusWidget>();
    FocusWidget& second = *second_owned;
    first.parent->set_position(core::Vec2());
    static_cast<WidgetContainer*>(first.parent)->add_child(std::move(second_owned));
    first.take_focus();
    second.take_focus();
    EXPECT_FALSE(first.focused);
    EXPECT_TRUE(first.has_event(kEventActivated));
    EXPECT_EQ(ui_manager().focus, &second);
    static_cast<WidgetContainer*>(first.parent)->remove_child(&second, true);
    EXPECT_EQ(ui_manager().focus, nullptr);
    EXPECT_FALSE(ui_manager().text_input_active);
}

}  // namespace

namespace {

// The game loop's part of the way typed text takes: the window procedure
// hands each character over and the next frame gives it to the UI (the
// application keeps the frame's character until its tick).
class CharacterForwarder final : public graphics::GameLoop {
public:
    void hand_character(int32_t character) override { ui_manager().hand_character(character); }
};

// Text typed into the headless window reaches the focused box through the
// window procedure, a character a frame as the application ticks.
TEST_F(TextBoxTest, TextTypedIntoTheWindowReachesTheFocusedBox)
{
    CharacterForwarder forwarder;
    graphics::set_game_loop(&forwarder);
    platform::HeadlessWindow window;
    ASSERT_TRUE(window.create({"c", "t", platform::kStyleOverlappedWindow, {0, 0, 1000, 750}}));
    struct Case {
        const char* language;
        std::u16string typed;
        std::string expected;
    };
    const Case cases[] = {
        {"en", u"\u00e9\b", ""},
        {"en", u"ab\u00e9", "ab\xC3\xA9"},
        {"cns", u"\u4e2d", "\xE4\xB8\xAD "},
        {"cns", u"x\u4e2d\b", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ui_manager().reset();
        core::language_table().set_language_code(core::EngineString(c.language));
        TextBox& box = add_box();
        click_at(kInsideBox);
        window.type_text(c.typed);
        platform::WindowMessage message;
        while (window.peek_message(message)) {
            graphics::graphics_manager().main_window_proc(message);
            frame();
            ui_manager().hand_character(-1);
        }
        EXPECT_EQ(std::string(box.get_text().c_str()), c.expected);
    }
    graphics::set_game_loop(nullptr);
}

}  // namespace

}  // namespace zyn::ui
