#pragma once
// Flora kinds: the plants and trees that terrain generation scatters
// (Data\flora_kinds.txt), each with its mesh variations.
//
// flora_kinds.txt: <count>, then per record:
//   <id> <flags (u64)> <variation count>
//   per variation: <mesh name> <body name> [flag 0x400000: two dropped names]
//   [flag 0x4000000: <extra a> <extra b>]
// A body named "0" or "bo_SpeedTree" means none. The records keep the names;
// the resources library looks them up once the file is read
// (resources/files/record_lookups.h) and fills meshes, boxes and bodies.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/vec3.h"
#include "core/text/engine_string.h"

namespace zyn::core {
class TextFileReader;
}
namespace zyn::resources {
class Body;
class BodyResource;
class MetaMesh;
}  // namespace zyn::resources

namespace zyn::script {

constexpr uint64_t kFloraFlagExtraNames = 0x400000;
constexpr uint64_t kFloraFlagExtraValues = 0x4000000;

struct FloraVariation {
    core::EngineString mesh_name;
    core::EngineString body_name;
    std::shared_ptr<resources::MetaMesh> mesh;                        // null when meshes are not loaded
    core::Vec3 box_min{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};  // union of every LOD mesh's box
    core::Vec3 box_max{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    resources::BodyResource* body = nullptr;      // the resource manager's
    std::shared_ptr<resources::Body> body_shape;  // a copy of the body's collision shape

    void read(core::TextFileReader& reader, uint64_t flags);
};

struct FloraKind {
    core::EngineString id;
    uint64_t flags = 0;
    int32_t variation_count = 0;
    float extra_a = -1.0f;  // -1 unless flag 0x4000000
    float extra_b = -1.0f;
    std::vector<std::unique_ptr<FloraVariation>> variations;

    void read(core::TextFileReader& reader);
};

// Reads the count and the records, replacing the table.
void read_flora_kinds(core::TextFileReader& reader);
[[nodiscard]] std::vector<FloraKind>& flora_kinds();

}  // namespace zyn::script
