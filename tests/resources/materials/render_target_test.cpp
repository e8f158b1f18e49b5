// Render-target textures and materials: the pool, their device objects,
// the depth fallback, pruning, recreation after a reset, and the usage report.

#include <cstring>

#include <gtest/gtest.h>

#include "platform/gfx/pixel_format.h"
#include "resources/materials/material.h"
#include "resources/materials/texture.h"
#include "resources/resource_fixture.h"

namespace zyn::resources {

namespace {

using platform::PixelFormat;

// The resource fixture plus a shortcut for plain colour targets; depth, multisampled and mipmapped
// targets are asked of the manager directly.
class RenderTargetTest : public ResourceTest {
protected:
    // The two zeros ask for no mipmap chain and no multisampling. The texture comes back taken,
    // and a test gives it back by setting in_use to 0.
    Texture* colour(uint32_t width, uint32_t height, PixelFormat format = PixelFormat::a8r8g8b8)
    {
        return manager->acquire_render_target_texture(width, height, format, TextureKind::color_target, 0, 0);
    }
};

}  // namespace

TEST_F(RenderTargetTest, ThePoolHandsOutRefusesWhileTakenAndReuses)
{
    platform::HeadlessDevice& gfx = install_device();
    Texture* first = colour(64, 32);
    Texture* second = colour(64, 32);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);  // the first is still taken
    EXPECT_EQ(first->name, core::EngineString("render_target"));
    EXPECT_TRUE(first->loaded);
    EXPECT_EQ(first->in_use, 1);
    // Made filled with its clear colour.
    const std::vector<uint8_t> pixels = gfx.surface_bytes(first->target_surface);
    // The first four bytes of the surface are one pixel; read as a little-endian word they give
    // ARGB, here opaque black.
    uint32_t pixel = 0;
    std::memcpy(&pixel, pixels.data(), 4);
    EXPECT_EQ(pixel, 0xFF000000u);

    // Clearing in_use is all it takes to give a target back. The next request of the same size and
    // format gets the same object, while r16f matches nothing free and adds an entry.
    first->in_use = 0;
    EXPECT_EQ(colour(64, 32), first);                     // given back, taken again
    EXPECT_NE(colour(64, 32, PixelFormat::r16f), first);  // another format
    // The first, the second and the r16f one; the reuse added nothing.
    EXPECT_EQ(manager->render_target_textures.size(), 3u);

    // A multisampled target is a surface of its own; an auto-mipmapped one a texture with its chain.
    Texture* multisampled = manager->acquire_render_target_texture(64, 32, PixelFormat::a8r8g8b8,
                                                                   TextureKind::color_target, 0, 4);
    // The fifth argument, 1, asks for the automatic mipmaps; the sixth is the sample count, 4 in
    // the request above.
    Texture* mipmapped = manager->acquire_render_target_texture(64, 32, PixelFormat::a8r8g8b8,
                                                                TextureKind::color_target, 1, 0);
    EXPECT_TRUE(multisampled->frames[0] == 0 && multisampled->target_surface != 0);
    platform::TextureDesc desc;
    ASSERT_EQ(gfx.get_texture_desc(mipmapped->frames[0], desc), platform::GfxResult::ok);
    // 64x32 halves down to 1x1 through widths 64, 32, 16, 8, 4, 2 and 1, which makes seven levels.
    EXPECT_EQ(desc.levels, 7u);
    EXPECT_TRUE(desc.usage & platform::kUsageAutoGenMipmap);
}

TEST_F(RenderTargetTest, ARefusedDepthFormatFallsBackToItsPartner)
{
    install_device();
    // From here the device turns d24s8 down, so the first attempt at such a target fails and the
    // partner format has to be tried.
    backend().refuse_format(PixelFormat::d24s8);
    struct Case {
        PixelFormat asked;
        uint32_t multisample;
        PixelFormat made;
    };
    // The first case needs the fallback; the second asks for the partner itself and must get it at
    // once. The first target is still taken then, so the second request cannot be answered with
    // it.
    for (const Case& c : {Case{PixelFormat::d24s8, 4, PixelFormat::d16}, Case{PixelFormat::d16, 0, PixelFormat::d16}}) {
        Texture* depth = manager->acquire_render_target_texture(128, 128, c.asked, TextureKind::depth_stencil, 0,
                                                                c.multisample);
        ASSERT_TRUE(depth->loaded) << platform::d3d_format_name(c.asked);
        // The format asked for is kept beside the one really made, so code that needs the device's
        // format must read actual_format.
        EXPECT_EQ(depth->format, c.asked);
        EXPECT_EQ(depth->actual_format, c.made);
        platform::SurfaceDesc desc;
        ASSERT_EQ(device().get_surface_desc(depth->depth_surface, desc), platform::GfxResult::ok);
        EXPECT_EQ(desc.format, c.made);
        EXPECT_EQ(desc.multisample_type, 0u);  // the retry goes without multisampling
    }
    // A format without a partner stays unmade, and says so by not being loaded.
    backend().refuse_format(PixelFormat::d32);
    Texture* refused = manager->acquire_render_target_texture(16, 16, PixelFormat::d32, TextureKind::depth_stencil, 0,
                                                              0);
    EXPECT_FALSE(refused->loaded);
    // A depth format asked as a colour target is a depth texture, and not filled.
    Texture* depth_texture = colour(32, 32, PixelFormat::d24x8);
    ASSERT_TRUE(depth_texture->loaded);
    // There is no colour surface to clear here; the depth texture is reached through frames[0].
    EXPECT_EQ(depth_texture->target_surface, 0u);
    platform::TextureDesc desc;
    ASSERT_EQ(device().get_texture_desc(depth_texture->frames[0], desc), platform::GfxResult::ok);
    EXPECT_TRUE(desc.usage & platform::kUsageDepthStencil);
}

TEST_F(RenderTargetTest, PruningKeepsTakenAndHighDynamicRangeTargetsUnlessAllGo)
{
    install_device();
    // This one stays taken, so the same request on the next line has to make a second texture,
    // which is then given back at once.
    Texture* taken = colour(8, 8);
    colour(8, 8)->in_use = 0;
    colour(8, 8, PixelFormat::a16b16g16r16f)->in_use = 0;
    manager->acquire_render_target_texture(8, 8, PixelFormat::d16, TextureKind::depth_stencil, 0, 0)->in_use = 0;
    // Of the four targets only the plain colour one given back may go. The taken one, the
    // floating-point one and the depth one stay.
    EXPECT_EQ(manager->prune_render_target_textures(false), 1);
    EXPECT_EQ(manager->render_target_textures.size(), 3u);
    // Passing true lifts the protection of high dynamic range targets, but not that of taken ones.
    EXPECT_EQ(manager->prune_render_target_textures(true), 1);  // the HDR one; depth targets are not colour targets
    ASSERT_EQ(manager->render_target_textures.size(), 2u);
    EXPECT_EQ(manager->render_target_textures[0], taken);
}

TEST_F(RenderTargetTest, AfterAResetOnlyTheFirstTwentyMaterialTargetsAreMadeAgain)
{
    install_device();
    std::vector<Material*> materials;
    // Five more than the limit of twenty. None is given back, so each request makes a new material
    // with its own target.
    for (int i = 0; i < 25; ++i)
        materials.push_back(manager->acquire_render_target_material(16, 16, PixelFormat::a8r8g8b8, 0));
    // This target belongs to no material, so the limit of twenty does not touch it; being taken is
    // enough to have it made again.
    Texture* plain = colour(16, 16);
    Texture* given_back = colour(16, 16);
    given_back->in_use = 0;
    EXPECT_EQ(materials[3]->textures[0]->flags & kTextureOwnedByMaterial, kTextureOwnedByMaterial);
    // The sort id follows the order of creation, counted from 0.
    EXPECT_EQ(materials[3]->sort_id, 3);
    EXPECT_EQ(materials[3]->shader_name, core::EngineString("def_shader"));

    // Only the device objects go. The Texture entries stay in the pool, so the pointers held by
    // the materials and by this test remain valid.
    manager->release_default_pool_textures(false);
    for (const Texture* texture : manager->render_target_textures)
        EXPECT_FALSE(texture->loaded);
    manager->recreate_render_target_textures();
    // Materials 0 to 19 have their targets back; 20 to 24 wait until they are next asked for.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(materials[static_cast<size_t>(i)]->textures[0]->loaded, i < 20) << i;
    EXPECT_TRUE(plain->loaded);
    EXPECT_FALSE(given_back->loaded);

    // A material whose target was left out makes it when it is taken again.
    materials[22]->in_use = 0;
    // All the other materials of this size are taken, so number 22 is the only one the pool can
    // hand out.
    EXPECT_EQ(manager->acquire_render_target_material(16, 16, PixelFormat::a8r8g8b8, 0), materials[22]);
    EXPECT_TRUE(materials[22]->textures[0]->loaded);
    // Two requests while the first is taken give two materials.
    EXPECT_NE(manager->acquire_render_target_material(32, 32, PixelFormat::a8r8g8b8, 0),
              manager->acquire_render_target_material(32, 32, PixelFormat::a8r8g8b8, 0));
}

TEST_F(RenderTargetTest, ThePlainDeviceResetsOnceTheHooksReleasedTheDefaultPool)
{
    // Passing false installs the plain device instead of the extended one. A plain Direct3D 9
    // device refuses a reset while default-pool objects are alive.
    install_device(false);
    Texture* target = colour(32, 32);
    Texture* depth = manager->acquire_render_target_texture(32, 32, PixelFormat::d24s8, TextureKind::depth_stencil, 0,
                                                            0);
    platform::PresentParams params;
    params.windowed = true;
    params.back_buffer_count = 1;
    params.back_buffer_width = 800;
    params.back_buffer_height = 600;
    // The colour and the depth target are both still alive, so this reset must fail; the same
    // parameters succeed once they are released.
    EXPECT_EQ(device().reset(params, nullptr), platform::GfxResult::invalid_call);
    manager->release_default_pool_textures(false);
    EXPECT_EQ(device().reset(params, nullptr), platform::GfxResult::ok);
    manager->recreate_render_target_textures();
    EXPECT_TRUE(target->loaded);
    EXPECT_TRUE(depth->loaded);
    manager->release_all_textures();
    EXPECT_FALSE(target->loaded);
    // Counting the device's live objects shows that the targets made again after the reset were
    // released too, not only marked as unloaded.
    EXPECT_EQ(device().live_object_count(), 0u);
}

TEST_F(RenderTargetTest, TheUsageReportSumsTheTargetsByFormat)
{
    install_device();
    colour(1024, 1024);                             // 4 MB
    colour(1024, 1024)->in_use = 0;                 // 4 MB, given back
    colour(1024, 512, PixelFormat::a16b16g16r16f);  // 4 MB
    manager->acquire_render_target_texture(2048, 1024, PixelFormat::d24s8, TextureKind::depth_stencil, 0, 0);  // 8 MB
    Texture* unmade = colour(64, 64, PixelFormat::r5g6b5);  // a format the report has no size for
    // Its target has 16 x 16 x 4 = 1024 bytes. It counts as a third A8R8G8B8 target but is too
    // small to change the 8 MB.
    manager->acquire_render_target_material(16, 16, PixelFormat::a8r8g8b8, 0);
    // The device object goes but the entry stays taken, so the next request for this size and
    // format makes a second texture.
    unmade->release();
    colour(64, 64, PixelFormat::r5g6b5)->in_use = 0;
    manager->dump_resource_usage();
    // Seven textures are in the pool and two were given back, hence 5/7. In the lines by format
    // the pair is loaded/unloaded instead: the A8R8G8B8 target given back still counts as loaded,
    // and R5G6B5 shows only the released one. The total is 8 + 0 + 8 + 4 = 20 MB.
    const char* expected[] = {
        "Dumping resource usage information...",
        "Ondemand textures: 0",
        "Render target textures: 5/7",
        "Render target materials: 1/1",
        "Render target stats:",
        "A8R8G8B8 (3/0): 8 MB",
        "R5G6B5 (0/1): 0 MB",
        "D24S8 (1/0): 8 MB",
        "A16B16G16R16F (1/0): 4 MB",
        "Render target total memory usage: 20 MB",
    };
    for (const char* line : expected)
        EXPECT_EQ(logged(line), 1) << line;
    // The loaded R5G6B5 texture is warned about and left out of its line's count; the released one
    // brings no warning.
    EXPECT_EQ(logged("WARNING: Unexpected format R5G6B5 (17) for texture render_target"), 1);
}

}  // namespace zyn::resources
