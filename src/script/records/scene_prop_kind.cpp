#include "script/records/scene_prop_kind.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "core/tasks/game_clock.h"
#include "script/records/record_resources.h"
#include "script/records/record_table.h"

namespace zyn::script {

namespace {

// The box a body widens when the prop has no mesh.
constexpr float kNoMeshBoxExtent = 10000.0f;

std::vector<std::unique_ptr<ScenePropKind>> g_scene_prop_kinds;

bool names_resource(const core::EngineString& name) { return name.get_length() >= 2 && !name.equals_cstr("none"); }

void set_sphere(ScenePropKind& kind, const core::Vec3& min, const core::Vec3& max)
{
    kind.centre = (min + max) * 0.5f;
    kind.radius = (max - kind.centre).length();
}

}  // namespace

ScenePropKind::ScenePropKind() : triggers(core::kCampaignClock) {}

ScenePropKind::~ScenePropKind()
{
    if (mesh != nullptr)
        record_resources().destroy_meta_mesh(mesh);
}

void ScenePropKind::read(core::TextFileReader& reader, int32_t index)
{
    RecordResources& resources = record_resources();
    reader.read_string(id);
    reader.read_uint64(flags);
    reader.read_int(hit_points);
    if (hit_points == 0)
        hit_points = kDefaultScenePropHitPoints;

    core::Vec3 box_min(kNoMeshBoxExtent, kNoMeshBoxExtent, kNoMeshBoxExtent);
    core::Vec3 box_max(-kNoMeshBoxExtent, -kNoMeshBoxExtent, -kNoMeshBoxExtent);
    reader.read_string(mesh_name);
    if (names_resource(mesh_name)) {
        mesh = resources.create_meta_mesh(mesh_name, true);
        if (mesh != nullptr && resources.get_meta_mesh_bounds(*mesh, box_min, box_max))
            set_sphere(*this, box_min, box_max);
    }

    reader.read_string(body_name);
    if (names_resource(body_name)) {
        body = resources.find_body_resource(body_name);
        if (body == nullptr) {
            core::log_warning_once("Failed to get body %s", body_name.c_str());
            body = resources.first_body_resource();
        }
        core::Vec3 body_min;
        core::Vec3 body_max;
        if (body != nullptr && resources.get_body_box(*body, body_min, body_max)) {
            box_min = {std::min(box_min.x, body_min.x), std::min(box_min.y, body_min.y), std::min(box_min.z, body_min.z)};
            box_max = {std::max(box_max.x, body_max.x), std::max(box_max.y, body_max.y), std::max(box_max.z, body_max.z)};
            set_sphere(*this, box_min, box_max);
        }
    }

    triggers.read(reader, core::EngineString::format("Scene Prop [%d] %s", index, id.c_str()).c_str());
    triggers.use_mission_clock();
}

int32_t scene_prop_kind_count() { return static_cast<int32_t>(g_scene_prop_kinds.size()); }

ScenePropKind& get_scene_prop_kind(int32_t index) { return *g_scene_prop_kinds[static_cast<size_t>(index)]; }

int32_t find_scene_prop_kind_by_id(const char* id)
{
    for (int32_t i = 0; i < scene_prop_kind_count(); ++i) {
        if (get_scene_prop_kind(i).id.equals_cstr(id))
            return i;
    }
    return -1;
}

void read_scene_prop_kinds(core::TextFileReader& reader)
{
    read_record_table(reader, g_scene_prop_kinds, [&reader](std::unique_ptr<ScenePropKind>& kind, int32_t index) {
        kind = std::make_unique<ScenePropKind>();
        kind->read(reader, index);
    });
}

void clear_scene_prop_kinds() { g_scene_prop_kinds.clear(); }

}  // namespace zyn::script
