#pragma once
// The two effects of the post effects: "PostFx.fx", built with macros from
// the current post-effect settings and the options in force, whose
// techniques are the passes; and "earlyZ.fxo", the depth pass that depth of
// field reads, which the renderer's depth pre-pass owns. Each is the
// module's copy when it has one, else the program folder's. A compile failure switches the failing options off in the
// saved configuration and ends the program, so the next start runs without them.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/effect.h"

namespace zyn::resources {

struct PostEffectShaders {
    std::unique_ptr<platform::Effect> post_effect;
    platform::EffectHandle true_color = 0;             // "postFX_TrueColor"
    std::array<platform::EffectHandle, 5> textures{};  // "postFX_texture0" .. 4
    // "g_DOF_Focus", "g_DOF_Range", "g_HalfPixel_ViewportSizeInv",
    // "color_value", "output_gamma", "output_gamma_inv", "g_HDR_frameTime".
    std::array<platform::EffectHandle, 7> parameters{};
};
enum class PostFxParameter : int32_t {
    dof_focus,
    dof_range,
    half_pixel,
    color_value,
    output_gamma,
    output_gamma_inv,
    hdr_frame_time
};

PostEffectShaders& post_effect_shaders();

// The macros of the post effect, in order: postfxTonemapOp, postfxParams1
// to 3 (from the current post-effect settings), PS_3, FXAA, POSTPROCESS,
// ZYN2.
[[nodiscard]] std::vector<platform::EffectMacro> make_post_effect_macros(bool shader_model_3);
// The module's copy of the file when it exists, else the program folder's.
[[nodiscard]] std::string locate_post_effect_file(const char* name);

// (Re)loads both effects for the post-effect flags.
void load_post_effect_shaders();
void release_post_effect_shaders();
// The start-up probe: whether "PostFx.fx" compiles with shader model 3 off.
// It only reads: whether the file carries the engine's own part ("#if
// ZYN2") is kept in memory, never written into the game's folder.
[[nodiscard]] bool test_post_effect_shaders();
// What the probe found: the file lacks the engine's part.
[[nodiscard]] bool post_effect_file_lacks_engine_part();

}  // namespace zyn::resources
