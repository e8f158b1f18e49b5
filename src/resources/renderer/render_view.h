#pragma once
// RenderView: one picture to draw. The resource manager pools them; game
// code fills one (meshes submit themselves into it), queues it with
// Renderer::queue_view, and the renderer copies it into one of its slots at
// the start of a frame and draws the copy. The batch list moves into the
// slot; the per-material batch meshes stay with the queued view.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/camera.h"
#include "core/math/matrix4.h"
#include "core/math/vec4.h"
#include "platform/gfx/gfx_types.h"

namespace zyn::core {
struct Light;
struct Position;
}  // namespace zyn::core
namespace zyn::scene {
class Scene;
}

namespace zyn::resources {

class Material;
class Mesh;
class Texture;
struct SceneEnvironment;
struct MeshBatch;
struct PostFxPass;

// View flag word bits.
constexpr uint32_t kViewKeepBatchOrder = 0x1;
constexpr uint32_t kViewFadeFlora = 0x2;  // flora fades out with distance (and its stand-in hides)
constexpr uint32_t kViewClearColor = 0x100;
constexpr uint32_t kViewClearDepth = 0x200;
constexpr uint32_t kViewQueueLast = 0x1000;
constexpr uint32_t kViewWaterAtZero = 0x4000;       // water is taken at height 0, whatever its mesh says
constexpr uint32_t kViewPrepareMaterials = 0x8000;  // prepares materials even while textures still load

class RenderView {
public:
    RenderView();
    ~RenderView();
    RenderView(const RenderView&) = delete;
    RenderView& operator=(const RenderView&) = delete;

    // Back to the state of a new view (the batch meshes emptied).
    void reset();
    // Gives back what the view holds: its pooled textures and targets, its
    // linked view (to the pool) and its per-material batch meshes.
    void release_resources();
    // Lets go of the colour, depth and multisampled targets and the current ones.
    void release_targets();
    // Drops every target pointer to the texture without releasing it (a
    // target the view only draws into; its owner releases it).
    void forget_target(const Texture* texture);
    // Empties the per-material batch meshes for the next frame.
    void reset_queues();
    // Makes this (a renderer slot) the frame's copy of the queued view: the
    // view's settings are copied, the batch lists exchanged (the slot owns
    // the batches; the queued view keeps the slot's emptied list).
    void copy_from(RenderView& queued);
    // After a frame drew the view on its own: batches gone, no longer queued.
    void reset_after_frame();
    // The device viewport, the clear, the anti-aliasing, the cull mode and
    // the fog of this slot. `post_effects_on`: the main view then draws into
    // the post-effect targets, whose viewport the chain sets.
    void apply_viewport_and_fog(bool post_effects_on) const;
    // A view of a whole scene: it takes small meshes into per-material
    // batches, draws the meshes' particle systems and lights them with the
    // meshes' lights. Views of point-lit scenes are such views.
    [[nodiscard]] bool is_full_scene() const { return dynamic_lights; }
    // Appends the mesh, placed at `frame`, to the batch mesh of its material
    // when that holds at most [Graphics] iMaxNumBatchedMeshVertices vertices
    // (before adding); false when it does not take it.
    bool can_batch_mesh(const Mesh& mesh, const core::Position& frame);
    Mesh* get_material_batch_mesh(Material* material);
    // Follows how much of the sun the camera sees, over `dt` seconds (the
    // sun's shadow map where it answers, else a ray towards the sun).
    void update_sun_visibility(float dt);
    // Asks for the full version of every on-demand texture of the batches'
    // materials not asked for yet (`alpha_only`: only the diffuse textures of
    // alpha-tested materials); returns how many were asked for.
    int32_t count_texture_uses(bool alpha_only) const;

    // Targets. Null colour and depth targets are the back buffer and the
    // device's depth buffer.
    Texture* color_target = nullptr;   // the post effects' input, the chain's input -1
    Texture* depth_texture = nullptr;  // R16F depth of the depth effects, input -3
    Texture* msaa_color_target = nullptr;
    Texture* msaa_depth_target = nullptr;
    Texture* current_color_target = nullptr;   // what the scene pass draws into
    Texture* reflection_texture = nullptr;     // water reflection: the linked view's colour target
    Texture* second_render_texture = nullptr;  // the linked view's depth target
    Texture* current_depth_target = nullptr;
    // The water-reflection view whose matrices this view uses; owned: it goes
    // back to the pool with this view.
    RenderView* linked_view = nullptr;
    float dof_range = 0.0f;  // within (-0.0001, 0.0001): depth of field inactive
    float dof_focus = 0.0f;
    std::vector<PostFxPass*> post_effect_chain;  // the main view's, run in order after the scene pass

    bool is_main_view = false;  // receives multisampling, alpha to coverage and the post effects
    platform::Viewport viewport;
    core::Camera camera;
    bool dynamic_lights = false;
    bool clip_plane_enabled = false;
    bool shadow_pass = false;
    bool character_shadow_pass = false;
    bool shadow_cull = false;
    bool underwater_invert = false;
    bool antialias = false;
    float clip_plane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float ambient_color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float ground_ambient_color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t flags = 0;        // kView bits
    uint32_t clear_color = 0;  // ARGB
    float overlay_color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool overlay_on = false;
    // A colour laid over the drawn view (ARGB, its alpha the share); 0
    // takes the overlay off.
    void show_tint(uint32_t argb);
    uint32_t visibility_mask = 1;
    bool queued = false;
    scene::Scene* scene = nullptr;  // the scene the view shows, or null
    bool enabled = true;
    bool enabled_second = true;   // copied with the view; no drawing code reads it
    float sun_visibility = 0.0f;  // [0, 1]
    core::Vec4 sun_direction;
    SceneEnvironment* fog = nullptr;  // the scene's environment, or null: no fog
    // The linked view's matrices, computed when the view is copied.
    core::Matrix4 linked_projection;
    core::Matrix4 linked_view_matrix;
    float depth_bias = 0.0f;
    float slope_scale_depth_bias = 0.0f;
    int32_t target_face = -1;          // cube face of the colour target
    std::vector<core::Light*> lights;  // the first is the sun
    std::vector<MeshBatch*> batches;   // the renderer's records, for this frame
    std::vector<std::unique_ptr<Mesh>> material_batch_meshes;
    RenderView* source = nullptr;  // set only in a renderer slot: the queued view
};

}  // namespace zyn::resources
