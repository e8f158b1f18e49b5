// Game menus and options that module scripts add while the game runs, the
// clearing of a menu's options and the removal of every added menu. An added
// menu's opening block, an option's conditions and its consequences are each
// one call of a module script with the menu's number and the script's
// argument.

#include <optional>

#include "campaign/menus/game_menu.h"
#include "extension/extension_families.h"
#include "operations/presentations/overlay_operands.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script.h"
#include "script/interpreter/script_errors.h"

namespace zyn::extension {

namespace {

constexpr int32_t kCallScriptOperands = 3;  // the script, the menu, the argument
constexpr int64_t kNoMenu = -1;

// What a script gave for an added menu or option.
struct MenuRecordText {
    core::EngineString text;
    core::EngineString mesh_name;
    uint64_t flags = 0;
    int32_t script = 0;  // the menu's own block's script; 0: none
    int32_t condition_script = 0;
    int32_t consequence_script = 0;
    int64_t argument = 0;
};

// A block script may call: 0 is no script, as are numbers past the table.
bool is_callable_script(int32_t script) { return script > 0 && script < script::script_count(); }

void make_script_call_block(script::StatementBlock& block, int32_t script, int32_t menu, int64_t argument)
{
    script::Statement statement;
    statement.opcode_word = script::kOpCallScript;
    statement.operand_count = kCallScriptOperands;
    statement.file_operand_count = kCallScriptOperands;
    statement.operands[0] = script;
    statement.operands[1] = menu;
    statement.operands[2] = argument;
    block.statements.assign(1, statement);
}

void fill_added_menu(campaign::GameMenu& menu, int32_t number, const void* context)
{
    const auto& given = *static_cast<const MenuRecordText*>(context);
    menu.id = core::EngineString::format("auto_menu_%d", number);
    menu.text = given.text;
    menu.mesh_name = given.mesh_name;
    menu.flags = given.flags;
    menu.operations.name = core::EngineString::format("Menu [%d] %s", number, menu.id.c_str());
    if (is_callable_script(given.script))
        make_script_call_block(menu.operations, given.script, number, given.argument);
}

void fill_added_item(const campaign::GameMenu& menu, int32_t menu_number, campaign::GameMenuItem& item, int32_t index,
                     const void* context)
{
    const auto& given = *static_cast<const MenuRecordText*>(context);
    item.id = core::EngineString::format("%s_item_%d", menu.id.c_str(), index);
    item.text = given.text;
    const core::EngineString prefix = core::EngineString::format("Menu [%d] %s Menu Item [%d] %s", menu_number,
                                                                 menu.id.c_str(), index, item.id.c_str());
    item.conditions.name = prefix.concat_cstr(" Conditions");
    item.consequences.name = prefix.concat_cstr(" Consequences");
    if (is_callable_script(given.condition_script))
        make_script_call_block(item.conditions, given.condition_script, menu_number, given.argument);
    if (is_callable_script(given.consequence_script))
        make_script_call_block(item.consequences, given.consequence_script, menu_number, given.argument);
}

// 4800: d, text, mesh name, flags[, script[, argument]].
void add_menu(script::OperationCall& call)
{
    std::optional<core::EngineString> text = operations::checked_text(call, 1);
    std::optional<core::EngineString> mesh = text ? operations::checked_text(call, 2) : std::nullopt;
    if (!text || !mesh) {
        call.store(kNoMenu);
        return;
    }
    MenuRecordText given;
    given.text = *text;
    given.mesh_name = *mesh;
    given.flags = static_cast<uint64_t>(call.values[3]);
    if (call.operand_count() > 4)
        given.script = call.ints[4];
    given.argument = call.operand_count() > 5 ? call.values[5] : 0;
    call.store(campaign::append_game_menu(fill_added_menu, &given));
}

// 4801: menu, text[, condition script[, consequence script[, argument]]].
void add_menu_item(script::OperationCall& call)
{
    if (!script::check_menu_id(call.ints[0]))
        return;
    std::optional<core::EngineString> text = operations::checked_text(call, 1);
    if (!text)
        return;
    MenuRecordText given;
    given.text = *text;
    if (call.operand_count() > 2)
        given.condition_script = call.ints[2];
    if (call.operand_count() > 3)
        given.consequence_script = call.ints[3];
    given.argument = call.operand_count() > 4 ? call.values[4] : 0;
    (void)campaign::append_game_menu_item(call.ints[0], fill_added_item, &given);
}

// 4802: menu.
void clear_menu_items(script::OperationCall& call)
{
    if (script::check_menu_id(call.ints[0]))
        (void)campaign::clear_game_menu_items(call.ints[0]);
}

// 4803: every added menu removed.
void remove_added_menus(script::OperationCall& call)
{
    campaign::truncate_game_menus(campaign::module_game_menu_count());
}

constexpr operations::OperationEntry kDynamicMenuOperationsTable[] = {
    {script::kOpAddMenu, add_menu},
    {script::kOpAddMenuItem, add_menu_item},
    {script::kOpClearMenuItems, clear_menu_items},
    {script::kOpRemoveAddedMenus, remove_added_menus},
};
static_assert(operations::entries_match(kDynamicMenuOperationsTable, kDynamicMenuOpcodes));

}  // namespace

std::span<const operations::OperationEntry> dynamic_menu_operations() { return kDynamicMenuOperationsTable; }

}  // namespace zyn::extension
