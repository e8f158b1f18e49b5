// The message window driven through the UI manager's frame with clicks and
// keys: which answer each mode takes from its buttons, Enter and Escape,
// what it writes back (and what a null pointer of the caller leaves
// alone), and the box leaving the screen for the window beneath.

#include "windows/dialogs/message_window.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/manager/ui_manager.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/focus_widget.h"
#include "ui/widget_container.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/dialog_box.h"
#include "windows/dialogs/dialog_harness.h"

namespace zyn::windows {

namespace {

// Put into the caller's int before a box opens, so that an int the window left alone can be told
// from a written answer.
constexpr int32_t kUnanswered = -1;
const int32_t kMessageId = ui::window_slot(ui::WindowId::message);

core::EngineString str(const char* text) { return core::EngineString(text); }

enum class Action { first_button, second_button, enter, escape };

const char* action_name(Action action)
{
    switch (action) {
    case Action::first_button:
        return "first button";
    case Action::second_button:
        return "second button";
    case Action::enter:
        return "Enter";
    case Action::escape:
        return "Escape";
    }
    // Reached only by a value outside the enumeration; the switch has no default.
    return "?";
}

class MessageWindowTest : public DialogTest {
protected:
    // Sets the window up in the mode with this test's variables and pushes it.
    void open_in_mode(int32_t mode)
    {
        MessageWindow& window = message();
        switch (mode) {
        case MessageWindow::kModeMessage:
            window.setup_message(str("Title"), str("A message"));
            break;
        case MessageWindow::kModeYesNo:
        case MessageWindow::kModeYesNoLonger:
            // The two yes/no modes share one setup function. The mode is assigned afterwards,
            // since the setup chooses a mode of its own and would overwrite an earlier value.
            window.setup_yes_no(str("Sure?"), str("Yes"), str("No"), &answer);
            window.mode = mode;
            break;
        case MessageWindow::kModeTextQuestion:
            // The starting text "abc" is an argument of its own here, separate from the string
            // that receives the result. That string still reads "untouched" until the first button
            // writes to it.
            window.setup_text_question(str("Name?"), str("Ok"), str("Cancel"), str("abc"), &text, &answer);
            break;
        case MessageWindow::kModeTextAndChoice:
            window.setup_text_and_choice(str("Title"), str("Name and kind?"), str("Ok"), str("Cancel"), str("abc"),
                                         str("Kind"), {str("first"), str("second"), str("third")}, &answer, &text,
                                         &chosen);
            break;
        case MessageWindow::kModeTextEntry:
            // This mode has no argument for a starting text: it shows what the caller's string
            // holds, so the string has to be filled before the setup.
            text = str("abc");
            window.setup_text_entry(str("Title"), str("Address?"), str("Join"), str("Cancel"), &text, &answer);
            break;
        default:
            window.setup_message(str("Title"), str("A message"));
            // Forces a mode number that no setup function gives, to reach the window's handling of
            // unknown modes.
            window.mode = mode;
            break;
        }
        // The push comes last because opening the window builds the widgets from what the setup
        // left in it.
        ui::window_stack().push(ui::WindowId::message);
    }

    // Performs one answer on the open box. The assertions return from this function only, so a
    // missing button fails the test but does not stop the test's own body.
    void act(Action action)
    {
        MessageWindow& window = message();
        switch (action) {
        case Action::first_button:
            ASSERT_NE(window.button1, nullptr);
            click(*window.button1);
            break;
        case Action::second_button:
            ASSERT_NE(window.button2, nullptr);
            click(*window.button2);
            break;
        case Action::enter:
            press_key(kEnterScanCode);
            break;
        case Action::escape:
            press_key(kEscapeScanCode);
            break;
        }
    }

    int32_t answer = kUnanswered;
    // The zero-based item the list starts at. It is neither the first nor the last of the three,
    // so a change in either direction shows.
    int32_t chosen = 1;
    core::EngineString text = str("untouched");
};

// One row of the answer table: what is done in a mode, and what has to be seen on the stack and in
// the caller's int afterwards.
struct AnswerCase {
    int32_t mode;
    Action action;
    bool answers;    // the window pops
    int32_t answer;  // written into the caller's int (kUnanswered: left alone)
};

TEST_F(MessageWindowTest, EachModeAnswersFromItsButtonsEnterAndEscape)
{
    // The message box has one button and no answer to give, so it may close while the int keeps
    // kUnanswered. Escape does not close it, unlike the modes with two buttons.
    std::vector<AnswerCase> cases = {
        {MessageWindow::kModeMessage, Action::first_button, true, kUnanswered},
        {MessageWindow::kModeMessage, Action::enter, true, kUnanswered},
        {MessageWindow::kModeMessage, Action::escape, false, kUnanswered},
        {7, Action::enter, true, kUnanswered},  // an unknown mode builds the message box
        {7, Action::escape, false, kUnanswered},
    };
    // Walks the modes by number, so those from kModeYesNo to kModeTextEntry have to stay
    // consecutive. A mode added between them is tested under the same four rules.
    for (int32_t mode = MessageWindow::kModeYesNo; mode <= MessageWindow::kModeTextEntry; ++mode) {
        cases.push_back({mode, Action::first_button, true, MessageWindow::kAnswerFirst});
        cases.push_back({mode, Action::second_button, true, MessageWindow::kAnswerSecond});
        cases.push_back({mode, Action::escape, true, MessageWindow::kAnswerSecond});
        // Enter leaves a box with two buttons open and unanswered; only the message box takes it
        // as its button.
        cases.push_back({mode, Action::enter, false, kUnanswered});
    }
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << action_name(c.action));
        // Set back for each row, or the answer of the row before could pass for this one's.
        answer = kUnanswered;
        open_in_mode(c.mode);
        ASSERT_EQ(top_window(), kMessageId);
        if (c.mode == MessageWindow::kModeMessage || c.mode == 7) {
            EXPECT_EQ(message().button2, nullptr);
        }
        act(c.action);
        EXPECT_EQ(top_window(), c.answers ? kBeneathId : kMessageId);
        EXPECT_EQ(answer, c.answer);
        // A box that was not answered is still on the stack. It is taken off here so that the next
        // row opens over the beneath window again.
        if (top_window() == kMessageId)
            ui::window_stack().pop();
    }
}

TEST_F(MessageWindowTest, TheMessageBoxShowsTheLocalisedOkWhateverCaptionWasLeft)
{
    // Leaves "Yes" behind as the first caption, which the message setup then has to replace.
    message().setup_yes_no(str("Sure?"), str("Yes"), str("No"), &answer);
    message().setup_message(str("Title"), str("A message"));
    ui::window_stack().push(ui::WindowId::message);
    ASSERT_NE(message().button1, nullptr);
    // No text is loaded for the key ui_ok in this fixture, so the lookup yields its placeholder.
    // Seeing the key in the button proves that the caption came from the lookup and not from the
    // earlier "Yes".
    EXPECT_STREQ(message().button1->get_text().c_str(), "STR NOT FOUND: ui_ok");
    EXPECT_STREQ(message().title_label->get_text().c_str(), "Title");
    EXPECT_STREQ(message().question_label->get_text().c_str(), "A message");
}

TEST_F(MessageWindowTest, OpeningTheBoxAgainShowsTheCaptionsOfTheLatestQuestion)
{
    message().setup_yes_no(str("Sure?"), str("Yes"), str("No"), &answer);
    ui::window_stack().push(ui::WindowId::message);
    // Answers the first question so that the box pops; the second setup then works on a closed
    // window, as a later caller's would.
    click(*message().button2);
    message().setup_yes_no(str("Really?"), str("Save"), str("Discard"), &answer);
    ui::window_stack().push(ui::WindowId::message);
    EXPECT_STREQ(message().question_label->get_text().c_str(), "Really?");
    EXPECT_STREQ(message().button1->get_text().c_str(), "Save");
    EXPECT_STREQ(message().button2->get_text().c_str(), "Discard");
    // The yes/no setup takes no title, so the label has to be empty.
    EXPECT_STREQ(message().title_label->get_text().c_str(), "");
    click(*message().button1);
    EXPECT_EQ(answer, MessageWindow::kAnswerFirst);
}

TEST_F(MessageWindowTest, TheTextQuestionTakesTheTypedTextWithTheFirstButtonOnly)
{
    open_in_mode(MessageWindow::kModeTextQuestion);
    ASSERT_NE(message().text_field, nullptr);
    EXPECT_EQ(ui::ui_manager().focus, message().text_field) << "the entry has the keyboard focus";
    // The typed character goes to the end of the starting text: "abc" becomes "abcd".
    type('d');
    click(*message().button1);
    EXPECT_EQ(answer, MessageWindow::kAnswerFirst);
    EXPECT_STREQ(text.c_str(), "abcd");

    // Puts the marker back, since the first half left "abcd" in the string. The answer needs no
    // reset: it holds kAnswerFirst, so finding kAnswerSecond below proves a new write.
    text = str("untouched");
    open_in_mode(MessageWindow::kModeTextQuestion);
    type('d');
    click(*message().button2);
    EXPECT_EQ(answer, MessageWindow::kAnswerSecond);
    EXPECT_STREQ(text.c_str(), "untouched");
}

TEST_F(MessageWindowTest, TheTextAndChoiceBoxTakesTheTextAndTheItemPickedFromItsList)
{
    open_in_mode(MessageWindow::kModeTextAndChoice);
    MessageWindow& window = message();
    ASSERT_NE(window.choice_box, nullptr);
    EXPECT_NE(ui::ui_manager().focus, window.text_field) << "this mode gives the entry no focus";
    EXPECT_STREQ(window.text_field->get_text().c_str(), "abc");
    EXPECT_STREQ(window.choice_label->get_text().c_str(), "Kind");
    EXPECT_EQ(window.choice_box->items.size(), 3u);
    EXPECT_EQ(window.choice_box->get_int_value(), 1) << "the list starts at the caller's item";

    // The list opens under the box and the third item is clicked.
    click(*window.choice_box);
    // The opened list is a top level of its own above the box, so it is found as the topmost one
    // and not among the box's children.
    ui::Widget* popup = ui::ui_manager().topmost();
    ASSERT_NE(popup, nullptr);
    auto* list = dynamic_cast<ui::WidgetContainer*>(popup);
    ASSERT_NE(list, nullptr);
    const ui::Widget* third = nullptr;
    // Looks the item up by its caption, so the test does not depend on the order in which the list
    // keeps its children.
    for (const std::unique_ptr<ui::Widget>& item : list->children) {
        if (item->get_text() == str("third"))
            third = item.get();
    }
    ASSERT_NE(third, nullptr);
    click(*third);
    // Items count from zero, so "third" is 2. This is asserted before the box is answered, to tell
    // a failed pick from a failed write-back.
    ASSERT_EQ(window.choice_box->get_int_value(), 2);

    click(*window.button1);
    EXPECT_EQ(answer, MessageWindow::kAnswerFirst);
    EXPECT_EQ(chosen, 2);
    EXPECT_STREQ(text.c_str(), "abc");
    EXPECT_TRUE(window.choice_items.empty()) << "the items go with the answer";
}

TEST_F(MessageWindowTest, ASecondButtonAnswerLeavesTheChosenItemAlone)
{
    open_in_mode(MessageWindow::kModeTextAndChoice);
    // Moves the list from item 1 to item 0, so the list and the caller's int differ. Escape has to
    // leave the int at 1; a 0 would mean the pick was written although the second answer was
    // given.
    message().choice_box->set_int_value(0);
    press_key(kEscapeScanCode);
    EXPECT_EQ(answer, MessageWindow::kAnswerSecond);
    EXPECT_EQ(chosen, 1);
    EXPECT_STREQ(text.c_str(), "untouched");
}

TEST_F(MessageWindowTest, AChoiceWithoutItemsBuildsAnEmptyList)
{
    // Starts at 0 so that the -1 expected below has to be written by the window.
    chosen = 0;
    message().setup_text_and_choice(str("Title"), str("Pick"), str("Ok"), str("Cancel"), str(""), str("Kind"), {},
                                    &answer, &text, &chosen);
    ui::window_stack().push(ui::WindowId::message);
    ASSERT_NE(message().choice_box, nullptr);
    EXPECT_TRUE(message().choice_box->items.empty());
    click(*message().button1);
    EXPECT_EQ(answer, MessageWindow::kAnswerFirst);
    EXPECT_EQ(chosen, -1) << "nothing was there to choose";
}

TEST_F(MessageWindowTest, TheTextEntryShowsTheCallersTextAndWritesTheEditBack)
{
    open_in_mode(MessageWindow::kModeTextEntry);
    ASSERT_NE(message().simple_text_box, nullptr);
    EXPECT_STREQ(message().simple_text_box->get_text().c_str(), "abc");
    EXPECT_EQ(ui::ui_manager().focus, message().simple_text_box);
    // The caller's "abc" is what is being edited, so one more character makes it "abce", and the
    // same string receives the result.
    type('e');
    click(*message().button1);
    EXPECT_EQ(answer, MessageWindow::kAnswerFirst);
    EXPECT_STREQ(text.c_str(), "abce");
}

// Callers that want only the answer, or nothing at all, pass null pointers.
TEST_F(MessageWindowTest, NullAnswerPointersAreNotWritten)
{
    // For each mode both ways of answering are tried, because the first button writes text and
    // choice as well as the answer, while Escape gives only the second answer.
    for (int32_t mode : {MessageWindow::kModeYesNo, MessageWindow::kModeTextQuestion, MessageWindow::kModeTextAndChoice,
                         MessageWindow::kModeTextEntry}) {
        for (Action action : {Action::first_button, Action::escape}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << action_name(action));
            MessageWindow& window = message();
            const core::EngineString q = str("Q"), a = str("A"), b = str("B");
            if (mode == MessageWindow::kModeYesNo)
                window.setup_yes_no(q, a, b, nullptr);
            else if (mode == MessageWindow::kModeTextQuestion)
                window.setup_text_question(q, a, b, str("abc"), nullptr, nullptr);
            else if (mode == MessageWindow::kModeTextAndChoice)
                window.setup_text_and_choice(q, q, a, b, str("abc"), q, {str("x")}, nullptr, nullptr, nullptr);
            else
                window.setup_text_entry(q, q, a, b, nullptr, nullptr);
            ui::window_stack().push(ui::WindowId::message);
            act(action);
            // With nothing to write to, the pop is the sign that the answer was taken.
            EXPECT_EQ(top_window(), kBeneathId);
        }
    }
    // Only the answer: a text question with no string still gets its 0.
    message().setup_text_question(str("Q"), str("A"), str("B"), str("abc"), nullptr, &answer);
    ui::window_stack().push(ui::WindowId::message);
    click(*message().button1);
    EXPECT_EQ(answer, MessageWindow::kAnswerFirst);
}

TEST_F(MessageWindowTest, TheAnsweredBoxLeavesTheScreenAndTheWindowBeneathTakesClicksAgain)
{
    open_in_mode(MessageWindow::kModeYesNo);
    // Opening the box suspends the window beneath without closing it, so its widgets stay on the
    // screen while the box shows.
    EXPECT_EQ(calls, (std::vector<std::string>{"beneath.suspend"}));
    EXPECT_TRUE(ui::ui_manager().message_box_open) << "no tooltips of the window beneath";
    EXPECT_EQ(published_cursor(), std::optional<bool>(true));
    // Counted with the box up, so that the number after the answer shows exactly one top level
    // gone: the box's, and not the beneath window's.
    const size_t with_box = ui::ui_manager().top_levels.size();
    ASSERT_NE(message().frame, nullptr);
    EXPECT_EQ(ui::ui_manager().topmost(), message().frame);

    // The box covers the button beneath: a click there is the box's.
    click(*beneath->button);
    // The beneath window counts clicks only in its own update, and the stack updates just the top
    // window. The later count of exactly 1 therefore also shows that this click was not kept back
    // and delivered after the resume.
    EXPECT_EQ(beneath->clicks, 0);

    click(*message().button1);
    EXPECT_EQ(calls, (std::vector<std::string>{"beneath.suspend", "beneath.resume"}));
    EXPECT_EQ(ui::ui_manager().top_levels.size(), with_box - 1);
    EXPECT_EQ(message().frame, nullptr);
    EXPECT_FALSE(ui::ui_manager().message_box_open);
    // The beneath window asks for no cursor and the box for one, so the published value changes
    // from true to false with the pop.
    EXPECT_EQ(published_cursor(), std::optional<bool>(false)) << "the cursor follows the window beneath";
    EXPECT_EQ(message().result, nullptr) << "the caller's pointers are forgotten";

    click(*beneath->button);
    EXPECT_EQ(beneath->clicks, 1);
}

// A reset of the user interface while the box shows deletes it; the window
// then neither reaches it nor deletes what took its place.
TEST_F(MessageWindowTest, AResetOfTheInterfaceUnderTheBoxLeavesTheWindowWithoutIt)
{
    open_in_mode(MessageWindow::kModeYesNo);
    ui::ui_manager().reset();
    EXPECT_EQ(message().frame, nullptr);
    // Puts a new screen up where the deleted ones were, giving the window something it could
    // wrongly delete.
    beneath->create();
    const size_t screens = ui::ui_manager().top_levels.size();
    // The window is still on the stack although its widgets are gone, so Escape still answers and
    // pops it. An unchanged count of top levels then shows that closing removed nothing of the new
    // screen.
    press_key(kEscapeScanCode);
    EXPECT_EQ(answer, MessageWindow::kAnswerSecond);
    EXPECT_EQ(ui::ui_manager().top_levels.size(), screens);
}

}  // namespace

}  // namespace zyn::windows
