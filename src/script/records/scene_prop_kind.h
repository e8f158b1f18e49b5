#pragma once
// ScenePropKind: the module's placeable objects (scene_props.txt): their
// mesh, collision body, hit points and scripted triggers, with the sphere
// that bounds mesh and body together.
//
// scene_props.txt: <kind> <word> <version> <count>, then per record:
//   <id> <flags (u64)> <hit points> <mesh name> <body name> <simple triggers>
// "none" or a name under 2 characters means no mesh (no body). The records
// keep the names; the resources library looks them up once the file is read
// (resources/files/record_lookups.h) and fills the mesh, body and sphere.

#include <cstdint>
#include <memory>

#include "core/math/vec3.h"
#include "core/text/engine_string.h"
#include "script/triggers/simple_trigger.h"

namespace zyn::core {
class TextFileReader;
}
namespace zyn::resources {
class BodyResource;
class MetaMesh;
}  // namespace zyn::resources

namespace zyn::script {

constexpr int32_t kDefaultScenePropHitPoints = 100;

struct ScenePropKind {
    ScenePropKind();
    ScenePropKind(const ScenePropKind&) = delete;
    ScenePropKind& operator=(const ScenePropKind&) = delete;

    core::EngineString id;  // spr_...
    uint64_t flags = 0;
    int32_t hit_points = kDefaultScenePropHitPoints;  // 0 in the file means 100
    core::EngineString mesh_name;
    core::EngineString body_name;
    std::shared_ptr<resources::MetaMesh> mesh;  // null for no mesh or when meshes are not loaded
    resources::BodyResource* body = nullptr;    // the resource manager's
    core::Vec3 centre;                          // of the box of mesh and body
    float radius = 0.1f;                        // centre to the box's maximum corner
    SimpleTriggerList triggers;                 // on the mission clock

    // One record (file form above); `index` names its triggers.
    void read(core::TextFileReader& reader, int32_t index);
};

[[nodiscard]] int32_t scene_prop_kind_count();
[[nodiscard]] ScenePropKind& get_scene_prop_kind(int32_t index);  // 0 <= index < count
// The first scene prop kind whose id equals the text, else -1.
[[nodiscard]] int32_t find_scene_prop_kind_by_id(const char* id);
// Reads the count and the records (the header is the loader's), replacing the table.
void read_scene_prop_kinds(core::TextFileReader& reader);
void clear_scene_prop_kinds();

}  // namespace zyn::script
