// File textures: where their image files are looked for, what is made of
// them on the device, animations, quality, HDR and failed loads.

#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "dds_writer.h"
#include "platform/gfx/image_file.h"
#include "platform/gfx/pixel_format.h"
#include "resources/materials/texture.h"
#include "resources/resource_fixture.h"
#include "support/hostile_images.h"

namespace zyn::resources {

namespace {

using platform::PixelFormat;

// A square DDS file in one colour: both pattern colours are the same, so any pixel read back tells
// which file was loaded.
std::string dds(uint32_t argb, uint32_t width = 8, uint32_t levels = 1, PixelFormat format = PixelFormat::a8r8g8b8)
{
    return write_dds(make_pattern_image(format, width, width, levels, argb, argb, 0));
}

// Textures are registered through a description, as the game's own are, and their image files are
// written separately, so a test can choose which files exist and when.
class TextureTest : public ResourceTest {
protected:
    // Registers one texture by reading a description of it and returns the newest entry. The image
    // file is not needed until load_from_file. The reference is into the manager's list, so fetch
    // a new one after reset_manager.
    Texture& add_texture(const std::string& name, uint32_t flags)
    {
        const std::string description = "texture " + name + "\n  flags " + std::to_string(flags) + "\nend\n";
        EXPECT_TRUE(read_brf(brf_bytes(description), "textures.brf"));
        return *manager->textures.back();
    }

    // Clears the places a texture may be found in, so that no file of an earlier case can win. The
    // paths are relative and the removal is recursive, so the working directory must be the test's
    // own game folder. A folder that is not there is no error.
    void remove_texture_folders()
    {
        for (const char* folder : {"Textures", "TexturesHD", "Modules"})
            std::filesystem::remove_all(folder);
    }
};

}  // namespace

TEST_F(TextureTest, FilesAreLookedForInModuleLanguageModuleHighResolutionGameLanguageThenBase)
{
    install_device();
    struct Case {
        const char* what;
        uint32_t flags;
        std::vector<std::string> files;  // below the game folder
        const char* chosen;
    };
    // In the module's language folder the file name carries a second .dds; the other four places
    // use the name as it is.
    const std::string module_language = "Modules/Sample/Textures/languages/en/leaf.dds.dds";
    const std::string module = "Modules/Sample/Textures/leaf.dds";
    const std::string high = "TexturesHD/leaf.dds";
    const std::string game_language = "Textures/languages/en/leaf.dds";
    const std::string base = "Textures/leaf.dds";
    const std::vector<std::string> all{module_language, module, high, game_language, base};
    // The localised cases take the winner away each time, so every place in the order gets its
    // turn to be chosen. The plain cases show that language folders are passed over without the
    // flag, even when the base folder is the only other place. The files are written with forward
    // slashes, but the path kept in the texture has backslashes.
    const Case cases[] = {
        {"localised, everything there", kTextureLocalized, all,
         "Modules\\Sample\\Textures\\languages\\en\\leaf.dds.dds"},
        {"localised, no module language",
         kTextureLocalized,
         {module, high, game_language, base},
         "Modules\\Sample\\Textures\\leaf.dds"},
        {"localised, no module copy", kTextureLocalized, {high, game_language, base}, "TexturesHD\\leaf.dds"},
        {"localised, game language and base",
         kTextureLocalized,
         {game_language, base},
         "Textures\\languages\\en\\leaf.dds"},
        {"localised, base only", kTextureLocalized, {base}, "Textures\\leaf.dds"},
        {"plain, everything there", 0, all, "Modules\\Sample\\Textures\\leaf.dds"},
        {"plain, language folders only", 0, {module_language, game_language, base}, "Textures\\leaf.dds"},
    };
    for (const Case& c : cases) {
        remove_texture_folders();
        for (const std::string& file : c.files)
            write_file(file, dds(0xFF000000 | static_cast<uint32_t>(file.size())));
        // Every case registers leaf.dds anew, so its result cannot come from a texture loaded in
        // the case before.
        reset_manager();
        Texture& texture = add_texture("leaf.dds", c.flags);
        EXPECT_TRUE(texture.load_from_file()) << c.what;
        EXPECT_EQ(texture.path, core::EngineString(c.chosen)) << c.what;
    }
}

TEST_F(TextureTest, AnAnimatedTextureLoadsFourFramesPerStepAndIsNeverOnDemand)
{
    platform::HeadlessDevice& gfx = install_device();
    for (int i = 0; i < 8; ++i)
        write_file("Textures/flow_" + std::to_string(i) + ".dds", dds(0xFF000000 + static_cast<uint32_t>(i)));
    write_file("Modules/Sample/Textures/flow_5.dds", dds(0xFF0000FF));  // the module's copy of frame 5 wins
    write_file("TexturesHD/flow_6.dds", dds(0xFF00FF00));               // high resolution is not for animations
    // 256 wide with the full chain of nine levels, so that seven can be left out and two remain.
    write_file("Textures/still.dds", dds(0xFFABCDEF, 256, 9));
    // On-demand loading is decided while a texture loads, so it is on for both loads: the still
    // image must take it up and the animation must not.
    manager->ondemand_enabled = true;
    // The name has no extension because the loader adds the frame number and .dds. The top byte of
    // the flags counts steps of four frames: 2 gives the eight frames flow_0 to flow_7.
    Texture& flow = add_texture("flow", 0x02000000);
    Texture& still = add_texture("still.dds", 0);
    ASSERT_TRUE(flow.load_from_file());
    ASSERT_TRUE(still.load_from_file());
    manager->ondemand_enabled = false;

    ASSERT_EQ(flow.frame_count, 8);
    EXPECT_EQ(flow.path, core::EngineString("Textures\\flow_0.dds"));
    EXPECT_FALSE(flow.flags & kTextureOnDemand);
    // The bytes lie in the order blue, green, red, alpha and are put together as ARGB. The last
    // one is widened to unsigned first, since shifting it by 24 as an int could reach the sign
    // bit.
    const auto first_pixel = [&gfx](platform::TextureId texture) {
        const std::vector<uint8_t> bytes = gfx.texture_bytes(texture, 0, 0);
        return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (uint32_t(bytes[3]) << 24);
    };
    EXPECT_EQ(first_pixel(flow.frames[5]), 0xFF0000FFu);
    // The colour of the base folder's file, not the green of the high resolution copy.
    EXPECT_EQ(first_pixel(flow.frames[6]), 0xFF000006u);
    struct Case {
        float time;
        size_t frame;
    };
    // The eight frames fill one second and then repeat: 0.2 x 8 = 1.6 gives frame 1, 0.99 x 8 =
    // 7.92 gives frame 7, and 1.3 wraps to 0.3, where 2.4 gives frame 2.
    for (const Case& c : {Case{0.0f, 0}, Case{0.2f, 1}, Case{0.99f, 7}, Case{1.3f, 2}})
        EXPECT_EQ(flow.get_frame(c.time), flow.frames[c.frame]) << c.time;

    // A plain texture becomes on-demand: its small version leaves 7 levels out,
    // and the first use asks for the full one.
    EXPECT_TRUE(still.flags & kTextureOnDemand);
    platform::TextureDesc desc;
    ASSERT_EQ(gfx.get_texture_desc(still.frames[0], desc), platform::GfxResult::ok);
    // 256 halved seven times is 2.
    EXPECT_EQ(desc.width, 2u);
    // The caller gets the small version at once and does not wait; asking for the frame is what
    // moves the state to 1.
    EXPECT_EQ(still.get_frame(0.0f), still.frames[0]);
    EXPECT_EQ(still.ondemand_state, 1);
    manager->ondemand_enabled = true;
    // The request made by get_frame above is still open and is withdrawn before the test ends.
    manager->cancel_ondemand_textures();
    manager->ondemand_enabled = false;
}

TEST_F(TextureTest, QualityLeavesOutTheLargestLevelsAndTheDevicePoolFollowsTheDeviceKind)
{
    write_file("Textures/quality.dds", dds(0xFF102030, 32, 6, PixelFormat::dxt1));
    write_file("Textures/cursor.dds", dds(0xFFFFFFFF, 8, 1));
    struct Case {
        bool extended;
        int32_t quality;
        uint32_t flags;
        uint32_t levels;
    };
    // The file has six levels, 32 down to 1. Quality 3 keeps them all and each step below leaves
    // one more out, so the levels are 3 + quality; the full-detail flag keeps all six even at
    // quality 0.
    const Case cases[] = {
        {true, 3, 0, 6}, {true, 2, 0, 5}, {false, 1, 0, 4}, {false, 0, 0, 3}, {true, 0, kTextureFullDetail, 6},
    };
    for (const Case& c : cases) {
        reset_manager();
        platform::HeadlessDevice& gfx = install_device(c.extended);
        config::settings::graphics.iTextureQuality = c.quality;
        Texture& texture = add_texture("quality.dds", c.flags);
        Texture& cursor = add_texture("cursor.dds", 0);
        ASSERT_TRUE(texture.load_from_file());
        ASSERT_TRUE(cursor.load_from_file());
        platform::TextureDesc desc, cursor_desc;
        ASSERT_EQ(gfx.get_texture_desc(texture.frames[0], desc), platform::GfxResult::ok);
        ASSERT_EQ(gfx.get_texture_desc(cursor.frames[0], cursor_desc), platform::GfxResult::ok);
        EXPECT_EQ(desc.levels, c.levels) << c.quality;
        EXPECT_EQ(desc.format, PixelFormat::dxt1);
        // Extended Direct3D 9 devices do not offer the managed pool, so textures there go to the
        // default pool; on a plain device they stay managed and outlive a reset.
        EXPECT_EQ(desc.pool, c.extended ? platform::MemoryPool::default_pool : platform::MemoryPool::managed);
        EXPECT_EQ(texture.managed, !c.extended);
        EXPECT_EQ(desc.usage, 0u);
        // Both textures have flags 0, so it is the name that makes the cursor dynamic. Direct3D
        // does not allow dynamic usage in the managed pool, so the plain device gets none.
        EXPECT_EQ(cursor_desc.usage, c.extended ? platform::kUsageDynamic : 0u);  // the cursor changes later
        // The largest level left is the file's level (6 - levels), byte for byte.
        const platform::Image file = make_pattern_image(PixelFormat::dxt1, 32, 32, 6, 0xFF102030, 0xFF102030, 0);
        // With three levels left, device level 0 is the file's surface 3, which is 4x4.
        EXPECT_EQ(gfx.texture_bytes(texture.frames[0], 0, 0), file.surfaces[6 - c.levels].bytes);
        reset_manager();  // the textures go before the device they were made on
    }
}

TEST_F(TextureTest, AFailedLoadIsReportedAndTriedAgainLater)
{
    install_device();
    Texture& texture = add_texture("arrives_late.dds", 0);
    // No file has been written yet; the entry exists all the same and has to survive the failure.
    EXPECT_FALSE(texture.load_from_file());
    EXPECT_FALSE(texture.loaded);
    // An unloaded texture answers with 0 instead of a texture id.
    EXPECT_EQ(texture.get_frame(0.0f), 0u);
    EXPECT_EQ(logged_containing("WARNING: Unable to open texture file Textures\\arrives_late.dds (88760866)"), 1);
    // Now the file is there but cannot be read as an image, which must be reported with a reason
    // of its own.
    write_file("Textures/arrives_late.dds", std::string("DDS garbage"));
    EXPECT_FALSE(texture.load_from_file());
    EXPECT_EQ(logged_containing("not a DDS file or its header is cut short"), 1);
    // The same entry is tried again without a new manager: neither of the two failures may leave
    // it in a state that blocks a later load.
    write_file("Textures/arrives_late.dds", dds(0xFF445566));
    EXPECT_TRUE(texture.load_from_file());
    EXPECT_TRUE(texture.loaded);
    EXPECT_NE(texture.get_frame(0.0f), 0u);

    // An animation with a frame missing stays unloaded as a whole, its other frames released.
    write_file("Textures/gap_0.dds", dds(0xFF000001));
    write_file("Textures/gap_1.dds", dds(0xFF000002));
    // One step means four frames, gap_0 to gap_3, so the load gets through two files and fails at
    // gap_2.
    Texture& gap = add_texture("gap", 0x01000000);
    // Counted beforehand because the texture loaded above is still on the device; an equal count
    // afterwards shows that frames 0 and 1 were released again.
    const size_t textures_before = device().texture_ids().size();
    EXPECT_FALSE(gap.load_from_file());
    EXPECT_FALSE(gap.loaded);
    EXPECT_EQ(device().texture_ids().size(), textures_before);
}

TEST_F(TextureTest, ANameThatLeadsOutOfTheTextureFoldersIsNotOpened)
{
    install_device();
    // A valid image one level above the texture folder, so the refusal can only come from the name
    // and not from a missing or unreadable file.
    write_file("secret.dds", dds(0xFF123456));
    write_file("Textures/sub/inner.dds", dds(0xFF654321));
    Texture& outside = add_texture("..\\secret.dds", 0);
    // A backslash alone is no reason to refuse a name: subfolders of the texture folder stay
    // usable.
    Texture& inner = add_texture("sub\\inner.dds", 0);
    EXPECT_FALSE(outside.load_from_file());
    EXPECT_TRUE(inner.load_from_file());
    EXPECT_EQ(inner.path, core::EngineString("Textures\\sub\\inner.dds"));
}

TEST_F(TextureTest, HdrFlagsKeepTexturesOutWhileTheModeIsOnOrOff)
{
    install_device();
    write_file("Textures/lit.dds", dds(0xFF010101));
    write_file("Textures/plain.dds", dds(0xFF020202));
    // The two flags are opposites: the first texture is refused while HDR is on, the second while
    // it is off.
    Texture& without_hdr = add_texture("lit.dds", kTextureSkipWithHdr);
    Texture& with_hdr_only = add_texture("plain.dds", kTextureSkipWithoutHdr);
    set_hdr(true);
    EXPECT_FALSE(without_hdr.load_from_file());
    EXPECT_TRUE(with_hdr_only.load_from_file());
    set_hdr(false);
    // The switch releases the textures without the flag of the mode now in
    // force (0x20 with HDR off); the reload brings in the one HDR kept out.
    manager->release_textures_by_filter(false, true, false);
    EXPECT_TRUE(with_hdr_only.loaded);
    // The entry refused under HDR is still registered, so a general load picks it up now that the
    // mode allows it.
    manager->load_textures();
    EXPECT_TRUE(without_hdr.loaded);
}

TEST_F(TextureTest, ImageFilesAndCubeMapsBecomeTheirDeviceTextures)
{
    platform::HeadlessDevice& gfx = install_device();
    const std::vector<uint8_t> rgba{10, 20, 30, 40, 50, 60, 70, 80};
    std::filesystem::create_directories("Textures");
    ASSERT_TRUE(
        platform::save_rgba_image(game_folder() + "/Textures/pair.png", platform::ImageFileFormat::png, 2, 1, rgba));
    platform::Image cube = make_pattern_image(PixelFormat::dxt1, 8, 8, 2, 0xFF0000FF, 0xFF0000FF, 0);
    // Copied first, because inserting a vector's own range into itself would read through
    // iterators that the growth invalidates.
    const std::vector<platform::ImageLevel> face = cube.surfaces;
    // The six faces follow one another, each with its whole chain: 6 x 2 = 12 surfaces.
    for (int i = 1; i < 6; ++i)
        cube.surfaces.insert(cube.surfaces.end(), face.begin(), face.end());
    cube.cube = true;
    write_file("Textures/sky.dds", write_dds(cube));
    write_file("Textures/flat.dds", dds(0xFF000000));
    Texture& png = add_texture("pair.png", 0);
    Texture& sky = add_texture("sky.dds", kTextureCubeMap);
    // The flag demands a cube map, so a flat image must fail to load and not end up as an ordinary
    // texture.
    Texture& not_cube = add_texture("flat.dds", kTextureCubeMap);
    ASSERT_TRUE(png.load_from_file());
    ASSERT_TRUE(sky.load_from_file());
    EXPECT_FALSE(not_cube.load_from_file());
    // Red and blue change places on the way to the device: 10, 20, 30, 40 becomes 30, 20, 10, 40.
    EXPECT_EQ(gfx.texture_bytes(png.frames[0], 0, 0), (std::vector<uint8_t>{30, 20, 10, 40, 70, 60, 50, 80}));
    ASSERT_NE(sky.cube_texture, 0u);
    EXPECT_EQ(sky.get_frame(0.0f), sky.cube_texture);
    platform::TextureDesc desc;
    ASSERT_EQ(gfx.get_texture_desc(sky.cube_texture, desc), platform::GfxResult::ok);
    EXPECT_TRUE(desc.cube);
    // Face 5 is the last of the six, so this also shows that the faces were filled right to the
    // end.
    EXPECT_EQ(gfx.texture_bytes(sky.cube_texture, 5, 0), face[1].bytes);  // quality 2 leaves the first level out
}

// A texture file of a few bytes can declare any size; the loader asks its
// header first and refuses what no texture may be before decoding it,
// naming the file.
TEST_F(TextureTest, FilesDeclaringSizesNoTextureMayHaveAreRefusedFromTheirHeaders)
{
    // Lowering the device's limit to 1024 lets small files go past it.
    platform::HeadlessGraphicsProfile profile = platform::headless_desktop_profile();
    profile.adapters[0].caps.max_texture_width = 1024;
    profile.adapters[0].caps.max_texture_height = 1024;
    platform::HeadlessDevice& gfx = install_device(true, profile);
    std::string short_dds = dds(0xFF000000, 4);
    // In a DDS file the height is at byte 12 and the width at byte 16. Both are overwritten with
    // 8192 while the pixel data stays that of a 4x4 image: 128 bytes of header and 64 of pixels,
    // the 192 bytes named in the reason.
    for (size_t offset : {12, 16}) {
        const uint32_t edge = 8192;
        std::memcpy(short_dds.data() + offset, &edge, 4);
    }
    std::filesystem::create_directories("Textures");
    // This image is complete and valid, so only the device's limit can refuse it.
    ASSERT_TRUE(platform::save_rgba_image(game_folder() + "/Textures/wide.png", platform::ImageFileFormat::png, 2048, 1,
                                          std::vector<uint8_t>(2048 * 4, 0x80)));
    write_file("Textures/huge.tga", test_support::tga_with_header(65535, 65535, false, 19));
    write_file("Textures/hollow.tga", test_support::tga_with_header(4096, 4096, true, 19));
    write_file("Textures/short.dds", short_dds);
    // Two levels: quality 2 leaves the first out and the 1024-wide one fits;
    // with every level kept it is too wide.
    write_file("Textures/chain.dds",
               write_dds(make_pattern_image(PixelFormat::dxt1, 2048, 4, 2, 0xFF000000, 0xFF000000, 0)));
    struct Case {
        const char* name;
        uint32_t flags;
        bool loads;
        const char* reason;
    };
    // The reasons show the order of the checks: hollow.tga and short.dds are also wider than 1024
    // but are refused for their missing data first. For hollow.tga, 4096 x 4096 pixels in runs of
    // at most 128 need 131072 packets of 5 bytes, plus an 18-byte header: 655378 bytes. The file
    // has that header and 19 bytes, 37 in all.
    const Case cases[] = {
        {"huge.tga", 0, false, "Textures\\huge.tga: size 65535x65535 out of range"},
        {"hollow.tga", 0, false, "Textures\\hollow.tga: pixel data cut short (37 of 655378 bytes)"},
        {"short.dds", 0, false, "Textures\\short.dds: pixel data cut short (192 of"},
        {"wide.png", 0, false, "Textures\\wide.png: size 2048x1 larger than the device takes (1024x1024)"},
        {"chain.dds", 0, true, nullptr},
        {"chain.dds", kTextureFullDetail, false,
         "Textures\\chain.dds: size 2048x4 larger than the device takes (1024x1024)"},
    };
    for (const Case& c : cases) {
        // This also drops what the case before loaded. Without it the chain.dds that loads in the
        // fifth case would still be on the device when the sixth expects no textures.
        reset_manager();
        Texture& texture = add_texture(c.name, c.flags);
        EXPECT_EQ(texture.load_from_file(), c.loads) << c.name;
        if (c.loads)
            continue;
        EXPECT_TRUE(gfx.texture_ids().empty()) << c.name;
        EXPECT_EQ(logged_containing(std::string("WARNING: Unable to open texture file Textures\\") + c.name + " ("), 1)
            << c.name;
        EXPECT_EQ(logged_containing(c.reason), 1) << c.name;
        // The loader has to compare the size with the limit itself; a refusal that came from a
        // failed device call would show up here.
        EXPECT_TRUE(backend().stats().call_errors.empty()) << c.name;
    }
}

}  // namespace zyn::resources
