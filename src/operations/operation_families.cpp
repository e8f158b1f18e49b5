/*
 * Gathers the handler tables of the operation families into one table of named rows, which a
 * caller can walk to get from a family to its opcodes and their handlers. Each row pairs a label
 * with the span its family's function returns, so the handler entries stay where the family keeps
 * them and are not copied here.
 */
#include "operations/operation_families.h"

namespace zyn::operations {

// The result is a view of one table shared by all callers: repeated calls return the same rows,
// and the const element type keeps callers from changing them through it.
std::span<const OperationFamily> base_operation_families()
{
    // Static, because the returned span only points at the rows and would dangle if the array
    // ended with the call. As a local static it is filled at most once, and the language makes
    // concurrent first calls wait until that is done.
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
        {"presentations", presentation_operations()},
        {"overlay creators", overlay_creator_operations()},
        {"overlay setters", overlay_setter_operations()},
        {"overlay animations", overlay_animation_operations()},
        {"campaign state tests", campaign_state_operations()},
        {"script slots", slot_operations()},
        {"string registers", string_register_operations()},
        {"game flow and campaign values", game_flow_operations()},
        {"screen requests and menus", screen_request_operations()},
        {"notes and their tableaux", note_operations()},
        {"party stacks", party_stack_operations()},
        {"party placement", party_placement_operations()},
        {"party AI", party_ai_operations()},
        {"party stack queries", party_stack_query_operations()},
        {"party attachments", party_attachment_operations()},
        {"campaign troop queries", campaign_troop_query_operations()},
        {"campaign party queries", campaign_party_query_operations()},
        {"campaign random picks", campaign_random_pick_operations()},
        {"party membership", party_membership_operations()},
        {"site entry lists", site_entry_list_operations()},
        {"factions and quests", faction_quest_operations()},
        {"encounter flow and merchandise", encounter_flow_operations()},
        {"troop records", troop_record_operations()},
        {"troop inventories", troop_inventory_operations()},
        {"dialogue and mission queries", dialogue_mission_query_operations()},
    };
    // The span takes its length from the array, whose size follows from the rows, so adding or
    // removing a row needs no separate count.
    return families;
}

}  // namespace zyn::operations
