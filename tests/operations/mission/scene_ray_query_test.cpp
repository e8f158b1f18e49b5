// A ray against the mission's scene through the real executor: a prop with
// a square body lying at the height of 1 under the ray is hit at the
// nearest contact, and the prop's instance is stored; a ray that meets
// nothing, or falls short, fails, stores -1 and leaves the hit register as
// it was.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mission/mission.h"
#include "operations/mission_operation_fixture.h"
#include "platform/physics/fake_physics_kit.h"
#include "scene/physics/physics_bridge.h"
#include "script/interpreter/opcodes.h"
#include "script/records/scene_prop_kind.h"

namespace zyn::operations {
namespace {

constexpr int32_t kRayHitRegister = 10;
constexpr int32_t kRayRegister = 11;
constexpr int64_t kRayUnmovedX = 77;

class SceneRayQueryTest : public MissionOperationTest {
protected:
    void SetUp() override
    {
        MissionOperationTest::SetUp();
        scene::physics_bridge().start_with_kit(std::make_unique<platform::FakePhysicsKit>());
        ASSERT_TRUE(
            scene::physics_bridge().create_world(core::Vec4{-100, -100, -100, 0}, core::Vec4{100, 100, 100, 0}));
        load_props("1\nspr_roof 0 0 none none 0\n");
        script::get_scene_prop_kind(0).body = &make_square_body(2.0f, 1.0f);
        script::script_record_counts().scene_prop_kinds = script::scene_prop_kind_count();
        m_roof = the_mission().add_mission_object(mission::kObjectAddedProp, 0, 0, frame_at(0.0f, 0.0f, 0.0f), -1, -1);
        pos(kRayHitRegister).set_identity();
        pos(kRayHitRegister).origin.x = static_cast<float>(kRayUnmovedX);
    }
    void TearDown() override
    {
        the_mission().clear();
        scene::physics_bridge().shut_down();
        MissionOperationTest::TearDown();
    }
    // A ray from (x, y, 10) straight down.
    bool cast_down(float x, float y, int64_t length, int64_t flags = 0)
    {
        core::Position& ray = pos(kRayRegister);
        ray.set_identity();
        ray.origin = core::Vec4{x, y, 10.0f, 1.0f};
        ray.f = core::Vec4{0.0f, 0.0f, -1.0f, 0.0f};
        ray.u = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
        ray.s = core::Vec4{1.0f, 0.0f, 0.0f, 0.0f};
        reg(0) = kUntouched;
        return run(script::kOpCastSceneRay, {test_support::reg(0), kRayHitRegister, kRayRegister, length, flags});
    }

    int32_t m_roof = -1;
};

TEST_F(SceneRayQueryTest, ARayDownHitsTheRoofAndNamesItsInstance)
{
    ASSERT_GE(m_roof, 0);
    EXPECT_TRUE(cast_down(0.5f, 0.5f, 0));  // 0: the long default length
    EXPECT_EQ(reg(0), m_roof);
    EXPECT_NEAR(pos(kRayHitRegister).origin.z, 1.0f, 1e-3f);
    EXPECT_NEAR(pos(kRayHitRegister).origin.x, 0.5f, 1e-3f);
    EXPECT_NEAR(std::abs(pos(kRayHitRegister).f.z), 1.0f, 1e-3f) << "the forward row is the contact's normal";
}

TEST_F(SceneRayQueryTest, ARayThatMeetsNothingFailsAndLeavesTheHitRegister)
{
    struct Case {
        const char* what;
        float x;
        int64_t length;  // fixed point
    };
    const Case cases[] = {
        {"beside the roof", 30.0f, 0}, {"too short to reach it", 0.5f, 800},  // 8 units from z 10
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(cast_down(c.x, 0.5f, c.length)) << c.what;
        EXPECT_EQ(reg(0), -1) << c.what;
        EXPECT_FLOAT_EQ(pos(kRayHitRegister).origin.x, static_cast<float>(kRayUnmovedX)) << c.what;
    }
    EXPECT_TRUE(cast_down(0.5f, 0.5f, 950));  // 9.5 units reach it
    expect_refused(
        {script::kOpCastSceneRay, {test_support::reg(0), 200, kRayRegister, 0, 0}, "Invalid Register ID: 200"});
}

}  // namespace
}  // namespace zyn::operations
