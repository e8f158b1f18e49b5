#include "scene/physics_bridge.h"

PhysicsBridge& physics_bridge()
{
    static PhysicsBridge bridge;
    return bridge;
}

// No physics layer exists yet: there is no world to start, clear or shut down.
void PhysicsBridge::start() {}
void PhysicsBridge::clear_world() {}
void PhysicsBridge::shut_down() {}

// The layer rules come with the world; without one no rigid body stands for any body.
void PhysicsBridge::collision_flags_changed(Body&) {}
