/*
 * Shows a modal box for one question and writes the answer through pointers the caller lent. A
 * setup stores the texts, the pointers and the mode; create turns the mode into widgets; update
 * waits for a button or key and calls answer, which writes the results and pops the window; close
 * drops the pointers and the box. A widget the mode does not build stays null, and answer writes a
 * text or choice back only where both the widget and the caller's pointer exist.
 */
#include "windows/dialogs/message_window.h"

#include <utility>

#include "core/text/language_table.h"
#include "graphics/graphics_manager.h"
#include "input/input_state.h"
#include "ui/manager/ui_manager.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/focus_widget.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/window_stack/window_id.h"
#include "ui/window_stack/window_stack.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/message_box_request.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/dialog_box.h"

namespace zyn::windows {

namespace {

constexpr int32_t kEscapeKey = 1;
constexpr int32_t kEnterKey = 28;
constexpr char kFrameName[] = "yes_no";
// Every widget of the box takes its place from the layout of "yes_no_<name>".
constexpr float kFromLayout = -1.0f;

core::EngineString name(const char* text) { return core::EngineString(text); }

}  // namespace

MessageWindow::MessageWindow() = default;

// The box belongs to the UI manager, which may outlive the window: it must
// not clear this window's pointer once the window is gone.
MessageWindow::~MessageWindow() { close_dialog_box(&frame); }

// Clears the pointers a former question may have left, so that answering a plain message writes
// nothing through them. simple_text may stay set, because answer uses it only together with
// simple_text_box, which is built in mode 5 alone.
void MessageWindow::setup_message(const core::EngineString& title_text, const core::EngineString& message)
{
    title = title_text;
    text = message;
    result = nullptr;
    text_result = nullptr;
    choice_value = nullptr;
    choice_items.clear();
    mode = kModeMessage;
}

void MessageWindow::fill_question(const core::EngineString& title_text, const core::EngineString& question,
                                  const core::EngineString& first_button, const core::EngineString& second_button,
                                  int32_t* answer_slot)
{
    title = title_text;
    text = question;
    button1_text = first_button;
    button2_text = second_button;
    result = answer_slot;
}

void MessageWindow::setup_yes_no(const core::EngineString& question, const core::EngineString& first_button,
                                 const core::EngineString& second_button, int32_t* answer_slot)
{
    fill_question(core::EngineString(), question, first_button, second_button, answer_slot);
    text_result = nullptr;
    choice_value = nullptr;
    choice_items.clear();
    mode = kModeYesNo;
}

// The field starts from initial, not from *text_answer, which is only written, and only on a
// first-button answer. A caller that wants its old text offered again must pass it as initial.
void MessageWindow::setup_text_question(const core::EngineString& question, const core::EngineString& first_button,
                                        const core::EngineString& second_button, const core::EngineString& initial,
                                        core::EngineString* text_answer, int32_t* answer_slot)
{
    fill_question(core::EngineString(), question, first_button, second_button, answer_slot);
    initial_text = initial;
    text_result = text_answer;
    choice_value = nullptr;
    choice_items.clear();
    mode = kModeTextQuestion;
}

void MessageWindow::setup_text_and_choice(const core::EngineString& title_text, const core::EngineString& question,
                                          const core::EngineString& first_button,
                                          const core::EngineString& second_button, const core::EngineString& initial,
                                          const core::EngineString& choice_label, std::vector<core::EngineString> items,
                                          int32_t* answer_slot, core::EngineString* text_answer, int32_t* chosen_item)
{
    fill_question(title_text, question, first_button, second_button, answer_slot);
    initial_text = initial;
    choice_label_text = choice_label;
    choice_items = std::move(items);
    text_result = text_answer;
    choice_value = chosen_item;
    mode = kModeTextAndChoice;
}

// Unlike the other entry modes, one variable serves both ways: create reads *entry_text as the
// starting text and answer writes it back. Pointers left from modes 3 and 4 go unused, since
// text_field and choice_box are null in mode 5.
void MessageWindow::setup_text_entry(const core::EngineString& title_text, const core::EngineString& question,
                                     const core::EngineString& first_button, const core::EngineString& second_button,
                                     core::EngineString* entry_text, int32_t* answer_slot)
{
    fill_question(title_text, question, first_button, second_button, answer_slot);
    simple_text = entry_text;
    mode = kModeTextEntry;
}

// Relies on the modes 1 to 5 being consecutive. create and update both ask this, so the keys that
// answer match the buttons built; a mode outside the range, such as 6, gets one button and Enter.
bool MessageWindow::has_two_buttons() const { return mode >= kModeYesNo && mode <= kModeTextEntry; }

void MessageWindow::clear_widget_pointers()
{
    title_label = question_label = text_field = choice_label = button1 = button2 = nullptr;
    choice_box = nullptr;
    simple_text_box = nullptr;
}

void MessageWindow::create()
{
    // A box a script asked for takes the window's setup once.
    if (ui::MessageBoxRequest& request = ui::message_box_request(); request.pending) {
        // Cleared before use, so that the next create keeps what its caller set up instead of
        // showing this request again.
        request.pending = false;
        if (request.mode == ui::kMessageBoxQuestion)
            setup_yes_no(request.text, request.first_button, request.second_button, request.answer);
        else
            setup_message(core::EngineString(), request.text);
    }
    // Only mode 0 gets its caption here, looked up anew at each create. An unknown mode also shows
    // one button but keeps whatever button1_text held.
    if (mode == kModeMessage)
        button1_text = core::localize(name("ui_ok"));
    DialogBox& box = open_dialog_box(kFrameName, &frame);
    // Opening the box deleted any former one along with its widgets. The code below sets only the
    // pointers its mode needs, so the rest must be null or update and answer would reach deleted
    // widgets.
    clear_widget_pointers();
    title_label = &ui::create_text_widget(box, name("text_title"), title, kFromLayout, kFromLayout, 0.0f);
    // Modes 3 to 5 share the question with a text entry below it, and the widget's name selects
    // the layout entry. Mode 2, for example, takes "text_question" and the longer buttons, mode 5
    // "text_question_with_text_box" and the medium ones.
    const bool with_text = mode >= kModeTextQuestion && mode <= kModeTextEntry;
    question_label = &ui::create_text_widget(box, name(with_text ? "text_question_with_text_box" : "text_question"),
                                             text, kFromLayout, kFromLayout, 0.0f);
    if (has_two_buttons()) {
        build_buttons(mode == kModeYesNoLonger);
    } else {
        button1 = &ui::create_medium_text_button(box, name("button"), button1_text, kFromLayout, kFromLayout, 0.0f);
    }
    if (mode == kModeTextQuestion || mode == kModeTextAndChoice)
        build_text_field(mode == kModeTextQuestion);
    if (mode == kModeTextAndChoice)
        build_choice_list();
    if (mode == kModeTextEntry)
        build_simple_text_box();
    // No tooltips of the window beneath while the box asks.
    ui::ui_manager().message_box_open = true;
}

void MessageWindow::build_buttons(bool longer)
{
    if (longer) {
        button1 = &ui::create_longer_text_button(*frame, name("button1_longer"), button1_text, kFromLayout, kFromLayout,
                                                 0.0f);
        button2 = &ui::create_longer_text_button(*frame, name("button2_longer"), button2_text, kFromLayout, kFromLayout,
                                                 0.0f);
        return;
    }
    button1 = &ui::create_medium_text_button(*frame, name("button1"), button1_text, kFromLayout, kFromLayout, 0.0f);
    button2 = &ui::create_medium_text_button(*frame, name("button2"), button2_text, kFromLayout, kFromLayout, 0.0f);
}

void MessageWindow::build_text_field(bool with_focus)
{
    ui::FocusWidget& field = ui::create_party_button(*frame, name("generic_text_box"), initial_text, kFromLayout,
                                                     kFromLayout, 0.0f);
    text_field = &field;
    if (with_focus)
        field.take_focus();
}

void MessageWindow::build_choice_list()
{
    choice_label = &ui::create_text_widget(*frame, name("text_generic_combo"), choice_label_text, kFromLayout,
                                           kFromLayout, 0.0f);
    choice_box = &ui::create_combo_box(*frame, name("generic_combo"), kFromLayout, kFromLayout, 0.0f);
    for (const core::EngineString& item : choice_items)
        choice_box->add_item(item);
    // The caller's variable is read here as the starting choice, after the items are in the list,
    // and receives the final index in answer. It must therefore hold a meaningful index before the
    // window is pushed.
    if (choice_value)
        choice_box->set_int_value(*choice_value);
}

void MessageWindow::build_simple_text_box()
{
    // With a null simple_text the box starts empty, and answer then has nowhere to write what was
    // typed.
    simple_text_box = &ui::create_text_box(*frame, name("generic_text_box_simple_1"),
                                           simple_text ? *simple_text : core::EngineString(), kFromLayout, kFromLayout,
                                           0.0f, 0.0f, 0);
    simple_text_box->take_focus();
}

// Runs once a frame and gives at most one answer. After a user interface reset the buttons are
// null, but the keys still work, so the window can be left with Escape or Enter according to its
// mode.
void MessageWindow::update(float seconds)
{
    (void)seconds;
    // A reset of the user interface took the box and its widgets.
    if (!frame)
        clear_widget_pointers();
    graphics::graphics_manager().set_cursor_visible(true);
    const input::InputState& keys = input::input_state();
    // Tested first, so button1 wins when it is clicked in the same frame as button2 or Escape.
    if (button1 && button1->take_event(ui::kEventActivated)) {
        answer(kAnswerFirst);
    } else if (has_two_buttons()) {
        // With two buttons Enter is not looked at, so typing in a text entry cannot confirm the
        // question by that key.
        if ((button2 && button2->take_event(ui::kEventActivated)) || keys.is_key_pressed(kEscapeKey))
            answer(kAnswerSecond);
    } else if (keys.is_key_pressed(kEnterKey)) {
        answer(kAnswerFirst);
    }
}

// Everything is written before the pop, because close forgets the caller's pointers. A
// second-button answer sets only *result to 1 and leaves the caller's texts and choice as they
// were.
void MessageWindow::answer(int32_t value)
{
    if (result)
        *result = value;
    if (value == kAnswerFirst) {
        if (text_result && text_field)
            *text_result = text_field->get_text();
        if (choice_value && choice_box)
            *choice_value = choice_box->get_int_value();
        if (simple_text && simple_text_box)
            *simple_text = simple_text_box->get_text();
    }
    choice_items.clear();
    // With button1 null, a further update before the box is rebuilt cannot take another click on
    // it.
    button1 = nullptr;
    ui::window_stack().pop();
}

void MessageWindow::close()
{
    result = nullptr;
    choice_value = nullptr;
    choice_items.clear();
    text_result = nullptr;
    simple_text = nullptr;
    ui::UiManager& ui = ui::ui_manager();
    // The focused widget may be a text field of this box, so it is told of the loss and forgotten
    // while it still exists. Deleting the box first would leave ui.focus pointing at a deleted
    // widget.
    if (ui.focus)
        ui.focus->on_focus_lost();
    ui.focus = nullptr;
    ui.message_box_open = false;
    clear_widget_pointers();
    close_dialog_box(&frame);
}

MessageWindow* stacked_message_window()
{
    // The cast also gives null when the slot holds a window of another type, so callers must test
    // the result.
    return dynamic_cast<MessageWindow*>(ui::window_stack().window(ui::WindowId::message));
}

}  // namespace zyn::windows
