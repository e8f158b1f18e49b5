// The extension set's operations on what a scene prop instance holds of the
// renderer and the sound system: its meshes' drawing buffers and the
// progress of the sound it plays.

#include "extension/extension_families.h"
#include "mission/objects/mission_object.h"
#include "operations/mission/mission_operands.h"
#include "scene/entities/entity.h"
#include "sound/sound_system.h"

namespace zyn::extension {

namespace {

constexpr int32_t kNoProgress = -1;

void free_prop_mesh_buffers(script::OperationCall& call)
{
    mission::MissionObject* object = operations::get_instance_operand(call.ints[0]);
    if (object != nullptr && object->entity != nullptr)
        object->entity->release_mesh_buffers();
}

// -1 for a prop that plays no sound, and whenever the sound system cannot say.
void store_prop_sound_progress(script::OperationCall& call)
{
    const mission::MissionObject* object = operations::get_instance_operand(call.ints[1]);
    if (object == nullptr)
        return;
    const int32_t channel = object->sound_channel.get();
    call.store_int(channel < 0 ? kNoProgress : sound::get_channel_index_play_percent(channel));
}

constexpr operations::OperationEntry kPropResourceOperations[] = {
    {script::kOpFreePropMeshBuffers, free_prop_mesh_buffers},
    {script::kOpStorePropSoundProgress, store_prop_sound_progress},
};
static_assert(operations::entries_match(kPropResourceOperations, kPropResourceOpcodes));

}  // namespace

std::span<const operations::OperationEntry> prop_resource_operations() { return kPropResourceOperations; }

}  // namespace zyn::extension
