#pragma once
// The first scene body a body touches: the ragdoll and script checks ask
// whether something loose has come to lie against the scene.

#include <cstdint>

namespace zyn::resources {
class Body;
struct Contact;
}  // namespace zyn::resources
namespace zyn::scene {
class Scene;
}

namespace zyn::mission {

// Among the scene's bodies in the box of the body's bounds (leaving out the
// silent and unusable ones, flags 0x8002), the first that touches it: its
// first contact goes out and the number of contacts of that pair is
// returned; 0 when none touches.
int32_t find_first_body_contact(const scene::Scene& scene, const resources::Body& body, resources::Contact& contact);

}  // namespace zyn::mission
