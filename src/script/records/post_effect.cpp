/*
 * Keeps the table of post-effect records and a separate copy of the one in force. A record is
 * applied by first comparing it with that copy; only a difference replaces the copy and asks for a
 * shader rebuild, either queued for the render thread or run at once. Loading or resetting the
 * table refreshes the count published to scripts but leaves the copy in force alone until a record
 * is applied.
 */
#include "script/records/post_effect.h"

#include "core/files/text_file_reader.h"
#include "graphics/render_thread.h"
#include "graphics/renderer_hooks.h"
#include "script/interpreter/script_host.h"
#include "script/records/record_table.h"

namespace zyn::script {

namespace {

PostEffect& current()
{
    static PostEffect effect;
    return effect;
}

void read_params(core::TextFileReader& reader, PostEffectParams& params)
{
    for (float& value : params)
        reader.read_float(value);
}

void count_effects() { script_record_counts().post_effects = post_effect_count(); }

void rebuild_post_effect_shaders()
{
    if (graphics::render_thread_mode()) {
        graphics::queue_render_call(graphics::kRenderCallLoadPostEffects);
    } else {
        // The call carries only its kind and no record, so whatever values it is to use must
        // already be current when it runs.
        graphics::RenderCall call;
        call.kind = graphics::kRenderCallLoadPostEffects;
        (void)graphics::renderer_hooks().run_render_call(call);
    }
}

}  // namespace

void PostEffect::read(core::TextFileReader& reader)
{
    reader.read_string(id);
    reader.read_int(flags);
    reader.read_int(tonemap_op);
    read_params(reader, params_1);
    read_params(reader, params_2);
    read_params(reader, params_3);
}

bool PostEffect::differs_from_current() const
{
    const PostEffect& now = current();
    // The comparison is exact, so even a last-digit difference in one float counts as a change and
    // leads to a rebuild.
    return flags != now.flags || tonemap_op != now.tonemap_op || params_1 != now.params_1 || params_2 != now.params_2 ||
           params_3 != now.params_3 || !(id == now.id);
}

bool PostEffect::apply() const
{
    if (!differs_from_current())
        return false;
    // Made current before the rebuild is requested, because without a render thread the rebuild
    // runs inside the next call.
    set_current_post_effect(*this);
    rebuild_post_effect_shaders();
    return true;
}

PostEffect default_post_effect()
{
    PostEffect effect;
    effect.id = "pfx_default";
    // Differs from the member default, whose first value is 64, so applying this record over a
    // freshly constructed current effect counts as a change.
    effect.params_1 = {128, 1, 1, 1};
    effect.params_2 = {1.02f, 1.3725f, 1.0588f, 0.8235f};
    effect.params_3 = {1, 1, 1, 1};
    return effect;
}

std::vector<PostEffect>& post_effects()
{
    static std::vector<PostEffect> table;
    return table;
}

int32_t post_effect_count() { return static_cast<int32_t>(post_effects().size()); }

// The pointer leads into the vector's storage and holds only until the table is next replaced or
// resized.
const PostEffect* find_post_effect(int32_t index)
{
    if (index < 0 || index >= post_effect_count())
        return nullptr;
    return &post_effects()[static_cast<size_t>(index)];
}

void load_post_effects(core::TextFileReader& reader)
{
    read_record_table(reader, post_effects(), [&reader](PostEffect& effect, int32_t) { effect.read(reader); });
    // The published count is taken from the table's size, so it has to follow the replacement.
    count_effects();
}

void set_default_post_effects()
{
    post_effects() = {default_post_effect()};
    count_effects();
}

const PostEffect& current_post_effect() { return current(); }

void set_current_post_effect(const PostEffect& effect) { current() = effect; }

// The record found is applied as it is: the table's first record keeps its
// own values, so applying it later gives the module's first effect again.
bool apply_post_effect(const core::EngineString& name)
{
    const std::vector<PostEffect>& table = post_effects();
    if (table.empty())
        return false;
    const PostEffect* found = &table.front();
    // The loop runs on after a match so that the last duplicate wins: with ids a, b, b the name b
    // gives index 2, and an unknown name keeps index 0.
    for (const PostEffect& effect : table) {
        if (effect.id == name)
            found = &effect;
    }
    return found->apply();
}

}  // namespace zyn::script
