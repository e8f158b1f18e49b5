#pragma once
// The mark over an agent's head: a banner and its coloured outline, each
// shown or not, and the height above the agent's origin where it floats.

#include <cstdint>
#include <memory>

namespace zyn::resources {
class Mesh;
}

namespace zyn::mission {

struct AgentMarker {
    resources::Mesh* banner = nullptr;   // owned by the agent's entity
    resources::Mesh* outline = nullptr;  // owned by the agent's entity
    bool banner_visible = false;
    bool outline_visible = false;
    bool shown = false;
    float height = 0.0f;  // above the agent's origin

    [[nodiscard]] int32_t mesh_count() const { return (banner ? 1 : 0) + (outline ? 1 : 0); }
};

// The banner's alpha for a squared horizontal distance from the camera,
// with [Battle]'s dynamic transparency keys.
[[nodiscard]] int32_t banner_alpha(float distance_squared);

}  // namespace zyn::mission
