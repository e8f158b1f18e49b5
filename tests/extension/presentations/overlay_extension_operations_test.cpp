// The extension set's operations on a running presentation's overlays, run
// through both executors: the item text of a list (the item index held to
// the list's items, other kinds and bad ids changing nothing), an
// overlay's value by its kind, a scrollable area's bars, show and hide, a
// button's toggle flags, and the choice of a presentation over the battle.

#include <gtest/gtest.h>

#include <memory>

#include "extension/extension_fixture.h"
#include "resources/meshes/mesh.h"
#include "script/records/presentation_kind.h"
#include "ui/widget_container.h"
#include "support/settings_guard.h"
#include "ui/widgets/arrow_selector.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/list_box.h"
#include "ui/window_stack/battle_window_state.h"
#include "ui/window_stack/presentation.h"
#include "ui/window_stack/presentation_overlay_flags.h"
#include "ui/window_stack/window_stack.h"
#include "script/interpreter/opcodes.h"

namespace zyn::extension {

namespace {

// Runs one presentation of kind 0 inside a host container. Overlays are added to it directly, then
// changed and read through the script operations.
class OverlayExtensionTest : public ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        // Kinds left from elsewhere are cleared first, because the tests rely on the new
        // presentation getting id 0.
        script::clear_presentations();
        auto kind = std::make_unique<script::PresentationKind>();
        kind->name = core::EngineString("prsnt_test");
        ASSERT_EQ(script::add_presentation(std::move(kind)), 0);
        m_host.set_extent(core::Vec2(1.0f, 0.75f));
        m_presentation.start(m_host, 0);
    }
    void TearDown() override
    {
        // The presentation is stopped while its kind still exists, and only then are the kinds
        // cleared.
        m_presentation.stop();
        script::clear_presentations();
        ExtensionTest::TearDown();
    }

    // Members are destroyed in reverse order, so the host declared here outlives the presentation
    // that runs in it.
    ui::WidgetContainer m_host{core::EngineString("host")};
    ui::Presentation m_presentation;
};

TEST_F(OverlayExtensionTest, TheItemTextOfAListIsReplacedAtTheHeldIndex)
{
    // A list box and a selector both hold items, while the slider has none and stands for the
    // kinds that the operation must leave alone.
    const int32_t list = m_presentation.add_list_box_overlay();
    const int32_t selector = m_presentation.add_combo_label_overlay();
    const int32_t slider = m_presentation.add_slider_overlay(0, 1);
    for (const char* item : {"one", "two", "three"}) {
        m_presentation.add_overlay_item(list, core::EngineString(item));
        m_presentation.add_overlay_item(selector, core::EngineString(item));
    }
    context().string_registers[1] = "changed";
    context().string_registers[2] = "last";
    ASSERT_TRUE(run(script::kOpSetOverlayItemText, {list, 1, 1}));
    // The index is held to the list's range: with three items, 40 becomes 2 here, and -5 becomes 0
    // for the selector below.
    ASSERT_TRUE(run(script::kOpSetOverlayItemText, {list, 40, 2}));
    ASSERT_TRUE(run(script::kOpSetOverlayItemText, {selector, -5, 1}));
    ASSERT_TRUE(run(script::kOpSetOverlayItemText, {slider, 0, 1}));
    // The cast is unchecked and relies on the id coming from add_list_box_overlay. The reference
    // stays on the live overlay, so the last check of the test sees the items as they are then.
    const auto& box = static_cast<const ui::ListBox&>(*m_presentation.get_overlay(list));
    EXPECT_EQ(box.items[0], core::EngineString("one"));
    EXPECT_EQ(box.items[1], core::EngineString("changed"));
    EXPECT_EQ(box.items[2], core::EngineString("last")) << "an index past the end names the last item";
    const auto& arrows = static_cast<const ui::ArrowSelector&>(*m_presentation.get_overlay(selector));
    EXPECT_EQ(arrows.items[0], core::EngineString("changed")) << "a negative index names the first";
    EXPECT_TRUE(m_presentation.get_overlay(slider)->get_text().empty());

    clear_log();
    // Only three overlays were added, so 7 names none of them.
    ASSERT_TRUE(run(script::kOpSetOverlayItemText, {7, 0, 1}));
    EXPECT_TRUE(logged("Invalid Overlay ID: 7"));
    // The overlay and the index are good here, but the register is not, so the first item must
    // keep its text.
    ASSERT_TRUE(run(script::kOpSetOverlayItemText, {list, 0, 300}));
    EXPECT_TRUE(logged("Invalid String Register ID: 300"));
    EXPECT_EQ(box.items[0], core::EngineString("one"));
}

TEST_F(OverlayExtensionTest, AnOverlaysValueByItsKind)
{
    const int32_t slider = m_presentation.add_slider_overlay(0, 100);
    const int32_t number = m_presentation.add_number_box_overlay(0, 50);
    const int32_t button = m_presentation.add_button_overlay(core::EngineString("Go"), 0);
    // The slider is set on the widget itself, because a fraction is needed to show the rounding
    // from 41.6 to 42.
    m_presentation.get_overlay(slider)->set_float_value(41.6f);
    m_presentation.set_overlay_value(number, 17);
    // The 9 is what the register holds before the call. A button stores -1 over it, while the
    // unknown id below stores nothing and leaves the 9.
    EXPECT_EQ(compute(script::kOpStoreOverlayValue, 9, {slider}), 42) << "a float, rounded";
    EXPECT_EQ(compute(script::kOpStoreOverlayValue, 9, {number}), 17);
    EXPECT_EQ(compute(script::kOpStoreOverlayValue, 9, {button}), -1) << "a button has no value";
    EXPECT_EQ(compute(script::kOpStoreOverlayValue, 9, {button + 1}), 9);
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Overlay ID: " + std::to_string(button + 1)));
}

TEST_F(OverlayExtensionTest, AScrollableAreasBarsAreReadAndMovedInFixedPoint)
{
    // Three text overlays differ only in their flags: one bar, both bars and none. The flags
    // decide which directions can be read and moved.
    const int32_t vertical = m_presentation.add_text_overlay(core::EngineString("long text"),
                                                             ui::kOverlayVerticalBarInGame);
    const int32_t both = m_presentation.add_text_overlay(core::EngineString("wide text"),
                                                         ui::kOverlayVerticalBarInGame |
                                                             ui::kOverlayHorizontalBarInGame);
    const int32_t label = m_presentation.add_text_overlay(core::EngineString("plain"), 0);
    // The second argument picks the bar, 1 for the vertical and 0 for the horizontal. The position
    // is written and read back in the same whole-number scale.
    ASSERT_TRUE(run(script::kOpSetOverlayScrollPosition, {vertical, 1, 25}));
    EXPECT_EQ(compute(script::kOpStoreOverlayScrollPosition, 0, {vertical, 1}), 25);
    EXPECT_EQ(compute(script::kOpStoreOverlayScrollPosition, 0, {vertical, 0}), -1) << "no horizontal bar";
    ASSERT_TRUE(run(script::kOpSetOverlayScrollPosition, {both, 0, 60}));
    EXPECT_EQ(compute(script::kOpStoreOverlayScrollPosition, 0, {both, 0}), 60);
    // The overlay has both bars and only the horizontal one was moved, so a mixed-up direction
    // would show 60 here.
    EXPECT_EQ(compute(script::kOpStoreOverlayScrollPosition, 0, {both, 1}), 0) << "the other bar kept its place";
    EXPECT_EQ(compute(script::kOpStoreOverlayScrollPosition, 0, {label, 1}), -1) << "not a scrollable area";
    // The value 0 hides and 1 shows. Both directions are run, so a call that only ever hides would
    // fail.
    ASSERT_TRUE(run(script::kOpShowOrHideOverlay, {label, 0}));
    EXPECT_TRUE(m_presentation.get_overlay(label)->is_hidden());
    ASSERT_TRUE(run(script::kOpShowOrHideOverlay, {label, 1}));
    EXPECT_FALSE(m_presentation.get_overlay(label)->is_hidden());
}

// Kinds 1, 9 and 10 (push, mesh and text buttons) take the two flags as
// their toggle bits: not hidden, a toggle; the flag, a radio button.
TEST_F(OverlayExtensionTest, AButtonsTwoFlagsAreItsToggleBits)
{
    const int32_t push = m_presentation.add_overlay(std::make_unique<ui::ImageButton>());
    const int32_t image = m_presentation.add_image_button_overlay(nullptr, nullptr);
    const int32_t text = m_presentation.add_medium_button_overlay(core::EngineString("Go"));
    const int32_t slider = m_presentation.add_slider_overlay(0, 10);
    // The kinds are asserted before the loop because it casts all three overlays to ImageButton
    // without a check.
    ASSERT_EQ(m_presentation.get_overlay(push)->get_kind(), 1);
    ASSERT_EQ(m_presentation.get_overlay(image)->get_kind(), 9);
    ASSERT_EQ(m_presentation.get_overlay(text)->get_kind(), 10);
    struct Case {
        int64_t hidden;
        int64_t flag;
        uint32_t toggle_flags;
    };
    // The first argument works inverted: 0 sets the toggle bit and 1 leaves it out. Any nonzero
    // second argument sets the radio bit, so 5 counts the same as 1.
    const Case cases[] = {
        {0, 0, ui::kToggleButton},
        {0, 5, ui::kToggleButton | ui::kToggleRadio},
        {1, 1, ui::kToggleRadio},
        {1, 0, 0},
    };
    for (const int32_t id : {push, image, text}) {
        auto& button = static_cast<ui::ImageButton&>(*m_presentation.get_overlay(id));
        for (const Case& c : cases) {
            button.toggle_flags = 0xF0;  // other bits go
            ASSERT_TRUE(run(script::kOpSetOverlayButtonFlags, {id, c.hidden, c.flag}));
            EXPECT_EQ(button.toggle_flags, c.toggle_flags) << id << ": " << c.hidden << ", " << c.flag;
        }
    }
    // A slider is a valid overlay without these flags, so the call passes without an error. Only
    // the id after it, which names nothing, is logged.
    ASSERT_TRUE(run(script::kOpSetOverlayButtonFlags, {slider, 0, 1}));
    EXPECT_FALSE(logged("SCRIPT ERROR")) << "another kind is left alone";
    ASSERT_TRUE(run(script::kOpSetOverlayButtonFlags, {slider + 1, 0, 1}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Overlay ID: " + std::to_string(slider + 1)));
}

// Over the battle, one of the battle's presentations becomes the one the
// overlay operations address; elsewhere, or for a presentation not over
// the battle, the condition fails and the running one stays.
TEST_F(OverlayExtensionTest, APresentationOverTheBattleIsChosenForTheOverlayOperations)
{
    // The battle's state is global and will hold a pointer to the local banner below. The guard
    // puts the old state back, so that pointer does not stay there after the test.
    test_support::SettingsGuard<ui::BattleWindowState> saved_battle{ui::battle_window_state()};
    auto kind = std::make_unique<script::PresentationKind>();
    kind->name = core::EngineString("prsnt_battle_banner");
    ASSERT_EQ(script::add_presentation(std::move(kind)), 1);
    // Declared before the banner so that the host is destroyed after the presentation running in
    // it.
    ui::WidgetContainer battle_host{core::EngineString("battle host")};
    ui::Presentation banner;
    banner.start(battle_host, 1);
    // Starting a presentation makes it the running one. The banner was started last, so this one
    // is started again to be the one addressed when the checks begin.
    m_presentation.start(m_host, 0);
    ASSERT_EQ(ui::running_presentation(), &m_presentation);

    EXPECT_FALSE(run(script::kOpSelectBattlePresentation, {1})) << "the battle is not on top";
    // The conditions are met one at a time: first the battle window goes on top, then the
    // presentations are listed as being over the battle. The same call fails until both hold.
    ui::window_stack().push(ui::WindowId::battle);
    EXPECT_FALSE(run(script::kOpSelectBattlePresentation, {1})) << "not over the battle";
    ui::battle_window_state().presentations = {&m_presentation, &banner};
    // Only kinds 0 and 1 were added, so 2 is an invalid id, which is logged, unlike the two quiet
    // failures before it.
    EXPECT_FALSE(run(script::kOpSelectBattlePresentation, {2}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Presentation ID: 2"));
    EXPECT_EQ(ui::running_presentation(), &m_presentation);

    EXPECT_TRUE(run(script::kOpSelectBattlePresentation, {1}));
    EXPECT_EQ(ui::running_presentation(), &banner);
    // The label exists in the banner, so hiding it through the operation shows that the operations
    // now follow the choice.
    const int32_t label = banner.add_text_overlay(core::EngineString("banner"), 0);
    ASSERT_TRUE(run(script::kOpShowOrHideOverlay, {label, 0}));
    EXPECT_TRUE(banner.get_overlay(label)->is_hidden()) << "the overlay operations address the chosen one";
    // The choice can be made again in the other direction, because the first presentation is in
    // the battle's list too.
    EXPECT_TRUE(run(script::kOpSelectBattlePresentation, {0}));
    EXPECT_EQ(ui::running_presentation(), &m_presentation);
    // The banner is stopped while its host and its kind still exist.
    banner.stop();
    ui::window_stack().delete_game_windows();
}

}  // namespace

}  // namespace zyn::extension
