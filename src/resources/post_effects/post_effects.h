#pragma once
// The post-effect chain of the main view: the fourteen passes with their
// targets, the chain built from the options in force, the restore that
// (re)makes the view's colour, depth and multisampled targets and the pass
// targets (giving up depth of field, then HDR, then every post effect when
// targets cannot be made), the per-frame auto-exposure ping-pong and depth
// of field, and running one pass. The renderer owns the one instance.

#include <array>
#include <cstdint>

#include "core/text/engine_string.h"
#include "resources/post_effects/post_effect_passes.h"

namespace zyn::resources {

class RenderView;

class PostEffectPasses {
public:
    PostEffectPasses();

    [[nodiscard]] PostFxPass& pass(PostFxPassId id) { return passes[static_cast<size_t>(id)]; }
    [[nodiscard]] int32_t chain_index_of(PostFxPassId id) const { return chain_index[static_cast<size_t>(id)]; }

    // Empties the view's chain and appends the passes of the options, each
    // with its inputs; `depth_of_field` adds the depth-of-field pass.
    void build_chain(RenderView& view, const PostFxOptions& options, bool depth_of_field);
    // Releases every pass target, then sets up the passes of the options for
    // a main view of w × h; false when an HDR or depth-of-field target could
    // not be made (that option is then switched off).
    bool create_targets(int32_t width, int32_t height, bool clear, bool retry);
    void release_targets();
    // Once per frame while the restore counter runs (see the .cpp).
    void restore(RenderView& view, int32_t& restore_frames, bool threaded);
    // The auto-exposure ping-pong of one frame.
    void advance_auto_exposure();
    // Per frame with depth of field: eases the focus and toggles the pass.
    void update_depth_of_field(float frame_time, RenderView& view);

    std::array<PostFxPass, kPostFxPassCount> passes;
    std::array<int32_t, kPostFxPassCount> chain_index{};  // -1 while not in the chain
    int32_t ping_pong = 0;                                // which smooth pass is current
    int32_t forced_adaptation_frames = 0;                 // exposure adapts at once while above 0
    float previous_focus = 0.0f;
    int32_t luminance_frames = 0;
    core::EngineString final_name;      // without depth of field
    core::EngineString final_name_dof;  // with it
    bool restore_failed_logged = false;
    int32_t restored_width = 0;
    int32_t restored_height = 0;

private:
    void fail_restore(RenderView& view);
};

PostEffectPasses& post_effect_passes();

// Switches HDR off (the textures that depend on it load again) in the
// settings and the post-effect flags.
void disable_high_dynamic_range();

}  // namespace zyn::resources
