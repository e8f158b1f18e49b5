#pragma once
// A horizontal rectangle of ground in the mission's scene, as a site's
// props are: a face body in the scene's grid with a rigid body in the
// physics bridge's world (the bridge's kit: Bullet or the fake).

#include <gtest/gtest.h>

#include <memory>

#include "core/math/position.h"
#include "mission/mission.h"
#include "resources/bodies/body.h"
#include "scene/scene.h"

namespace zyn::mission {

inline const resources::FaceBody* add_scene_floor(scene::Scene& scene, float x0, float y0, float x1, float y1, float z)
{
    const core::Vec4 points[4] = {{x0, y0, z, 0}, {x1, y0, z, 0}, {x1, y1, z, 0}, {x0, y1, z, 0}};
    auto face = std::make_unique<resources::FaceBody>(points, 4);
    core::Position identity;
    identity.set_identity();
    face->set_frame(identity);
    face->set_owner(0);  // ground queries skip faces that no one owns
    const resources::FaceBody* kept = face.get();
    EXPECT_GT(kept->normal.z, 0.99f) << "the floor faces up";
    EXPECT_NE(scene.add_physics_body(std::move(face), identity, false), nullptr);
    return kept;
}

}  // namespace zyn::mission
