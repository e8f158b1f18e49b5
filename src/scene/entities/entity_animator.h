#pragma once
// What an entity asks of the skeleton animator that poses it. The entity
// owns its animator through this interface; the skeleton side implements it
// over its animator, so the entity's update and drawing stay free of
// skeleton details.

#include <cstdint>

namespace zyn::core {
struct Position;
struct Vec3;
}  // namespace zyn::core
namespace zyn::resources {
class RenderView;
class SkeletonAnimator;
}  // namespace zyn::resources

namespace zyn::scene {

class EntityAnimator {
public:
    virtual ~EntityAnimator() = default;

    // A frozen animator is left alone by the entity's update.
    [[nodiscard]] virtual bool is_frozen() const = 0;
    // One frame inline: time, pose, bone attachments and the vertex
    // animation of the meta meshes registered with it. `frame` is the
    // entity's, `camera` the scene's camera position.
    virtual void update(float dt, const core::Position& frame, const core::Vec3& camera) = 0;
    // The same as a task-pool job: the animator keeps dt, a copy of the
    // frame and the camera, and submits its job; the scene waits for the pool.
    virtual void submit_update(float dt, const core::Position& frame, const core::Vec3& camera) = 0;
    // Submits the meshes it poses and their attachments with the level-of-detail size.
    virtual void render(resources::RenderView& view, const core::Position& frame, float lod_size) = 0;
    // Colour and alpha of every mesh it poses (ARGB; alpha in 0..255).
    virtual void set_color(uint32_t argb) = 0;
    virtual void set_alpha(uint32_t alpha) = 0;
    // Hints that change nothing: ask ahead for the record of the animator
    // this one stands for, and (once that has come) for what its next update reads.
    virtual void prefetch_record() const {}
    virtual void prefetch_update() const {}
    // Asks for the full on-demand textures its meshes miss.
    virtual void load_pending_textures() = 0;
    // The skeleton animator it stands for; null for any other kind. Agents
    // ask for it several times a frame, so it is a plain virtual call
    // rather than a type test.
    [[nodiscard]] virtual resources::SkeletonAnimator* skeleton() { return nullptr; }
};

}  // namespace zyn::scene
