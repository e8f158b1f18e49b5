// Opcodes 4225-4233, 4235, 4237, 4239, 4244 and 4245: texts of the engine
// read into a string register: multiplayer profiles, configuration values,
// join passwords, overlay texts, player addresses, game variables, skill
// and item kind texts, formatted floats and URL-unescaped text. The target
// register is checked first; an index out of its range changes nothing.

#include <algorithm>
#include <mutex>

#include "config/config_store.h"
#include "config/game_variables.h"
#include "core/context/game_context.h"
#include "extension/extension_families.h"
#include "extension/strings/string_operands.h"
#include "operations/checks/id_checks.h"
#include "operations/operand_values.h"
#include "script/interpreter/script_errors.h"
#include "script/items/item_kind.h"
#include "script/records/skill.h"
#include "ui/widget.h"
#include "ui/window_stack/presentation.h"

namespace zyn::extension {

namespace {

constexpr int32_t kDefaultPrecision = 5;
// Digits beyond what a formatted text can hold change nothing.
constexpr int32_t kMaxPrecision = core::EngineString::kFormatBufferSize;

// reg = text(index) for index 0 .. count - 1.
template <class Text>
void read_indexed(script::OperationCall& call, int32_t count, Text text)
{
    core::EngineString* target = get_string_register(call, 0);
    const int32_t index = call.ints[1];
    if (target != nullptr && index >= 0 && index < count)
        *target = text(index);
}

// The text of a running presentation's overlay (its id already checked); empty for a deleted one.
core::EngineString running_overlay_text(int32_t overlay)
{
    const ui::Presentation* running = ui::running_presentation();
    const ui::Widget* widget = running != nullptr ? running->get_overlay(overlay) : nullptr;
    return widget != nullptr ? widget->get_text() : core::EngineString();
}

// The player's multiplayer profiles (name, face keys as hexadecimal text):
// the program keeps no list of them, so every profile index is out of range.
constexpr int32_t kMultiplayerProfileCount = 0;

// 4225: reg, profile.
void profile_name(script::OperationCall& call)
{
    read_indexed(call, kMultiplayerProfileCount, [](int32_t) { return core::EngineString(); });
}

// 4237: reg, profile.
void profile_face_keys(script::OperationCall& call)
{
    read_indexed(call, kMultiplayerProfileCount, [](int32_t) { return core::EngineString(); });
}

// 4226: reg, section, key: blanks in both read as underscores; empty when absent.
void configuration_value(script::OperationCall& call)
{
    core::EngineString* target = get_string_register(call, 0);
    core::EngineString section, key;
    if (target == nullptr || !read_text_operand(call, 1, section) || !read_text_operand(call, 2, key))
        return;
    section.spaces_to_underscores();
    key.spaces_to_underscores();
    const std::lock_guard<std::recursive_mutex> lock(config::config_store_mutex());
    const config::ConfigEntry* entry = config::config_store.find(config::ByteOrder::view(section),
                                                                 config::ByteOrder::view(key));
    *target = entry != nullptr ? entry->text : core::EngineString();
}

// 4227, 4228: reg. The server's join passwords (administrator, private
// slots) are secrets no module script reads: the register is emptied.
void join_password_level_3(script::OperationCall& call)
{
    if (core::EngineString* target = get_string_register(call, 0))
        *target = core::EngineString();
}
void join_password_level_2(script::OperationCall& call)
{
    if (core::EngineString* target = get_string_register(call, 0))
        *target = core::EngineString();
}

// 4229: reg, overlay of the running presentation.
void overlay_text(script::OperationCall& call)
{
    core::EngineString* target = get_string_register(call, 0);
    if (target != nullptr && operations::check_overlay_id(call.ints[1]))
        *target = running_overlay_text(call.ints[1]);
}

// 4230: reg, player. Server only.
void player_address(script::OperationCall& call)
{
    if (!core::game_context().is_server())
        return;
    core::EngineString* target = get_string_register(call, 0);
    if (target != nullptr && operations::check_player_id(call.ints[1]))
        *target = core::EngineString();  // the network session gives no player's address as text
}

// 4231: reg, key: blanks read as underscores; empty when absent.
void game_variable(script::OperationCall& call)
{
    core::EngineString* target = get_string_register(call, 0);
    core::EngineString key;
    if (target == nullptr || !read_text_operand(call, 1, key))
        return;
    key.spaces_to_underscores();
    *target = config::get_game_variable_string(key.c_str());
}

// 4232, 4245: reg, skill 0..41.
void skill_name(script::OperationCall& call)
{
    read_indexed(call, script::kSkillCount,
                 [](int32_t skill) { return script::skills()[static_cast<size_t>(skill)].get_name(); });
}
void skill_description(script::OperationCall& call)
{
    read_indexed(call, script::kSkillCount,
                 [](int32_t skill) { return script::skills()[static_cast<size_t>(skill)].get_description(); });
}

// 4233: reg, float register, precision (default 5, also for a negative one).
void format_float(script::OperationCall& call)
{
    core::EngineString* target = get_string_register(call, 0);
    if (target == nullptr)
        return;
    const float* value = operations::get_float_register(call, 1);
    if (value == nullptr)
        return;
    int32_t precision = call.operand_count() >= 3 ? call.ints[2] : kDefaultPrecision;
    if (precision < 0)
        precision = kDefaultPrecision;
    *target = core::EngineString::format("%.*f", std::min(precision, kMaxPrecision), static_cast<double>(*value));
}

// 4235, 4239: reg, item kind.
const script::ItemKind* get_item_kind_operand(const script::OperationCall& call, int32_t operand)
{
    return script::check_item_kind_id(call.ints[operand]) ? script::find_item_kind(call.ints[operand]) : nullptr;
}

void item_kind_id(script::OperationCall& call)
{
    core::EngineString* target = get_string_register(call, 0);
    if (target == nullptr)
        return;
    if (const script::ItemKind* item = get_item_kind_operand(call, 1))
        *target = item->id;
}
void item_kind_mesh_name(script::OperationCall& call)
{
    core::EngineString* target = get_string_register(call, 0);
    if (target == nullptr)
        return;
    if (const script::ItemKind* item = get_item_kind_operand(call, 1))
        *target = item->variation_count > 0 ? item->variations[0].mesh_name : core::EngineString();
}

// 4244: reg, a: URL escapes decoded.
void url_unescaped(script::OperationCall& call)
{
    core::EngineString* target = get_string_register(call, 0);
    core::EngineString a;
    if (target != nullptr && read_text_operand(call, 1, a))
        *target = a.url_unescape();
}

constexpr operations::OperationEntry kEngineTextsOperations[] = {
    {script::kOpGetProfileName, profile_name},
    {script::kOpGetConfigValue, configuration_value},
    {script::kOpGetJoinPasswordLevel3, join_password_level_3},
    {script::kOpGetJoinPasswordLevel2, join_password_level_2},
    {script::kOpGetOverlayText, overlay_text},
    {script::kOpGetPlayerAddress, player_address},
    {script::kOpGetGameVariable, game_variable},
    {script::kOpGetSkillName, skill_name},
    {script::kOpFormatFloatRegister, format_float},
    {script::kOpGetItemKindId, item_kind_id},
    {script::kOpGetProfileFaceKeys, profile_face_keys},
    {script::kOpGetItemKindMeshName, item_kind_mesh_name},
    {script::kOpTextUrlUnescape, url_unescaped},
    {script::kOpGetSkillDescription, skill_description},
};
static_assert(operations::entries_match(kEngineTextsOperations, kEngineTextOpcodes));

}  // namespace

std::span<const operations::OperationEntry> engine_text_operations() { return kEngineTextsOperations; }

}  // namespace zyn::extension
