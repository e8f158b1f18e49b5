#pragma once
// The bridge between scenes and the physics world: the physics kit's start
// and shutdown, and the world the scenes put their bodies in.

class PhysicsBridge {
public:
    void start();  // the kit's memory and base systems
    [[nodiscard]] bool has_world() const { return false; }
    void clear_world();
    void shut_down();  // the kit's base and memory systems
};

PhysicsBridge& physics_bridge();
