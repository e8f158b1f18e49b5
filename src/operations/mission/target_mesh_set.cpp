// What an item's trigger (code -50) puts on the mesh set it is building:
// copies of the meshes named after a base name, one a level, coloured when
// asked, and a material on one mesh or every mesh of a run of levels (on
// the trigger's single mesh when it has no mesh set). Any other trigger, or
// one without a target, changes nothing.

#include <memory>
#include <vector>

#include "operations/checks/trigger_targets.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/resource_manager.h"

namespace zyn::operations {

namespace {

constexpr int32_t kTargetSetTriggerCode = -50;

// The end of a run of levels: 0 means every level the set has.
int32_t end_level(const resources::MetaMesh& set, int32_t end) { return end == 0 ? set.lod_count : end; }

void add_meshes_to_target_set(script::OperationCall& call)
{
    if (call.trigger_code != kTargetSetTriggerCode || !check_string_operand(call, 0))
        return;
    resources::MetaMesh* set = get_trigger_target_mesh_set(call.trigger_code);
    if (set == nullptr)
        return;
    const std::vector<resources::Mesh*> found = resources::resource_manager().find_meshes_with_base_name(
        get_name_operand(call, 0));
    const int32_t end = end_level(*set, call.ints[2]);
    for (int32_t level = call.ints[1]; level < end && level < static_cast<int32_t>(found.size()); ++level) {
        if (level < 0)
            continue;
        std::unique_ptr<resources::Mesh> copy = found[static_cast<size_t>(level)]->create_copy();
        if (call.ints[3] > 0)
            copy->set_vertex_colors(static_cast<uint32_t>(call.ints[3]));
        set->add_mesh(level, std::move(copy));
    }
}

void set_target_set_material(script::OperationCall& call)
{
    if (call.trigger_code != kTargetSetTriggerCode || !check_string_operand(call, 0))
        return;
    resources::Material* material = resources::resource_manager().get_material(get_name_operand(call, 0));
    resources::MetaMesh* set = get_trigger_target_mesh_set(call.trigger_code);
    if (set == nullptr) {
        if (resources::Mesh* mesh = get_trigger_target_mesh(call.trigger_code))
            mesh->set_material(material);
        return;
    }
    const int32_t index = call.ints[1];
    const int32_t end = end_level(*set, call.ints[3]);
    for (int32_t level = call.ints[2]; level < end && level < resources::kMetaMeshLevels; ++level) {
        if (level < 0)
            continue;
        std::vector<resources::Mesh*>& meshes = set->lod_lists[static_cast<size_t>(level)];
        for (size_t i = 0; i < meshes.size(); ++i) {
            if (index < 0 || static_cast<size_t>(index) == i)
                meshes[i]->set_material(material);
        }
    }
}

constexpr OperationEntry kTargetMeshSetOperations[] = {
    {script::kOpAddMeshesToTargetSet, add_meshes_to_target_set},
    {script::kOpSetTargetSetMaterial, set_target_set_material},
};
static_assert(entries_match(kTargetMeshSetOperations, kTargetMeshSetOpcodes));

}  // namespace

std::span<const OperationEntry> target_mesh_set_operations() { return kTargetMeshSetOperations; }

}  // namespace zyn::operations
