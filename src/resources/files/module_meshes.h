#pragma once
// Module meshes (meshes.txt): named, pre-placed copies of resource meshes
// that presentations, menus, the loading window and the battle HUD put on
// screen. The table is replaced whole when the file is read again.
//
// meshes.txt, blank-separated decimal text:
//   N                          record count
//   N x { name flags resource_mesh  px py pz  rx ry rz  sx sy sz }
// rotation in degrees about the copy's own x, then y, then z axis; flags
// bit 0 marks the copy's render flag word with 0x2000.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/vec3.h"
#include "core/text/engine_string.h"

namespace zyn::core {
class TextFileReader;
}

namespace zyn::resources {

class Mesh;

constexpr uint32_t kModuleMeshMarked = 0x1;
constexpr uint32_t kModuleMeshMarkedRenderFlag = 0x2000;

struct ModuleMesh {
    core::EngineString resource_mesh_name;
    Mesh* cached_mesh = nullptr;  // the resource manager's, found on first use
    uint32_t flags = 0;
    core::EngineString name;
    core::Vec3 position{0.0f, 0.0f, 0.0f};
    core::Vec3 rotation{0.0f, 0.0f, 0.0f};  // degrees
    core::Vec3 scale{1.0f, 1.0f, 1.0f};
};

[[nodiscard]] std::vector<ModuleMesh>& module_meshes();

// Reads the table from the reader, replacing the old one; the count read,
// or -1 (the table left empty, a warning logged) for a negative count or a
// number that is not finite.
int32_t read_module_meshes(core::TextFileReader& reader);
// "<module_path>meshes.txt"; a module without the file has no module
// meshes (0, with a log line).
int32_t load_module_meshes_file(const core::EngineString& module_path);

// The index of the first module mesh whose name is exactly `name`; -1 when none.
[[nodiscard]] int32_t find_module_mesh(const core::EngineString& name);
// A new copy of the record's resource mesh (looked up once, the default
// mesh when missing), marked, scaled per axis, turned and moved as the
// record says; null for an index of no record or without any mesh to copy.
[[nodiscard]] std::unique_ptr<Mesh> create_module_mesh_instance(int32_t index);

}  // namespace zyn::resources
