/*
 * Backs the entity tests with a recording animator and a fixture that owns the test's
 * surroundings. The animator turns what an entity asks of it into counters and last-seen values,
 * which the test reads through the reference give_animator returns, while the entity owns the
 * animator itself. The fixture starts the global physics bridge on a fake kit and shuts it down
 * again, so tests share that bridge one after another.
 */
#include "scene/entity_fixture.h"

#include <utility>

#include "core/log/log.h"
#include "platform/physics/fake_physics_kit.h"
#include "resources/animation/skeleton.h"
#include "resources/renderer/renderer.h"
#include "resources/resource_manager.h"
#include "scene/entities/entity.h"
#include "scene/physics/physics_bridge.h"

namespace zyn::scene {

void RecordingAnimator::update(float dt, const core::Position&, const core::Vec3&)
{
    ++updates;
    last_dt = dt;
    // Runs after the counter and dt are stored, so the callback can read this update's values.
    if (on_update)
        on_update();
}

// Counted apart from update and without the callback, which shows by which path the entity was
// stepped.
void RecordingAnimator::submit_update(float dt, const core::Position&, const core::Vec3&)
{
    ++submitted;
    last_dt = dt;
}

void RecordingAnimator::render(resources::RenderView& view, const core::Position& frame, float lod_size)
{
    ++renders;
    last_view = &view;
    last_frame = frame;
    last_lod_size = lod_size;
}

EntityTest::EntityTest()
{
    EXPECT_TRUE(core::open_log());
    view.camera.frame = frame_at(0.0f, 0.0f, 10.0f);
    auto owned = std::make_unique<platform::FakePhysicsKit>();
    // The pointer is taken before the move hands the kit to the bridge.
    kit = owned.get();
    physics_bridge().start_with_kit(std::move(owned));
    physics_bridge().reset();
}

EntityTest::~EntityTest()
{
    // Views a test queued (the fixture's, a silhouette's from the pool) leave
    // the queue, so nothing queued outlives the test; the fixture's view
    // gives back the water reflection it may have taken.
    resources::renderer().clear_render_lists();
    view.release_resources();
    resources::resource_manager().free_render_views();
    physics_bridge().shut_down();
}

RecordingAnimator& EntityTest::give_animator(Entity& entity)
{
    auto animator = std::make_unique<RecordingAnimator>();
    RecordingAnimator& held = *animator;
    entity.set_animator(std::move(animator));
    return held;
}

platform::FakePhysicsWorld& EntityTest::make_world()
{
    EXPECT_TRUE(physics_bridge().create_world(core::Vec4{-100, -100, -100, 0}, core::Vec4{100, 100, 100, 0}));
    return *kit->last_world();
}

core::Position frame_at(float x, float y, float z)
{
    core::Position frame;
    frame.set_identity();
    frame.origin = core::Vec4{x, y, z, 0.0f};
    return frame;
}

void build_chain_skeleton(resources::Skeleton& skeleton, int bones)
{
    for (int b = 0; b < bones; ++b) {
        resources::SkeletonBone bone;
        // The root has parent -1. Bone 2 has local y 1 and model y 2, the sum of the offsets along
        // its chain.
        bone.parent = b - 1;
        bone.local_frame.origin = core::Vec4{0.0f, b == 0 ? 0.0f : 1.0f, 0.0f, 0.0f};
        bone.model_frame.origin = core::Vec4{0.0f, static_cast<float>(b), 0.0f, 0.0f};
        skeleton.bones.push_back(bone);
    }
}

}  // namespace zyn::scene
