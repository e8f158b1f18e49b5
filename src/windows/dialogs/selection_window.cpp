/*
 * Shows a question with a column of buttons and keeps the index of the one clicked. setup stores
 * the texts, create builds the buttons, and update polls them until a click sets selected and pops
 * the window. close drops the widgets but leaves selected, so the caller can read it afterwards.
 */
#include "windows/dialogs/selection_window.h"

#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/dialog_box.h"

namespace zyn::windows {

namespace {

constexpr char kBoxName[] = "selection";
constexpr float kQuestionX = 0.05f;
constexpr float kQuestionY = 0.29f;
constexpr float kQuestionWidth = 0.4f;
constexpr float kQuestionHeight = 0.1f;
constexpr float kOptionX = 0.05f;
constexpr float kOptionHeight = 0.04f;
// The lowest option sits at kLowestOptionY, each earlier one a step above it.
constexpr float kLowestOptionY = 0.05f;
constexpr float kOptionStep = 0.05f;

}  // namespace

SelectionWindow::SelectionWindow() = default;

// The box belongs to the UI manager, which may outlive the window.
SelectionWindow::~SelectionWindow() { close_dialog_box(&root); }

// All six captions are copied, yet only the first kShownOptions get a button. Resetting selected
// keeps an old answer from passing for a new one.
void SelectionWindow::setup(const core::EngineString& question,
                            const std::array<core::EngineString, kOptionSlots>& captions)
{
    text = question;
    options = captions;
    option_count = kShownOptions;
    selected = kNoSelection;
}

void SelectionWindow::create()
{
    DialogBox& box = open_dialog_box(kBoxName, &root);
    question_label = &ui::create_plain_widget_at(box, text, kQuestionX, kQuestionY, kQuestionWidth, kQuestionHeight);
    option_buttons.fill(nullptr);
    for (int32_t i = 0; i < option_count && i < kOptionSlots; ++i) {
        // Counts up from the bottom: with two options, option 0 sits at 0.05 + 1 * 0.05 = 0.10 and
        // option 1 at 0.05.
        const float y = kLowestOptionY + static_cast<float>(option_count - 1 - i) * kOptionStep;
        option_buttons[static_cast<size_t>(i)] = &ui::create_longer_button(box, options[static_cast<size_t>(i)],
                                                                           kOptionX, y, kOptionHeight);
    }
}

void SelectionWindow::update(float seconds)
{
    (void)seconds;
    // A reset of the user interface took the box and its buttons.
    if (!root)
        option_buttons.fill(nullptr);
    int32_t clicked = kNoSelection;
    // The second bound keeps the index inside the six slots, since option_count is a public field.
    for (int32_t i = 0; i < option_count && i < kOptionSlots; ++i) {
        ui::Widget* button = option_buttons[static_cast<size_t>(i)];
        if (button && button->take_event(ui::kEventActivated))
            clicked = i;
    }
    if (clicked == kNoSelection)
        return;
    selected = clicked;
    ui::window_stack().pop();
}

void SelectionWindow::close()
{
    question_label = nullptr;
    option_buttons.fill(nullptr);
    close_dialog_box(&root);
}

}  // namespace zyn::windows
