#pragma once
// The message window (WindowId::message): the game's modal dialog. A
// caller fills it through one of the setups below, pushes it over the
// window on top, and reads the answer it writes into the caller's variables
// once the player has answered and the window has popped itself.
//
// The answer: 0 for the first button (or Enter while a single button
// shows), 1 for the second button (or Escape while two buttons show). The
// texts and the chosen item go back only with a first-button answer; a
// null pointer is simply not written.
//
// Modes (which box create builds):
//   0 a message with one button "ui_ok" (setup_message);
//   1 a question with two buttons (setup_yes_no);
//   2 as 1 with the wider buttons (a caller sets it after setup_yes_no);
//   3 a question, a text entry with the focus and two buttons (setup_text_question);
//   4 as 3 without the focus, and a choice list under a label (setup_text_and_choice);
//   5 a question, a text box with the focus holding the caller's text (setup_text_entry).
// Any other mode builds mode 0's box. The widgets of the box "yes_no" take
// their places from game_variables.txt ("yes_no_<widget>_...").

#include <cstdint>
#include <vector>

#include "ui/window_stack/game_window.h"

namespace zyn::ui {
class ComboBox;
class TextBox;
class Widget;
}  // namespace zyn::ui

namespace zyn::windows {

class DialogBox;

class MessageWindow final : public ui::GameWindow {
public:
    static constexpr int32_t kModeMessage = 0;
    static constexpr int32_t kModeYesNo = 1;
    static constexpr int32_t kModeYesNoLonger = 2;
    static constexpr int32_t kModeTextQuestion = 3;
    static constexpr int32_t kModeTextAndChoice = 4;
    static constexpr int32_t kModeTextEntry = 5;
    static constexpr int32_t kAnswerFirst = 0;
    static constexpr int32_t kAnswerSecond = 1;

    MessageWindow();
    ~MessageWindow() override;

    void setup_message(const core::EngineString& title_text, const core::EngineString& message);
    void setup_yes_no(const core::EngineString& question, const core::EngineString& first_button,
                      const core::EngineString& second_button, int32_t* answer);
    void setup_text_question(const core::EngineString& question, const core::EngineString& first_button,
                             const core::EngineString& second_button, const core::EngineString& initial,
                             core::EngineString* text_answer, int32_t* answer);
    // The window keeps the items until the box is answered or closed.
    void setup_text_and_choice(const core::EngineString& title_text, const core::EngineString& question,
                               const core::EngineString& first_button, const core::EngineString& second_button,
                               const core::EngineString& initial, const core::EngineString& choice_label,
                               std::vector<core::EngineString> items, int32_t* answer, core::EngineString* text_answer,
                               int32_t* chosen_item);
    // *text holds the initial text and receives the answer; the text and
    // choice pointers of the other modes stay as they are.
    void setup_text_entry(const core::EngineString& title_text, const core::EngineString& question,
                          const core::EngineString& first_button, const core::EngineString& second_button,
                          core::EngineString* text, int32_t* answer);

    // Builds the box of the mode over the window beneath.
    void create() override;
    // Waits for the answer; once written, pops the window.
    void update(float seconds) override;
    // Forgets the caller's pointers and the items, gives up the keyboard
    // focus and takes the box off the screen.
    void close() override;
    [[nodiscard]] bool is_top_level() const override { return false; }
    [[nodiscard]] bool shows_cursor() const override { return true; }

    // The box and its widgets: valid while the box shows (null otherwise).
    DialogBox* frame = nullptr;
    ui::Widget* title_label = nullptr;
    ui::Widget* question_label = nullptr;
    ui::Widget* text_field = nullptr;
    ui::Widget* choice_label = nullptr;
    ui::ComboBox* choice_box = nullptr;
    ui::Widget* button1 = nullptr;
    ui::Widget* button2 = nullptr;
    ui::TextBox* simple_text_box = nullptr;

    // The caller's variables; each must outlive the question.
    int32_t* result = nullptr;
    core::EngineString* text_result = nullptr;
    core::EngineString* simple_text = nullptr;
    int32_t* choice_value = nullptr;

    core::EngineString initial_text;
    core::EngineString choice_label_text;
    std::vector<core::EngineString> choice_items;
    core::EngineString title;
    core::EngineString button1_text;
    core::EngineString button2_text;

private:
    // The texts and the answer every question sets.
    void fill_question(const core::EngineString& title_text, const core::EngineString& question,
                       const core::EngineString& first_button, const core::EngineString& second_button,
                       int32_t* answer_slot);
    // Whether the box of the mode has two buttons (Escape answers) or one (Enter answers).
    [[nodiscard]] bool has_two_buttons() const;
    void clear_widget_pointers();
    void build_buttons(bool longer);
    void build_text_field(bool with_focus);
    void build_choice_list();
    void build_simple_text_box();
    void answer(int32_t value);
};

// The message window in its slot of the window stack (null when none is registered there).
[[nodiscard]] MessageWindow* stacked_message_window();

}  // namespace zyn::windows
