#include "mission/network/network_players.h"
#include "mission/teams/order_message.h"

#include <array>

#include "core/context/game_context.h"
#include "core/log/log.h"
#include "core/text/engine_string.h"
#include "core/text/language_table.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "mission/teams/group_names.h"

namespace zyn::mission {

namespace {

constexpr uint32_t kOrderLineColour = 0xFFDDEE88;  // calls to attention and orders alike

// Each order's message key and the English line it stands for: a format
// taking the group list. A translation is used only when it takes the same
// arguments.
struct OrderLine {
    const char* key;
    const char* original;
};

constexpr std::array<OrderLine, kOrderCount> kOrderLines = {{
    {"ui_hold_this_position_e_", "%s, hold this position!"},
    {"ui_follow_me_e_", "%s, follow me!"},
    {"ui_charge_e_", "%s, charge!"},
    {"ui_mount_horses_e_", "%s, mount your horses!"},
    {"ui_dismount_e_", "%s, dismount!"},
    {"ui_advance_e_", "%s, advance!"},
    {"ui_fall_back_e_", "%s, fall back!"},
    {"ui_stand_closer_e_", "%s, stand closer!"},
    {"ui_spread_out_e_", "%s, spread out!"},
    {"ui_use_blunt_weapons_e_", "%s, use blunt weapons!"},
    {"ui_use_any_weapon_e_", "%s, use any weapon!"},
    {"ui_stand_ground_e_", "%s, stand your ground!"},
    {"ui_hold_fire_e_", "%s, hold your fire!"},
    {"ui_fire_at_will_e_", "%s, fire at will!"},
    {"ui_retreat_e_", "%s, retreat!"},
    {"ui_use_melee_weapons_e_", "%s, use melee weapons!"},
    {"ui_use_ranged_weapons_e_", "%s, use ranged weapons!"},
    {"ui_fire_at_my_command_e_", "%s, fire at my command!"},
    {"ui_all_fire_now_e_", "%s, all fire now!"},
    {"ui_left_fire_now_e_", "%s, left, fire now!"},
    {"ui_middle_fire_now_e_", "%s, middle, fire now!"},
    {"ui_right_fire_now_e_", "%s, right, fire now!"},
    {"ui_form_1_row_e_", "%s, form one row!"},
    {"ui_form_2_row_e_", "%s, form two rows!"},
    {"ui_form_3_row_e_", "%s, form three rows!"},
    {"ui_form_4_row_e_", "%s, form four rows!"},
    {"ui_form_5_row_e_", "%s, form five rows!"},
}};

constexpr OrderLine kHearMe = {"ui_str_hear_me", "%s, hear me!"};
constexpr OrderLine kAnd = {"ui_str_and_str", "%s and %s"};
constexpr OrderLine kComma = {"ui_str_comma_str", "%s, %s"};
constexpr const char* kPlayerPrefixFormat = "[%s]: %s";

const char* format_of(const OrderLine& line)
{
    return core::language_table().find_format(core::EngineString(line.key), line.original);
}

// A text the language may hold under that key; the text itself when it does not.
core::EngineString translated(const core::EngineString& text)
{
    const core::EngineString* found = core::language_table().find_text(text);
    return found != nullptr ? *found : text;
}

// The team of the mission's player agent; -1 without one.
int32_t player_team()
{
    const Mission* m = mission();
    return m != nullptr && m->is_live_agent(m->player_agent) ? m->get_agent(m->player_agent).team : -1;
}

core::EngineString division_name(int32_t division)
{
    if (division < 0)
        return core::localize(core::EngineString("ui_everyone"));
    if (division < kNamedGroupCount)
        return translated(group_names().group_name(division));
    return core::localize(core::EngineString("ui_everyone_around_me"));
}

}  // namespace

const char* order_message_key(int32_t order)
{
    if (order < 0 || order >= kOrderCount)
        return nullptr;
    return kOrderLines[static_cast<size_t>(order)].key;
}

void OrderMessage::add_value(int32_t value)
{
    if (static_cast<int32_t>(values.size()) < kOrderMessageValueLimit)
        values.push_back(value);
}

core::EngineString OrderMessage::build_group_list() const
{
    core::EngineString text;
    // An order's first value is the order itself.
    const size_t first = kind == kOrderMessageOrder ? 1 : 0;
    for (size_t i = first; i < values.size(); ++i) {
        const core::EngineString name = division_name(values[i]);
        if (i == first)
            text = name;
        else
            text = core::EngineString::format(format_of(i + 1 == values.size() ? kAnd : kComma), text.c_str(),
                                              name.c_str());
    }
    return text;
}

core::EngineString OrderMessage::build_text() const
{
    if (kind != kOrderMessageSelection && kind != kOrderMessageOrder)
        return {};
    const core::EngineString groups = build_group_list();
    if (groups.empty())
        return {};
    core::EngineString text;
    if (kind == kOrderMessageSelection)
        text = core::EngineString::format(format_of(kHearMe), groups.c_str());
    else if (values.front() >= 0 && values.front() < kOrderCount)
        text = core::EngineString::format(format_of(kOrderLines[static_cast<size_t>(values.front())]), groups.c_str());
    else
        text = groups;  // an order without a line of its own
    if (core::game_context().is_multiplayer()) {
        const core::EngineString name = network_players().player_name(player);
        // A line of no network player (a commander the program plays) keeps no empty brackets.
        if (!name.empty())
            text = core::EngineString::format(kPlayerPrefixFormat, name.c_str(), text.c_str());
    }
    return text;
}

void OrderMessage::display() const
{
    const core::EngineString text = build_text();
    if (text.empty())
        return;
    const core::GameContext& context = core::game_context();
    if (context.is_client() || (team >= 0 && team == player_team()))
        core::show_screen_message(text, kOrderLineColour);
    // The session sends only to a peer that is connected and has joined.
    if (!context.is_server() || player <= 0)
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
