// What the video options show for a setting and write for a choice: the
// mapping tables, the captions, the multisampling selector rules, the
// device tests of the "high" items, and the display modes read from an
// adapter (the headless backend's, with modes of the test's choosing).

#include "windows/options/video_option_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/language_table.h"
#include "platform/gfx/gfx_types.h"
#include "platform/gfx/headless/headless_graphics.h"
#include "windows/options/video_display_modes.h"

namespace zyn::windows {

namespace {

// Checks the functions between the video options and their stored settings by calling them
// directly, without opening a window. Most tests walk a small table of inputs and expected
// results, and the streamed value names the row that failed. Stored values go to an item index or
// a caption, and item indexes go back to the value to store. The display mode tests take a second
// path: modes put into a headless graphics profile pass through a backend and its graphics system
// into the enumeration, whose sorted list then feeds the captions and the choice of the shown
// item.
std::string caption_of(const core::EngineString& text) { return text.c_str(); }

std::string default_text() { return core::localize(core::EngineString("ui_default")).c_str(); }

}  // namespace

TEST(VideoOptionValuesTest, EveryMappingTableShowsAndWritesItsValues)
{
    // A stored value that no item writes, such as 3 or 32, shows item 0 and not its nearest
    // neighbour.
    const std::pair<int32_t, int32_t> anisotropy[] = {{0, 0}, {2, 1}, {4, 2}, {8, 3}, {16, 4}, {3, 0}, {32, 0}};
    for (const auto& [value, item] : anisotropy)
        EXPECT_EQ(anisotropy_item(value), item) << value;
    const int32_t anisotropy_written[] = {0, 2, 4, 8, 16};
    for (int32_t item = 0; item < 5; ++item)
        EXPECT_EQ(anisotropy_value(item), anisotropy_written[item]);

    // The sizes sit on both sides of each limit: 2049 shows item 2 but 2048 shows item 1, and 1025
    // shows item 1 but 1024 shows item 0. From 512 down there is no item at all, so callers have
    // to handle an empty optional.
    const std::pair<int32_t, std::optional<int32_t>> shadows[] = {{8192, 2}, {4096, 2},           {2049, 2},
                                                                  {2048, 1}, {1025, 1},           {1024, 0},
                                                                  {513, 0},  {512, std::nullopt}, {256, std::nullopt}};
    for (const auto& [size, item] : shadows)
        EXPECT_EQ(shadow_quality_item(size), item) << size;
    // These sizes read back as the item that wrote them: 2048, for example, is item 1 in the table
    // above.
    const int32_t shadow_written[] = {1024, 2048, 4096};
    for (int32_t item = 0; item < 3; ++item)
        EXPECT_EQ(shadow_quality_size(item), shadow_written[item]);

    // Sizes beyond either end keep the end item: 4096 shows item 4 like 2048, and 64 shows item 0
    // like 128.
    const std::pair<int32_t, int32_t> reflections[] = {{4096, 4}, {2048, 4}, {1024, 3}, {512, 2},
                                                       {256, 1},  {128, 0},  {64, 0}};
    for (const auto& [size, item] : reflections)
        EXPECT_EQ(reflections_quality_item(size), item) << size;
    const int32_t reflections_written[] = {128, 256, 512, 1024, 2048};
    for (int32_t item = 0; item < 5; ++item)
        EXPECT_EQ(reflections_quality_size(item), reflections_written[item]);

    // The items run against the level of detail: lod 0 is item 3 and lod 3 is item 0. Converting
    // there and back must return the same lod.
    for (int32_t lod = 0; lod <= 3; ++lod) {
        EXPECT_EQ(flora_detail_item(lod), 3 - lod);
        EXPECT_EQ(flora_detail_lod(flora_detail_item(lod)), lod);
    }
}

TEST(VideoOptionValuesTest, TheCaptionsShowTwoDecimalsAndTheDefaultByName)
{
    // The font scale table below reuses this type, so there the gamma field holds a scale.
    struct Case {
        float gamma;
        std::string caption;
    };
    // The default value is shown by its localized name and not as "2.20". Looking the name up by
    // key keeps the test independent of the loaded language.
    const Case gammas[] = {{2.2f, default_text()}, {1.5f, "1.50"}, {2.5f, "2.50"}, {1.75f, "1.75"}};
    for (const Case& c : gammas)
        EXPECT_EQ(caption_of(gamma_caption(c.gamma)), c.caption) << c.gamma;
    const Case scales[] = {{1.0f, default_text()}, {0.5f, "0.50"}, {1.25f, "1.25"}, {1.5f, "1.50"}};
    for (const Case& c : scales)
        EXPECT_EQ(caption_of(font_scale_caption(c.gamma)), c.caption) << c.gamma;
    // The arguments are value, minimum and maximum: 112.5 lies 37.5 into a range of 75, which is
    // 50 percent.
    EXPECT_EQ(range_percentage(75.0f, 75.0f, 150.0f), 0);
    EXPECT_EQ(range_percentage(112.5f, 75.0f, 150.0f), 50);
    EXPECT_EQ(range_percentage(150.0f, 75.0f, 150.0f), 100);
    // 34.9 lies 24.9 into a range of 50, or 49.8 percent. Rounding to nearest would give 50.
    EXPECT_EQ(range_percentage(34.9f, 10.0f, 60.0f), 49) << "truncated toward zero";
}

TEST(VideoOptionValuesTest, TheMultisampleSelectorFollowsThePostEffectsAndDropsTypesItsListLacks)
{
    struct Case {
        int32_t hdr;
        bool depth;
        int32_t fxaa;
        int32_t post_process;
        MultisampleList list;
    };
    // HDR decides first: the third row has every other effect on and still gets the HDR list. With
    // HDR at 0, one of depth effects, FXAA or post processing is enough to leave the plain list.
    const Case cases[] = {{0, false, 0, 0, MultisampleList::plain},
                          {1, false, 0, 0, MultisampleList::hdr},
                          {2, true, 1, 1, MultisampleList::hdr},
                          {0, true, 0, 0, MultisampleList::post_effects},
                          {0, false, 1, 0, MultisampleList::post_effects},
                          {0, false, 0, 2, MultisampleList::post_effects}};
    for (const Case& c : cases)
        EXPECT_EQ(multisample_list_for(c.hdr, c.depth, c.fxaa, c.post_process), c.list);

    // The lists hold sample counts, with 0 for none, while the selector works with positions: type
    // 4 is item 2 in the plain list.
    const std::vector<uint32_t> plain{0, 2, 4, 8};
    const std::vector<uint32_t> hdr{0, 2};
    EXPECT_EQ(multisample_item(plain, 4), 2);
    EXPECT_EQ(multisample_item(plain, 6), 0) << "a type the list lacks shows none";
    EXPECT_EQ(valid_multisample_type(plain, 8), 8);
    EXPECT_EQ(valid_multisample_type(hdr, 8), 0) << "HDR's list has no 8x: reset to none";
    // There is one caption per entry in the same order, so a position found by multisample_item
    // also picks the right caption.
    const std::vector<core::EngineString> items = multisample_items(plain);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], core::localize(core::EngineString("ui_none")));
    EXPECT_EQ(caption_of(items[1]), "2x");
    EXPECT_EQ(caption_of(items[3]), "8x");
}

TEST(VideoOptionValuesTest, TheHighItemsNeedTheirPixelShaderCaps)
{
    using namespace platform;
    // These four caps together with 22 temporary registers are one way to earn high shader
    // quality. They do not earn high HDR.
    const uint32_t all_four = kPs20ArbitrarySwizzle | kPs20GradientInstructions | kPs20Predication |
                              kPs20NoDependentReadLimit;
    struct Case {
        uint32_t caps;
        uint32_t temps;
        bool high_shaders;
        bool high_hdr;
    };
    // The second way is the single cap for unlimited texture instructions with 32 registers, which
    // unlocks both items. The failing rows each miss by one step: one cap removed, 21 registers
    // instead of 22, 31 instead of 32, or no caps at all.
    const Case cases[] = {{all_four, 22, true, false},
                          {all_four & ~kPs20Predication, 22, false, false},
                          {all_four, 21, false, false},
                          {kPs20NoTexInstructionLimit, 32, true, true},
                          {kPs20NoTexInstructionLimit, 31, false, false},
                          {0, 32, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(offers_high_shader_quality(c.caps, c.temps), c.high_shaders) << c.caps << " " << c.temps;
        EXPECT_EQ(offers_high_hdr(c.caps, c.temps), c.high_hdr) << c.caps << " " << c.temps;
    }
}

TEST(VideoDisplayModesTest, ModesComeFromEveryAdapterInBothDepthsOnceEachSortedAndNoneBelow640By480)
{
    using platform::DisplayMode;
    using platform::PixelFormat;
    platform::HeadlessGraphicsProfile profile = platform::headless_desktop_profile();
    profile.adapters.resize(1);
    // The list mixes what must be kept with what must go: 1920x1080 appears twice, 640x400 and
    // 320x240 are too small, and 640x480 is large enough but has a format that is not listed.
    // 800x600 at 60 Hz comes in both depths and must stay as two modes.
    profile.adapters[0].modes = {
        {1920, 1080, 60, PixelFormat::x8r8g8b8}, {800, 600, 75, PixelFormat::x8r8g8b8},
        {640, 400, 60, PixelFormat::x8r8g8b8},   {800, 600, 60, PixelFormat::x8r8g8b8},
        {800, 600, 60, PixelFormat::r5g6b5},     {1920, 1080, 60, PixelFormat::x8r8g8b8},
        {320, 240, 60, PixelFormat::r5g6b5},     {640, 480, 60, PixelFormat::a8r8g8b8},
    };
    // Copying the first adapter gives the second one the same remaining fields; its modes are
    // replaced next. The repeated 1920x1080 shows that duplicates are also dropped across
    // adapters.
    profile.adapters.push_back(profile.adapters[0]);
    profile.adapters[1].modes = {{1920, 1080, 60, PixelFormat::x8r8g8b8}, {1280, 720, 144, PixelFormat::x8r8g8b8}};
    platform::HeadlessGraphicsBackend backend(profile);
    platform::GfxResult result = platform::GfxResult::ok;
    std::unique_ptr<platform::GraphicsSystem> system = backend.create_system(false, result);
    // The enumeration dereferences the system, so a failed creation has to end the test here.
    ASSERT_NE(system, nullptr);
    const std::vector<VideoDisplayMode> modes = enumerate_display_modes(*system);
    // The fields are width, height, bits per pixel and refresh rate; r5g6b5 counts as 16 bits and
    // x8r8g8b8 as 32.
    const std::vector<VideoDisplayMode> expected = {
        {800, 600, 16, 60}, {800, 600, 32, 60}, {800, 600, 32, 75}, {1280, 720, 32, 144}, {1920, 1080, 32, 60}};
    EXPECT_EQ(modes, expected);
    EXPECT_EQ(caption_of(display_mode_text(modes[3])), "1280x720x32 144Hz");

    // With five modes at indexes 0 to 4, the desktop item has index 5.
    EXPECT_EQ(shown_display_mode(modes, {0, 0, 0, 0}), 5) << "the desktop item after the modes";
    // A refresh rate of 0 is enough to select the desktop item, even though the size and depth
    // match a listed mode.
    EXPECT_EQ(shown_display_mode(modes, {800, 600, 32, 0}), 5);
    EXPECT_EQ(shown_display_mode(modes, {800, 600, 32, 75}), 2);
    EXPECT_EQ(shown_display_mode(modes, {1024, 768, 32, 60}), 0) << "a mode the adapter lacks shows the first";
}

TEST(VideoDisplayModesTest, TheOrderIsStableAndComparesEveryFieldInTurn)
{
    // Each field matters only when the ones before it are equal: 640x480x16 at 85 Hz sorts before
    // 640x480x32 at 60 Hz, and 640x720x16 sorts after both.
    std::vector<VideoDisplayMode> modes = {
        {800, 600, 32, 60}, {640, 480, 32, 75}, {640, 480, 16, 85}, {640, 480, 32, 60}, {640, 720, 16, 60}};
    std::stable_sort(modes.begin(), modes.end(), display_mode_less);
    const std::vector<VideoDisplayMode> expected = {
        {640, 480, 16, 85}, {640, 480, 32, 60}, {640, 480, 32, 75}, {640, 720, 16, 60}, {800, 600, 32, 60}};
    EXPECT_EQ(modes, expected);
    // The standard sort requires a strict order, so a mode must never compare less than itself.
    EXPECT_FALSE(display_mode_less(modes[0], modes[0]));
}

}  // namespace zyn::windows
