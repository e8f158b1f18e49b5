#pragma once
// The post-effect passes: full-screen passes that take the main view's
// colour (and depth) texture through high dynamic range with bright pass,
// blur and optional auto exposure, depth of field, a final tone-mapping
// pass and optional FXAA and post-processing. Each pass draws one technique
// of the post effect into its own render target (or into whatever is bound)
// from up to five inputs, bound to the samplers "postFX_texture0" .. 4.

#include <array>
#include <cstdint>

#include "core/text/engine_string.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/gfx_types.h"

namespace zyn::resources {

class Texture;

// The fourteen passes, in the renderer's order.
enum class PostFxPassId : int32_t {
    convert,
    bright,
    blur_x,
    blur_y,
    blur_x_2,
    blur_y_2,
    depth_of_field,
    average,
    average_16,
    average_4,
    smooth_0,
    smooth_1,
    final,
    postprocess,
    count,
};
constexpr int32_t kPostFxPassCount = static_cast<int32_t>(PostFxPassId::count);
constexpr int32_t kPostFxInputs = 5;

// Input slots: the target of chain pass n (n >= 0), or one of these.
constexpr int32_t kPostFxInputColorTarget = -1;  // the view's colour texture
constexpr int32_t kPostFxInputNone = -2;
constexpr int32_t kPostFxInputDepthTexture = -3;  // the view's depth texture

struct PostFxPass {
    Texture* target = nullptr;  // null: draws into whatever is bound
    int32_t width = 0;
    int32_t height = 0;
    core::EngineString technique_name;
    platform::EffectHandle technique = 0;  // looked up by name on first use
    std::array<int32_t, kPostFxInputs> inputs{kPostFxInputNone, kPostFxInputNone, kPostFxInputNone, kPostFxInputNone,
                                              kPostFxInputNone};
    int32_t skip = 0;         // while above 0 the pass is skipped once per frame
    int32_t input_count = 0;  // slots bound (those below it holding kPostFxInputNone are skipped)

    // Names the pass and makes its target: with a format a pooled render
    // target of that size (none to be had is fatal), without one the given
    // texture (or none). True when the target exists and is made, or there
    // is none.
    bool setup(const core::EngineString& name, int32_t width, int32_t height, platform::PixelFormat format,
               Texture* given);
    bool create_target(platform::PixelFormat format, Texture* given);
    // Hands the target back to the pool.
    void release_target();
    // Sets an input slot and raises the input count to cover it.
    void set_input(int32_t slot, int32_t input);
};

// "postFX_final_<dof>_<hdr mode>_<auto exposure>": 1 or 0 for depth of
// field; the HDR mode (0 without HDR); 1 or 0 for auto exposure, always 0
// when the HDR digit is 0.
[[nodiscard]] core::EngineString make_final_technique_name(bool depth_of_field, int32_t hdr_mode, bool auto_exposure);

// What the chain is built for.
struct PostFxOptions {
    bool hdr = false;
    int32_t hdr_mode = 0;  // [PostFx] iHighDynamicRange while HDR is on
    bool auto_exposure = false;
    bool depth_of_field = false;
    bool fxaa_or_postprocess = false;
};
// From the post-effect flags and the [PostFx] settings.
[[nodiscard]] PostFxOptions current_post_fx_options();

}  // namespace zyn::resources
