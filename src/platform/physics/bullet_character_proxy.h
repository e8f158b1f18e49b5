#pragma once
// The character proxy on Bullet (physics_character.h). Only the Bullet
// backend's files include this.

#include <cstdint>
#include <memory>

#include "platform/physics/physics_character.h"

class btCollisionWorld;

namespace zyn::platform {

class BulletWorldChanges;
class PhysicsLayerFilter;

// A proxy over the world's collision objects, seen through `filter` (both
// outlive it). `world_changes`, when given (it outlives the proxy too), is
// noted by the world on every change the proxy could meet: while it stays,
// or every change since lies away from a box the proxy found clear, the
// proxy answers its box checks inside that box from memory. Null when the
// info has no shape of this kit.
std::unique_ptr<PhysicsCharacterProxy> create_bullet_character_proxy(btCollisionWorld& world,
                                                                     const PhysicsLayerFilter& filter,
                                                                     const PhysicsCharacterInfo& info,
                                                                     const BulletWorldChanges* world_changes = nullptr);

// Whether a Bullet proxy skips the queries a box check shows would find
// nothing: a step's start contacts and first sweep when the box they can
// reach is clear, and a contact pair test with a mesh that has no triangle
// near the shape (on by default). The checks remember, per mesh, a wider box
// with no triangle in it and answer later boxes inside it without walking
// the mesh again. Turned off, it runs every query: the plain form the checks
// must equal.
void set_bullet_proxy_box_checks(PhysicsCharacterProxy& proxy, bool on);

}  // namespace zyn::platform
