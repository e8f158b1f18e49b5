#include "operations/operation_world.h"

namespace {

OperationWorld g_default_world;
OperationWorld* g_world = &g_default_world;

}  // namespace

OperationWorld& operation_world() { return *g_world; }

void set_operation_world(OperationWorld* world) { g_world = world != nullptr ? world : &g_default_world; }
