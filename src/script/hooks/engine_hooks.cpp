/*
 * Lets engine code call module scripts by hook number. bind_engine_hooks turns the fixed names
 * into script indices held in one shared table, and later runs look the index up there instead of
 * comparing names. Runs then pass through run_script_with, which lays out the parameters and
 * starts the interpreter. The asking functions prepare a global script register, run the hook and
 * read that register back, so binding must come first and the answer must be taken before another
 * script writes there.
 */
#include "script/hooks/engine_hooks.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "core/context/script_registers.h"
#include "core/log/log.h"
#include "script/interpreter/script.h"
#include "script/interpreter/script_interpreter.h"

namespace zyn::script {

namespace {

// Position ties a name to its EngineHook value. The assertion below checks the count alone, so two
// swapped names would still compile and bind each hook to the other's script.
constexpr const char* kEngineHookNames[] = {
    "game_start",
    "game_quick_start",
    "game_set_multiplayer_mission_end",
    "game_get_console_command",
    "game_enable_cheat_menu",
    "game_event_party_encounter",
    "game_event_simulate_battle",
    "game_get_item_buy_price_factor",
    "game_get_item_sell_price_factor",
    "game_event_buy_item",
    "game_event_sell_item",
    "game_get_troop_wage",
    "game_get_total_wage",
    "game_get_join_cost",
    "game_get_prisoner_price",
    "game_check_prisoner_can_be_sold",
    "game_event_detect_party",
    "game_event_undetect_party",
    "game_get_statistics_line",
    "game_get_date_text",
    "game_get_money_text",
    "game_get_party_companion_limit",
    "game_get_party_prisoner_limit",
    "game_get_item_extra_text",
    "game_on_disembark",
    "game_context_menu_get_buttons",
    "game_event_context_menu_button_clicked",
    "game_get_skill_modifier_for_troop",
    "game_reset_player_party_name",
    "game_check_party_sees_party",
    "game_get_party_speed_multiplier",
    "game_event_battle_end",
    "game_get_troop_note",
    "game_get_center_note",
    "game_get_faction_note",
    "game_get_quest_note",
    "game_get_info_page_note",
    "game_get_scene_name",
    "game_get_mission_template_name",
    "game_receive_network_message",
    "game_get_multiplayer_server_option_for_mission_template",
    "game_multiplayer_server_option_for_mission_template_to_string",
    "game_get_use_string",
    "game_get_upgrade_xp",
    "game_get_upgrade_cost",
    "game_get_morale_of_troops_from_faction",
    "game_multiplayer_get_game_type_mission_template",
    "game_get_multiplayer_game_type_enum",
    "game_receive_url_response",
    "game_get_cheat_mode",
    "game_multiplayer_event_duel_offered",
    "game_missile_launch",
    "game_missile_dives_into_water",
    "game_troop_upgrades_button_clicked",
    "game_character_screen_requested",
    "zyn_chat_message_received",
    "zyn_console_command_received",
    "zyn_game_saved",
    "zyn_multiplayer_message_received",
    "zyn_get_agent_scale",
    "zyn_window_opened",
    "zyn_savegame_loaded",
    "zyn_get_server_info",
    "zyn_initial_window_start",
};
static_assert(std::size(kEngineHookNames) == kEngineHookCount, "one name per engine hook");

// Zero is a valid script index, so a zero-filled table would send hooks to script 0 before
// binding.
constexpr std::array<int32_t, kEngineHookCount> unbound_hooks()
{
    std::array<int32_t, kEngineHookCount> hooks{};
    hooks.fill(-1);
    return hooks;
}

std::array<int32_t, kEngineHookCount> g_engine_hooks = unbound_hooks();

// A top-level run: no caller's call stack, depth 0, the arguments
// sign-extended into the leading slots.
bool run_script_with(int32_t script, std::initializer_list<int32_t> args)
{
    std::array<int64_t, kHookParamSlots> params{};
    // Arguments beyond the slot count are dropped rather than written past the array. With {7,
    // -1}, slots 0 and 1 hold 7 and -1, the rest stay 0, and count is 2.
    const size_t count = std::min(args.size(), params.size());
    std::copy_n(args.begin(), count, params.begin());
    // The index goes to get_script as it is, so callers must have checked its range.
    return run_statement_block(get_script(script).block, kHookRunContext, 0, static_cast<int32_t>(count), params.data(),
                               nullptr);
}

bool run_hook_with(int32_t hook, std::initializer_list<int32_t> args)
{
    const int32_t script = get_engine_hook_script(hook);
    if (script < 0)
        return false;
    return run_script_with(script, args);
}

}  // namespace

const char* get_engine_hook_name(int32_t hook)
{
    return hook >= 0 && hook < kEngineHookCount ? kEngineHookNames[hook] : "";
}

void bind_engine_hooks()
{
    const int32_t count = script_count();
    for (int32_t hook = 0; hook < kEngineHookCount; ++hook) {
        // Resetting first keeps a repeated binding from leaving an index into the previous script
        // table.
        g_engine_hooks[hook] = -1;
        for (int32_t script = 0; script < count; ++script) {
            if (get_script(script).name.equals_cstr(kEngineHookNames[hook])) {
                g_engine_hooks[hook] = script;
                break;
            }
        }
        if (g_engine_hooks[hook] < 0)
            core::log_message("Unable to map script %s", kEngineHookNames[hook]);
    }
}

int32_t get_engine_hook_script(int32_t hook)
{
    return hook >= 0 && hook < kEngineHookCount ? g_engine_hooks[hook] : -1;
}

bool run_engine_script(int32_t hook, int32_t a, int32_t b) { return run_hook_with(hook, {a, b}); }

bool run_engine_script6(int32_t hook, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f)
{
    return run_hook_with(hook, {a, b, c, d, e, f});
}

bool run_script3(int32_t a, int32_t b, int32_t c, int32_t script)
{
    // This index comes from the caller rather than the bound table, so its range is checked here.
    if (script < 0 || script >= script_count())
        return false;
    return run_script_with(script, {a, b, c});
}

std::optional<int64_t> ask_engine_hook_answer(int32_t hook, int64_t preset, std::initializer_list<int32_t> args)
{
    core::ScriptRegisters& registers = core::script_registers();
    // The preset stands when the script ends without setting a result. With preset 100, a run that
    // sets 40 and then fails still yields nothing, not 40.
    registers.trigger_result = preset;
    if (!run_hook_with(hook, args))
        return std::nullopt;
    return registers.trigger_result;
}

int64_t ask_engine_hook_number(int32_t hook, int64_t fallback, std::initializer_list<int32_t> args)
{
    return ask_engine_hook_answer(hook, fallback, args).value_or(fallback);
}

bool ask_engine_hook_text(int32_t hook, core::EngineString& text, std::initializer_list<int32_t> args)
{
    core::ScriptRegisters& registers = core::script_registers();
    // Without this, text left by an earlier script would pass for this hook's answer.
    registers.result_string.clear();
    if (!run_hook_with(hook, args) || registers.result_string.empty())
        return false;
    // Assigned only on success, so on false the caller's text keeps its former value.
    text = registers.result_string;
    return true;
}

}  // namespace zyn::script
