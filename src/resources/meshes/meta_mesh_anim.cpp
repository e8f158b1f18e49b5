// A meta mesh's timed vertex animation: from one key time to another over a
// duration of mission-clock seconds, once or looping; each update sets the
// animation time of every mesh. For a scene prop the animation runs the
// prop kind's triggers: -76 when it ends or wraps, -108 on every update with
// the milliseconds left.

#include <cmath>

#include "core/context/script_registers.h"
#include "core/tasks/game_clock.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/mesh_particle_system.h"
#include "resources/meshes/mesh_step_work.h"
#include "resources/meshes/meta_mesh.h"
#include "script/records/scene_prop_kind.h"

namespace zyn::resources {

namespace {

constexpr int32_t kTriggerAnimEnded = -76;
constexpr int32_t kTriggerAnimUpdated = -108;

float now() { return core::get_clock_seconds(core::kMissionClock); }

}  // namespace

void MetaMesh::start_vertex_anim(float from, float to, VertexAnimMode mode, float duration)
{
    if (duration < 0.0f)
        return;
    anim_from = from > 0.0f ? from : 0.0f;
    anim_to = to > 0.0f ? to : 0.0f;
    anim_mode = mode;
    anim_duration = duration;
    anim_start = now();
    if (vertex_anim_running())
        count_mesh_step_work_added();
}

bool MetaMesh::vertex_anim_running() const { return static_cast<int32_t>(anim_mode) > 0; }

// A loop of no length never advances: it counts as finished (1.0) rather
// than looping forever.
float MetaMesh::get_vertex_anim_progress() const
{
    if (!vertex_anim_running() || anim_duration <= 0.0f)
        return 1.0f;
    float elapsed = now() - anim_start;
    if (anim_mode == VertexAnimMode::looping && elapsed >= anim_duration)
        elapsed = std::fmod(elapsed, anim_duration);
    return std::min(elapsed / anim_duration, 1.0f);
}

float MetaMesh::get_vertex_anim_time() const
{
    if (lod_count < 1)
        return 0.0f;
    for (const Mesh* mesh : lod_lists[0]) {
        if (mesh->target_anim_time > 0.0f)
            return mesh->target_anim_time;
    }
    return 0.0f;
}

void MetaMesh::update_vertex_anim() { advance_vertex_anim(nullptr); }

void MetaMesh::advance_vertex_anim(const ScenePropInstance* prop)
{
    if (!vertex_anim_running())
        return;
    const bool scene_prop = prop && prop->kind;
    core::ScriptRegisters& registers = core::script_registers();
    const auto run_triggers = [&](int32_t code) {
        if (!scene_prop)
            return;
        // A trigger's block may change the list: walk it by index.
        script::SimpleTriggerList& triggers = prop->kind->triggers;
        for (int32_t i = 0; i < triggers.count(); ++i)
            triggers.get(i).run(code);
    };
    float elapsed = now() - anim_start;
    // A loop of no length ends at once instead of wrapping forever.
    if (anim_mode == VertexAnimMode::looping && anim_duration > 0.0f) {
        while (elapsed >= anim_duration) {
            anim_start += anim_duration;
            elapsed = now() - anim_start;
            if (scene_prop) {
                registers.set_trigger_param(0, prop->instance_id);
                run_triggers(kTriggerAnimEnded);
            }
        }
    }
    float value = anim_to;
    if (elapsed <= 0.0f) {
        value = anim_from;
    } else if (elapsed < anim_duration) {
        value = ((anim_duration - elapsed) * anim_from + anim_to * elapsed) / anim_duration;
    } else {
        anim_mode = VertexAnimMode::stopped;
        if (scene_prop) {
            registers.set_trigger_param(0, prop->instance_id);
            run_triggers(kTriggerAnimEnded);
        }
    }
    set_vertex_anim_time(value);
    if (scene_prop) {
        registers.set_trigger_param(0, prop->instance_id);
        registers.set_trigger_param(1, static_cast<int64_t>(std::trunc(anim_duration * 1000.0f - elapsed * 1000.0f)));
        run_triggers(kTriggerAnimUpdated);
    }
}

void MetaMesh::update_for_entity(float dt, const ScenePropInstance* prop, const core::Position& frame,
                                 const core::Vec3& camera)
{
    advance_vertex_anim(prop);
    if (current_lod < 0 || current_lod >= kMetaMeshLevels)
        return;
    // Read before the walk: a system attached while it runs leaves the count past this.
    const uint64_t work_count = mesh_step_work_added();
    if (m_particles_absent_at == work_count)
        return;
    bool stepped = false;
    for (Mesh* mesh : lod_lists[static_cast<size_t>(current_lod)]) {
        stepped = stepped || !mesh->particle_systems.empty();
        mesh->update_particle_systems(dt, frame, camera);
    }
    // Every level, not only the one drawn: the level changes without a word here.
    if (!stepped && !any_particle_systems())
        m_particles_absent_at = work_count;
}

bool MetaMesh::any_particle_systems() const
{
    for (const std::vector<Mesh*>& list : lod_lists) {
        for (const Mesh* mesh : list) {
            if (!mesh->particle_systems.empty())
                return true;
        }
    }
    return false;
}

}  // namespace zyn::resources
