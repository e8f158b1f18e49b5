#pragma once
// A mission with a scene whose physics world runs on the bridge's kit (Bullet
// or the fake), for tests of agents that move through it.

#include <gtest/gtest.h>

#include <memory>

#include "mission/mission_fixture.h"
#include "scene/physics/physics_bridge.h"
#include "scene/scene.h"

namespace zyn::mission {

class PhysicsSceneTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        scene::physics_bridge().start();
        ASSERT_TRUE(
            scene::physics_bridge().create_world(core::Vec4{-200, -200, -200, 0}, core::Vec4{200, 200, 200, 0}));
        the_mission().scene = std::make_unique<scene::Scene>();
    }
    void TearDown() override
    {
        MissionTest::TearDown();
        scene::physics_bridge().shut_down();
    }
};

}  // namespace zyn::mission
