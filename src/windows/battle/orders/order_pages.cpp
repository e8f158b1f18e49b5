/*
 * Holds the order menu's pages as constant tables and looks up a page's lines or a single line's
 * order code. Both lookups take the same two switches, and order_code_for_line goes through
 * order_page_lines, so the text shown and the order given agree only if both callers pass the same
 * values. The spans point into static tables and stay valid for the whole run.
 */
#include "windows/battle/orders/order_pages.h"

#include <array>

#include "windows/battle/battle_view_state.h"

namespace zyn::windows {

namespace {

constexpr std::array<OrderLine, 4> kOrderTopLines = {{
    {"ui_order_button_movement_orders", kOrderMenuMovementPage},
    {"ui_order_button_formation_orders", kOrderMenuFormationPage},
    {"ui_order_button_fire_orders", kOrderMenuFirePage},
    {"ui_order_button_weapon_usage_orders", kOrderMenuWeaponPage},
}};
// The plain menu takes the first three lines, so the weapon usage line must stay last in the
// table.
constexpr size_t kOrderPlainTopLineCount = 3;

constexpr std::array<OrderLine, 7> kOrderMovementLines = {{
    {"ui_order_button_hold_this_position", 1},
    {"ui_order_button_follow_me", 2},
    {"ui_order_button_charge", 3},
    {"ui_order_button_stand_ground", 4},
    {"ui_order_button_retreat", 5},
    {"ui_order_button_advance", 10},
    {"ui_order_button_fall_back", 11},
}};
// Cuts the plain page after retreat. Advance and fall back must stay at the end; the plain menu
// offers them on its formation page instead.
constexpr size_t kOrderPlainMovementLineCount = 5;

constexpr std::array<OrderLine, 7> kOrderAdvancedFormationLines = {{
    {"ui_order_form_1_row", 23},
    {"ui_order_form_2_row", 24},
    {"ui_order_form_3_row", 25},
    {"ui_order_form_4_row", 26},
    {"ui_order_form_5_row", 27},
    {"ui_order_button_spread_out", 13},
    {"ui_order_button_stand_closer", 12},
}};

constexpr std::array<OrderLine, 6> kOrderPlainFormationLines = {{
    {"ui_order_button_advance", 10},
    {"ui_order_button_fall_back", 11},
    {"ui_order_button_spread_out", 13},
    {"ui_order_button_stand_closer", 12},
    {"ui_order_button_mount_horses", 6},
    {"ui_order_button_dismount", 7},
}};

constexpr std::array<OrderLine, 2> kOrderFireAtWillLines = {{
    {"ui_order_button_fire_at_will", 9},
    {"ui_order_button_fire_at_my_command", 18},
}};

constexpr std::array<OrderLine, 5> kOrderVolleyLines = {{
    {"ui_order_button_fire_at_will", 9},
    {"ui_order_button_all_fire_now", 19},
    {"ui_order_button_left_fire_now", 20},
    {"ui_order_button_middle_fire_now", 21},
    {"ui_order_button_right_fire_now", 22},
}};

constexpr std::array<OrderLine, 4> kOrderPlainFireLines = {{
    {"ui_order_button_hold_fire", 8},
    {"ui_order_button_fire_at_will", 9},
    {"ui_order_button_use_blunt_weapons", 14},
    {"ui_order_button_use_any_weapon", 15},
}};

constexpr std::array<OrderLine, 6> kOrderWeaponUsageLines = {{
    {"ui_order_button_use_melee_weapons", 16},
    {"ui_order_button_use_ranged_weapons", 17},
    {"ui_order_button_use_blunt_weapons", 14},
    {"ui_order_button_use_any_weapon", 15},
    {"ui_order_button_mount_horses", 6},
    {"ui_order_button_dismount", 7},
}};

}  // namespace

std::span<const OrderLine> order_page_lines(int32_t page, bool advanced, bool fire_at_will)
{
    switch (page) {
    case kOrderMenuTopPage:
        return std::span<const OrderLine>(kOrderTopLines)
            .first(advanced ? kOrderTopLines.size() : kOrderPlainTopLineCount);
    case kOrderMenuMovementPage:
        return std::span<const OrderLine>(kOrderMovementLines)
            .first(advanced ? kOrderMovementLines.size() : kOrderPlainMovementLineCount);
    case kOrderMenuFormationPage:
        if (advanced)
            return kOrderAdvancedFormationLines;
        return kOrderPlainFormationLines;
    case kOrderMenuFirePage:
        // The plain page is chosen before fire_at_will is looked at, so that switch matters only
        // to the advanced menu.
        if (!advanced)
            return kOrderPlainFireLines;
        if (fire_at_will)
            return kOrderFireAtWillLines;
        return kOrderVolleyLines;
    case kOrderMenuWeaponPage:
        if (advanced)
            return kOrderWeaponUsageLines;
        return {};
    default:
        return {};
    }
}

int32_t order_code_for_line(int32_t page, int32_t line, bool advanced, bool fire_at_will)
{
    // The top page is refused because its codes are page numbers, which would otherwise pass for
    // orders. Refusing negative lines here also keeps the cast below from wrapping.
    if (page < kOrderMenuMovementPage || line < 0)
        return -1;
    const std::span<const OrderLine> lines = order_page_lines(page, advanced, fire_at_will);
    if (static_cast<size_t>(line) >= lines.size())
        return -1;
    return lines[static_cast<size_t>(line)].code;
}

}  // namespace zyn::windows
