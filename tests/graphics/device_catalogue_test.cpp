// The device catalogue and the display-mode choice against profiles of the
// headless device.

#include "config/rendering_settings.h"
#include "graphics/device_catalogue.h"
#include "graphics/device_choice.h"
#include "graphics/graphics_fixture.h"
#include "platform/gfx/headless/headless_graphics.h"
#include "support/settings_guard.h"

#include <gtest/gtest.h>

namespace zyn::graphics {

namespace {

using platform::DisplayMode;
using platform::PixelFormat;

// The two colour formats of the mode tests: the settings case for depth 16 expects R565, and the
// cases for 24 and 32 expect X8.
constexpr PixelFormat X8 = PixelFormat::x8r8g8b8;
constexpr PixelFormat R565 = PixelFormat::r5g6b5;

// A catalogue over its own headless system.
struct Catalogue {
    // The catalogue is filled before a test sees it. The system has to exist first, because
    // enumerate() works through the raw direct3d pointer set just before it. Tests read
    // `enumerated` for the result.
    explicit Catalogue(platform::HeadlessGraphicsProfile profile) : backend(std::move(profile))
    {
        platform::GfxResult result;
        system = backend.create_system(false, result);
        catalogue.direct3d = system.get();
        enumerated = catalogue.enumerate();
    }
    // The order of these members matters. They are destroyed from the last to the first, so the
    // catalogue, which holds a plain pointer to the system, goes before the system that `system`
    // owns, and the backend that made it goes last.
    platform::HeadlessGraphicsBackend backend;
    std::unique_ptr<platform::GraphicsSystem> system;
    DeviceCatalogue catalogue;
    platform::GfxResult enumerated = platform::GfxResult::fail;
};

// Replaces only the mode list of the first adapter. Its formats, caps and multisample data stay
// those of the headless desktop, so a test varies one thing at a time.
platform::HeadlessGraphicsProfile profile_with_modes(std::vector<DisplayMode> modes)
{
    platform::HeadlessGraphicsProfile profile = platform::headless_desktop_profile();
    profile.adapters[0].modes = std::move(modes);
    return profile;
}

// Tests that write the global graphics settings run on this fixture. gtest builds a new fixture
// object for each test, so the guard lives exactly as long as one test.
class GraphicsSettingsGuard : public ::testing::Test {
private:
    test_support::SettingsGuard<config::settings::GraphicsSettings> m_graphics{config::settings::graphics};
};

using DeviceCatalogueTest = GraphicsSettingsGuard;

}  // namespace

TEST(DeviceCatalogueHelpers, ChannelBitsAndModeOrder)
{
    // The formats are raw numbers cast to PixelFormat, and a mismatch prints the number. The rows
    // for 28 and 75 expect 0, so callers have to be ready for a format without a colour channel
    // width.
    const struct {
        uint32_t format;
        uint32_t bits;
    } bits[] = {{20, 8}, {21, 8}, {22, 8}, {23, 5},  {24, 5},  {25, 5}, {26, 4},
                {30, 4}, {27, 2}, {29, 2}, {31, 10}, {35, 10}, {28, 0}, {75, 0}};
    for (const auto& c : bits)
        EXPECT_EQ(color_channel_bits(static_cast<PixelFormat>(c.format)), c.bits) << c.format;

    // The keys are width, height, format and refresh rate, and the first that differs decides. In
    // the first row 800 against 1024 gives -1 although the height and the rate are larger; in the
    // second the widths are equal and 600 against 480 gives 1.
    const struct {
        DisplayMode a, b;
        int32_t expected;
    } orders[] = {
        {{800, 600, 60, X8}, {1024, 480, 50, R565}, -1},  {{1024, 600, 60, X8}, {1024, 480, 50, R565}, 1},
        {{1024, 768, 85, X8}, {1024, 768, 60, R565}, -1},  // format before refresh rate
        {{1024, 768, 60, X8}, {1024, 768, 75, X8}, -1},   {{1024, 768, 60, X8}, {1024, 768, 60, X8}, 0},
    };
    for (const auto& c : orders)
        EXPECT_EQ(compare_display_modes(c.a, c.b), c.expected) << c.a.width << "x" << c.a.height;
}

TEST(DeviceCatalogueHelpers, EntryListGrowsToSixteenThenDoubles)
{
    EntryList<uint32_t> list;
    list.add(7);
    EXPECT_EQ(list.capacity(), 16u);
    // Sixteen more entries after the first 7 make 17, one more than the first block holds, so the
    // capacity goes from 16 to 32. The loop adds 7 a second time.
    for (uint32_t i = 0; i < 16; ++i)
        list.add(i);
    EXPECT_EQ(list.capacity(), 32u);
    EXPECT_TRUE(list.contains(7));
    EXPECT_FALSE(list.contains(99));
}

TEST(DeviceCatalogue, KeepsOnlyModesOfAtLeast640By480SortedAndFailsWithoutASystem)
{
    // 639x480 and 640x479 each miss the limit by one pixel in one direction, so both sides are
    // checked on their own, and 640x480 itself is kept. The input is out of order on purpose: the
    // result has to come out sorted.
    Catalogue c(profile_with_modes({{1024, 768, 60, X8},
                                    {320, 240, 60, X8},
                                    {640, 480, 75, X8},
                                    {639, 480, 60, X8},
                                    {640, 479, 60, X8},
                                    {640, 480, 60, R565},
                                    {640, 480, 60, X8}}));
    ASSERT_EQ(c.enumerated, platform::GfxResult::ok);
    ASSERT_EQ(c.catalogue.adapters.count(), 1u);
    std::vector<DisplayMode> kept(c.catalogue.adapters.get(0)->display_modes.begin(),
                                  c.catalogue.adapters.get(0)->display_modes.end());
    // Width and height come first, then X8 before R565, then the refresh rate. That is why 640x480
    // at 75 Hz in X8 stands before 640x480 at 60 Hz in R565.
    const std::vector<DisplayMode> expected = {{640, 480, 60, X8},
                                               {640, 480, 75, X8},
                                               {640, 480, 60, R565},
                                               {1024, 768, 60, X8}};
    EXPECT_EQ(kept, expected);

    // Its direct3d pointer was not set, so enumerate() has to report failure instead of calling
    // through it.
    DeviceCatalogue without_system;
    EXPECT_EQ(without_system.enumerate(), platform::GfxResult::fail);
}

TEST(DeviceCatalogue, CombinationListsFollowTheCapsAndChecks)
{
    platform::HeadlessGraphicsProfile profile = platform::headless_desktop_profile();
    // The conflict goes into the profile before the catalogue is built, since the constructor of
    // Catalogue already enumerates.
    profile.adapters[0].multisample_conflicts = {{PixelFormat::d16, 4}};
    Catalogue c(profile);
    const AdapterDevice& hal = *c.catalogue.adapters.get(0)->devices.get(0);
    ASSERT_EQ(hal.device_type, platform::DeviceType::hal);
    // These point into combinations owned by the catalogue in `c`, so they are good only while `c`
    // lives.
    const FormatCombination* windowed = nullptr;
    const FormatCombination* fullscreen = nullptr;
    for (const auto& combination : hal.combinations) {
        // X8 for both adapter and back buffer leaves one combination for a window and one for
        // fullscreen. The conditional expression picks which of the two pointers is assigned.
        if (combination->adapter_format == X8 && combination->back_buffer_format == X8)
            (combination->windowed ? windowed : fullscreen) = combination.get();
    }
    ASSERT_TRUE(windowed && fullscreen);
    // Copying into vectors makes the comparison cover the order of the entries as well as their
    // presence.
    EXPECT_EQ(std::vector<PixelFormat>(fullscreen->depth_stencil_formats.begin(),
                                       fullscreen->depth_stencil_formats.end()),
              (std::vector<PixelFormat>{PixelFormat::d16, PixelFormat::d24x8, PixelFormat::d24s8, PixelFormat::d32}));
    // Four samples stay in the list, and D16 stays among the depth formats, although the two
    // conflict. The pair is only recorded in `conflicts`, so code that picks both has to look
    // there.
    EXPECT_EQ(std::vector<uint32_t>(fullscreen->multisample_types.begin(), fullscreen->multisample_types.end()),
              (std::vector<uint32_t>{0, 2, 4}));
    EXPECT_TRUE(fullscreen->conflicts.contains({PixelFormat::d16, 4}));
    EXPECT_EQ(fullscreen->conflicts.count(), 1u);
    // The order is from most to least hardware work. The fullscreen choice tested further down
    // ends up with the first entry, pure hardware.
    EXPECT_EQ(std::vector<VertexProcessing>(fullscreen->vertex_processing.begin(), fullscreen->vertex_processing.end()),
              (std::vector<VertexProcessing>{VertexProcessing::pure_hardware, VertexProcessing::hardware,
                                             VertexProcessing::software}));
    EXPECT_EQ(std::vector<uint32_t>(fullscreen->presentation_intervals.begin(),
                                    fullscreen->presentation_intervals.end()),
              (std::vector<uint32_t>{platform::kPresentIntervalImmediate, 0, 1, 2, 4, 8}));
    // A window presents at most once a refresh.
    EXPECT_EQ(std::vector<uint32_t>(windowed->presentation_intervals.begin(), windowed->presentation_intervals.end()),
              (std::vector<uint32_t>{platform::kPresentIntervalImmediate, 0, 1}));
}

TEST_F(DeviceCatalogueTest, WantedFullscreenModeFromTheFourKeys)
{
    const DisplayMode desktop{1920, 1080, 60, X8};
    struct Case {
        int32_t width, height, depth, refresh;
        DisplayMode expected;
    };
    // Depth 16 gives R565, while 24 and 32 both give X8. One unusable key drops the whole request:
    // 1280x720 at 0 Hz gives the desktop's 1920x1080 at 60 Hz and not 1280x720 at some other rate.
    const Case cases[] = {
        {1280, 720, 16, 75, {1280, 720, 75, R565}},
        {1280, 720, 32, 60, {1280, 720, 60, X8}},
        {1280, 720, 24, 60, {1280, 720, 60, X8}},
        {0, 720, 32, 60, desktop},
        {1280, 720, 32, 0, desktop},
        {1280, 720, -16, 60, desktop},
    };
    for (const Case& c : cases) {
        // All four keys are written in each pass, so no value is left over from the case before.
        config::settings::graphics.iFullscreenDisplayWidth = c.width;
        config::settings::graphics.iFullscreenDisplayHeight = c.height;
        config::settings::graphics.iFullscreenDisplayDepth = c.depth;
        config::settings::graphics.iFullscreenDisplayRefreshRate = c.refresh;
        EXPECT_EQ(wanted_fullscreen_mode(desktop), c.expected) << c.width << " " << c.depth << " " << c.refresh;
    }
}

TEST(DeviceChoiceTest, FullscreenModeAndCombination)
{
    // 1920x1080 exists only at 59 Hz, so a wish for 60 Hz has no exact match, and 1600x900 exists
    // only in R565. The cases below depend on both gaps.
    const std::vector<DisplayMode> modes = {
        {1920, 1080, 59, X8}, {1920, 1200, 60, X8}, {1280, 720, 60, X8}, {1280, 720, 60, R565}, {1600, 900, 60, R565}};
    Catalogue c(profile_with_modes(modes));
    struct Case {
        DisplayMode wanted;
        DisplayMode expected_mode;
        PixelFormat expected_back_buffer;
    };
    // Sorted, the X8 modes are 1280x720, 1920x1080 and 1920x1200. A wish for 1920x1080 at 60 Hz
    // therefore ends at 1920x1200, the last of width 1920, and a wish for 1024x768 ends at
    // 1280x720, the first of all.
    const Case cases[] = {
        // No exact match: the last mode of the wanted width in sort order.
        {{1920, 1080, 60, X8}, {1920, 1200, 60, X8}, X8},
        {{1280, 720, 60, X8}, {1280, 720, 60, X8}, X8},
        // No mode of that width: the first mode of the format.
        {{1024, 768, 60, X8}, {1280, 720, 60, X8}, X8},
        // The combination of the wanted format wins, with its own modes.
        {{1600, 900, 60, R565}, {1600, 900, 60, R565}, R565},
    };
    for (const Case& k : cases) {
        DeviceChoice choice;
        // Starts with the opposite value, so the check below shows that the search itself clears
        // the flag.
        choice.windowed = true;
        // An ASSERT and not an EXPECT, because the combination pointer is followed below and has
        // to be set.
        ASSERT_TRUE(find_fullscreen_choice(c.catalogue, k.wanted, choice));
        EXPECT_FALSE(choice.windowed);
        EXPECT_EQ(choice.fullscreen_half.display_mode, k.expected_mode) << k.wanted.width << "x" << k.wanted.height;
        EXPECT_EQ(choice.fullscreen_half.combination->back_buffer_format, k.expected_back_buffer);
        EXPECT_EQ(choice.fullscreen_half.combination->adapter_format, k.expected_back_buffer);
        EXPECT_EQ(choice.fullscreen_half.vertex_processing, VertexProcessing::pure_hardware);
    }
}

TEST(DeviceChoiceTest, DepthFormatByRank)
{
    struct Case {
        std::vector<PixelFormat> offered;
        PixelFormat expected;
    };
    // The rank decides and not the place in the list: D24X8 wins although it is offered last,
    // behind D16 and D24S8. A format of rank 0 is still taken when it is the only one, as the last
    // row shows for D32.
    const Case cases[] = {
        {{PixelFormat::d32, PixelFormat::d16}, PixelFormat::d16},  // D32 ranks 0
        {{PixelFormat::d16, PixelFormat::d24s8, PixelFormat::d24x8}, PixelFormat::d24x8},
        {{PixelFormat::d15s1, PixelFormat::d16}, PixelFormat::d16},
        {{PixelFormat::d32}, PixelFormat::d32},
    };
    for (const Case& k : cases) {
        platform::HeadlessGraphicsProfile profile = platform::headless_desktop_profile();
        profile.adapters[0].depth_formats = k.offered;
        Catalogue c(profile);
        // Both searches write into the same choice, each into its own half, so the fullscreen
        // result is still there after the windowed search.
        DeviceChoice choice;
        ASSERT_TRUE(find_fullscreen_choice(c.catalogue, {1920, 1080, 60, X8}, choice));
        ASSERT_TRUE(find_windowed_choice(c.catalogue, {1920, 1080, 60, X8}, choice));
        EXPECT_EQ(choice.fullscreen_half.depth_stencil_format, k.expected) << static_cast<int>(k.expected);
        EXPECT_EQ(choice.windowed_half.depth_stencil_format, k.expected);
    }
    // Without any depth format no combination is kept, so nothing can be chosen.
    platform::HeadlessGraphicsProfile none = platform::headless_desktop_profile();
    none.adapters[0].depth_formats.clear();
    Catalogue c(none);
    DeviceChoice choice;
    EXPECT_FALSE(find_fullscreen_choice(c.catalogue, {1920, 1080, 60, X8}, choice));
    EXPECT_FALSE(find_windowed_choice(c.catalogue, {1920, 1080, 60, X8}, choice));
}

TEST(DeviceChoiceTest, WindowedChoicePrefersTheDesktopFormatForTheBackBuffer)
{
    // For an X8 desktop the profile offers more than one windowed back buffer format, so taking
    // the first fitting combination would not be enough. The mode passed in is the desktop's, and
    // its format settles which one wins.
    Catalogue c(platform::headless_desktop_profile());
    DeviceChoice choice;
    ASSERT_TRUE(find_windowed_choice(c.catalogue, {1920, 1080, 60, X8}, choice));
    EXPECT_TRUE(choice.windowed);
    EXPECT_EQ(choice.windowed_half.combination->back_buffer_format, X8);  // not the A8R8G8B8 found first
    EXPECT_TRUE(choice.windowed_half.combination->windowed);
    EXPECT_EQ(choice.windowed_half.presentation_interval, platform::kPresentIntervalImmediate);
    // A desktop format that no combination has: no windowed choice.
    EXPECT_FALSE(find_windowed_choice(c.catalogue, {1920, 1080, 60, PixelFormat::a2r10g10b10}, choice));
}

TEST_F(DeviceCatalogueTest, PresentParamsForVsyncPostEffectsAndHalves)
{
    Catalogue c(platform::headless_desktop_profile());
    DeviceChoice choice;
    // Both halves are filled once. After that `choice.windowed` alone tells build_present_params
    // which half to read, and the loop sets it for each case.
    ASSERT_TRUE(find_fullscreen_choice(c.catalogue, {1280, 720, 60, X8}, choice));
    ASSERT_TRUE(find_windowed_choice(c.catalogue, {1920, 1080, 60, X8}, choice));
    struct Case {
        bool windowed;
        bool vsync;
        bool post_effect;
        uint32_t interval;
        uint32_t back_buffers;
        uint32_t multisample;
    };
    // With vsync there are three back buffers and an interval of one refresh; without it there is
    // one, presented at once. Post effects turn the four samples asked for into 0 and leave the
    // other values alone, in a window and in fullscreen.
    const Case cases[] = {
        {false, true, false, platform::kPresentIntervalOne, 3, 4},
        {false, false, false, platform::kPresentIntervalImmediate, 1, 4},
        {true, true, false, platform::kPresentIntervalOne, 3, 4},
        {true, false, false, platform::kPresentIntervalImmediate, 1, 4},
        {false, false, true, platform::kPresentIntervalImmediate, 1, 0},  // single-sampled for post effects
        {true, true, true, platform::kPresentIntervalOne, 3, 0},
    };
    for (const Case& k : cases) {
        choice.windowed = k.windowed;
        platform::PresentParams params;
        platform::DisplayModeEx mode_ex;
        build_present_params(choice, PresentSettings{nullptr, k.post_effect, 4, k.vsync}, params, mode_ex);
        SCOPED_TRACE(testing::Message() << "windowed " << k.windowed << " vsync " << k.vsync << " post "
                                        << k.post_effect);
        EXPECT_EQ(params.presentation_interval, k.interval);
        EXPECT_EQ(params.back_buffer_count, k.back_buffers);
        EXPECT_EQ(params.multisample_type, k.multisample);
        EXPECT_EQ(params.windowed, k.windowed);
        EXPECT_TRUE(params.enable_auto_depth_stencil);
        EXPECT_EQ(params.auto_depth_stencil_format, PixelFormat::d24x8);
        // In Direct3D 9 a windowed device takes a zero size from the window's client area and an
        // unknown format from the desktop, so these values are a request and not a gap. Fullscreen
        // has to name its size and rate.
        if (k.windowed) {
            EXPECT_EQ(params.back_buffer_width, 0u);
            EXPECT_EQ(params.back_buffer_format, PixelFormat::unknown);
        } else {
            EXPECT_EQ(params.back_buffer_width, 1280u);
            EXPECT_EQ(params.fullscreen_refresh_rate, 60u);
            EXPECT_EQ(mode_ex,
                      (platform::DisplayModeEx{24, 1280, 720, 60, X8, platform::kScanlineOrderingProgressive}));
        }
    }
}

namespace {
// TEST_F uses the class name as the suite name, so the empty class gives these tests a suite of
// their own.
class ChooseDeviceSettingsTest : public GraphicsFixture {};
}  // namespace

TEST_F(ChooseDeviceSettingsTest, StartFullscreenFallsBackToAWindowWithoutAFullscreenCombination)
{
    struct Case {
        bool fullscreen_supported;
        bool start_fullscreen;
        bool expected_windowed;
    };
    // Only the last row is the fallback: fullscreen is asked for, but the adapter has none, so the
    // manager starts in a window instead of failing.
    const Case cases[] = {{true, true, false}, {true, false, true}, {false, true, true}};
    for (const Case& c : cases) {
        platform::HeadlessGraphicsProfile profile = platform::headless_desktop_profile();
        profile.adapters[0].fullscreen = c.fullscreen_supported;
        // Set before start_manager, which makes the choice from it.
        config::settings::graphics.bWindowed = !c.start_fullscreen;
        graphics = std::make_unique<GraphicsManager>();
        graphics->set_sleep_function([](uint32_t) {});
        start_manager(profile);
        EXPECT_EQ(graphics->choice.windowed, c.expected_windowed) << c.fullscreen_supported << c.start_fullscreen;
        EXPECT_EQ(graphics->windowed, c.expected_windowed);
        EXPECT_EQ(device_stats().devices_created, 1);
        // gtest evaluates the streamed message only when the check fails, so front() is reached
        // only with at least one error in the list.
        EXPECT_TRUE(device_stats().call_errors.empty()) << device_stats().call_errors.front();
        // The device is released while its manager still exists; the next pass replaces the
        // manager.
        graphics->release_device();
    }
}

}  // namespace zyn::graphics
