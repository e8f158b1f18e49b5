#pragma once
// The character proxy on Bullet (physics_character.h). Only the Bullet
// backend's files include this.

#include <memory>

#include "platform/physics/physics_character.h"

class btCollisionWorld;

namespace zyn::platform {

class PhysicsLayerFilter;

// A proxy over the world's collision objects, seen through `filter` (both
// outlive it). Null when the info has no shape of this kit.
std::unique_ptr<PhysicsCharacterProxy> create_bullet_character_proxy(btCollisionWorld& world,
                                                                     const PhysicsLayerFilter& filter,
                                                                     const PhysicsCharacterInfo& info);

}  // namespace zyn::platform
