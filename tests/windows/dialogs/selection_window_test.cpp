// The selection window driven through the UI manager's frame: where its
// option buttons stand, which click answers, and that keys do not.

#include "windows/dialogs/selection_window.h"

#include <array>

#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/dialog_box.h"
#include "windows/dialogs/dialog_harness.h"

namespace zyn::windows {

namespace {

const int32_t kSelectionId = ui::window_slot(ui::WindowId::selection);

class SelectionWindowTest : public DialogTest {
protected:
    // Opens the window with a caption for every slot, though it shows only two. The loop runs over
    // kOptionSlots, so the list of texts needs at least that many entries.
    void open()
    {
        std::array<core::EngineString, SelectionWindow::kOptionSlots> captions;
        const char* texts[] = {"Ironman", "Save anywhere", "third", "fourth", "fifth", "sixth"};
        for (size_t i = 0; i < captions.size(); ++i)
            captions[i] = core::EngineString(texts[i]);
        selection().setup(core::EngineString("How to save?"), captions);
        ui::window_stack().push(ui::WindowId::selection);
    }
};

TEST_F(SelectionWindowTest, TheTwoOptionsStandOneStepApartWithTheLastLowest)
{
    open();
    SelectionWindow& window = selection();
    // The count is fixed by the window and not by the captions: the slots from index 2 on were
    // given texts too, yet get no button.
    ASSERT_EQ(window.option_count, 2);
    ASSERT_NE(window.option_buttons[0], nullptr);
    ASSERT_NE(window.option_buttons[1], nullptr);
    for (size_t i = 2; i < window.option_buttons.size(); ++i)
        EXPECT_EQ(window.option_buttons[i], nullptr);
    // Positions are measured upwards, with 0.05 for the last option and one step of 0.05 more for
    // each one before it. With two options the first stands at 0.05 + 0.05 = 0.1.
    EXPECT_FLOAT_EQ(window.option_buttons[0]->relative_position.y, 0.1f);
    EXPECT_FLOAT_EQ(window.option_buttons[1]->relative_position.y, 0.05f);
    EXPECT_FLOAT_EQ(window.option_buttons[0]->relative_position.x, 0.05f);
    EXPECT_STREQ(window.option_buttons[0]->get_text().c_str(), "Ironman");
    EXPECT_STREQ(window.option_buttons[1]->get_text().c_str(), "Save anywhere");
    EXPECT_STREQ(window.question_label->get_text().c_str(), "How to save?");
}

TEST_F(SelectionWindowTest, AClickedOptionIsTheAnswerAndTheWindowPops)
{
    for (int32_t option : {0, 1}) {
        SCOPED_TRACE(option);
        open();
        // On the second pass this also shows that opening forgets the earlier answer, since the
        // first pass left option 0 selected.
        EXPECT_EQ(selection().selected, SelectionWindow::kNoSelection) << "nothing before a click";
        click(*selection().option_buttons[static_cast<size_t>(option)]);
        EXPECT_EQ(selection().selected, option);
        EXPECT_EQ(top_window(), kBeneathId);
        EXPECT_EQ(selection().root, nullptr) << "the box left the screen";
    }
}

// Unlike the message window, this one has no key for an answer: both keys leave it on top of the
// stack with nothing selected.
TEST_F(SelectionWindowTest, KeysDoNotAnswer)
{
    open();
    press_key(kEscapeScanCode);
    press_key(kEnterScanCode);
    EXPECT_EQ(top_window(), kSelectionId);
    EXPECT_EQ(selection().selected, SelectionWindow::kNoSelection);
}

TEST_F(SelectionWindowTest, OfTwoOptionsActivatedInOneFrameTheLaterWins)
{
    open();
    // The events are raised on the buttons directly, because mouse clicks would fall into separate
    // frames. Only the window's update runs afterwards, so it finds both waiting at once and the
    // higher index is kept.
    selection().option_buttons[0]->raise_event(ui::kEventActivated);
    selection().option_buttons[1]->raise_event(ui::kEventActivated);
    ui::window_stack().update_top_window(0.02f);
    EXPECT_EQ(selection().selected, 1);
    EXPECT_EQ(top_window(), kBeneathId);
}

TEST_F(SelectionWindowTest, TheAnsweredBoxGivesTheClicksBackToTheWindowBeneath)
{
    open();
    click(*beneath->button);
    EXPECT_EQ(beneath->clicks, 0) << "the box covers the window beneath";
    click(*selection().option_buttons[0]);
    // One suspend and one resume: the click on the covered button caused no further call.
    EXPECT_EQ(calls, (std::vector<std::string>{"beneath.suspend", "beneath.resume"}));
    click(*beneath->button);
    EXPECT_EQ(beneath->clicks, 1);
}

}  // namespace

}  // namespace zyn::windows
