#pragma once
// The physics layer on Bullet: the kit the game runs with.

#include <memory>
#include <string>

#include "platform/physics/physics_kit.h"

namespace zyn::platform {

std::unique_ptr<PhysicsKit> create_bullet_physics_kit();

// The version of the Bullet library the kit is built on, as "3.24".
std::string bullet_version();

}  // namespace zyn::platform
