#pragma once
// The physics layer on Bullet: the kit the game runs with.

#include <memory>

#include "platform/physics/physics_kit.h"

namespace platform {

std::unique_ptr<PhysicsKit> create_bullet_physics_kit();

}  // namespace platform
