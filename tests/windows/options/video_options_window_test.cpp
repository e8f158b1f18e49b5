// The video tab through the real window stack and UI manager: rows the
// device cannot use are not built, a preset chosen in the frame sets every
// preset-driven control in the same visit, a single change turns the preset
// to custom, vsync disables the frame-rate box, full water reflections open
// their explanation each time, and HDR drops a multisample type only the
// plain list has.

#include "windows/options/video_options_window.h"

#include <gtest/gtest.h>

#include <string>

#include <vector>

#include "graphics/render_device.h"
#include "ui/widgets/arrow_selector.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/number_box.h"
#include "windows/options/options_tabs_fixture.h"

namespace zyn::windows {

namespace {

namespace vs = config::settings;

// Drives the video tab as a player would, by opening it, clicking its controls and comparing
// widgets with the global settings they write. The render device is global too, so the fixture
// saves the capabilities the tests change and puts them back afterwards. A test first sets
// capabilities and settings and then opens the tab, because the rows and their starting values are
// settled on opening. Opening it again in the same test stands for a later visit.
class VideoOptionsWindowTest : public OptionsTabsTest {
protected:
    void SetUp() override
    {
        OptionsTabsTest::SetUp();
        graphics::RenderDevice& device = graphics::render_device();
        // The save slots have no names of their own, so their order here must match the order in
        // TearDown.
        m_saved[0] = device.shader_model3_usable;
        m_saved[1] = device.hdr_supported;
        m_saved[2] = device.depth_effects_supported;
        m_saved_lists[0] = device.multisample_types_back_buffer;
        m_saved_lists[1] = device.multisample_types_argb;
        m_saved_lists[2] = device.multisample_types_hdr;
        m_saved_vs = device.caps.vertex_shader_version;
    }
    // Restoring the device keeps one test's capabilities from deciding which rows the next test
    // finds.
    void TearDown() override
    {
        graphics::RenderDevice& device = graphics::render_device();
        device.shader_model3_usable = m_saved[0];
        device.hdr_supported = m_saved[1];
        device.depth_effects_supported = m_saved[2];
        device.multisample_types_back_buffer = m_saved_lists[0];
        device.multisample_types_argb = m_saved_lists[1];
        device.multisample_types_hdr = m_saved_lists[2];
        device.caps.vertex_shader_version = m_saved_vs;
        OptionsTabsTest::TearDown();
    }
    // Call this before open_video, since a tab that is already built does not gain rows from it.
    // The three lists differ on purpose: 8x exists only for the plain back buffer and 4x is
    // missing for HDR, so switching lists can invalidate a chosen type.
    static void offer_everything()
    {
        graphics::RenderDevice& device = graphics::render_device();
        device.shader_model3_usable = device.hdr_supported = device.depth_effects_supported = true;
        device.caps.vertex_shader_version = 0xFFFE0300;
        device.multisample_types_back_buffer = {0, 2, 4, 8};
        device.multisample_types_argb = {0, 2, 4};
        device.multisample_types_hdr = {0, 2};
    }
    VideoOptionsWindow& open_video() { return open_tab<VideoOptionsWindow>(kVideoTab, kEscapeMenu); }
    // Gives null for a row that was not built, which the tests use to check that it is absent.
    static ui::Widget* find_named(const char* name) { return test_support::WindowHarness::find_container(name); }
    // Clicks the selector's right arrow: the next item.
    void step_right(ui::Widget& widget)
    {
        // find_named returns plain widgets, so the selector type is checked at run time. A failed
        // ASSERT leaves only this helper, not the test that called it.
        auto* selector = dynamic_cast<ui::ArrowSelector*>(&widget);
        ASSERT_NE(selector, nullptr);
        ASSERT_NE(selector->right_arrow, nullptr);
        // The row may lie outside the visible part of the frame, where a click would not reach the
        // arrow.
        scroll_into_view(video().frame, *selector->right_arrow);
        click(*selector->right_arrow);
    }
    // Looks the tab up by its window id so that helpers need no reference passed in. The cast to a
    // reference throws if another kind of window holds that id.
    static VideoOptionsWindow& video()
    {
        return dynamic_cast<VideoOptionsWindow&>(*ui::window_stack().window(ui::WindowId::screen_options));
    }

private:
    bool m_saved[3] = {};
    // Back buffer, ARGB and HDR lists, in that order.
    std::vector<uint32_t> m_saved_lists[3];
    uint32_t m_saved_vs = 0;
};

}  // namespace

TEST_F(VideoOptionsWindowTest, RowsTheDeviceCannotUseAreNotBuilt)
{
    // Each of these rows depends on something the device reports. They must all be missing with
    // the capabilities turned off and all be present with everything offered.
    const char* const conditional[] = {"fxaa_button",    "postprocess_button", "hdr_mode_button",
                                       "autoexp_button", "dof_mode_button",    "instancing_button"};
    graphics::RenderDevice& device = graphics::render_device();
    device.shader_model3_usable = device.hdr_supported = device.depth_effects_supported = false;
    device.caps.vertex_shader_version = 0xFFFE0200;
    open_video();
    for (const char* name : conditional)
        EXPECT_EQ(find_named(name), nullptr) << name;
    // This row does not depend on those capabilities. Finding it shows that the tab was built, so
    // the nulls above mean missing rows and not a missing tab.
    EXPECT_NE(find_named("screenshot_format_button"), nullptr);
    offer_everything();
    open_video();
    for (const char* name : conditional)
        EXPECT_NE(find_named(name), nullptr) << name;
}

TEST_F(VideoOptionsWindowTest, APresetSetsEveryPresetDrivenControlInTheSameVisitAndAChangeTurnsItToCustom)
{
    offer_everything();
    vs::graphics.iPreset = 1;
    vs::graphics.iAnisotropicFiltering = 0;
    vs::battle.iBloodStains = 0;
    // The flora selector runs against the setting, so lod 3 shows as item 0 below.
    vs::flora.iFloraLod = 3;
    VideoOptionsWindow& tab = open_video();
    ui::Widget* anisotropy = find_named("anisotropy_button");
    ui::Widget* blood = find_named("blood_stains_button");
    ui::Widget* flora = find_named("flora_lod_detail_button");
    ASSERT_TRUE(anisotropy && blood && flora);
    EXPECT_EQ(anisotropy->get_int_value(), 0);
    EXPECT_EQ(flora->get_int_value(), 0);
    // The widgets were looked up before this choice and are read again after it, so the preset has
    // to update the existing controls without the tab being reopened.
    choose_item(*tab.frame.quality_combo, 4);
    EXPECT_EQ(vs::graphics.iAnisotropicFiltering, 16);
    EXPECT_EQ(anisotropy->get_int_value(), 4) << "16 shows 16x";
    EXPECT_EQ(blood->get_int_value(), 2);
    EXPECT_EQ(flora->get_int_value(), 3);
    // The flag must be down again once the controls have followed the preset.
    EXPECT_FALSE(tab.frame.preset_changed);

    // The blood stains selector stands on item 2, its last, so one step to the right wraps to 0.
    step_right(*blood);
    EXPECT_EQ(vs::battle.iBloodStains, 0) << "wrapped past the last item";
    // Preset 0 is custom. Changing one preset-driven control must move both the setting and the
    // combo box there.
    EXPECT_EQ(vs::graphics.iPreset, 0);
    EXPECT_EQ(tab.frame.quality_combo->get_int_value(), 0);
}

TEST_F(VideoOptionsWindowTest, ForcingVsyncDisablesTheFrameRateBoxAtOnceAndOnLaterVisits)
{
    vs::graphics.bForceVSync = false;
    VideoOptionsWindow& tab = open_video();
    ASSERT_NE(tab.frame_rate_box, nullptr);
    EXPECT_FALSE(tab.frame_rate_box->is_disabled());
    scroll_into_view(tab.frame, *tab.vsync_check);
    click_box(*tab.vsync_check);
    EXPECT_TRUE(vs::graphics.bForceVSync);
    EXPECT_TRUE(tab.frame_rate_box->is_disabled());
    // The second visit must take the disabled state from the stored setting, as no click happens
    // this time.
    open_video();
    EXPECT_TRUE(tab.frame_rate_box->is_disabled());
}

TEST_F(VideoOptionsWindowTest, FullWaterReflectionsOpenTheirExplanationEachTime)
{
    // Starting one step below full reflections lets a single click reach mode 3.
    vs::reflections.iReflectionsMode = 2;
    VideoOptionsWindow& tab = open_video();
    ASSERT_NE(tab.reflections_selector, nullptr);
    for (int round = 0; round < 2; ++round) {
        step_right(*tab.reflections_selector);
        EXPECT_EQ(vs::reflections.iReflectionsMode, 3) << round;
        ASSERT_TRUE(message_on_top()) << round;
        EXPECT_EQ(message().text, core::localize(core::EngineString("ui_change_reflections_explanation")));
        // The message lies over the tab and has to be answered before the selector can be clicked
        // again.
        answer_message();
        ASSERT_TRUE(harness.stack().is_on_top(kVideoTab));
        // Three steps go from 3 through 0 and 1 to 2, and none may leave a message open. The
        // second round then enters mode 3 again and expects a new explanation.
        if (round == 0) {
            step_right(*tab.reflections_selector);  // round to none
            step_right(*tab.reflections_selector);
            step_right(*tab.reflections_selector);
            EXPECT_EQ(vs::reflections.iReflectionsMode, 2);
            EXPECT_FALSE(message_on_top());
        }
    }
}

TEST_F(VideoOptionsWindowTest, HdrResetsAMultisampleTypeOnlyThePlainListHas)
{
    offer_everything();
    // With HDR and every post effect off, the plain list applies, and that list contains 8x.
    vs::post_fx.iHighDynamicRange = 0;
    vs::post_fx.bDepthEffects = false;
    vs::post_fx.iFxaa = 0;
    vs::post_fx.iPostProcess = 0;
    vs::graphics.iMultisampleType = 8;
    VideoOptionsWindow& tab = open_video();
    EXPECT_EQ(vs::graphics.iMultisampleType, 8);
    // Selector 0 belongs to the plain list and selector 2 to the HDR list; the one for the current
    // list is visible.
    EXPECT_FALSE(tab.msaa_selectors[0]->is_hidden());
    EXPECT_TRUE(tab.msaa_selectors[2]->is_hidden());
    ASSERT_NE(tab.hdr_selector, nullptr);
    step_right(*tab.hdr_selector);
    EXPECT_EQ(vs::post_fx.iHighDynamicRange, 1);
    // 8 is not in the HDR list of 0 and 2, so the stored type falls back to none and not to the
    // nearest type, 2.
    EXPECT_EQ(vs::graphics.iMultisampleType, 0);
    EXPECT_TRUE(tab.msaa_selectors[0]->is_hidden());
    EXPECT_FALSE(tab.msaa_selectors[2]->is_hidden());
    ASSERT_NE(tab.autoexp_check, nullptr);
    EXPECT_FALSE(tab.autoexp_check->is_disabled()) << "auto exposure follows HDR on";
}

TEST_F(VideoOptionsWindowTest, TheDesktopItemShowsWhileNoFullscreenModeIsSet)
{
    // A width of 0 means that no fullscreen mode has been chosen.
    vs::graphics.iFullscreenDisplayWidth = 0;
    VideoOptionsWindow& tab = open_video();
    ASSERT_NE(tab.resolution_combo, nullptr);
    // The desktop item follows the modes, so its index equals their number.
    EXPECT_EQ(tab.resolution_combo->get_int_value(), static_cast<int32_t>(tab.display_modes.size()));
    EXPECT_EQ(tab.resolution_combo->items.back(), core::localize(core::EngineString("ui_use_desktop_resolution2")));
}

}  // namespace zyn::windows
