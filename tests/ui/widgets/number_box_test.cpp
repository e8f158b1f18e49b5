// The number box made by its factory: its extent, and its arrows held down
// through the UI manager's frame, stepping faster the longer they are held.

#include <gtest/gtest.h>

#include <vector>

#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/ui_frame_fixture.h"
#include "ui/widget_container.h"
#include "ui/widgets/focus_widget.h"
#include "ui/widgets/number_box.h"
#include "ui/widgets/value_widget_factories.h"

namespace zyn::ui {

namespace {

using namespace zyn::ui;

constexpr float kNumberBoxTolerance = 1e-5f;
const core::Vec2 kBoxAt{0.3f, 0.3f};

class NumberBoxTest : public UiFrameTest {
protected:
    NumberBox& add_box(int32_t minimum, int32_t maximum)
    {
        return create_number_box(add_root(), core::EngineString("count"), minimum, maximum, kBoxAt.x, kBoxAt.y, 0.08f,
                                 0.02f);
    }
    static core::Vec2 centre_of(const Widget& widget)
    {
        return widget.position + (widget.extent_min + widget.extent_max) * 0.5f;
    }
    // Holds the left button on the arrow for `seconds`, a frame each 0.05 s;
    // the value after each frame, the first being the press's. Each step
    // raises the activation in its frame, where windows poll it.
    static std::vector<int32_t> hold(NumberBox& box, const Widget& arrow, float seconds)
    {
        move_mouse(centre_of(arrow));
        frame();
        press();
        frame();
        std::vector<int32_t> values{box.get_int_value()};
        EXPECT_TRUE(box.take_event(kEventActivated));
        for (float held = 0.0f; held < seconds; held += 0.05f) {
            frame(0.05f);
            values.push_back(box.get_int_value());
            const bool raised = box.take_event(kEventActivated);
            if (values.back() != values[values.size() - 2]) {
                EXPECT_TRUE(raised);
            }
        }
        release();
        frame();
        return values;
    }
};

TEST_F(NumberBoxTest, TheFactoryMakesTheFieldAndItsArrowsBesideIt)
{
    NumberBox& box = add_box(0, 2001);
    EXPECT_NEAR(box.extent_max.x, 0.094f, kNumberBoxTolerance);
    EXPECT_NEAR(box.extent_max.y, 0.026f, kNumberBoxTolerance);
    ASSERT_NE(box.value_box, nullptr);
    ASSERT_NE(box.up_arrow, nullptr);
    ASSERT_NE(box.down_arrow, nullptr);
    EXPECT_TRUE(box.value_box->numeric);
    EXPECT_EQ(std::string(box.value_box->get_text().c_str()), "0");
    EXPECT_NEAR(box.up_arrow->relative_position.x, 0.082f, kNumberBoxTolerance);
    EXPECT_NEAR(box.up_arrow->relative_position.y, 0.014f, kNumberBoxTolerance);
    EXPECT_NEAR(box.down_arrow->relative_position.y, 0.0f, kNumberBoxTolerance);
    box.set_int_value(2500);
    EXPECT_EQ(box.get_int_value(), 2000);
    EXPECT_EQ(std::string(box.value_box->get_text().c_str()), "2000");
}

// 1 at the press, nothing until 0.5 s, then 1 each 0.1 s, 3 each 0.1 s after 2.5 s.
TEST_F(NumberBoxTest, HoldingAnArrowStepsOneThenThreeAfterTwoAndAHalfSeconds)
{
    NumberBox& box = add_box(0, 1000);
    box.set_int_value(5);
    const std::vector<int32_t> values = hold(box, *box.up_arrow, 3.0f);
    ASSERT_GT(values.size(), 50u);
    EXPECT_EQ(values[0], 6);
    int32_t ones = 0, threes = 0;
    float last_step = 0.0f;
    for (size_t i = 1; i < values.size(); ++i) {
        const float held = 0.05f * static_cast<float>(i);
        const int32_t step = values[i] - values[i - 1];
        if (held <= 0.5f) {
            EXPECT_EQ(step, 0) << held;
        } else if (step != 0) {
            EXPECT_EQ(step, held <= 2.5f ? 1 : 3) << held;
            EXPECT_GE(held - last_step, 0.1f - 1e-4f) << held;
            if (last_step > 0.5f) {
                EXPECT_LE(held - last_step, 0.15f + 1e-4f) << held;  // a frame late at most
            }
            (step == 1 ? ones : threes) += 1;
            last_step = held;
        }
    }
    EXPECT_GE(ones, 13);  // 0.6 .. 2.5 s
    EXPECT_GE(threes, 4);
    // Released: the value stays.
    const int32_t after = box.get_int_value();
    frame(0.5f);
    EXPECT_EQ(box.get_int_value(), after);
}

TEST_F(NumberBoxTest, HoldingStopsAtTheEndsOfTheRange)
{
    NumberBox& box = add_box(2, 12);
    box.set_int_value(4);
    std::vector<int32_t> values = hold(box, *box.down_arrow, 1.5f);
    EXPECT_EQ(values.front(), 3);
    EXPECT_EQ(values.back(), 2);
    values = hold(box, *box.up_arrow, 3.5f);
    EXPECT_EQ(values.back(), 11);  // the field holds below its maximum
}

// Held longer, the steps grow: 10 each 0.1 s after 5 s, 50 after 7.5 s.
// Frames come each 0.05 s: a repeat falls every second or third frame.
TEST_F(NumberBoxTest, HoldingLongerStepsByTenThenFifty)
{
    NumberBox& box = add_box(0, 100000);
    const std::vector<int32_t> values = hold(box, *box.up_arrow, 8.5f);
    EXPECT_EQ(values[0], 1);
    for (size_t i = 1; i < values.size() && 0.05f * static_cast<float>(i) < 0.45f; ++i)
        EXPECT_EQ(values[i], 1) << "no repeat in the first half second";
    struct Bucket {
        float from, to;  // held seconds, away from the edges by a frame
        int32_t step;
    };
    const Bucket buckets[] = {
        {0.55f, 2.45f, 1},
        {2.55f, 4.95f, 3},
        {5.05f, 7.45f, 10},
        {7.55f, 8.45f, 50},
    };
    for (const Bucket& b : buckets) {
        int32_t repeats = 0;
        for (size_t i = 1; i < values.size(); ++i) {
            const float held = 0.05f * static_cast<float>(i);
            if (held < b.from || held > b.to)
                continue;
            const int32_t step = values[i] - values[i - 1];
            if (step != 0) {
                EXPECT_EQ(step, b.step) << held;
                ++repeats;
            }
        }
        EXPECT_GE(static_cast<float>(repeats), (b.to - b.from) / 0.15f) << b.from << " to " << b.to;
        EXPECT_LE(static_cast<float>(repeats), (b.to - b.from) / 0.1f + 1.0f) << b.from << " to " << b.to;
    }
}

// Leaving the box ends the hold: back on the arrow, the button still
// down, nothing repeats; a second press while held takes no second step.
TEST_F(NumberBoxTest, LeavingTheBoxEndsTheHoldAndASecondPressDoesNotStepTwice)
{
    NumberBox& box = add_box(0, 1000);
    move_mouse(centre_of(*box.up_arrow));
    frame();
    press();
    press();
    frame();
    EXPECT_EQ(box.get_int_value(), 1);
    move_mouse(core::Vec2(0.9f, 0.7f));
    frame(0.05f);
    move_mouse(centre_of(*box.up_arrow));
    for (int32_t i = 0; i < 20; ++i)
        frame(0.05f);
    EXPECT_EQ(box.get_int_value(), 1);
    release();
    frame();
}

}  // namespace

}  // namespace zyn::ui
