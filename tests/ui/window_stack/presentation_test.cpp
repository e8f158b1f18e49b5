// A running presentation: start and stop inside a host, the trigger codes
// with their rounding and registers, the overlays' events in their order,
// the values each kind reports, and the wheel given to the nearest scroll
// panel.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/context/script_registers.h"
#include "core/files/text_file_reader.h"
#include "core/tasks/game_clock.h"
#include "script/records/presentation_kind.h"
#include "script/script_fixture.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget_container.h"
#include "ui/widgets/focus_widget.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/number_box.h"
#include "ui/widgets/scroll_bar.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/widgets/slider.h"
#include "ui/window_stack/presentation.h"

namespace zyn::ui {

namespace {

using script::kTestTrace;
using script::kTestTraceText;
using test_support::reg;

// One trigger of a record's text: its interval and its statements.
struct TriggerText {
    // Kept as text and written to the record unchanged, so a test can choose the spelling, such as
    // "-61" or "-61.0", that the reader has to parse.
    std::string interval;
    // An initializer_list does not own its elements. They last until the end of the full
    // expression that wrote them, so records are passed to read() as a braced argument and not
    // stored in a variable first.
    std::initializer_list<test_support::TestStatement> statements;
};

// Runs presentations from records written as text. A test calls read() to fill the registry,
// starts a record by its index inside m_host, lets update() run its triggers and compares what
// take_trace() returns. The registry, the running presentation and the UI manager's wheel and
// mouse are global, so SetUp and TearDown clear or restore them around each test.
class PresentationTest : public script::ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // Records are started by index, so the registry has to be empty before read() for a test's
        // first record to be 0.
        script::clear_presentations();
        // The root takes over the host's extent, and with the host at 0, 0 the overlays' relative
        // positions can be compared directly with mouse positions.
        m_host.set_extent(core::Vec2(1.0f, 0.75f));
        m_host.position = core::Vec2(0.0f, 0.0f);
        ui::UiManager& ui = ui::ui_manager();
        m_saved_wheel = ui.wheel_delta;
        m_saved_mouse = ui.mouse_position;
    }
    void TearDown() override
    {
        // Both are stopped before the registry is cleared, so no presentation is left running on a
        // record that is gone. Many tests start just the first, so stop() has to accept an object
        // that was not started.
        m_first.stop();
        m_second.stop();
        ui::UiManager& ui = ui::ui_manager();
        ui.wheel_delta = m_saved_wheel;
        ui.mouse_position = m_saved_mouse;
        script::clear_presentations();
        ScriptTest::TearDown();
    }

    // Reads one record per entry: its name and its triggers.
    void read(const std::vector<std::pair<std::string, std::vector<TriggerText>>>& records, int32_t flags = 0)
    {
        // The layout is a header line, the number of records, then for each record its name, flags
        // and a 0, the number of triggers, and each trigger's interval followed by its statement
        // block. The counts are taken from the vectors and so always match what follows.
        std::string text = "presentationsfile version 1\n" + std::to_string(records.size()) + "\n";
        for (const auto& [name, triggers] : records) {
            text += name + " " + std::to_string(flags) + " 0\n" + std::to_string(triggers.size()) + "\n";
            for (const TriggerText& trigger : triggers)
                text += trigger.interval + "\n" + script::block_text(trigger.statements);
        }
        core::TextFileReader reader;
        open_text(reader, text);
        script::read_presentations(reader);
    }
    // Every event trigger records its code's mark, reg0 and reg1.
    void read_event_recorder()
    {
        // Each event leaves three numbers: the trigger's mark, the overlay's id from reg0 and the
        // detail from reg1. The mark tells which trigger ran, since the registers alone would not.
        read({{"prsnt_events",
               {{"-62", {{kTestTrace, {62}}, {kTestTrace, {reg(0)}}, {kTestTrace, {reg(1)}}}},
                {"-63", {{kTestTrace, {63}}, {kTestTrace, {reg(0)}}, {kTestTrace, {reg(1)}}}},
                {"-64", {{kTestTrace, {64}}, {kTestTrace, {reg(0)}}, {kTestTrace, {reg(1)}}}}}}});
    }
    // Returns what ran since the previous call and empties the trace, so successive checks in a
    // test do not see each other's entries.
    std::vector<int64_t> take_trace()
    {
        std::vector<int64_t> trace = std::move(m_executor.trace);
        // A moved-from vector is valid but its contents are unspecified; the clear makes it
        // reliably empty.
        m_executor.trace.clear();
        return trace;
    }

    // Declared before the presentations, so it is destroyed after them and they do not outlive the
    // host their roots sit in.
    ui::WidgetContainer m_host{core::EngineString("host")};
    Presentation m_first;
    Presentation m_second;

private:
    int32_t m_saved_wheel = 0;
    core::Vec2 m_saved_mouse;
};

TEST_F(PresentationTest, IntervalsRoundToTheirCodeAndEveryMatchRunsInFileOrder)
{
    // -60.4 rounds to -60, while -60.6 and -60.5 round to -61. The -0.5 trigger matches neither
    // code, so its mark 3 appears in neither trace.
    read({{"prsnt_rounding",
           {{"-60.4", {{kTestTrace, {1}}}},
            {"-60.6", {{kTestTrace, {2}}}},
            {"-0.5", {{kTestTrace, {3}}}},
            {"-61", {{kTestTrace, {4}}}},
            {"-60.5", {{kTestTrace, {5}}}},  // an exact half rounds down
            {"-61.0", {{kTestTrace, {6}}}},
            {"-60", {{kTestTrace, {7}}}}}}});

    // start() runs the triggers for -60 itself, before any update. Marks 1 and 7 are the first and
    // last in the file: the search goes on past the first match and past triggers with other
    // codes.
    m_first.start(m_host, 0);
    EXPECT_EQ(take_trace(), (std::vector<int64_t>{1, 7}));
    // One entry for each trigger run, holding the rounded code: the one written as -60.4 is also
    // reported as -60.
    EXPECT_EQ(m_executor.trigger_codes, (std::vector<int32_t>{-60, -60}));
    m_first.update();
    EXPECT_EQ(take_trace(), (std::vector<int64_t>{2, 4, 5, 6}));
}

TEST_F(PresentationTest, StartMakesARootInTheHostAndStopTakesItAwayWithItsOverlays)
{
    read({{"prsnt_a", {{"-60", {{kTestTrace, {reg(0)}}}}}}, {"prsnt_b", {}}}, script::kPresentationReadOnly);
    m_host.position = core::Vec2(0.1f, 0.2f);

    m_first.start(m_host, 0);
    ASSERT_NE(m_first.root, nullptr);
    // The root's name is the host's name with "_presentation" added.
    EXPECT_EQ(m_first.root->name, "host_presentation");
    EXPECT_EQ(m_first.root->parent, &m_host);
    EXPECT_FLOAT_EQ(m_first.root->extent_max.x, 1.0f);
    EXPECT_FLOAT_EQ(m_first.root->child_depth_offset, Presentation::kDefaultDepth);
    EXPECT_EQ(m_first.flags, script::kPresentationReadOnly);
    EXPECT_EQ(running_presentation(), &m_first);
    // Ids are handed out in the order of adding, from 0, and are what the scripts see in reg0.
    EXPECT_EQ(m_first.add_overlay(std::make_unique<ui::Widget>()), 0);
    EXPECT_EQ(m_first.add_overlay(std::make_unique<ui::Widget>()), 1);

    // Again on the started object: the old root goes and ids start at 0.
    const std::vector<Presentation*> battle_list;
    // The list is empty, yet passing it is what changes the depth: the first start had the same
    // read-only flag without a list and got the default depth.
    m_first.start(m_host, 0, &battle_list);
    // A second child here would mean that the old root had been left behind by the restart.
    ASSERT_EQ(m_host.children.size(), 1u);
    EXPECT_EQ(m_first.overlay_count(), 0);
    EXPECT_FLOAT_EQ(m_first.root->child_depth_offset, Presentation::kHostedDepth)
        << "a read-only presentation over the battle sits lower";
    EXPECT_EQ(m_first.add_overlay(std::make_unique<ui::Widget>()), 0);

    // A second presentation takes over every overlay operation.
    m_second.start(m_host, 1);
    EXPECT_EQ(running_presentation(), &m_second);
    EXPECT_EQ(m_host.children.size(), 2u);

    m_second.stop();
    // Just one running presentation is remembered. Stopping the second does not hand the role back
    // to the first, although the first still has its root in the host.
    EXPECT_EQ(running_presentation(), nullptr);
    EXPECT_EQ(m_second.root, nullptr);
    EXPECT_EQ(m_host.children.size(), 1u);
    EXPECT_EQ(m_second.kind_id, 1) << "the id stays after a stop";

    // A name the module lacks (-1) or an id past the registry starts nothing.
    m_first.start(m_host, -1);
    // start() takes the old root away before it looks at the id, so even a start that fails ends
    // the previous run.
    EXPECT_EQ(m_first.root, nullptr);
    EXPECT_TRUE(m_host.children.empty());
    // Two records were read, so 2 is the first index past the end.
    m_first.start(m_host, 2);
    EXPECT_EQ(m_first.root, nullptr);
    EXPECT_EQ(running_presentation(), nullptr);
    // Without a root there is nowhere to put an overlay, and the id returned is -1.
    EXPECT_EQ(m_first.add_overlay(std::make_unique<ui::Widget>()), -1);
}

TEST_F(PresentationTest, EachUpdateGivesTheMillisecondsSinceStartAndRunsAfterAStopToo)
{
    read({{"prsnt_clock", {{"-61", {{kTestTrace, {reg(0)}}}}}}});
    // The clock starts above zero, so that a time counted from the clock's zero instead of from
    // start() would show up in the trace.
    core::clock_ticks[core::kApplicationClock] = 3 * core::kClockTicksPerUnit;
    m_first.start(m_host, 0);
    m_first.update();
    core::clock_ticks[core::kApplicationClock] += 250000;  // 2.5 s
    m_first.update();
    // The update directly after the start reports 0; 250000 ticks later it is 2500, so 100 ticks
    // make a millisecond.
    EXPECT_EQ(take_trace(), (std::vector<int64_t>{0, 2500}));
    EXPECT_FLOAT_EQ(m_first.elapsed_seconds(), 2.5f);

    m_first.stop();
    core::clock_ticks[core::kApplicationClock] += 1000;
    m_first.update();
    // stop() keeps the start time and the record: 1000 more ticks are 10 ms, and the count goes on
    // to 2510. The update does not make the presentation the running one again.
    EXPECT_EQ(take_trace(), (std::vector<int64_t>{2510}));
    EXPECT_EQ(running_presentation(), nullptr);

    Presentation idle;
    idle.update();
    EXPECT_TRUE(take_trace().empty()) << "a presentation never started runs nothing";
    EXPECT_FLOAT_EQ(idle.duration, 1.0f);
}

TEST_F(PresentationTest, AnOverlaysEventsRunInOrderEnterValuePressWithTheirRegisters)
{
    read_event_recorder();
    m_first.start(m_host, 0);
    (void)m_first.add_overlay(std::make_unique<ui::Widget>());
    auto slider = std::make_unique<ui::Slider>();
    // Kept because the presentation takes over ownership in the next line, while the test still
    // has to raise events on the slider. The plain widget added first makes its id 1, which cannot
    // be mistaken for a register left at 0.
    ui::Slider* raw = slider.get();
    ASSERT_EQ(m_first.add_overlay(std::move(slider)), 1);

    raw->set_float_value(3.9f);
    // The bits are combined in one call and raised together, so the order in the trace below can
    // come only from update().
    raw->raise_event(ui::kInputMiddlePress | ui::kInputLeftPress | ui::kEventActivated | ui::kInputMouseLeave |
                     ui::kInputMouseEnter | ui::kInputRightPress);
    m_first.update();
    // Read in threes: mark, overlay id, detail. For 63 the detail is 0 on entering and 1 on
    // leaving, for 62 it is the value 3.9 cut to 3, for 64 it is the mouse button, 0 to 2.
    EXPECT_EQ(take_trace(), (std::vector<int64_t>{63, 1, 0,                         // entered
                                                  63, 1, 1,                         // left
                                                  62, 1, 3,                         // value, toward zero
                                                  64, 1, 0, 64, 1, 1, 64, 1, 2}));  // left, right, middle

    m_first.update();
    EXPECT_TRUE(take_trace().empty()) << "each event is reported once";
}

TEST_F(PresentationTest, EachKindReportsItsOwnValue)
{
    read({{"prsnt_values", {{"-62", {{kTestTrace, {reg(0)}}, {kTestTrace, {reg(1)}}, {kTestTraceText, {0}}}}}}});
    m_first.start(m_host, 0);

    auto slider = std::make_unique<ui::Slider>();
    // Negative, to tell cutting toward zero from rounding down: the report is -3, not -4.
    slider->set_float_value(-3.9f);
    auto number = std::make_unique<ui::NumberBox>(core::EngineString("number"));
    number->int_value = 17;
    auto text_box = std::make_unique<ui::TextBox>();
    text_box->text = "typed";
    auto toggle = std::make_unique<ui::MeshButton>();
    toggle->toggle_flags = ui::kToggleButton;
    toggle->int_value = 1;
    // Holds the same value 1 as the toggle but lacks the toggle flag, so the flag alone decides
    // whether reg1 is written.
    auto push = std::make_unique<ui::MeshButton>();
    push->int_value = 1;

    struct Case {
        std::unique_ptr<ui::Widget> widget;
        int64_t reg1;
        const char* text;
    };
    // Not const, because each row owns its widget and the loop moves it into the presentation.
    Case cases[] = {
        {std::move(slider), -3, ""},        {std::move(number), 17, ""},
        {std::move(text_box), -7, "typed"},                             // reg1 left as it was
        {std::move(toggle), 1, ""},         {std::move(push), -7, ""},  // not a toggle: reg1 left as it was
    };
    for (Case& c : cases) {
        core::ScriptRegisters& registers = core::script_registers();
        // None of the widgets reports -7, so finding it afterwards proves that reg1 was left
        // alone. The string register is emptied too, or "typed" would still be there for the rows
        // after the text box.
        registers.registers[1] = -7;
        registers.string_registers[0] = "";
        // Raised before the widget is added; the event waits on the widget until the next update.
        // Overlays of earlier rows stay in place, but their events have been used up, so just the
        // new one reports.
        c.widget->raise_event(ui::kEventActivated);
        const int32_t id = m_first.add_overlay(std::move(c.widget));
        // take_trace() empties the numbers but not the texts, so these are cleared by hand.
        m_executor.text_trace.clear();
        m_first.update();
        EXPECT_EQ(take_trace(), (std::vector<int64_t>{id, c.reg1})) << id;
        EXPECT_EQ(m_executor.text_trace, std::vector<std::string>{c.text}) << id;
    }
}

TEST_F(PresentationTest, TheWheelScrollsThePanelUnderTheMouseElseTheNearestOne)
{
    read({{"prsnt_panels", {}}});
    m_first.start(m_host, 0);
    std::vector<ui::ScrollBar*> bars;
    // With the extent set below, the panels cover x 0.1 to 0.4 and 0.6 to 0.9, both at y 0.1 to
    // 0.5, leaving a gap between them.
    for (float x : {0.1f, 0.6f}) {
        auto panel = std::make_unique<ui::ScrollPanel>(core::EngineString("panel"));
        auto bar = std::make_unique<ui::ScrollBar>();
        bar->axis = 1;
        bar->set_extent(core::Vec2(0.02f, 0.4f));
        bar->float_min = 0.0f;
        bar->float_max = 1.0f;
        bar->set_float_value(0.5f);
        // The panel holds a plain pointer; the bar itself is owned by the presentation as an
        // overlay of its own. The pointer is taken before the bar is moved away.
        panel->bars[1] = bar.get();
        bars.push_back(bar.get());
        (void)m_first.add_overlay(std::move(bar));
        panel->relative_position = core::Vec2(x, 0.1f);
        panel->set_extent(core::Vec2(0.3f, 0.4f));
        (void)m_first.add_overlay(std::move(panel));
    }
    ui::UiManager& ui = ui::ui_manager();
    struct Case {
        core::Vec2 mouse;
        int32_t scrolled;
    };
    // 0.45 is 0.05 from the first panel's edge and 0.15 from the second's; for 0.55 it is the
    // reverse. Measured to the centres at 0.25 and 0.75 the nearer panel is the same, so the rows
    // do not depend on which distance is used.
    const Case cases[] = {
        {core::Vec2(0.7f, 0.3f), 1},   // inside the second
        {core::Vec2(0.45f, 0.3f), 0},  // outside both, nearer the first
        {core::Vec2(0.55f, 0.7f), 1},  // above both, nearer the second
    };
    for (const Case& c : cases) {
        // Back to the middle of the range before each row, so a bar can move either way without
        // being held at an end.
        for (ui::ScrollBar* bar : bars)
            bar->set_float_value(0.5f);
        ui.mouse_position = c.mouse;
        ui.wheel_delta = -1;
        m_first.update();
        // Comparing the two bools checks both halves at once: the expected bar has moved and the
        // other has not.
        for (int32_t i = 0; i < 2; ++i)
            EXPECT_EQ(bars[static_cast<size_t>(i)]->get_float_value() != 0.5f, i == c.scrolled)
                << c.mouse.x << " " << i;
    }
    // With the mouse left where it was and no wheel movement, an update has to leave both bars
    // alone.
    ui.wheel_delta = 0;
    bars[0]->set_float_value(0.5f);
    bars[1]->set_float_value(0.5f);
    m_first.update();
    EXPECT_FLOAT_EQ(bars[0]->get_float_value(), 0.5f);
    EXPECT_FLOAT_EQ(bars[1]->get_float_value(), 0.5f);
}

TEST_F(PresentationTest, NewOverlaysGoIntoTheContentOfTheCurrentScrollPanel)
{
    read({{"prsnt_container", {}}});
    m_first.start(m_host, 0);
    auto panel = std::make_unique<ui::ScrollPanel>(core::EngineString("panel"));
    auto content = std::make_unique<ui::WidgetContainer>(core::EngineString("panel_t_c"));
    // The panel's pointer to its content does not own it; the next line gives the ownership to the
    // panel as a child.
    panel->content = content.get();
    (void)panel->add_child(std::move(content));
    ui::ScrollPanel* raw = panel.get();
    const int32_t plain = m_first.add_overlay(std::make_unique<ui::Widget>());
    const int32_t panel_id = m_first.add_overlay(std::move(panel));

    // Holds an overlay id, not a pointer, and is looked up when an overlay is added, so changing
    // it affects later overlays and leaves the earlier ones where they are.
    m_first.container_overlay = panel_id;
    const int32_t inside = m_first.add_overlay(std::make_unique<ui::Widget>());
    EXPECT_EQ(m_first.get_overlay(inside)->parent, raw->content);
    m_first.container_overlay = plain;  // no scroll panel: the root takes it
    EXPECT_EQ(m_first.get_overlay(m_first.add_overlay(std::make_unique<ui::Widget>()))->parent, m_first.root);
    m_first.container_overlay = -1;
    EXPECT_EQ(m_first.get_overlay(m_first.add_overlay(std::make_unique<ui::Widget>()))->parent, m_first.root);
    // The overlay inside the panel's content counts like the others, so ids run on whatever the
    // parent. The content container was added to the panel directly and is not an overlay.
    EXPECT_EQ(m_first.overlay_count(), 5);
}

}  // namespace

}  // namespace zyn::ui
