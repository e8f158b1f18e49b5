#include "operations/operation_world.h"

#include "core/seam.h"
#include "input/game_keys.h"
#include "input/input_state.h"

Seam<OperationWorld>& operation_world_seam()
{
    static OperationWorld no_game;
    static Seam<OperationWorld> seam("operations: world", no_game);
    return seam;
}
OperationWorld& operation_world() { return operation_world_seam().get(); }
void set_operation_world(OperationWorld* world) { operation_world_seam().set(world); }

namespace {

// Made now, so all_seams() lists it before a script runs.
[[maybe_unused]] Seam<OperationWorld>& g_world_seam_made = operation_world_seam();

}  // namespace

bool OperationWorld::is_key_down(int32_t key) { return input_state().is_key_down(key); }

bool OperationWorld::is_key_pressed(int32_t key) { return input_state().is_key_pressed(key); }

bool OperationWorld::is_game_key_down(int32_t game_key) { return ::is_game_key_down(game_key); }

bool OperationWorld::is_game_key_pressed(int32_t game_key) { return ::is_game_key_pressed(game_key); }

EngineString OperationWorld::game_key_binding_text(int32_t game_key, int32_t binding)
{
    EngineString text;
    bool unassigned = false;
    get_binding_text(game_key, binding, text, unassigned);
    return text;
}

void OperationWorld::add_script_key(int32_t key) { static_cast<void>(input_state().omit_key(key)); }

void OperationWorld::clear_script_keys() { input_state().clear_omitted_keys(); }
