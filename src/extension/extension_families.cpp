/*
 * Gathers the handler tables of the extension operations into one list of named families, and
 * supplies the smallest table itself, the constant that fails. Each row joins a readable label to
 * the span returned by that family's function, so the handlers stay in their own tables and only
 * views of them are collected here.
 */
#include "extension/extension_families.h"

namespace zyn::extension {

namespace {

// The constant: tests nothing and always fails.
void always_false(script::OperationCall& call) { call.condition = false; }

// Being constexpr at namespace scope, the table can be read by the static_assert below and
// outlives every span made from it.
constexpr operations::OperationEntry kConstantOperations[] = {
    {script::kOpExtensionFalse, always_false},
};
// Ties the table to its opcode list while compiling, so the two have to be changed together.
static_assert(operations::entries_match(kConstantOperations, kExtensionConstantOpcodes));

}  // namespace

std::span<const operations::OperationEntry> extension_constant_operations() { return kConstantOperations; }

std::span<const operations::OperationFamily> extension_operation_families()
{
    // Static because the returned span only points at this array; a local one would be gone on
    // return. Rows follow kExtensionFamilyOpcodes by position: counting from zero, row 9 is
    // "dictionaries" and entry 9 there is kDictionaryOpcodes.
    static const operations::OperationFamily families[] = {
        {"constants", extension_constant_operations()},
        {"bit operations", bit_operations()},
        {"setting toggles", setting_toggle_operations()},
        {"random engine", random_engine_operations()},
        {"position vectors", position_vector_operations()},
        {"float registers", float_register_operations()},
        {"script results", script_result_operations()},
        {"system values", system_operations()},
        {"web requests and outside programs", http_operations()},
        {"dictionaries", dictionary_operations()},
        {"string tests", string_test_operations()},
        {"string edits", string_edit_operations()},
        {"engine texts", engine_text_operations()},
        {"regular expressions", regex_operations()},
        {"arrays", array_operations()},
        {"Lua stack", lua_stack_operations()},
        {"agent operations", agent_operations()},
        {"battle operations", battle_operations()},
        {"agent bodies", agent_body_operations()},
        {"scene prop extensions", scene_prop_extension_operations()},
        {"battle values", battle_value_operations()},
        {"prop resources", prop_resource_operations()},
        {"agent ground", agent_ground_operations()},
        {"presentation overlays", overlay_extension_operations()},
        {"party stacks", party_stack_extension_operations()},
        {"site terrain", site_terrain_operations()},
        {"troop records and item kinds", troop_item_kind_operations()},
        {"dynamic menus", dynamic_menu_operations()},
        {"record slots and keys", record_and_key_operations()},
        {"materials and module files", module_file_operations()},
        {"overlay values, skins and skeletons", skin_skeleton_operations()},
        {"script messages", script_message_operations()},
        {"multiplayer players and server", multiplayer_player_extension_operations()},
        {"game windows on top", window_state_operations()},
    };
    return families;
}

}  // namespace zyn::extension
