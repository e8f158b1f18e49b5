// The setters, animations and presentation operations run by the script
// machine: value clamps and fixed-point bounds, the duration an animation
// extends, overlay ids refused without a write, containers, render order,
// and the presentation queue, menu presentation and is-active test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "campaign/game.h"
#include "core/tasks/game_clock.h"
#include "operations/interface/top_window.h"
#include "operations/presentations/presentation_operation_fixture.h"
#include "support/test_statements.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/window_stack/battle_window_state.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::operations {

namespace {

using test_support::reg;

// The bounds given at creation and the value set later are both whole units, so 2 means 2.0 here.
// The bounds operation in the next test reads its operands differently.
TEST_F(PresentationOperationTest, ASliderValueIsClampedIntoItsBounds)
{
    ASSERT_EQ(create(script::kOpAddSliderOverlay, {2, 10}), 0);
    EXPECT_EQ(overlay(0).get_float_value(), 2.0f) << "a new slider stands at its minimum";
    struct Case {
        int64_t value;
        float expected;
    };
    // Both ends belong to the range: 15 comes down to 10, and 10 itself is kept. The value -5
    // rises to the minimum of 2, and 4 passes unchanged.
    for (const Case& c : {Case{-5, 2.0f}, Case{15, 10.0f}, Case{4, 4.0f}, Case{10, 10.0f}}) {
        ASSERT_TRUE(run(script::kOpSetOverlayValue, {0, c.value}));
        EXPECT_EQ(overlay(0).get_float_value(), c.expected) << c.value;
    }
}

TEST_F(PresentationOperationTest, BoundsAreFixedPointAndClampTheValue)
{
    ASSERT_EQ(create(script::kOpAddProgressBarOverlay, {0, 10}), 0);
    struct Case {
        // The bounds are in hundredths, but value_before is in whole units, as the value operation
        // takes it.
        int64_t minimum, maximum;
        int64_t value_before;
        float low, high, value;
    };
    // The multiplier is 100.
    const Case cases[] = {
        {100, 500, 0, 1.0f, 5.0f, 1.0f},
        {0, 250, 4, 0.0f, 2.5f, 2.5f},
        {-150, 150, 1, -1.5f, 1.5f, 1.0f},
    };
    for (const Case& c : cases) {
        // Widens the range to -1000..1000 first, so that the starting value is stored as given
        // whatever bounds the previous case left.
        ASSERT_TRUE(run(script::kOpSetOverlayBounds, {0, -100000, 100000}));
        ASSERT_TRUE(run(script::kOpSetOverlayValue, {0, c.value_before}));
        ASSERT_TRUE(run(script::kOpSetOverlayBounds, {0, c.minimum, c.maximum}));
        // The bounds are checked as well as the value, since a value could land in the right place
        // with one bound wrong.
        EXPECT_FLOAT_EQ(overlay(0).float_min, c.low) << c.minimum;
        EXPECT_FLOAT_EQ(overlay(0).float_max, c.high) << c.maximum;
        EXPECT_FLOAT_EQ(overlay(0).get_float_value(), c.value) << c.minimum << ".." << c.maximum;
    }
    // Kinds without float bounds keep theirs.
    ASSERT_EQ(create(script::kOpAddNumberBoxOverlay, {0, 10}), 1);
    const float kept = overlay(1).float_max;
    // The statement is accepted and returns true, although it changes nothing on this kind.
    ASSERT_TRUE(run(script::kOpSetOverlayBounds, {1, 100, 500}));
    EXPECT_EQ(overlay(1).float_max, kept);
}

// Covers widgets that hold whole numbers: the value is clamped to what the widget can show, and a
// check box also keeps a pressed state beside its value.
TEST_F(PresentationOperationTest, ListValuesStayInTheirRangeAndATwoStateButtonFollowsTheOperand)
{
    ASSERT_EQ(create(script::kOpAddNumberBoxOverlay, {0, 10}), 0);
    ASSERT_TRUE(run(script::kOpSetOverlayValue, {0, 50}));
    EXPECT_EQ(overlay(0).get_int_value(), 9) << "a number box holds [minimum, maximum - 1]";

    const int32_t check = m_presentation.add_check_box_overlay(nullptr, nullptr);
    struct Case {
        int64_t operand;
        int32_t value;
        bool pressed;
    };
    // The two results are derived separately. The value is clamped into 0..1, so 5 gives 1 and -3
    // gives 0. The pressed state follows whether the operand is nonzero, so -3 still presses the
    // button. Code that reads one cannot assume the other agrees.
    for (const Case& c : {Case{5, 1, true}, Case{0, 0, false}, Case{-3, 0, true}}) {
        ASSERT_TRUE(run(script::kOpSetOverlayValue, {check, c.operand}));
        const auto& button = static_cast<const ui::ImageButton&>(overlay(check));
        EXPECT_EQ(button.get_int_value(), c.value) << c.operand;
        EXPECT_EQ(button.pressed, c.pressed) << c.operand;
    }
    // A push button is no two-state button: its value stays.
    const int32_t push = m_presentation.add_image_button_overlay(nullptr, nullptr);
    ASSERT_TRUE(run(script::kOpSetOverlayValue, {push, 1}));
    EXPECT_EQ(overlay(push).get_int_value(), 0);
}

// An animation may lengthen the presentation but does not shorten it. The needed length is the
// time already elapsed, plus the animation's time, plus one second.
TEST_F(PresentationOperationTest, AnAnimationKeepsThePresentationRunningASecondPastItsEnd)
{
    ASSERT_TRUE(run(script::kOpSetPresentationDuration, {100}));
    EXPECT_FLOAT_EQ(m_presentation.duration, 1.0f) << "hundredths of a second";
    context().string_registers[1] = "x";
    ASSERT_EQ(create(script::kOpAddTextOverlay, {1, 0}), 0);
    // Moves the start three seconds into the past, so the elapsed part of the sum is known without
    // waiting.
    m_presentation.start_time = core::clock_ticks[m_presentation.clock] - 3 * core::kClockTicksPerUnit;

    // The animation time is in thousandths of a second: 3 elapsed + 2 for the animation + 1 makes
    // 6, more than the 1 second set above.
    ASSERT_TRUE(run(script::kOpAnimateOverlayAlpha, {0, 2000, 0}));
    EXPECT_NEAR(m_presentation.duration, 6.0f, 1e-3f);
    // This one would need only 3 + 0.1 + 1 = 4.1 seconds, which is less than the 6 already set.
    ASSERT_TRUE(run(script::kOpAnimateOverlayColour, {0, 100, 0xff0000}));
    EXPECT_NEAR(m_presentation.duration, 6.0f, 1e-3f) << "a shorter one ends sooner: the duration stays";
    EXPECT_TRUE(overlay(0).anim_active[ui::Widget::kAnimColor]);
    EXPECT_EQ(overlay(0).anim_target_color, 0xff0000u);

    // Size and position animations take their target from the x and y of a position register; both
    // statements below read register 4.
    pos(4).origin = core::Vec4{0.5f, 0.25f, 0.0f, 1.0f};
    // Here the sum is 3 + 7 + 1 = 11, so the duration grows again.
    ASSERT_TRUE(run(script::kOpAnimateOverlaySize, {0, 7000, 4}));
    EXPECT_NEAR(m_presentation.duration, 11.0f, 1e-3f);
    EXPECT_TRUE(overlay(0).anim_active[ui::Widget::kAnimSize]);
    EXPECT_EQ(overlay(0).anim_target_size, core::Vec2(0.5f, 0.25f));
    ASSERT_TRUE(run(script::kOpAnimateOverlayPosition, {0, 1000, 4}));
    EXPECT_TRUE(overlay(0).anim_active[ui::Widget::kAnimPosition]);
}

// Gives each operation a bad id in turn, then checks once at the end that the two good overlays,
// the position register and the duration are as they were.
TEST_F(PresentationOperationTest, AnOverlayIdOutsideTheListIsRefusedAndNothingIsWritten)
{
    context().string_registers[1] = "kept";
    context().string_registers[2] = "changed";
    ASSERT_EQ(create(script::kOpAddTextOverlay, {1, 0}), 0);
    ASSERT_EQ(create(script::kOpAddSliderOverlay, {0, 10}), 1);
    const uint32_t colour = overlay(0).color;
    // A recognisable value: storing the position of an overlay that does not exist must leave this
    // register alone.
    pos(3).origin = core::Vec4{9.0f, 9.0f, 9.0f, 1.0f};
    struct Case {
        uint32_t opcode;
        std::vector<int64_t> operands;
    };
    // Two overlays exist, so 2 is the first id past the end. The others test a negative id and the
    // largest 32-bit one.
    for (const int64_t bad : {2, -1, 0x7fffffff}) {
        // The second move statement has a good overlay and a bad container. As a container, -1 is
        // a legal operand meaning the root, so 5 takes its place in that turn.
        const Case cases[] = {
            {script::kOpSetOverlayText, {bad, 2}},
            {script::kOpSetOverlayColour, {bad, 0x123456}},
            {script::kOpSetOverlayValue, {bad, 5}},
            {script::kOpSetOverlayBounds, {bad, 0, 100}},
            {script::kOpSetOverlaySize, {bad, 3}},
            {script::kOpSetOverlayVisible, {bad, 0}},
            {script::kOpAnimateOverlayAlpha, {bad, 5000, 0}},
            {script::kOpMoveOverlayToContainer, {bad, -1}},
            {script::kOpMoveOverlayToContainer, {0, bad == -1 ? 5 : bad}},
            {script::kOpStoreOverlayPosition, {3, bad}},
            {script::kOpSetOverlayRenderOrder, {bad, 5}},
        };
        for (const Case& c : cases) {
            clear_log();
            test_support::TestStatement source{c.opcode, c.operands};
            static_cast<void>(script::execute_operation(test_support::to_statement(source), m_locals, 0, false));
            // Picks the id the log should name. For a move of overlay 0 it is the container in the
            // second operand; bad is never 0, so a first operand of 0 identifies that case.
            // Storing a position has the register first and the overlay second. The other
            // operations name the overlay first.
            const int64_t named = c.opcode == script::kOpMoveOverlayToContainer && c.operands[0] == 0 ? c.operands[1]
                                  : c.opcode == script::kOpStoreOverlayPosition                       ? bad
                                                                                                      : c.operands[0];
            EXPECT_TRUE(logged("Invalid Overlay ID: " + std::to_string(named)))
                << "opcode " << c.opcode << " with " << bad;
        }
    }
    EXPECT_EQ(overlay(0).get_text(), core::EngineString("kept"));
    EXPECT_EQ(overlay(0).color, colour);
    EXPECT_FALSE(overlay(0).is_hidden());
    // The move into a bad container must leave the overlay where it was, not take it out of the
    // root and then fail.
    EXPECT_EQ(overlay(0).parent, m_presentation.root);
    EXPECT_EQ(overlay(1).get_float_value(), 0.0f);
    EXPECT_EQ(overlay(1).float_max, 10.0f);
    // Had the 5000 animation been counted despite its bad id, the duration would now be at least 6
    // seconds.
    EXPECT_FLOAT_EQ(m_presentation.duration, 1.0f);
    EXPECT_EQ(pos(3).origin.x, 9.0f);

    // With no presentation every id is refused.
    m_presentation.stop();
    clear_log();
    // Id 0 was good until the stop. The statement still returns true, and the refusal shows only
    // in the log.
    ASSERT_TRUE(run(script::kOpSetOverlayAlpha, {0, 0}));
    EXPECT_TRUE(logged("Invalid Overlay ID: 0"));
}

// Sends setters to widgets that support them and to widgets that do not. A setter that does not
// apply is still a successful statement, so a script is not told that nothing happened.
TEST_F(PresentationOperationTest, SettersChangeOnlyTheKindsTheyApplyTo)
{
    context().string_registers[1] = "first";
    context().string_registers[2] = "second";
    ASSERT_EQ(create(script::kOpAddTextOverlay, {1, 0}), 0);
    ASSERT_EQ(create(script::kOpAddSliderOverlay, {0, 10}), 1);
    ASSERT_EQ(create(script::kOpAddTextOverlay, {1, 0x2000}), 2);
    ASSERT_EQ(create(script::kOpAddListBoxOverlay, {}), 3);

    ASSERT_TRUE(run(script::kOpSetOverlayText, {0, 2}));
    EXPECT_EQ(overlay(0).get_text(), core::EngineString("second"));
    // The id is good, so this is not refused; the slider simply has no text to change.
    ASSERT_TRUE(run(script::kOpSetOverlayText, {1, 2}));
    EXPECT_TRUE(overlay(1).get_text().empty()) << "a slider shows no text";
    ASSERT_TRUE(run(script::kOpSetOverlayText, {2, 2}));
    const auto& panel = static_cast<const ui::ScrollPanel&>(overlay(2));
    EXPECT_EQ(panel.content->children[0]->get_text(), core::EngineString("second")) << "a panel passes it to its text";

    // Colour and alpha are set by separate statements that must not disturb each other. The first
    // takes 0x112233 and ignores the 0x7f on top; the second takes 0x80 out of 0x1a80. Together
    // they make 0x80112233.
    ASSERT_TRUE(run(script::kOpSetOverlayColour, {0, 0x7f112233}));
    ASSERT_TRUE(run(script::kOpSetOverlayAlpha, {0, 0x1a80}));
    EXPECT_EQ(overlay(0).color, 0x80112233u) << "colour from the low 24 bits, alpha from the low 8";
    // The highlight colour is put together in the same way, in a field of its own.
    ASSERT_TRUE(run(script::kOpSetOverlayHighlightColour, {0, 0x445566}));
    ASSERT_TRUE(run(script::kOpSetOverlayHighlightAlpha, {0, 0x40}));
    EXPECT_EQ(overlay(0).highlight_color, 0x40445566u);

    ASSERT_TRUE(run(script::kOpAddOverlayItem, {3, 1}));
    ASSERT_TRUE(run(script::kOpAddOverlayItem, {3, 2}));
    const auto& list = static_cast<const ui::ListBox&>(overlay(3));
    ASSERT_EQ(list.items.size(), 2u);
    // A text overlay has no item list, and adding an item to it must still run through.
    ASSERT_TRUE(run(script::kOpAddOverlayItem, {0, 1}));
    // Index 7 is past the two items, so it is brought back to index 1 and the second item is
    // replaced. The list does not grow to reach the index.
    m_presentation.set_overlay_item_text(3, 7, core::EngineString("last"));
    EXPECT_EQ(list.items[1], core::EngineString("last")) << "the item index held to the items";
    // The selected index is held to the items too: 40 becomes 1, the last of two.
    ASSERT_TRUE(run(script::kOpSetOverlayValue, {3, 40}));
    EXPECT_EQ(list.get_int_value(), 1);

    ASSERT_TRUE(run(script::kOpSetOverlayVisible, {1, 0}));
    EXPECT_TRUE(overlay(1).is_hidden());
    // Any nonzero operand is meant to show the overlay, so 3 is used here rather than 1.
    ASSERT_TRUE(run(script::kOpSetOverlayVisible, {1, 3}));
    EXPECT_FALSE(overlay(1).is_hidden());

    ASSERT_TRUE(run(script::kOpSetOverlayTooltip, {0, 1}));
    EXPECT_EQ(overlay(0).tooltip_text, core::EngineString("first"));
    ASSERT_TRUE(run(script::kOpSetOverlayTooltip, {1, 1}));
    EXPECT_TRUE(overlay(1).tooltip_text.empty()) << "sliders take no tooltip";
    // As with the text setter, a panel hands the tooltip to the text inside it, which is where it
    // must be looked for.
    ASSERT_TRUE(run(script::kOpSetOverlayTooltip, {2, 1}));
    EXPECT_EQ(panel.content->children[0]->tooltip_text, core::EngineString("first"));

    // The z of 7 is there to show that it is lost: storing the position back writes x and y and
    // sets z to 0.
    pos(5).origin = core::Vec4{0.3f, 0.4f, 7.0f, 1.0f};
    ASSERT_TRUE(run(script::kOpSetOverlayPosition, {0, 5}));
    ASSERT_TRUE(run(script::kOpStoreOverlayPosition, {6, 0}));
    EXPECT_FLOAT_EQ(pos(6).origin.x, 0.3f);
    EXPECT_FLOAT_EQ(pos(6).origin.y, 0.4f);
    EXPECT_EQ(pos(6).origin.z, 0.0f);
    // The register names where the text is anchored: a centred slider's middle.
    ASSERT_TRUE(run(script::kOpSetOverlayPosition, {1, 5}));
    ASSERT_TRUE(run(script::kOpStoreOverlayPosition, {6, 1}));
    // Setting placed the slider's middle at 0.3, while storing reports its left edge, half a width
    // further left. Writing a stored position straight back would therefore shift a slider.
    EXPECT_FLOAT_EQ(pos(6).origin.x, 0.3f - overlay(1).extent_max.x * 0.5f);
}

TEST_F(PresentationOperationTest, RenderOrdersOutsideTheirRangeAreIgnored)
{
    ASSERT_EQ(create(script::kOpAddSliderOverlay, {0, 10}), 0);
    struct Case {
        int64_t order;
        float expected;
    };
    // Orders from -99 to 998 are accepted, both ends included. The sequence matters: 5 is set
    // first, and 999 and -100 must then leave it standing instead of being clamped to the nearest
    // end.
    for (const Case& c : {Case{5, 5.0f}, Case{999, 5.0f}, Case{-100, 5.0f}, Case{-99, -99.0f}, Case{998, 998.0f}}) {
        ASSERT_TRUE(run(script::kOpSetOverlayRenderOrder, {0, c.order}));
        EXPECT_EQ(overlay(0).depth_bias, c.expected) << c.order;
    }
}

// The material is found by name and set on the button's own meshes in slots 3 and 4 as well as on
// one added afterwards in slot 9.
TEST_F(PresentationOperationTest, AMaterialGoesOnEveryMeshOfTheOverlayButTheSeventh)
{
    resources::Material& gold = add_material("panel_gold");
    context().string_registers[1] = "Go";
    context().string_registers[2] = "panel gold";
    ASSERT_EQ(create(script::kOpAddMediumButtonOverlay, {1}), 0);
    ui::Widget& button = overlay(0);
    // The button is not built with meshes in these slots, so empty ones are added: slot 7 for the
    // exception and slot 9 to show that slots after it are still reached.
    button.set_mesh(7, std::make_unique<resources::Mesh>());
    button.set_mesh(9, std::make_unique<resources::Mesh>());
    ASSERT_TRUE(run(script::kOpSetOverlayMaterial, {0, 2}));
    for (const int32_t slot : {3, 4, 9})
        EXPECT_EQ(button.mesh(slot)->material, &gold) << "slot " << slot << ": blanks read as underscores";
    EXPECT_EQ(button.mesh(7)->material, nullptr);
}

TEST_F(PresentationOperationTest, AMovedOverlayKeepsItsIdWhereverItGoes)
{
    context().string_registers[1] = "x";
    ASSERT_EQ(create(script::kOpAddTextOverlay, {1, 0x2000}), 0);
    ASSERT_EQ(create(script::kOpAddSliderOverlay, {0, 1}), 1);
    ASSERT_EQ(create(script::kOpAddButtonOverlay, {1, 0}), 2);
    const auto& panel = static_cast<const ui::ScrollPanel&>(overlay(0));

    ASSERT_TRUE(run(script::kOpMoveOverlayToContainer, {1, 0}));
    EXPECT_EQ(overlay(1).parent, panel.content);
    // A button cannot hold the slider, so the slider ends up without a parent. It has left the
    // widget tree but must stay alive, because its id still refers to it.
    ASSERT_TRUE(run(script::kOpMoveOverlayToContainer, {1, 2}));
    EXPECT_EQ(overlay(1).parent, nullptr) << "a button holds nothing: the slider is outside every container";
    ASSERT_TRUE(run(script::kOpSetOverlayValue, {1, 1}));
    EXPECT_EQ(overlay(1).get_float_value(), 1.0f) << "its id still works";
    ASSERT_TRUE(run(script::kOpMoveOverlayToContainer, {1, -1}));
    EXPECT_EQ(overlay(1).parent, m_presentation.root);
    // Going back into the root must also take the slider off the detached list; otherwise it would
    // be held in two places.
    EXPECT_TRUE(m_presentation.detached_overlays.empty());

    // Container 0 is the panel itself. Obeying would make the widget tree a loop, so the panel
    // stays in the root.
    ASSERT_TRUE(run(script::kOpMoveOverlayToContainer, {0, 0}));
    EXPECT_EQ(overlay(0).parent, m_presentation.root) << "a panel never goes into its own content";
    EXPECT_EQ(m_presentation.overlay_count(), 3);

    // A detached overlay dies with the presentation.
    ASSERT_TRUE(run(script::kOpMoveOverlayToContainer, {2, 1}));
    // Stopping must empty the detached list as well, since widgets on it are not reached through
    // the root.
    m_presentation.stop();
    EXPECT_TRUE(m_presentation.detached_overlays.empty());
}

TEST_F(PresentationOperationTest, TheDurationAndTheSizeOfAPanelsArea)
{
    // Hundredths again: 250 gives 2.5 seconds.
    ASSERT_TRUE(run(script::kOpSetPresentationDuration, {250}));
    EXPECT_FLOAT_EQ(m_presentation.duration, 2.5f);
    context().string_registers[1] = "x";
    ASSERT_EQ(create(script::kOpAddTextOverlay, {1, 0x2000}), 0);
    pos(2).origin = core::Vec4{0.4f, 0.3f, 0.0f, 1.0f};
    // The area is the visible part of the panel, taken from the register's x and y.
    ASSERT_TRUE(run(script::kOpSetOverlayAreaSize, {0, 2}));
    const auto& panel = static_cast<const ui::ScrollPanel&>(overlay(0));
    EXPECT_EQ(panel.view_size, core::Vec2(0.4f, 0.3f));

    m_presentation.stop();
    // This would have been 9 seconds. With the presentation stopped, the statement runs but the
    // 2.5 from before stays.
    ASSERT_TRUE(run(script::kOpSetPresentationDuration, {900}));
    EXPECT_FLOAT_EQ(m_presentation.duration, 2.5f) << "no presentation runs";
}

TEST_F(PresentationOperationTest, QueuingAPresentationPushesItsPendingScreen)
{
    // The screen stack belongs to the campaign game, and the fixture has none until a test
    // installs it.
    campaign::Game& game = install_game();
    // The stack is measured first because a new game need not start with an empty one; the checks
    // are on the difference.
    const size_t before = game.screen_stack.size();
    ASSERT_TRUE(run(script::kOpQueuePresentation, {0}));
    ASSERT_EQ(game.screen_stack.size(), before + 1);
    EXPECT_EQ(game.screen_stack.back().kind, 15);
    EXPECT_EQ(game.screen_stack.back().id, 0);

    clear_log();
    // Id 3 is beyond the counted presentation records, so it is logged and no second screen is
    // pushed.
    ASSERT_TRUE(run(script::kOpQueuePresentation, {3}));
    EXPECT_TRUE(logged("Invalid Presentation ID: 3"));
    EXPECT_EQ(game.screen_stack.size(), before + 1);
}

TEST_F(PresentationOperationTest, TheMenuPresentationIsSetOnlyInAMenusOpeningBlock)
{
    campaign::Game& game = install_game();
    // Starts from -1, so that a written id of 0 can be told from no write at all.
    game.pending_menu_id = -1;
    // The same statement is run twice with only the block argument changed. It goes through
    // execute_operation directly because run has no parameter for the block.
    const script::Statement statement = test_support::make_statement(script::kOpSetMenuPresentation, {0});
    static_cast<void>(script::execute_operation(statement, m_locals, 0, false));
    EXPECT_EQ(game.pending_menu_id, -1) << "another block";
    // With 8 as the block argument the id is taken; with 0, just above, it was ignored.
    static_cast<void>(script::execute_operation(statement, m_locals, 8, false));
    EXPECT_EQ(game.pending_menu_id, 0);
    game.pending_menu_id = -1;
    // The block is the accepted one this time, so it is the bad id that prevents the write.
    static_cast<void>(script::execute_operation(test_support::make_statement(script::kOpSetMenuPresentation, {4}),
                                                m_locals, 8, false));
    EXPECT_EQ(game.pending_menu_id, -1);
    EXPECT_TRUE(logged("Invalid Presentation ID: 4"));
}

// Adds control of the window stack and the battle window's state, because the answer depends on
// which window is on top as well as on what is running.
class PresentationIsActiveTest : public PresentationOperationTest {
protected:
    void SetUp() override
    {
        PresentationOperationTest::SetUp();
        // A window left over from another test would change what is on top and with it the
        // answers, so the stack must start empty.
        ASSERT_TRUE(ui::window_stack().ids().empty());
    }
    void TearDown() override
    {
        // The windows pushed by the test go first, while the base fixture's state is still in
        // place.
        ui::window_stack().delete_game_windows();
        PresentationOperationTest::TearDown();
    }
    // The test puts a pointer to the fixture's presentation into this state. The guard puts the
    // old state back, so the pointer does not stay in the global list after the presentation is
    // gone.
    test_support::SettingsGuard<ui::BattleWindowState> m_window{ui::battle_window_state()};
};

TEST_F(PresentationIsActiveTest, ItAsksTheRunningPresentationOrTheBattlesList)
{
    // The fixture has already started presentation 0 and no window is on the stack, so the running
    // presentation itself is asked.
    EXPECT_TRUE(run(script::kOpPresentationIsActive, {0}));
    clear_log();
    EXPECT_FALSE(run(script::kOpPresentationIsActive, {1}));
    EXPECT_TRUE(logged("Invalid Presentation ID: 1"));
    m_presentation.stop();
    EXPECT_FALSE(run(script::kOpPresentationIsActive, {0})) << "nothing runs and the battle is not on top";

    // Started again so that it is running when the battle window goes on top; otherwise the next
    // answer could be false merely because nothing runs.
    m_presentation.start(m_host, 0);
    ui::window_stack().push(kTacticalWindow);
    EXPECT_FALSE(run(script::kOpPresentationIsActive, {0})) << "over the battle only its list counts";
    // Nothing else changes between the two calls, so it is membership of this list that turns the
    // answer to true.
    ui::battle_window_state().presentations.push_back(&m_presentation);
    EXPECT_TRUE(run(script::kOpPresentationIsActive, {0}));
}

}  // namespace

}  // namespace zyn::operations
