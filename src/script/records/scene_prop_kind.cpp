/*
 * Keeps the table of scene prop kinds and fills each one from the module file. Reading stores the
 * mesh and body names only; the mesh, body and sphere fields keep their defaults here. The table
 * owns its records, so replacing or clearing it ends every reference handed out.
 */
#include "script/records/scene_prop_kind.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "core/tasks/game_clock.h"
#include "script/records/record_table.h"

namespace zyn::script {

namespace {

// Held by pointer because a kind can be neither copied nor moved, which a growing vector would
// need.
std::vector<std::unique_ptr<ScenePropKind>> g_scene_prop_kinds;

}  // namespace

ScenePropKind::ScenePropKind() : triggers(core::kCampaignClock) {}

void ScenePropKind::read(core::TextFileReader& reader, int32_t index)
{
    reader.read_string(id);
    reader.read_uint64(flags);
    reader.read_int(hit_points);
    // Only zero is replaced; a negative value is kept as read.
    if (hit_points == 0)
        hit_points = kDefaultScenePropHitPoints;

    reader.read_string(mesh_name);
    reader.read_string(body_name);

    // The temporary string lasts until the call returns, so its text is valid throughout the read.
    triggers.read(reader, core::EngineString::format("Scene Prop [%d] %s", index, id.c_str()).c_str());
    triggers.use_mission_clock();
}

int32_t scene_prop_kind_count() { return static_cast<int32_t>(g_scene_prop_kinds.size()); }

// The index is not checked, so callers must test it against the count first.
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
