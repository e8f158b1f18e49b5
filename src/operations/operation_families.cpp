#include "operations/operation_families.h"

namespace zyn::operations {

std::span<const OperationFamily> base_operation_families()
{
    static const OperationFamily families[] = {
        {"value comparisons", value_comparison_operations()},
        {"key input", key_input_operations()},
        {"game settings", game_setting_operations()},
        {"sounds and music", sound_operations()},
        {"position registers", position_register_operations()},
        {"messages", message_operations()},
        {"integer arithmetic", integer_arithmetic_operations()},
        {"fixed point", fixed_point_operations()},
        {"random numbers", random_number_operations()},
        {"agent state", agent_state_operations()},
        {"agent orders", agent_order_operations()},
        {"agent values", agent_value_operations()},
        {"teams and divisions", team_operations()},
        {"scene props", prop_operations()},
        {"agent items", agent_item_operations()},
        {"agent team state", agent_team_state_operations()},
        {"division commands", division_command_operations()},
        {"scene weather", scene_weather_operations()},
        {"agents in the scene", agent_scene_operations()},
        {"scene prop effects", prop_effect_operations()},
        {"scene items", scene_item_operations()},
        {"light colour and effect offset", effect_operations()},
        {"player tallies", player_tally_operations()},
        {"agent entities", agent_entity_operations()},
        {"order menu", order_menu_operations()},
        {"effect frame spawns", effect_frame_spawn_operations()},
        {"campaign parties", campaign_party_operations()},
        {"party membership", party_membership_operations()},
        {"site entry lists", site_entry_list_operations()},
        {"factions and quests", faction_quest_operations()},
        {"encounter flow and merchandise", encounter_flow_operations()},
        {"troop records", troop_record_operations()},
        {"troop inventories", troop_inventory_operations()},
    };
    return families;
}

}  // namespace zyn::operations
