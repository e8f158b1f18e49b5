#include "script/interpreter/script.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "core/files/text_file_reader.h"
#include "core/log/log.h"

namespace zyn::script {

namespace {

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

// Scripts are appended as they are read, never pre-sized from the file's
// count, so a corrupt count ends in the reader's end-of-file error.
constexpr int32_t kReserveLimit = 4096;

constexpr std::array<int32_t, kEngineHookCount> unmapped_hooks()
{
    std::array<int32_t, kEngineHookCount> hooks{};
    hooks.fill(-1);
    return hooks;
}

std::vector<Script> g_scripts;
std::array<int32_t, kEngineHookCount> g_engine_hooks = unmapped_hooks();

}  // namespace

uint32_t g_script_table_generation = 0;

int32_t script_count() { return static_cast<int32_t>(g_scripts.size()); }

Script& get_script(int32_t id) { return g_scripts[static_cast<size_t>(id)]; }

void read_scripts(core::TextFileReader& reader)
{
    core::EngineString kind;
    core::EngineString version_word;
    int32_t version = 0;
    reader.read_string(kind);
    reader.read_string(version_word);
    reader.read_int(version);

    int32_t count = 0;
    reader.read_int(count);
    g_scripts.clear();
    ++g_script_table_generation;
    g_scripts.reserve(static_cast<size_t>(std::clamp(count, 0, kReserveLimit)));
    for (int32_t i = 0; i < count; ++i) {
        Script& script = g_scripts.emplace_back();
        reader.read_string(script.name);
        reader.read_float(script.flags);
        read_statement_block(script.block, reader);
        script.block.name = core::EngineString::format("Script [%d] %s", i, script.name.c_str());
    }
    map_engine_hook_scripts();
}

const char* get_engine_hook_name(int32_t hook)
{
    return hook >= 0 && hook < kEngineHookCount ? kEngineHookNames[hook] : "";
}

void map_engine_hook_scripts()
{
    for (int32_t hook = 0; hook < kEngineHookCount; ++hook) {
        const auto found = std::find_if(g_scripts.begin(), g_scripts.end(), [hook](const Script& script) {
            return script.name.equals_cstr(kEngineHookNames[hook]);
        });
        if (found == g_scripts.end()) {
            core::log_message("Unable to map script %s", kEngineHookNames[hook]);
            g_engine_hooks[hook] = -1;
        } else {
            g_engine_hooks[hook] = static_cast<int32_t>(found - g_scripts.begin());
        }
    }
}

int32_t get_engine_hook_script(int32_t hook)
{
    return hook >= 0 && hook < kEngineHookCount ? g_engine_hooks[hook] : -1;
}

}  // namespace zyn::script
