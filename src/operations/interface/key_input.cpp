// Keys and game keys as scripts test them, the mouse position, and the key
// list that scripts fill. The key tests check their range, then the key
// state. (A chat or console line the player types into would block them
// when the flag operand is 0; the program has no such line.)

#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "input/game_keys.h"
#include "input/input_state.h"
#include "ui/manager/ui_manager.h"
#include "core/math/position.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"

namespace zyn::operations {

namespace {

constexpr int32_t kKeyCount = 256;
constexpr int32_t kGameKeyCount = 95;
constexpr int32_t kBindingCount = 2;

// String register, game key, binding.
void store_game_key_text(script::OperationCall& call)
{
    const int32_t game_key = call.ints[1];
    const int32_t binding = call.ints[2];
    if (game_key < 0 || game_key >= kGameKeyCount || binding < 0 || binding >= kBindingCount)
        return;
    if (!script::check_string_operand_id(call.ints[0], 0))
        return;
    script::script_context().string_registers[call.ints[0]] = input::get_game_key_text(game_key, binding);
}

// The four key tests: a code outside its table leaves the condition as it is.
void test_key(script::OperationCall& call, int32_t count, bool (*test)(int32_t))
{
    const int32_t key = call.ints[0];
    if (key < 0 || key >= count)
        return;
    call.condition = test(key);
}

bool is_key_down(int32_t key) { return input::input_state().is_key_down(key); }
bool is_key_pressed(int32_t key) { return input::input_state().is_key_pressed(key); }

void key_is_down(script::OperationCall& call) { test_key(call, kKeyCount, &is_key_down); }
void key_clicked(script::OperationCall& call) { test_key(call, kKeyCount, &is_key_pressed); }
void game_key_is_down(script::OperationCall& call) { test_key(call, kGameKeyCount, &::zyn::input::is_game_key_down); }
void game_key_clicked(script::OperationCall& call)
{
    test_key(call, kGameKeyCount, &::zyn::input::is_game_key_pressed);
}

// Origin of the register := (mouse x, mouse y, 0).
void store_mouse_position(script::OperationCall& call)
{
    core::Position* position = get_position_register(call, 0);
    if (position == nullptr)
        return;
    const core::Vec2 mouse = ui::ui_manager().mouse_position;
    position->origin.x = mouse.x;
    position->origin.y = mouse.y;
    position->origin.z = 0.0f;
}

void add_script_key(script::OperationCall& call)
{
    const int32_t key = call.ints[0];
    if (key < 0 || key >= kKeyCount)
        return;
    // Kept in the input state's list of keys whose next press the battle window does not see.
    static_cast<void>(input::input_state().omit_key(key));
}

void clear_script_keys(script::OperationCall&) { input::input_state().clear_omitted_keys(); }

constexpr OperationEntry kKeyInputOperations[] = {
    {script::kOpStoreGameKeyText, store_game_key_text},
    {script::kOpKeyIsDown, key_is_down},
    {script::kOpKeyClicked, key_clicked},
    {script::kOpGameKeyIsDown, game_key_is_down},
    {script::kOpGameKeyClicked, game_key_clicked},
    {script::kOpStoreMousePosition, store_mouse_position},
    {script::kOpAddScriptKey, add_script_key},
    {script::kOpClearScriptKeys, clear_script_keys},
};
static_assert(entries_match(kKeyInputOperations, kKeyInputOpcodes));

}  // namespace

std::span<const OperationEntry> key_input_operations() { return kKeyInputOperations; }

}  // namespace zyn::operations
