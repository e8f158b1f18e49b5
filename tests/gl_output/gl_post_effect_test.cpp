// The post-effect passes on the OpenGL device, each run as the renderer
// runs it (the game folder's effect, the settings' macros, the full-screen
// quad) over small pictures of known values, the results read back: the
// convert and bright passes, the blur, the luminance chain with the eye's
// adaptation, tone mapping, depth of field with the depth pre-pass, FXAA,
// the saturation and the overlay colour.

#include <cmath>
#include <vector>

#include "gl_output/gl_post_effect_fixture.h"
#include "platform/gfx/gl/gl_programs.h"

namespace zyn::platform {

namespace {

constexpr float kHdrRange = 16.0f;  // the integer targets after convert hold colour / 16
constexpr float kNear = 0.01f;

// Every pass the renderer names (all final combinations among them).
constexpr const char* kPostTechniques[] = {
    "postFX_Convert_FP2I",
    "postFX_brightPass",
    "postFX_brightPass_WithLuminance",
    "postFX_blurX",
    "postFX_blurY",
    "postFX_DofBlurHDR_Depth",
    "postFX_DofBlurLDR_Depth",
    "postFX_Average",
    "postFX_AverageAvgMax",
    "postFX_AverageAvgMax_Smooth",
    "postFX_postprocess",
    "postFX_TrueColor",
    "postFX_final_0_0_0",
    "postFX_final_0_1_0",
    "postFX_final_0_1_1",
    "postFX_final_0_2_0",
    "postFX_final_0_2_1",
    "postFX_final_1_0_0",
    "postFX_final_1_1_0",
    "postFX_final_1_1_1",
    "postFX_final_1_2_0",
    "postFX_final_1_2_1",
};

TEST_F(GlPostEffectTest, EveryPassTheRendererNamesHasAProgramOfItsOwn)
{
    for (const char* technique : kPostTechniques) {
        EXPECT_NE(static_cast<int>(gl_program_family(technique)), static_cast<int>(GlProgramFamily::plain))
            << technique;
        ASSERT_EQ(effect->set_technique(effect->get_technique_by_name(technique)), GfxResult::ok) << technique;
        uint32_t passes = 0;
        ASSERT_EQ(effect->begin(0, passes), GfxResult::ok);
        EXPECT_EQ(effect->begin_pass(0), GfxResult::ok) << technique;  // the program compiled and linked
        (void)effect->end_pass();
        ASSERT_EQ(effect->end(), GfxResult::ok);
    }
}

// Float picture 4 x 2: the left 2 x 2 block dim (0.25), the right block
// bright (2, 0.75, 0.25) but for one texel at 2.4 red. Convert averages
// each block into one texel divided by the range; the bright pass keeps
// what lies above the threshold of 64/128 = 0.5 at exposure 1.
TEST_F(GlPostEffectTest, ConvertAveragesAndBrightPassKeepsOnlyWhatIsAboveTheThreshold)
{
    const std::vector<float> dim = {0.25f, 0.25f, 0.25f, 1}, bright = {2, 0.75f, 0.25f, 1},
                             brighter = {2.4f, 0.75f, 0.25f, 1};
    std::vector<float> texels;
    for (const auto* texel : {&dim, &dim, &bright, &brighter, &dim, &dim, &bright, &bright})
        texels.insert(texels.end(), texel->begin(), texel->end());
    const TextureId picture = make_picture(PixelFormat::a16b16g16r16f, 4, 2, texels);
    const PassTarget converted = make_target(2, 1, PixelFormat::a16b16g16r16);
    const PassTarget kept = make_target(2, 1, PixelFormat::a16b16g16r16);
    run_pass("postFX_Convert_FP2I", {{4, picture}}, &converted);
    run_pass("postFX_brightPass", {{0, converted.texture}}, &kept);
    const Picture c = read_target(converted);
    EXPECT_NEAR(c.at(0, 0, 0) * kHdrRange, 0.25f, kNear);
    EXPECT_NEAR(c.at(1, 0, 0) * kHdrRange, 2.1f, kNear);
    EXPECT_NEAR(c.at(1, 0, 1) * kHdrRange, 0.75f, kNear);
    const Picture b = read_target(kept);
    for (uint32_t channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(b.at(0, 0, channel), 0.0f, 0.001f) << channel;
    EXPECT_NEAR(b.at(1, 0, 0) * kHdrRange, 1.6f, kNear);
    EXPECT_NEAR(b.at(1, 0, 1) * kHdrRange, 0.25f, kNear);
    EXPECT_NEAR(b.at(1, 0, 2), 0.0f, 0.001f);
}

// One lit texel spreads over its neighbours by the nine Gaussian weights,
// across for blurX, not at all down; blurY spreads it down.
TEST_F(GlPostEffectTest, BlursSpreadOneTexelByTheGaussianWeights)
{
    std::vector<float> texels = repeat_texel({0, 0, 0, 1}, 16 * 16);
    texels[(8 * 16 + 8) * 4] = 1.0f;
    const TextureId picture = make_picture(PixelFormat::a16b16g16r16, 16, 16, texels);
    const PassTarget across = make_target(16, 16, PixelFormat::a16b16g16r16);
    const PassTarget down = make_target(16, 16, PixelFormat::a16b16g16r16);
    run_pass("postFX_blurX", {{0, picture}}, &across);
    run_pass("postFX_blurY", {{0, across.texture}}, &down);
    const Picture x = read_target(across);
    const float weights[5] = {0.2270270f, 0.1945946f, 0.1216216f, 0.0540541f, 0.0162162f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(x.at(static_cast<uint32_t>(8 + i), 8, 0), weights[i], 0.002f) << i;
        EXPECT_NEAR(x.at(static_cast<uint32_t>(8 - i), 8, 0), weights[i], 0.002f) << i;
    }
    EXPECT_NEAR(x.at(13, 8, 0), 0.0f, 0.001f);
    EXPECT_NEAR(x.at(8, 7, 0), 0.0f, 0.001f);
    const Picture y = read_target(down);
    EXPECT_NEAR(y.at(8, 8, 0), weights[0] * weights[0], 0.002f);
    EXPECT_NEAR(y.at(9, 10, 0), weights[1] * weights[2], 0.002f);
}

// Tone mapping of the final pass with HDR (no auto exposure), by operator:
// a texel of 1.0 with no bloom, and one of 1.0 with a bloom of 1.0 added.
TEST_F(GlPostEffectTest, FinalPassToneMapsByTheSettingsOperator)
{
    struct Case {
        int op;
        float plain;    // 1.0 mapped
        float bloomed;  // 2.0 mapped
    };
    const Case cases[] = {
        {0, 0.5f, 2.0f / 3.0f},                         // Reinhard
        {1, (1 + 1 / 1.44f) / 2, 1.0f},                 // extended: 2 lies above white (1.2)
        {2, 1 - std::exp(-1.0f), 1 - std::exp(-2.0f)},  // exponential
        {3, 1.0f, 1.0f},                                // none: clamped
    };
    std::vector<float> bloom = repeat_texel({0, 0, 0, 1}, 2);
    bloom[4] = bloom[5] = bloom[6] = 1.0f / kHdrRange;
    for (const Case& c : cases) {
        PostSettings settings;
        settings.tonemap_op = c.op;
        load_effect(settings);
        const TextureId picture = make_picture(PixelFormat::a16b16g16r16f, 2, 1, repeat_texel({1, 1, 1, 1}, 2));
        const TextureId blur = make_picture(PixelFormat::a16b16g16r16, 2, 1, bloom);
        run_pass("postFX_final_0_1_0", {{0, picture}, {1, blur}}, nullptr);
        read_back_buffer();
        const auto expected = [](float value) {
            const uint32_t level = static_cast<uint32_t>(std::lround(value * 255.0f));
            return 0xFF000000u | level << 16 | level << 8 | level;
        };
        EXPECT_TRUE(colors_near(expected(c.plain), pixel(4, 32))) << "operator " << c.op;
        EXPECT_TRUE(colors_near(expected(c.bloomed), pixel(60, 32))) << "operator " << c.op;
    }
}

// The luminance chain over a uniform picture: its average luminance
// reaches the 1 x 1 texture at once on a forced frame (frame time 1), and
// with auto exposure a picture twice as bright ends as bright after tone
// mapping (middle grey 0.5 over the average: 0.5 -> 1/3). A later frame
// moves the adapted value by frame time x rate (0.5 x 1.1) toward the new.
TEST_F(GlPostEffectTest, AutoExposureAdaptsToTheAverageLuminance)
{
    const PassTarget converted = make_target(32, 32, PixelFormat::a16b16g16r16);
    const PassTarget average = make_target(64, 64, PixelFormat::g16r16f);
    const PassTarget average_16 = make_target(16, 16, PixelFormat::g16r16f);
    const PassTarget average_4 = make_target(4, 4, PixelFormat::g16r16f);
    const PassTarget smooth[2] = {make_target(1, 1, PixelFormat::g16r16f), make_target(1, 1, PixelFormat::g16r16f)};
    const TextureId no_bloom = make_picture(PixelFormat::a16b16g16r16, 1, 1, {0, 0, 0, 1});
    const auto frame = [&](float grey, float frame_time, int into) {
        const TextureId picture = make_picture(PixelFormat::a16b16g16r16f, 64, 64,
                                               repeat_texel({grey, grey, grey, 1}, 64 * 64));
        set_float("g_HDR_frameTime", frame_time);
        run_pass("postFX_Convert_FP2I", {{4, picture}}, &converted);
        run_pass("postFX_Average", {{0, converted.texture}}, &average);
        run_pass("postFX_AverageAvgMax", {{0, average.texture}}, &average_16);
        run_pass("postFX_AverageAvgMax", {{0, average_16.texture}}, &average_4);
        run_pass("postFX_AverageAvgMax_Smooth", {{0, average_4.texture}, {4, smooth[1 - into].texture}}, &smooth[into]);
        run_pass("postFX_final_0_1_1", {{0, picture}, {1, no_bloom}, {2, smooth[into].texture}}, nullptr);
        read_back_buffer();
        return read_target(smooth[into]);
    };
    Picture adapted = frame(2.0f, 1.0f, 0);
    EXPECT_NEAR(adapted.at(0, 0, 0), 2.0f, 0.01f);
    EXPECT_NEAR(adapted.at(0, 0, 1), 2.0f, 0.01f);  // the largest
    EXPECT_TRUE(colors_near(0xFF555555, pixel(32, 32)));
    adapted = frame(4.0f, 1.0f, 1);
    EXPECT_NEAR(adapted.at(0, 0, 0), 4.0f, 0.02f);
    EXPECT_TRUE(colors_near(0xFF555555, pixel(32, 32)));
    adapted = frame(2.0f, 0.5f, 0);
    EXPECT_NEAR(adapted.at(0, 0, 0), 4.0f + (2.0f - 4.0f) * 0.55f, 0.02f);
}

// The depth pre-pass writes the distance from the eye (clip w) over the
// far clip; the alpha-tested form cuts texels below the reference. The
// final pass with depth of field keeps the sharp picture at the focus and
// takes the blurred one a range or more away from it.
TEST_F(GlPostEffectTest, DepthOfFieldBlursByTheDistanceFromTheFocus)
{
    std::unique_ptr<Effect> early_z;
    std::string errors;
    ASSERT_EQ(device->create_effect_from_file(std::string(ZYN_SOURCE_DIR) + "/game/earlyZ.fxo", {}, 0, early_z, errors),
              GfxResult::ok)
        << errors;
    const PassTarget depth = make_target(kSize, kSize, PixelFormat::r16f);
    ASSERT_EQ(device->set_render_target(0, depth.surface), GfxResult::ok);
    ASSERT_EQ(device->set_depth_stencil_surface(0), GfxResult::ok);
    ASSERT_EQ(device->clear(kClearTarget, 0xFFFFFFFF, 1.0f, 0), GfxResult::ok);
    // w = 2 for every vertex: the matrix's last column gives w = 2.
    const float matrix[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2};
    ASSERT_EQ(early_z->set_floats(early_z->get_parameter_by_name("matWorldViewProj"), matrix, 16), GfxResult::ok);
    ASSERT_EQ(early_z->set_float(early_z->get_parameter_by_name("far_clip"), 10.0f), GfxResult::ok);
    ASSERT_EQ(early_z->set_float(early_z->get_parameter_by_name("alpha_ref"), 136.0f / 255.0f), GfxResult::ok);
    std::vector<uint8_t> cut;
    push_argb(cut, 0x00FFFFFF);  // left texel transparent
    push_argb(cut, 0xFFFFFFFF);
    const TextureId alpha = make_texture(PixelFormat::a8r8g8b8, 2, 1, cut);
    textures.push_back(alpha);
    ASSERT_EQ(early_z->set_texture(early_z->get_parameter_by_name("earlyz_alphatest_texture"), alpha), GfxResult::ok);
    use_quad_layout();
    const auto draw = [&](const char* technique, float x0, float x1) {
        ASSERT_EQ(early_z->set_technique(early_z->get_technique_by_name(technique)), GfxResult::ok);
        uint32_t passes = 0;
        ASSERT_EQ(early_z->begin(0, passes), GfxResult::ok);
        ASSERT_EQ(early_z->begin_pass(0), GfxResult::ok);
        ASSERT_EQ(device->begin_scene(), GfxResult::ok);
        draw_quad(x0, -1, x1, 1, 0.5f, kWhite);
        ASSERT_EQ(device->end_scene(), GfxResult::ok);
        ASSERT_EQ(early_z->end_pass(), GfxResult::ok);
        ASSERT_EQ(early_z->end(), GfxResult::ok);
    };
    draw("earlyz_normal_solid_shader", -1.0f, 0.0f);       // the left half of the picture
    draw("earlyz_normal_alphatested_shader", 0.0f, 1.0f);  // the right half, its left half cut
    const Picture d = read_target(depth);
    EXPECT_NEAR(d.at(20, 32, 0), 0.2f, 0.001f);
    EXPECT_NEAR(d.at(40, 32, 0), 1.0f, 0.001f);  // cut: the cleared far clip stays
    EXPECT_NEAR(d.at(56, 32, 0), 0.2f, 0.001f);
    early_z.reset();

    const TextureId sharp = make_picture(PixelFormat::a16b16g16r16f, 4, 4, repeat_texel({1, 0, 0, 1}, 16));
    const TextureId blurred = make_picture(PixelFormat::a16b16g16r16f, 4, 4, repeat_texel({0, 0, 1, 1}, 16));
    set_float("g_DOF_Focus", 0.2f);
    set_float("g_DOF_Range", 0.4f);
    run_pass("postFX_final_1_0_0", {{0, sharp}, {3, blurred}, {4, depth.texture}}, nullptr);
    read_back_buffer();
    EXPECT_TRUE(colors_near(kRed, pixel(20, 32)));   // at the focus
    EXPECT_TRUE(colors_near(kBlue, pixel(40, 32)));  // the far clip: two ranges away
    set_float("g_DOF_Range", 1.6f);                  // 0.8 away is half a range
    run_pass("postFX_final_1_0_0", {{0, sharp}, {3, blurred}, {4, depth.texture}}, nullptr);
    read_back_buffer();
    EXPECT_TRUE(colors_near(0xFF800080, pixel(40, 32), 4));
}

// A hard diagonal edge, white above it: without FXAA the post-processing
// pass copies it, with FXAA the pixels along the edge take values between.
TEST_F(GlPostEffectTest, FxaaSoftensAHardEdge)
{
    std::vector<uint8_t> bytes;
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x)
            push_argb(bytes, x > y ? kWhite : kBlack);
    }
    const TextureId picture = make_texture(PixelFormat::a8r8g8b8, kSize, kSize, bytes);
    textures.push_back(picture);
    const auto softened = [&](int fxaa) {
        PostSettings settings;
        settings.fxaa = fxaa;
        load_effect(settings);
        run_pass("postFX_postprocess", {{0, picture}}, nullptr);
        read_back_buffer();
        int between = 0;
        for (uint32_t i = 2; i + 2 < kSize; ++i) {
            for (uint32_t x : {i, i + 1}) {
                const uint32_t level = pixel(x, i) & 0xFF;
                between += level > 16 && level < 240 ? 1 : 0;
            }
        }
        // Away from the edge nothing moves.
        EXPECT_TRUE(colors_near(kWhite, pixel(50, 10)));
        EXPECT_TRUE(colors_near(kBlack, pixel(10, 50)));
        return between;
    };
    EXPECT_EQ(softened(0), 0);
    EXPECT_GT(softened(1), static_cast<int>(kSize) / 2);
}

// The saturation of post processing: 0 greys the picture by its
// luminance, 0.5 goes half way there.
TEST_F(GlPostEffectTest, PostProcessingSetsTheSaturation)
{
    std::vector<uint8_t> bytes;
    push_argb(bytes, kRed);
    const TextureId picture = make_texture(PixelFormat::a8r8g8b8, 1, 1, bytes);
    textures.push_back(picture);
    const std::pair<float, uint32_t> cases[] = {{0.0f, 0xFF363636}, {0.5f, 0xFF9B1B1B}, {1.0f, kRed}};
    for (const auto& [saturation, expected] : cases) {
        PostSettings settings;
        settings.fxaa = 0;
        settings.postprocess = 1;
        settings.params_3[3] = saturation;
        load_effect(settings);
        run_pass("postFX_postprocess", {{0, picture}}, nullptr);
        read_back_buffer();
        EXPECT_TRUE(colors_near(expected, pixel(32, 32))) << saturation;
    }
}

// The overlay: the colour value, blended over the picture as the renderer
// sets the blend (source alpha, inverse source alpha).
TEST_F(GlPostEffectTest, TrueColorOverlayDrawsTheOverlayColour)
{
    ASSERT_EQ(device->set_render_target(0, back), GfxResult::ok);
    ASSERT_EQ(device->clear(kClearTarget, kBlue, 1.0f, 0), GfxResult::ok);
    ASSERT_EQ(device->set_render_state(RenderState::alpha_blend_enable, 1), GfxResult::ok);
    ASSERT_EQ(device->set_render_state(RenderState::src_blend, 5), GfxResult::ok);
    ASSERT_EQ(device->set_render_state(RenderState::dest_blend, 6), GfxResult::ok);
    const float overlay[4] = {1, 0, 0, 0.5f};
    set_floats("color_value", overlay, 4);
    run_pass("postFX_TrueColor", {}, nullptr);
    read_back_buffer();
    EXPECT_TRUE(colors_near(0xFF80007F, pixel(32, 32)));
}

}  // namespace

}  // namespace zyn::platform
