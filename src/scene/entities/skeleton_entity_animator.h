/*
 * Forwards an entity's animator calls to the skeleton animator it owns, adapting argument order
 * and update mode on the way.
 */
#pragma once
// The skeleton animator as an entity's animator: the entity's update,
// drawing, colour and texture requests reach the animator through it.

#include <memory>

#include "resources/animation/skeleton_animator.h"
#include "scene/entities/entity_animator.h"

namespace zyn::scene {

class SkeletonEntityAnimator final : public EntityAnimator {
public:
    // Takes ownership. The pointer must not be null, because the methods dereference it unchecked.
    explicit SkeletonEntityAnimator(std::unique_ptr<resources::SkeletonAnimator> animator)
        : m_animator(std::move(animator))
    {
    }

    [[nodiscard]] bool is_frozen() const override { return m_animator->frozen; }
    void update(float dt, const core::Position& frame, const core::Vec3& camera) override
    {
        // Differs from submit_update() only in the last argument, true here and false there; the
        // time step, frame and camera pass through unchanged.
        m_animator->update(dt, frame, camera, true);
    }
    void submit_update(float dt, const core::Position& frame, const core::Vec3& camera) override
    {
        m_animator->update(dt, frame, camera, false);
    }
    void prefetch_record() const override { m_animator->prefetch_record(); }
    void prefetch_update() const override { m_animator->prefetch_pose(); }
    void render(resources::RenderView& view, const core::Position& frame, float lod_size) override
    {
        // The level-of-detail size goes first here and last in the entity's interface.
        m_animator->submit_attached_meshes(lod_size, view, frame);
    }
    void set_color(uint32_t argb) override { m_animator->set_color(argb); }
    void set_alpha(uint32_t alpha) override { m_animator->set_alpha(alpha); }
    void load_pending_textures() override { m_animator->load_pending_textures(); }
    // Still owned by this object, so the pointer must not be deleted or kept beyond its lifetime.
    [[nodiscard]] resources::SkeletonAnimator* skeleton() override { return m_animator.get(); }

    [[nodiscard]] resources::SkeletonAnimator& animator() { return *m_animator; }

private:
    std::unique_ptr<resources::SkeletonAnimator> m_animator;
};

}  // namespace zyn::scene
