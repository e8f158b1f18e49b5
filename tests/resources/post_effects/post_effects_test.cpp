// Post effects: the chain each set of options builds, the final technique
// names, the shaders' macros, the start-up probe, depth of field switching,
// and a frame of the main view through the chain on the recording device.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include <gtest/gtest.h>

#include "graphics/graphics_manager.h"
#include "graphics/render_device.h"
#include "platform/gfx/headless/headless_effect.h"
#include "resources/resource_fixture.h"
#include "resources/post_effects/post_effect_shaders.h"
#include "resources/post_effects/post_effects.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/scene_environment.h"
#include "resources/renderer/renderer.h"
#include "resources/materials/texture.h"
#include "script/records/post_effect.h"

namespace zyn::resources {

namespace {

using Id = PostFxPassId;

// A pass of the chain and its inputs (those below its input count).
struct ChainEntry {
    // Value of the enumerator equals the pass's place in PostEffectPasses::passes, which is how
    // chain_of finds it.
    Id pass;
    // A number counts passes from the front of the chain, so {0} reads what the chain's first pass
    // drew. Sources outside the chain are given by the kPostFxInput constants.
    std::vector<int32_t> inputs;
    // Both the pass and the whole input vector take part, so an entry with one input too many or
    // too few is unequal even when the shared ones match.
    bool operator==(const ChainEntry&) const = default;
};
// Googletest finds this operator when a comparison fails and prints the entries with it. An entry
// reading inputs 3 and 5 ends in "{ 3 5 }".
std::ostream& operator<<(std::ostream& out, const ChainEntry& e)
{
    out << static_cast<int32_t>(e.pass) << " {";
    for (int32_t input : e.inputs)
        out << " " << input;
    return out << " }";
}

// Turns the view's chain of pointers into values that can be compared. The view must have been
// built by this same passes object, since the pass ids come from pointer distances inside its
// array.
std::vector<ChainEntry> chain_of(PostEffectPasses& passes, RenderView& view)
{
    std::vector<ChainEntry> entries;
    for (PostFxPass* pass : view.post_effect_chain) {
        const auto id = static_cast<Id>(pass - passes.passes.data());
        // Slots from input_count on are left out, so a test states just the inputs that the pass
        // declares.
        entries.push_back({id, std::vector<int32_t>(pass->inputs.begin(), pass->inputs.begin() + pass->input_count)});
    }
    return entries;
}

// A ZYN2_SOURCE_DIR in the environment wins over the directory compiled in, so a built test can
// run against another source tree. The fallback applies when the variable is unset, not when it is
// set but empty.
std::string source_game_folder()
{
    const char* variable = std::getenv("ZYN2_SOURCE_DIR");
    return std::string(variable ? variable : ZYN_SOURCE_DIR) + "/game";
}

// Binary mode keeps line endings as they are, which the comparison of PostFx.fx before and after
// the probe relies on. A file that cannot be opened gives an empty string, not an error.
std::string read_whole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The settings, the current script effect, the shared passes and the renderer are global, so the
// fixture puts them back after each test. Tests may therefore change them freely.
class PostEffectsTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        m_saved_post_fx = config::settings::post_fx;
        // Tests start from the default effect. The shader macro test depends on it for the
        // parameters it does not set itself.
        script::set_current_post_effect(script::default_post_effect());
    }
    void TearDown() override
    {
        // The shared passes keep their chain and technique names between frames, so a fresh object
        // replaces them. This and the other resets run before the base class takes down its own
        // part.
        post_effect_passes() = PostEffectPasses();
        config::settings::post_fx = m_saved_post_fx;
        script::set_current_post_effect(script::PostEffect());
        // The multisampling test asks for a restore through this counter, and a count left over
        // would carry that request into the next test.
        renderer().post_effect_restore_frames = 0;
        renderer().clear_render_lists();
        ResourceTest::TearDown();
    }
    // The shipped effect files in the test's game folder.
    void copy_shipped_effects()
    {
        // An absent source file reaches write_file as empty text, so a wrong source directory
        // shows up later as effects that do not load.
        for (const char* name : {"PostFx.fx", "earlyZ.fxo", "tv_2a.fxo", "tv_2b.fxo"})
            write_file(name, read_whole(source_game_folder() + "/" + name));
    }

    // Holds a copy of the whole settings struct, so TearDown also undoes fields that a test adds
    // later.
    config::settings::PostFxSettings m_saved_post_fx;
};

// Compares complete chains, so a pass that is added, dropped or moved fails here, as does one
// whose inputs point at the wrong place after such a move.
TEST_F(PostEffectsTest, EachSetOfOptionsBuildsItsChain)
{
    const int32_t C = kPostFxInputColorTarget, N = kPostFxInputNone, D = kPostFxInputDepthTexture;
    struct Case {
        const char* what;
        PostFxOptions options;
        std::vector<ChainEntry> chain;
    };
    // Positions are convert 0, average 1, average_16 2, average_4 3, smooth_0 4, smooth_1 5,
    // bright 6, the four blurs 7 to 10 and final 11. The two smooth passes read each other (5 and
    // 4), so one can ease from the other's last result. Final takes the scene, the last blur (10)
    // and the exposure (4). Inserting a pass shifts every number after it.
    const std::vector<ChainEntry> hdr_2_auto = {
        {Id::convert, {N, N, N, N, C}},
        {Id::average, {0}},
        {Id::average_16, {1}},
        {Id::average_4, {2}},
        {Id::smooth_0, {3, N, N, N, 5}},
        {Id::smooth_1, {3, N, N, N, 4}},
        {Id::bright, {0, N, N, N, 4}},
        {Id::blur_x, {6}},
        {Id::blur_y, {7}},
        {Id::blur_x_2, {8}},
        {Id::blur_y_2, {9}},
        {Id::final, {C, 10, 4}},
    };
    std::vector<ChainEntry> hdr_2_auto_fxaa = hdr_2_auto;
    // FXAA adds one pass at the end that reads position 11, the final pass, and leaves the other
    // entries alone.
    hdr_2_auto_fxaa.push_back({Id::postprocess, {11}});
    // The options stand in the order HDR, HDR mode, auto exposure, depth of field, FXAA. Mode 1
    // has a single blur pair, so final reads position 3. Without auto exposure the exposure slots
    // of bright and final stay empty. FXAA alone needs no final pass and reads the scene's colour
    // directly.
    const Case cases[] = {
        {"HDR mode 2 with auto exposure", {true, 2, true, false, false}, hdr_2_auto},
        {"the same with FXAA", {true, 2, true, false, true}, hdr_2_auto_fxaa},
        {"HDR mode 1",
         {true, 1, false, false, false},
         {{Id::convert, {N, N, N, N, C}},
          {Id::bright, {0, N, N, N, N}},
          {Id::blur_x, {1}},
          {Id::blur_y, {2}},
          {Id::final, {C, 3, N}}}},
        {"depth of field alone",
         {false, 0, false, true, false},
         {{Id::depth_of_field, {C, D}}, {Id::final, {C, N, N, 0, D}}}},
        {"FXAA alone", {false, 0, false, false, true}, {{Id::postprocess, {C}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New passes and a new view for each case keep inputs and skip values of one chain out of
        // the next.
        PostEffectPasses passes;
        RenderView view;
        passes.build_chain(view, c.options, c.options.depth_of_field);
        EXPECT_EQ(chain_of(passes, view), c.chain);
    }
}

// The name is put together from three numbers in the order depth of field, HDR mode, auto
// exposure. It has to match a technique in the effect file exactly, as it is looked up by that
// text.
TEST_F(PostEffectsTest, FinalTechniqueNamesCarryDepthOfFieldHdrModeAndAutoExposure)
{
    struct Case {
        bool dof;
        int32_t hdr_mode;
        bool auto_exposure;
        const char* name;
    };
    const Case cases[] = {
        {false, 1, true, "postFX_final_0_1_1"},
        {true, 2, false, "postFX_final_1_2_0"},
        {true, 0, true, "postFX_final_1_0_0"},  // no auto exposure without HDR
        {false, 0, false, "postFX_final_0_0_0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(make_final_technique_name(c.dof, c.hdr_mode, c.auto_exposure), core::EngineString(c.name)) << c.name;
}

// Each advance swaps which smooth pass is drawn and which one is left out. The passes reading the
// exposure must be pointed at the one drawn, or they would use the value of the frame before.
TEST_F(PostEffectsTest, AutoExposurePingPongsBetweenTheSmoothPasses)
{
    PostEffectPasses passes;
    RenderView view;
    passes.build_chain(view, {true, 1, true, false, false}, false);
    // The indices are looked up, not written as numbers, so this test holds for any chain that
    // contains both smooth passes.
    const int32_t smooth_0 = passes.chain_index_of(Id::smooth_0);
    const int32_t smooth_1 = passes.chain_index_of(Id::smooth_1);
    // The first advance draws smooth_1 and skips smooth_0. The skipped target keeps its older
    // value, which smooth_1 reads as its input 4.
    passes.advance_auto_exposure();
    EXPECT_EQ(passes.pass(Id::final).inputs[2], smooth_1);
    EXPECT_EQ(passes.pass(Id::bright).inputs[4], smooth_1);
    EXPECT_EQ(passes.pass(Id::smooth_0).skip, 1);
    // The second advance goes back to smooth_0, so the swap has a period of two frames.
    passes.advance_auto_exposure();
    EXPECT_EQ(passes.pass(Id::final).inputs[2], smooth_0);
    EXPECT_EQ(passes.pass(Id::smooth_1).skip, 1);
}

// The chain is first built with depth of field in it, and the update then has to keep or remove
// the pass according to the view's range.
TEST_F(PostEffectsTest, ADepthOfFieldRangeOfAtLeastOneTenThousandthCountsAsOn)
{
    install_device();
    graphics::render_device().post_effect_flags = graphics::kPostEffectDof;
    struct Case {
        float range;
        bool on;
    };
    // The sign does not matter: -0.0001 is on just as 0.0001 is. The value 0.00009 lies right
    // below the limit and is off.
    for (const Case& c : {Case{0.0001f, true}, Case{0.00009f, false}, Case{-0.0001f, true}, Case{0.0f, false}}) {
        SCOPED_TRACE(c.range);
        PostEffectPasses passes;
        // No targets are made in this test, so both names are filled in by hand. The update picks
        // between them when it switches the final technique.
        passes.final_name = "postFX_final_0_0_0";
        passes.final_name_dof = "postFX_final_1_0_0";
        passes.pass(Id::final).technique_name = passes.final_name_dof;  // as the targets were made
        RenderView view;
        passes.build_chain(view, current_post_fx_options(), true);
        view.dof_range = c.range;
        view.dof_focus = 5.0f;
        passes.update_depth_of_field(0.5f, view);
        // A pass that is not in the chain has a negative index, so this checks that switching off
        // rebuilds the chain and does not merely skip the pass.
        EXPECT_EQ(passes.chain_index_of(Id::depth_of_field) >= 0, c.on);
        // Depth of field that is off is marked with 2, while a smooth pass left out for one frame
        // is marked with 1.
        EXPECT_EQ(passes.pass(Id::depth_of_field).skip, c.on ? 0 : 2);
        EXPECT_EQ(passes.pass(Id::final).technique_name,
                  core::EngineString(c.on ? "postFX_final_1_0_0" : "postFX_final_0_0_0"));
        if (c.on) {
            // The focus starts at 0 and the view asks for 5, so half of the way is 2.5.
            EXPECT_FLOAT_EQ(passes.previous_focus, 2.5f) << "eases half way at frame time 0.5";
        }
    }
}

// The effect is compiled with values taken from the script effect, the device flags and the
// settings, so a change to one of them takes effect when the shaders are loaded again.
TEST_F(PostEffectsTest, TheShadersAreBuiltWithTheCurrentSettingsAsMacros)
{
    copy_shipped_effects();
    install_device();
    graphics::render_device().post_effect_flags = graphics::kPostEffectHdr | graphics::kPostEffectFxaa;
    graphics::render_device().shader_model3_usable = true;
    // The FXAA macro carries this setting's value, 2, while the log line below reports the feature
    // as 1, for switched on.
    config::settings::post_fx.iFxaa = 2;
    script::PostEffect effect = script::default_post_effect();
    effect.tonemap_op = 3;
    effect.params_1 = {0.005f, 1, 1, 2};  // below 0.01: the first three become 128
    script::set_current_post_effect(effect);
    load_post_effect_shaders();
    // The recording device's effect keeps the macros it was built with. The cast gives null for a
    // different kind of effect or for none, and the assertion then ends the test before the
    // pointer is used.
    auto* loaded = dynamic_cast<platform::HeadlessEffect*>(post_effect_shaders().post_effect.get());
    ASSERT_NE(loaded, nullptr);
    std::vector<std::pair<std::string, std::string>> macros;
    for (const platform::EffectMacro& macro : loaded->macros())
        macros.emplace_back(macro.name, macro.definition);
    // The vectors are compared in order, so the order of the macros is part of the expectation.
    // The fourth number of postfxParams1 keeps its 2 although the first three are replaced, and
    // that macro alone writes its numbers with an f suffix.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"postfxTonemapOp", "((int)3)"},
        {"postfxParams1", "(float4( 128.00000f, 128.00000f, 128.00000f, 2.00000f ))"},
        {"postfxParams2", "(float4( 1.02000, 1.37250, 1.05880, 0.82350 ))"},
        {"postfxParams3", "(float4( 1.00000, 1.00000, 1.00000, 1.00000 ))"},
        {"PS_3", "1"},
        {"FXAA", "2"},
        {"POSTPROCESS", "0"},
        {"ZYN2", "1"},
    };
    EXPECT_EQ(macros, expected);
    EXPECT_EQ(logged("Loading post effect shaders (HDR: 1, DoF: 0, FXAA: 1, PP: 0)..."), 1);
    EXPECT_EQ(logged("Loaded PostFx shaders..."), 1);
    EXPECT_EQ(logged_containing("invalid PostFX effect handle"), 0);
    EXPECT_EQ(renderer().early_z().effect, nullptr) << "only with depth of field";
    EXPECT_NE(post_effect_shaders().true_color, 0u);
    // With depth of field the depth pre-pass gets "earlyZ.fxo".
    graphics::render_device().post_effect_flags |= graphics::kPostEffectDof;
    // Loading a second time with the new flag set shows that the flags are read at each load.
    load_post_effect_shaders();
    EXPECT_EQ(logged("Loaded earlyZ shaders..."), 1);
    ASSERT_NE(renderer().early_z().effect, nullptr);
    EXPECT_NE(renderer().early_z().techniques[0][0][0], 0u);
    // The renderer is shared between tests, so the effect is taken from it here and does not stay
    // set for the next one.
    renderer().set_early_z_effect(nullptr);
}

// The probe must leave the file's bytes alone, and it reports two separate things: whether post
// effects are possible and whether the engine's part is missing.
TEST_F(PostEffectsTest, TheProbeOnlyReadsTheEffectFile)
{
    install_device();
    struct Case {
        const char* what;
        std::string text;  // of PostFx.fx; empty: no file
        bool possible;
        bool lacks_engine_part;
    };
    const std::string shipped = read_whole(source_game_folder() + "/PostFx.fx");
    std::string without_part = shipped;
    // Takes out the first "#if ZYN2". If the shipped file had no such text, find would return npos
    // and erase would throw, so the case cannot pass unnoticed with an unchanged file.
    without_part.erase(without_part.find("#if ZYN2"), std::string("#if ZYN2").size());
    // A missing engine part does not rule out post effects, as the second case shows. Without a
    // file both answers are the unfavourable ones.
    const Case cases[] = {
        {"the shipped file", shipped, true, false},
        {"a file without the engine's part", without_part, true, true},
        {"no file", "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("PostFx.fx");
        if (!c.text.empty()) {
            write_file("PostFx.fx", c.text);
            // With read permission alone, an attempt to rewrite the file in place meets an error
            // as well as the comparison of contents below.
            std::filesystem::permissions("PostFx.fx", std::filesystem::perms::owner_read);
        }
        // Failures are logged while this flag is set, so it is raised just around the probe.
        graphics::render_device().log_capability_failures = true;
        EXPECT_EQ(test_post_effect_shaders(), c.possible);
        graphics::render_device().log_capability_failures = false;
        EXPECT_EQ(post_effect_file_lacks_engine_part(), c.lacks_engine_part);
        if (!c.text.empty()) {
            EXPECT_EQ(read_whole("PostFx.fx"), c.text) << "the file is left as it was";
            // Gives write permission back, so the next case can remove and replace the file.
            std::filesystem::permissions("PostFx.fx", std::filesystem::perms::owner_all);
        }
    }
    // Of the three cases the one without a file logs the failure, so one line is the total for the
    // loop.
    EXPECT_EQ(logged_containing("PostFx not supported ("), 1);
}

// The renderer's own reading of the device after creation and reset: the
// features that need the post-effect shaders follow whether they compile on
// the device, which plain capability reading takes for granted.
TEST_F(PostEffectsTest, TheRenderersDeviceReadingTakesWhetherThePostEffectShadersCompile)
{
    install_device();
    struct Case {
        const char* what;
        bool shipped_file;
        bool possible;
    };
    // The case without a file comes first, so the second also shows that the features come back
    // once the file is there.
    for (const Case& c : {Case{"no effect file", false, false}, Case{"the shipped file", true, true}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("PostFx.fx");
        if (c.shipped_file)
            copy_shipped_effects();
        renderer().init_after_create();
        EXPECT_EQ(graphics::render_device().post_effects_possible, c.possible);
        EXPECT_EQ(graphics::render_device().hdr_supported, c.possible);
        EXPECT_EQ(graphics::render_device().shader_model3_usable, c.possible);
        // Reading the device must leave the logging flag lowered, or later checks would log as
        // well.
        EXPECT_FALSE(graphics::render_device().log_capability_failures);
        // The next round creates the state objects again, so those of this round are freed first.
        graphics::render_device().free_render_state_objects();
    }
    // Counted over both rounds: the missing file logs once and the shipped file adds nothing.
    EXPECT_EQ(logged_containing("PostFx not supported ("), 1);
}

// The main view of a frame with HDR mode 1 and auto exposure: the scene is
// drawn into the view's colour texture and the chain's techniques are
// asked of the effect by the names built for the options.
TEST_F(PostEffectsTest, AFrameRunsTheMainViewThroughTheChain)
{
    copy_shipped_effects();
    install_device();
    graphics::render_device().init_after_create();
    config::settings::post_fx.iHighDynamicRange = 1;
    config::settings::post_fx.bAutoExposure = true;
    renderer().compute_post_effect_flags();
    // The settings have to be in place before the flags are computed. Exact equality also shows
    // that no other effect was switched on, which would change the list of techniques below.
    ASSERT_EQ(graphics::render_device().post_effect_flags, graphics::kPostEffectHdr);
    load_post_effect_shaders();
    renderer().create_vertex_declarations();

    RenderView view;
    view.is_main_view = true;
    view.viewport = {0, 0, 320, 240, 0.0f, 1.0f};
    // Recording starts after the shaders and declarations are made, so the list holds the calls of
    // the frame.
    backend().record_calls(true);
    renderer().clear_render_lists();
    renderer().queue_view(&view);
    ASSERT_TRUE(renderer().render_frame());
    std::vector<std::string> techniques;
    for (const platform::HeadlessCall& call : backend().calls()) {
        if (call.name == "effect.begin")
            techniques.push_back(call.detail);
    }
    // The chain has ten passes but nine techniques are begun. The two AverageAvgMax entries are
    // average_16 and average_4, which share a technique, and one of the two smooth passes rests.
    // In the last name 0_1_1 means no depth of field, HDR mode 1 and auto exposure on.
    const std::vector<std::string> expected = {
        "postFX_Convert_FP2I",
        "postFX_Average",
        "postFX_AverageAvgMax",
        "postFX_AverageAvgMax",
        "postFX_AverageAvgMax_Smooth",
        "postFX_brightPass_WithLuminance",
        "postFX_blurX",
        "postFX_blurY",
        "postFX_final_0_1_1",
    };
    EXPECT_EQ(techniques, expected) << "one smooth pass is skipped each frame";
    ASSERT_NE(view.color_target, nullptr);
    // HDR needs values above 1 in the scene texture, hence a floating-point format.
    EXPECT_EQ(view.color_target->format, platform::PixelFormat::a16b16g16r16f);
    EXPECT_EQ(view.current_color_target, view.color_target);
    // The convert pass works at half the view's size, 320 / 2 = 160, and the blur at a quarter,
    // 240 / 4 = 60.
    EXPECT_EQ(post_effect_passes().pass(Id::convert).width, 160);
    EXPECT_EQ(post_effect_passes().pass(Id::blur_y).height, 60);

    // An anti-aliased view whose scene has an overlay gets it blended over
    // the whole view after the chain.
    SceneEnvironment environment;
    environment.overlay_on = true;
    const float tint[4] = {0.25f, 0.5f, 0.75f, 0.4f};
    std::copy(std::begin(tint), std::end(tint), environment.overlay_color);
    // The view holds a plain pointer to a local object, which is why it is set back to null at the
    // end of the test.
    view.fog = &environment;
    view.antialias = true;
    // Drops the calls of the first frame, so the last technique found belongs to the second.
    backend().clear_calls();
    renderer().clear_render_lists();
    renderer().queue_view(&view);
    ASSERT_TRUE(renderer().render_frame());
    std::string last_technique;
    for (const platform::HeadlessCall& call : backend().calls()) {
        if (call.name == "effect.begin")
            last_technique = call.detail;
    }
    // The overlay is blended after the chain, so its technique must be the last one begun in the
    // frame.
    EXPECT_EQ(last_technique, "postFX_TrueColor");
    const auto& effect = dynamic_cast<const platform::HeadlessEffect&>(*post_effect_shaders().post_effect);
    EXPECT_EQ(effect.float_values("color_value"), std::vector<float>(std::begin(tint), std::end(tint)));
    view.fog = nullptr;
    renderer().release_gpu_buffers();
}

TEST_F(PostEffectsTest, MultisamplingWithPostEffectsDrawsIntoTheViewsOwnTargetsResolvedBeforeTheChain)
{
    copy_shipped_effects();
    install_device();  // offers 2 and 4 samples
    graphics::render_device().init_after_create();
    // The fixture restores the post_fx settings, but this test also changes the graphics settings
    // and has to keep its own copy.
    const config::settings::GraphicsSettings saved_graphics = config::settings::graphics;
    config::settings::post_fx.iHighDynamicRange = 1;
    renderer().compute_post_effect_flags();
    load_post_effect_shaders();
    renderer().create_vertex_declarations();
    struct Case {
        int32_t asked;
        int32_t active;  // after the restore; 0: single-sampled
    };
    // A count the device does not offer gives no multisampling at all: 8 becomes 0 and not the
    // nearest offered 4.
    for (const Case& c : {Case{4, 4}, Case{8, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.asked);
        config::settings::graphics.iMultisampleType = c.asked;
        renderer().apply_post_effect_state();
        EXPECT_EQ(graphics::graphics_manager().multisample_type, 0) << "the back buffer takes none with post effects";
        // Asks the next frame to restore the post-effect targets, so that they are made for the
        // sample count just set.
        renderer().post_effect_restore_frames = 1;
        RenderView view;
        view.is_main_view = true;
        view.viewport = {0, 0, 320, 240, 0.0f, 1.0f};
        backend().record_calls(true);
        backend().clear_calls();
        renderer().clear_render_lists();
        renderer().queue_view(&view);
        ASSERT_TRUE(renderer().render_frame());
        EXPECT_EQ(renderer().active_multisample_type, c.active);
        ASSERT_NE(view.color_target, nullptr);
        // Single-sampled views draw straight into the colour texture that the chain reads, so
        // there is no extra target and nothing to resolve.
        if (c.active == 0) {
            EXPECT_EQ(view.msaa_color_target, nullptr);
            EXPECT_EQ(view.current_color_target, view.color_target);
            continue;
        }
        ASSERT_NE(view.msaa_color_target, nullptr);
        ASSERT_NE(view.msaa_depth_target, nullptr);
        EXPECT_EQ(view.msaa_color_target->multisample, static_cast<uint32_t>(c.asked));
        EXPECT_EQ(view.msaa_depth_target->format, platform::PixelFormat::d24x8);
        // The scene has to go to the multisampled pair, while the chain reads the plain texture.
        // The copy checked below joins the two.
        EXPECT_EQ(view.current_color_target, view.msaa_color_target);
        EXPECT_EQ(view.current_depth_target, view.msaa_depth_target);
        // The frame resolves the picture it drew, after the scene pass and
        // before the chain's first pass reads it.
        const std::string resolve = std::to_string(view.msaa_color_target->target_surface) + " " +
                                    std::to_string(view.color_target->target_surface);
        const std::vector<platform::HeadlessCall> calls = backend().calls();
        // The recorded detail is the source surface followed by the destination, so a copy in the
        // other direction or between other surfaces does not match.
        const auto copied = std::find_if(calls.begin(), calls.end(), [&](const platform::HeadlessCall& call) {
            return call.name == "stretch_rect" && call.detail == resolve;
        });
        const auto chain = std::find_if(calls.begin(), calls.end(), [](const platform::HeadlessCall& call) {
            return call.name == "effect.begin" && call.detail == "postFX_Convert_FP2I";
        });
        ASSERT_NE(copied, calls.end());
        EXPECT_LT(copied - calls.begin(), chain - calls.begin());
        // The render lists point at the view, which ends with this round of the loop, so they are
        // emptied first and its targets released after.
        renderer().clear_render_lists();
        view.release_targets();
    }
    config::settings::graphics = saved_graphics;
    // The restored setting takes effect when the state is applied again, so the renderer does not
    // keep the last case's sample count.
    renderer().apply_post_effect_state();
    renderer().release_gpu_buffers();
}

// When the format is refused, the device flag and the setting are both cleared, so that later
// frames do not try again, and no chain is left to run without its target.
TEST_F(PostEffectsTest, AnHdrTargetTheDeviceCannotMakeSwitchesHdrOff)
{
    copy_shipped_effects();
    install_device();
    backend().refuse_format(platform::PixelFormat::a16b16g16r16);
    config::settings::post_fx.iHighDynamicRange = 1;
    // The flag is set directly, without computing it from the device, so the first failure is the
    // creation of the target itself.
    graphics::render_device().post_effect_flags = graphics::kPostEffectHdr;
    RenderView view;
    view.viewport = {0, 0, 320, 240, 0.0f, 1.0f};
    int32_t restore_frames = 1;
    post_effect_passes().restore(view, restore_frames, false);
    EXPECT_EQ(graphics::render_device().post_effect_flags, 0u);
    EXPECT_EQ(config::settings::post_fx.iHighDynamicRange, 0);
    EXPECT_EQ(logged("Failed to create high dynamic range render target"), 1);
    EXPECT_TRUE(view.post_effect_chain.empty());
}

}  // namespace

}  // namespace zyn::resources
