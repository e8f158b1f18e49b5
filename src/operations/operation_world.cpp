#include "operations/operation_world.h"

#include "core/seam.h"

namespace zyn::operations {

core::Seam<OperationWorld>& operation_world_seam()
{
    static OperationWorld no_game;
    static core::Seam<OperationWorld> seam("operations: world", no_game);
    return seam;
}
OperationWorld& operation_world() { return operation_world_seam().get(); }
void set_operation_world(OperationWorld* world) { operation_world_seam().set(world); }

namespace {

// Made now, so all_seams() lists it before a script runs.
[[maybe_unused]] core::Seam<OperationWorld>& g_world_seam_made = operation_world_seam();

}  // namespace

}  // namespace zyn::operations
