#pragma once
// The base of every named resource the resource manager owns: meshes,
// textures, materials, shaders, physics materials, collision bodies,
// skeletons, skeleton animations and technique records.

#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::resources {

// The type ids that type queries answer; the blacklist file and the
// resource-file sections use them too.
enum class ResourceType : int32_t {
    technique = 0,
    mesh = 1,
    texture = 2,
    material = 3,
    shader = 4,
    physics_material = 5,
    body = 6,
    skeleton = 7,
    skeleton_anim = 8,
};
constexpr int32_t kResourceTypeCount = 9;

class Resource {
public:
    Resource() = default;
    virtual ~Resource() = default;
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    [[nodiscard]] virtual ResourceType get_type() const = 0;

    core::EngineString name;
    int32_t in_use = 0;        // render-target textures and materials: taken
    int32_t source_file = -1;  // index into the manager's resource-file paths; -1 when not from a file
    uint32_t flags = 0;        // bits of each kind's own
};

}  // namespace zyn::resources
