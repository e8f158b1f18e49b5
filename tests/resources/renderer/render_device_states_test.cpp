// What the renderer derives from the device's capabilities, the sampler
// blocks it records from the filter settings, and the state caches that keep
// repeated settings off the device. On the recording device of each profile.

#include <gtest/gtest.h>

#include "graphics/render_device.h"
#include "resources/resource_fixture.h"

namespace zyn::resources {

namespace {

// The render device is one shared object while the device below it is installed anew by each test
// or case, so values derived from an earlier device must be replaced.
class RenderDeviceStatesTest : public ResourceTest {
protected:
    graphics::RenderDevice& rd() { return graphics::render_device(); }
};

// Runs the same start-up on different capability profiles. Shader model 2 loses all four features,
// while missing depth textures cost hardware shadow maps alone.
TEST_F(RenderDeviceStatesTest, ProfilesGiveTheirDerivedFeatures)
{
    struct Case {
        const char* name;
        platform::HeadlessGraphicsProfile profile;
        bool shader_model3, depth_effects, hdr, hardware_shadow_maps;
    };
    const Case cases[] = {
        {"shader model 3", platform::headless_desktop_profile(), true, true, true, true},
        {"shader model 2", platform::headless_shader_model_2_profile(), false, false, false, false},
        {"no depth textures", platform::headless_no_depth_texture_profile(), true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        install_device(true, c.profile);
        rd().init_after_create();
        EXPECT_EQ(rd().shader_model3_usable, c.shader_model3);
        EXPECT_EQ(rd().depth_effects_supported, c.depth_effects);
        EXPECT_EQ(rd().hdr_supported, c.hdr);
        EXPECT_EQ(rd().hardware_shadow_maps, c.hardware_shadow_maps);
        // The alpha-to-coverage flags need vendor formats, which none of these profiles lists.
        EXPECT_FALSE(rd().nvidia_alpha_to_coverage);
        EXPECT_FALSE(rd().amd_alpha_to_coverage);
        // The state objects belong to the device of this round and are freed before another one is
        // installed.
        rd().free_render_state_objects();
    }
}

// Leaves shader model 3 in place and takes away the floating-point formats alone, so the missing
// formats are what switches the features off.
TEST_F(RenderDeviceStatesTest, MissingFloatTargetsAreLoggedAndSwitchTheFeaturesOff)
{
    auto profile = platform::headless_desktop_profile();
    // The list is replaced, not extended: one 8-bit format remains for rendering and one for
    // blending.
    profile.adapters[0].render_target_formats = {platform::PixelFormat::a8r8g8b8};
    profile.adapters[0].blendable_render_target_formats = {platform::PixelFormat::a8r8g8b8};
    install_device(true, profile);
    rd().init_after_create();
    EXPECT_FALSE(rd().hdr_supported);
    EXPECT_FALSE(rd().depth_effects_supported);
    // The formats by the names of what the device would keep them as.
    EXPECT_EQ(logged_containing("High Dynamic Range (A16B16G16R16F post pixel shader blending) not supported"), 1);
    EXPECT_EQ(logged_containing("Depth Effects (R16F) not supported"), 1);
}

// The vendors signal the feature through four-character codes offered as formats. ATOC sets the
// first flag, and adding DF24 changes nothing.
TEST_F(RenderDeviceStatesTest, VendorFormatsSetTheAlphaToCoverageBytes)
{
    struct Case {
        std::vector<uint32_t> formats;
        bool nvidia, amd;
    };
    // The empty list comes last on purpose of order: the shared object still holds true from the
    // case before and has to go back to false.
    const Case cases[] = {
        {{platform::make_four_cc('A', 'T', 'O', 'C')}, true, false},
        {{platform::make_four_cc('A', 'T', 'O', 'C'), platform::make_four_cc('D', 'F', '2', '4')}, true, false},
        {{}, false, false},
    };
    for (const Case& c : cases) {
        auto profile = platform::headless_desktop_profile();
        // The codes are not enumerators of PixelFormat, so they are cast to travel in the same
        // list as real formats.
        for (uint32_t format : c.formats)
            profile.adapters[0].vendor_formats.push_back(static_cast<platform::PixelFormat>(format));
        install_device(true, profile);
        rd().check_vendor_formats();
        EXPECT_EQ(rd().nvidia_alpha_to_coverage, c.nvidia);
        EXPECT_EQ(rd().amd_alpha_to_coverage, c.amd);
    }
}

// The global setting caps what a single map's keys ask for. The keys request anisotropic filtering
// with 16, and the result is the smaller of that and the setting: 4 gives 4, 16 gives 16. At 0 the
// filter itself falls back to linear.
TEST_F(RenderDeviceStatesTest, AnisotropicFilteringZeroLimitsEverySamplerToLinear)
{
    struct Case {
        int32_t anisotropic_filtering;
        uint32_t diffuse_min, diffuse_anisotropy;
    };
    const Case cases[] = {
        {0, 2, 1},  // a key asking for anisotropic (3, 16) still gets linear
        {4, 3, 4},  // anisotropic, limited to the setting
        {16, 3, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anisotropic_filtering);
        // The sampler blocks are recorded from the settings during start-up, so the settings have
        // to be written before init_after_create.
        config::settings::graphics.iAnisotropicFiltering = c.anisotropic_filtering;
        config::settings::graphics.iDiffuseMapMinFilter = 3;
        config::settings::graphics.iDiffuseMapMagFilter = 3;
        config::settings::graphics.iDiffuseMapMaxAnisotropy = 16;
        platform::HeadlessDevice& device = install_device();
        rd().init_after_create();
        rd().apply_sampler_blocks();
        // The diffuse map is read through sampler 2.
        EXPECT_EQ(device.sampler_state(2, platform::SamplerState::min_filter), c.diffuse_min);
        EXPECT_EQ(device.sampler_state(2, platform::SamplerState::max_anisotropy), c.diffuse_anisotropy);
        if (c.anisotropic_filtering == 0) {
            // Checks all 16 samplers, because the limit applies to each map and not just to the
            // diffuse one set above. Point filtering, being below linear, is also allowed.
            for (uint32_t sampler = 0; sampler < 16; ++sampler) {
                EXPECT_LE(device.sampler_state(sampler, platform::SamplerState::min_filter), 2u) << sampler;
                EXPECT_LE(device.sampler_state(sampler, platform::SamplerState::mag_filter), 2u) << sampler;
            }
        }
        rd().free_render_state_objects();
    }
}

// A state set to the value the cache already holds must cause no device call. The calls are
// counted, since the device's final state alone would look the same either way.
TEST_F(RenderDeviceStatesTest, CachedStatesReachTheDeviceOnlyWhenTheyChange)
{
    install_device();
    rd().init_after_create();
    // Brings cache and device to the same known values, without which the first settings below
    // could not be expected to be silent.
    rd().reset_state_cache();
    backend().record_calls(true);
    backend().clear_calls();
    rd().set_depth_state(true, true);  // block 0 already applied
    rd().set_alpha_test(0);
    rd().set_fog_enable(false);
    rd().set_cull_mode(0);
    EXPECT_TRUE(backend().calls().empty());

    struct Case {
        int32_t batch_cull;
        uint32_t desired, expected;
    };
    // Batch value 0 keeps the desired mode, 1 turns clockwise into counter-clockwise, and 2
    // switches culling off. A desired mode of none stays none under 1, as there is no side to
    // swap.
    const Case culls[] = {
        {1, platform::kCullClockwise, platform::kCullCounterClockwise},
        {2, platform::kCullClockwise, platform::kCullNone},
        {1, platform::kCullNone, platform::kCullNone},
        {0, platform::kCullCounterClockwise, platform::kCullCounterClockwise},
    };
    for (const Case& c : culls) {
        rd().desired_cull = c.desired;
        rd().set_cull_mode(c.batch_cull);
        EXPECT_EQ(rd().current_cull, c.expected);
    }
    // The cull cases made calls of their own, which must not be counted below.
    backend().clear_calls();
    // Each state is set twice in a row, so a cache that failed to hold the value would double the
    // counts.
    rd().set_alpha_test(2);
    rd().set_alpha_test(2);
    rd().set_depth_state(false, false);
    rd().set_depth_state(false, false);
    int32_t state_calls = 0, block_calls = 0;
    for (const platform::HeadlessCall& call : backend().calls()) {
        // The comparison adds 1 when the name matches and 0 otherwise.
        state_calls += call.name == "set_render_state";
        block_calls += call.name == "apply_state_block";
    }
    EXPECT_EQ(state_calls, 2);  // alpha test on, reference 136
    // Depth test and depth write change together through one recorded block, so one call covers
    // both states read back below.
    EXPECT_EQ(block_calls, 1);
    EXPECT_EQ(device().render_state(platform::RenderState::alpha_ref), 136u);
    EXPECT_EQ(device().render_state(platform::RenderState::z_enable), 0u);
    EXPECT_EQ(device().render_state(platform::RenderState::z_write_enable), 0u);
}

}  // namespace

namespace {

// A list keeps a sample count only if the colour format and the depth format it is used with both
// take it.
TEST_F(RenderDeviceStatesTest, MultisampleListsHoldTheTypesEveryFormatOfThePairTakes)
{
    auto profile = platform::headless_desktop_profile();
    profile.adapters[0].multisample_types = {0, 2, 4, 8};
    // The floating-point colour format refuses 8 and D24X8 refuses 4. The HDR pair is hit by both
    // and keeps 0 and 2, while the back buffer uses D24S8 and loses nothing.
    profile.adapters[0].multisample_conflicts = {{platform::PixelFormat::a16b16g16r16f, 8},
                                                 {platform::PixelFormat::d24x8, 4}};
    install_device(true, profile);
    // Set before start-up, because the lists are built there from the depth format in force.
    rd().depth_stencil_format = platform::PixelFormat::d24s8;
    rd().init_after_create();
    EXPECT_EQ(rd().multisample_types_back_buffer, (std::vector<uint32_t>{0, 2, 4, 8}));
    EXPECT_EQ(rd().multisample_types_argb, (std::vector<uint32_t>{0, 2, 8}));  // D24X8 refuses 4
    EXPECT_EQ(rd().multisample_types_hdr, (std::vector<uint32_t>{0, 2}));
    rd().free_render_state_objects();
}

// A flag is raised when the setting asks for the effect and the device can do it. The same full
// settings give four flags on one profile and none on the other.
TEST_F(RenderDeviceStatesTest, PostEffectFlagsNeedTheSettingAndTheDevice)
{
    const config::settings::PostFxSettings saved = config::settings::post_fx;
    struct Case {
        const char* name;
        platform::HeadlessGraphicsProfile profile;
        config::settings::PostFxSettings fx;
        uint32_t flags;
    };
    // The struct's defaults ask for no effect, as the first case shows, so each field set here
    // adds one flag.
    config::settings::PostFxSettings all;
    all.iHighDynamicRange = 1;
    all.bDepthEffects = true;
    all.iFxaa = 2;
    all.iPostProcess = 1;
    config::settings::PostFxSettings fxaa_only;
    fxaa_only.iFxaa = 1;
    const Case cases[] = {
        {"nothing asked for", platform::headless_desktop_profile(), config::settings::PostFxSettings{}, 0},
        {"everything on a capable device", platform::headless_desktop_profile(), all,
         graphics::kPostEffectHdr | graphics::kPostEffectDof | graphics::kPostEffectFxaa | graphics::kPostEffectPp},
        {"FXAA alone", platform::headless_desktop_profile(), fxaa_only, graphics::kPostEffectFxaa},
        {"shader model 2 gives nothing", platform::headless_shader_model_2_profile(), all, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        install_device(true, c.profile);
        rd().init_after_create();
        // The settings change after start-up, so the flags must be read from them at the moment
        // they are computed.
        config::settings::post_fx = c.fx;
        rd().compute_post_effect_flags();
        EXPECT_EQ(rd().post_effect_flags, c.flags);
        rd().free_render_state_objects();
    }
    config::settings::post_fx = saved;
    // The flags stay in the shared render device, so they are cleared for the tests that follow.
    rd().post_effect_flags = 0;
}

// The surfaces differ in size, so the copy has to scale 8 by 8 down to 4 by 4. One flat colour
// makes the expected pixels independent of which source pixels are picked.
TEST_F(RenderDeviceStatesTest, CopySurfaceStretchesPointFiltered)
{
    install_device();
    platform::SurfaceId from = 0, to = 0;
    ASSERT_EQ(device().create_render_target(8, 8, platform::PixelFormat::a8r8g8b8, 0, 0, false, from),
              platform::GfxResult::ok);
    ASSERT_EQ(device().create_render_target(4, 4, platform::PixelFormat::a8r8g8b8, 0, 0, false, to),
              platform::GfxResult::ok);
    ASSERT_EQ(device().color_fill(from, nullptr, 0xFF336699), platform::GfxResult::ok);
    rd().copy_surface(from, to);
    std::vector<uint8_t> pixels;
    ASSERT_EQ(device().read_surface(to, pixels), platform::GfxResult::ok);
    // Four by four pixels of four bytes each, 64 in all, with no padding between rows.
    ASSERT_EQ(pixels.size(), 4u * 4u * 4u);
    // The colour 0xFF336699 is stored lowest byte first, so byte 0 is blue, 0x99, and byte 2 is
    // red, 0x33.
    EXPECT_EQ(pixels[0], 0x99);  // B, G, R, A of the colour
    EXPECT_EQ(pixels[2], 0x33);
    device().release_surface(from);
    device().release_surface(to);
}

}  // namespace

}  // namespace zyn::resources
