// Post-effect settings: the records of postfx.txt, the current post effect
// and when applying one rebuilds the post-effect shaders.

#include <gtest/gtest.h>

#include <string>

#include "config/application_settings.h"
#include "core/files/text_file_reader.h"
#include "core/text/engine_string.h"
#include "graphics/render_thread.h"
#include "graphics/renderer_hooks.h"
#include "script/interpreter/script_host.h"
#include "script/loading/module_record_files.h"
#include "script/record_fixture.h"
#include "script/records/post_effect.h"
#include "support/seam_guard.h"
#include "support/settings_guard.h"

namespace zyn::script {

namespace {

// Takes the place of the renderer hooks and counts only the calls that load post effects. Calls of
// another kind get the same true answer but leave the counter alone.
class ShaderReloads final : public graphics::RendererHooks {
public:
    bool run_render_call(const graphics::RenderCall& call) override
    {
        if (call.kind == graphics::kRenderCallLoadPostEffects)
            ++reloads;
        return true;
    }
    int32_t reloads = 0;
};

// A count line, then one record a line: id, flags, tone map and three groups of four parameters.
// Records 1 and 2 share an id but differ in their flags (1 and 4), so a lookup by name shows which
// of them it picked.
constexpr const char* kThreeEffects = "3\n"
                                      "pfx_default 0 0 128 1 1 1 1.02 1.3725 1.0588 0.8235 1 1 1 1\n"
                                      "pfx_map_params 1 2 96 1 1 1 1 1.2 1.1 0.5 1 1 1 0.25\n"
                                      "pfx_map_params 4 3 48 2 2 2 0.9 1.1 1 0.6 1 1 1 1\n";

class PostEffectTest : public RecordTest {
protected:
    void SetUp() override
    {
        RecordTest::SetUp();
        // Without the render thread a rebuild reaches m_reloads at once; with it the call would
        // wait in the queue and the counter would stay 0.
        config::settings::threads.bThreadedRenderer = false;
        // A blank effect differs from the default record, so applying that record first in a test
        // counts as a change.
        set_current_post_effect(PostEffect());
    }
    void TearDown() override
    {
        // The records, their count, the current effect and the queued render calls are shared
        // between tests, so each is reset before the base fixture is torn down.
        post_effects().clear();
        script_record_counts().post_effects = 0;
        set_current_post_effect(PostEffect());
        graphics::clear_render_calls();
        RecordTest::TearDown();
    }
    void load(const std::string& text)
    {
        core::TextFileReader reader;
        open_text(reader, text);
        load_post_effects(reader);
    }

    // Declared before m_hooks, which is given its address: members are destroyed in reverse order,
    // so the guard goes first.
    ShaderReloads m_reloads;
    test_support::SeamGuard<graphics::RendererHooks> m_hooks{graphics::renderer_hooks_seam(), &m_reloads};
    test_support::SettingsGuard<config::settings::ThreadsSettings> m_threads{config::settings::threads};
};

TEST_F(PostEffectTest, ARecordReadsEveryFieldInFileOrder)
{
    load(kThreeEffects);
    ASSERT_EQ(post_effect_count(), 3);
    EXPECT_EQ(script_record_counts().post_effects, 3);
    const PostEffect& effect = *find_post_effect(1);
    EXPECT_EQ(effect.id, "pfx_map_params");
    EXPECT_EQ(effect.flags, 1);
    EXPECT_EQ(effect.tonemap_op, 2);
    // The four numbers after the tone map fill params_1, the next four params_2 and the last four
    // params_3. A skipped field would shift 96, 0.5 or 0.25 out of place.
    EXPECT_EQ(effect.params_1, (PostEffectParams{96, 1, 1, 1}));
    EXPECT_EQ(effect.params_2, (PostEffectParams{1, 1.2f, 1.1f, 0.5f}));
    EXPECT_EQ(effect.params_3, (PostEffectParams{1, 1, 1, 0.25f}));
    EXPECT_EQ(find_post_effect(3), nullptr);
    EXPECT_EQ(find_post_effect(-1), nullptr);
}

TEST_F(PostEffectTest, ApplyingTheCurrentOneChangesNothingWhileAnyDifferenceRebuildsTheShaders)
{
    PostEffect base = default_post_effect();
    set_current_post_effect(base);
    struct Case {
        const char* what;
        void (*change)(PostEffect&);
        bool changes;
    };
    // A new id is a difference by itself, even with equal parameters. The last case touches only
    // the final float, so a comparison that stops before the end of the record would fail.
    const Case cases[] = {
        {"the same", [](PostEffect&) {}, false},
        {"only the id", [](PostEffect& e) { e.id = "pfx_other"; }, true},
        {"the flags", [](PostEffect& e) { e.flags = 1; }, true},
        {"the tone map", [](PostEffect& e) { e.tonemap_op = 1; }, true},
        {"the last parameter", [](PostEffect& e) { e.params_3[3] = 1.0001f; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case left its changed effect current, so each case starts again from base
        // with a zeroed counter.
        set_current_post_effect(base);
        m_reloads.reloads = 0;
        PostEffect effect = base;
        c.change(effect);
        EXPECT_EQ(effect.differs_from_current(), c.changes);
        EXPECT_EQ(effect.apply(), c.changes);
        EXPECT_EQ(m_reloads.reloads, c.changes ? 1 : 0);
        EXPECT_EQ(current_post_effect().id, effect.id);
        EXPECT_FALSE(effect.apply()) << "now current";
    }
}

TEST_F(PostEffectTest, WithTheRenderThreadTheRebuildIsQueuedAsARenderCall)
{
    config::settings::threads.bThreadedRenderer = true;
    // Emptied first, so the single queued call found below can only come from this apply.
    graphics::clear_render_calls();
    PostEffect effect = default_post_effect();
    ASSERT_TRUE(effect.apply());
    EXPECT_EQ(m_reloads.reloads, 0);
    ASSERT_EQ(graphics::render_thread().calls.size(), 1u);
    EXPECT_EQ(graphics::render_thread().calls[0].kind, graphics::kRenderCallLoadPostEffects);
}

TEST_F(PostEffectTest, ApplyingByNameFindsTheLastRecordOfTheIdAndKeepsTheFirstRecordIntact)
{
    load(kThreeEffects);
    // A copy, not a reference: through a reference the record would be compared with itself and a
    // change to it would go unseen.
    const PostEffect first = post_effects()[0];
    ASSERT_TRUE(apply_post_effect(core::EngineString("pfx_map_params")));
    EXPECT_EQ(current_post_effect().flags, 4) << "the last record with the id";
    EXPECT_EQ(post_effects()[0].id, first.id);
    EXPECT_EQ(post_effects()[0].params_1, first.params_1);
    // An unknown id applies the first record, which is still the module's own.
    ASSERT_TRUE(apply_post_effect(core::EngineString("pfx_indoors")));
    EXPECT_EQ(current_post_effect().id, "pfx_default");
    EXPECT_EQ(current_post_effect().params_2, first.params_2);
    // The fallback above already made pfx_default current, so naming it finds no difference and
    // returns false.
    EXPECT_FALSE(apply_post_effect(core::EngineString("pfx_default")));
}

TEST_F(PostEffectTest, AModuleWithoutPostfxFileGetsTheDefaultRecordAsCurrent)
{
    const core::EngineString module_path = (testing::TempDir() + "/no_such_module_zyn/").c_str();
    load_post_effects_file(module_path);
    ASSERT_EQ(post_effect_count(), 1);
    EXPECT_EQ(script_record_counts().post_effects, 1);
    const PostEffect& only = post_effects()[0];
    EXPECT_EQ(only.id, "pfx_default");
    EXPECT_EQ(only.params_1, (PostEffectParams{128, 1, 1, 1}));
    EXPECT_EQ(only.params_2, (PostEffectParams{1.02f, 1.3725f, 1.0588f, 0.8235f}));
    EXPECT_FALSE(only.differs_from_current());
    // SetUp left a blank effect current, so making the default record current was a change and
    // cost one rebuild.
    EXPECT_EQ(m_reloads.reloads, 1);

    // Loading again changes nothing, so nothing is rebuilt.
    load_post_effects_file(module_path);
    EXPECT_EQ(m_reloads.reloads, 1);
}

TEST_F(PostEffectTest, TheSampleModuleHasItsOwnPostEffects)
{
    load_post_effects_file(sample_module_path());
    ASSERT_GE(post_effect_count(), 3);
    EXPECT_EQ(current_post_effect().id, "pfx_default");
    for (const char* id : {"pfx_map_params", "pfx_indoors"}) {
        SCOPED_TRACE(id);
        // A true result means the effect differed from the current one, so the two records must be
        // unlike pfx_default and unlike each other.
        EXPECT_TRUE(apply_post_effect(core::EngineString(id)));
        EXPECT_EQ(current_post_effect().id, id);
    }
}

}  // namespace

}  // namespace zyn::script
