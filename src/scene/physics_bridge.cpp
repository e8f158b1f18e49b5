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
