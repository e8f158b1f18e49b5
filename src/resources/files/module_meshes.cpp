/*
 * Reads the module mesh table from text and builds placed mesh copies from its records. A table is
 * loaded into one shared vector, replacing the old content only after every record has passed its
 * checks. Callers turn a name into an index and pass that index on to get a new copy, so an index
 * holds only until the table is read again.
 */
#include "resources/files/module_meshes.h"

#include <cmath>

#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "core/math/math_constants.h"
#include "core/math/position.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"

namespace zyn::resources {

namespace {

constexpr const char* kModuleMeshesFile = "meshes.txt";
constexpr float kDegreesToRadians = core::kPi / 180.0f;

bool finite(const core::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void read_vec3(core::TextFileReader& reader, core::Vec3& v)
{
    reader.read_float(v.x);
    reader.read_float(v.y);
    reader.read_float(v.z);
}

}  // namespace

std::vector<ModuleMesh>& module_meshes()
{
    static std::vector<ModuleMesh> table;
    return table;
}

int32_t read_module_meshes(core::TextFileReader& reader)
{
    std::vector<ModuleMesh>& table = module_meshes();
    // Cleared before anything is read, so each refusal below leaves an empty table and not the
    // previous module's meshes.
    table.clear();
    int32_t count = 0;
    reader.read_int(count);
    if (count < 0) {
        core::log_warning("meshes.txt: a count of %d meshes is refused", count);
        return -1;
    }
    // Records gather here first: a bad number in the fifth mesh must not leave the four before it
    // in the table.
    std::vector<ModuleMesh> read;
    for (int32_t i = 0; i < count; ++i) {
        ModuleMesh mesh;
        reader.read_string(mesh.name);
        reader.read_uint(mesh.flags);
        reader.read_string(mesh.resource_mesh_name);
        read_vec3(reader, mesh.position);
        read_vec3(reader, mesh.rotation);
        read_vec3(reader, mesh.scale);
        if (!finite(mesh.position) || !finite(mesh.rotation) || !finite(mesh.scale)) {
            core::log_warning("meshes.txt: mesh %d (%s) has a number that is not finite; the file is refused", i,
                              mesh.name.c_str());
            return -1;
        }
        read.push_back(std::move(mesh));
    }
    table = std::move(read);
    return count;
}

int32_t load_module_meshes_file(const core::EngineString& module_path)
{
    core::TextFileReader reader;
    // Modules made before the file was read still load, without module meshes.
    if (!reader.open(module_path.concat_cstr(kModuleMeshesFile))) {
        module_meshes().clear();
        core::log_message("%s%s is missing: the module has no module meshes.", module_path.c_str(), kModuleMeshesFile);
        return 0;
    }
    return read_module_meshes(reader);
}

int32_t find_module_mesh(const core::EngineString& name)
{
    const std::vector<ModuleMesh>& table = module_meshes();
    for (size_t i = 0; i < table.size(); ++i) {
        const core::EngineString& candidate = table[i].name;
        if (candidate.get_length() == name.get_length() && candidate == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

std::unique_ptr<Mesh> create_module_mesh_instance(int32_t index)
{
    std::vector<ModuleMesh>& table = module_meshes();
    // The -1 that find_module_mesh gives for an unknown name can be passed straight in and yields
    // null.
    if (index < 0 || index >= static_cast<int32_t>(table.size()))
        return nullptr;
    ModuleMesh& record = table[static_cast<size_t>(index)];
    // The pointer is kept in the record, so the name is looked up once per record; reading the
    // table again starts with fresh records and a new lookup.
    if (record.cached_mesh == nullptr)
        record.cached_mesh = resource_manager().get_mesh(record.resource_mesh_name);
    if (record.cached_mesh == nullptr)
        return nullptr;
    // All changes below are made to the copy, which leaves the shared resource mesh as it was for
    // the next instance.
    std::unique_ptr<Mesh> copy = record.cached_mesh->create_copy();
    if ((record.flags & kModuleMeshMarked) != 0)
        copy->flags |= kModuleMeshMarkedRenderFlag;
    // Scale, rotation and position must keep this order. Scaling first works along the mesh's own
    // axes, and moving last leaves the position unaffected: with scale 2 and position x 10, the
    // mesh origin lands at 10, not 20.
    if (record.scale.x != 1.0f || record.scale.y != 1.0f || record.scale.z != 1.0f)
        copy->scale_axes(record.scale, false, 1.0f);
    if (record.rotation.x != 0.0f || record.rotation.y != 0.0f || record.rotation.z != 0.0f) {
        core::Position frame;
        frame.set_identity();
        frame.rotate_x(record.rotation.x * kDegreesToRadians);
        frame.rotate_y(record.rotation.y * kDegreesToRadians);
        frame.rotate_z(record.rotation.z * kDegreesToRadians);
        copy->transform(frame);
    }
    if (record.position.length_squared() != 0.0f)
        copy->translate(record.position);
    return copy;
}

}  // namespace zyn::resources
