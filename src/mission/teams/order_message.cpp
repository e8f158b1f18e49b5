#include "mission/network_players.h"
#include "mission/teams/order_message.h"

#include <array>

#include "core/context/game_context.h"
#include "core/log/log.h"
#include "core/text/engine_string.h"
#include "core/text/language_table.h"
#include "mission/mission.h"
#include "mission/mission_network.h"

namespace zyn::mission {

namespace {

constexpr uint32_t kOrderLineColour = 0xFFFFFFFF;

constexpr std::array<const char*, kOrderCount> kOrderKeys = {
    "ui_hold_this_position_e_",
    "ui_follow_me_e_",
    "ui_charge_e_",
    "ui_mount_horses_e_",
    "ui_dismount_e_",
    "ui_advance_e_",
    "ui_fall_back_e_",
    "ui_stand_closer_e_",
    "ui_spread_out_e_",
    "ui_use_blunt_weapons_e_",
    "ui_use_any_weapon_e_",
    "ui_stand_ground_e_",
    "ui_hold_fire_e_",
    "ui_fire_at_will_e_",
    "ui_retreat_e_",
    "ui_use_melee_weapons_e_",
    "ui_use_ranged_weapons_e_",
    "ui_fire_at_my_command_e_",
    "ui_all_fire_now_e_",
    "ui_left_fire_now_e_",
    "ui_middle_fire_now_e_",
    "ui_right_fire_now_e_",
    "ui_form_1_row_e_",
    "ui_form_2_row_e_",
    "ui_form_3_row_e_",
    "ui_form_4_row_e_",
    "ui_form_5_row_e_",
};

}  // namespace

const char* order_message_key(int32_t order)
{
    if (order < 0 || order >= kOrderCount)
        return nullptr;
    return kOrderKeys[static_cast<size_t>(order)];
}

void OrderMessage::add_value(int32_t value)
{
    if (static_cast<int32_t>(values.size()) < kOrderMessageValueLimit)
        values.push_back(value);
}

void OrderMessage::display() const
{
    const Mission* m = mission();
    // An order puts its line on the commanding player's screen; a
    // selection has no line of its own.
    if (m != nullptr && agent >= 0 && agent == m->player_agent && kind == kOrderMessageOrder && !values.empty()) {
        if (const char* key = order_message_key(values.front()))
            core::show_screen_message(core::localize(core::EngineString(key)), kOrderLineColour);
    }
    if (!core::game_context().is_server() || player < 0 || !network_players().is_peer_connected(player))
        return;
    MissionEvent event;
    event.kind = MissionEventKind::order_message;
    event.player = player;
    event.agent = agent;
    event.value = kind;
    event.values = values;
    mission_network().send_event(event);
}

}  // namespace zyn::mission
