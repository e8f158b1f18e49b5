#pragma once
// Scene and entity tests: an animator that records what the entity asks of
// it (and may run a callback from its update), a view looking down on the
// origin from 10 units up, and the global physics bridge on the fake kit.

#include <functional>
#include <memory>

#include "core/math/position.h"
#include "resources/renderer/render_view.h"
#include "scene/entities/entity_animator.h"
#include "support/log_capture.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace zyn::platform {
class FakePhysicsKit;
class FakePhysicsWorld;
}  // namespace zyn::platform
namespace zyn::resources {
class Skeleton;
}

namespace zyn::scene {

class RecordingAnimator final : public EntityAnimator {
public:
    [[nodiscard]] bool is_frozen() const override { return frozen; }
    void update(float dt, const core::Position& frame, const core::Vec3& camera) override;
    void submit_update(float dt, const core::Position& frame, const core::Vec3& camera) override;
    void render(resources::RenderView& view, const core::Position& frame, float lod_size) override;
    void set_color(uint32_t argb) override { color = argb; }
    void set_alpha(uint32_t alpha) override { color = (color & 0x00FFFFFFu) | (alpha << 24); }
    void load_pending_textures() override { ++texture_requests; }

    bool frozen = false;
    int updates = 0;
    int submitted = 0;
    int renders = 0;
    // The last render: where it drew, from which frame, at which level-of-detail size.
    resources::RenderView* last_view = nullptr;
    core::Position last_frame;
    float last_lod_size = 0.0f;
    int texture_requests = 0;
    float last_dt = 0.0f;
    uint32_t color = 0xFFFFFFFF;
    std::function<void()> on_update;
};

class EntityTest : public ::testing::Test {
protected:
    EntityTest();
    ~EntityTest() override;

    // A new animator for the entity; the entity owns it, the test reads it.
    static RecordingAnimator& give_animator(class Entity& entity);
    // The bridge's world on the fake kit.
    platform::FakePhysicsWorld& make_world();

    test_support::TempHome home;
    test_support::LogCapture log{home.path()};
    resources::RenderView view;  // looks down on the origin from (0, 0, 10)
    platform::FakePhysicsKit* kit = nullptr;
};

// A frame at the point with the identity axes.
[[nodiscard]] core::Position frame_at(float x, float y, float z);

// A skeleton of `bones` bones in a chain, one unit apart along y, unturned.
void build_chain_skeleton(class resources::Skeleton& skeleton, int bones);

}  // namespace zyn::scene
