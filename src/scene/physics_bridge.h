#pragma once
// The bridge between scenes and the physics world.

#include "app/engine_services.h"

class PhysicsBridge final : public PhysicsServices {
public:
    void start() override;
    bool has_world() const override { return false; }
    void clear_world() override;
    void shut_down() override;
};

PhysicsBridge& physics_bridge();
