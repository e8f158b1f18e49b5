// A scene prop's vertex animation and materials: the time of its first meta
// mesh's meshes set, a timed animation started once or looping, its progress
// and time read back, and a material put on one mesh of each level or on
// every mesh. A prop whose entity is missing, or has no meta mesh, is left
// alone (the result stays true).

#include "core/math/numeric_helpers.h"
#include "mission/objects/mission_object.h"
#include "operations/mission/mission_operands.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/resource_manager.h"
#include "scene/entities/entity.h"

namespace zyn::operations {

namespace {

constexpr float kPropAnimSecondsPerMs = 0.001f;
constexpr float kPropAnimPercent = 100.0f;

resources::MetaMesh* prop_meta_mesh(int32_t instance)
{
    mission::MissionObject* object = get_instance_operand(instance);
    if (object == nullptr || object->entity == nullptr || object->entity->meta_meshes.empty())
        return nullptr;
    return object->entity->meta_meshes.front().get();
}

void set_prop_vertex_anim_time(script::OperationCall& call)
{
    if (resources::MetaMesh* mesh = prop_meta_mesh(call.ints[0]))
        mesh->set_vertex_anim_time(static_cast<float>(call.ints[1]));
}

template <resources::VertexAnimMode Mode>
void start_prop_vertex_anim(script::OperationCall& call)
{
    if (resources::MetaMesh* mesh = prop_meta_mesh(call.ints[0]))
        mesh->start_vertex_anim(static_cast<float>(call.ints[1]), static_cast<float>(call.ints[2]), Mode,
                                static_cast<float>(call.ints[3]) * kPropAnimSecondsPerMs);
}

void store_prop_vertex_anim_progress(script::OperationCall& call)
{
    if (const resources::MetaMesh* mesh = prop_meta_mesh(call.ints[1]))
        call.store(static_cast<int64_t>(mesh->get_vertex_anim_progress() * kPropAnimPercent));
}

void store_prop_vertex_anim_time(script::OperationCall& call)
{
    if (const resources::MetaMesh* mesh = prop_meta_mesh(call.ints[1]))
        call.store(core::round_to_int64(mesh->get_vertex_anim_time()));
}

// Mesh `index` of every level that has one, or every mesh when the index is negative.
void set_prop_material(script::OperationCall& call)
{
    if (!check_string_operand(call, 2))
        return;
    resources::MetaMesh* mesh = prop_meta_mesh(call.ints[0]);
    if (mesh == nullptr)
        return;
    resources::Material* material = resources::resource_manager().get_material(get_name_operand(call, 2));
    const int32_t index = call.ints[1];
    for (std::vector<resources::Mesh*>& level : mesh->lod_lists) {
        for (size_t i = 0; i < level.size(); ++i) {
            if (index < 0 || static_cast<size_t>(index) == i)
                level[i]->set_material(material);
        }
    }
}

constexpr OperationEntry kPropVertexAnimationOperations[] = {
    {script::kOpSetPropVertexAnimTime, set_prop_vertex_anim_time},
    {script::kOpPlayPropVertexAnim, start_prop_vertex_anim<resources::VertexAnimMode::once>},
    {script::kOpLoopPropVertexAnim, start_prop_vertex_anim<resources::VertexAnimMode::looping>},
    {script::kOpStorePropVertexAnimProgress, store_prop_vertex_anim_progress},
    {script::kOpStorePropVertexAnimTime, store_prop_vertex_anim_time},
    {script::kOpSetPropMaterial, set_prop_material},
};
static_assert(entries_match(kPropVertexAnimationOperations, kPropVertexAnimationOpcodes));

}  // namespace

std::span<const OperationEntry> prop_vertex_animation_operations() { return kPropVertexAnimationOperations; }

}  // namespace zyn::operations
