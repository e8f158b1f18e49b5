#pragma once
// The bridge between scenes and the physics world: the physics kit's start
// and shutdown, the world the scenes put their bodies in, and the collision
// layers of the rigid bodies made for the engine's own collision bodies.

#include "resources/body_flag_listener.h"

class PhysicsBridge final : public BodyFlagListener {
public:
    void start();  // the kit's memory and base systems
    [[nodiscard]] bool has_world() const { return false; }
    void clear_world();
    void shut_down();  // the kit's base and memory systems

    // A body's collision-layer flags changed: its rigid body, when the world
    // has one for it, takes the layer of the new flags.
    void collision_flags_changed(Body& body) override;
};

PhysicsBridge& physics_bridge();
