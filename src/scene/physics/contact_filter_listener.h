#pragma once
// ContactFilterListener: the contact listener the physics bridge gives an
// entity's moving rigid body. It rejects contact points that would snag a
// body on the wrong side of a face as the kit finds them, before they are
// solved:
//   - against the faces of props and scene bodies (layers 4 and 13), a
//     point whose normal turns away from the face's own normal;
//   - against the ground (layer 5), a point that does not push upwards or
//     that leans away from the ground's face;
//   - list shapes of those layers altogether.
// Other layers keep every point. Which body's layer and face decide: the
// other body, unless it is an agent's, then the listener's own.

#include <cstdint>

#include "platform/physics/physics_world.h"

namespace zyn::scene {

class ContactFilterListener final : public platform::PhysicsContactListener {
public:
    // Nothing to hear after the step.
    void contact_point(platform::PhysicsBody&, platform::PhysicsBody&, const platform::PhysicsContactPoint&) override {}
    bool contact_point_added(platform::PhysicsBody& body, platform::PhysicsBody& other,
                             const platform::PhysicsContactAdded& point) override
    {
        return contact_point_added_callback(body, other, point);
    }
    // True accepts the point (left as it is), false rejects it.
    [[nodiscard]] bool contact_point_added_callback(const platform::PhysicsBody& body,
                                                    const platform::PhysicsBody& other,
                                                    const platform::PhysicsContactAdded& point) const;
};

}  // namespace zyn::scene
