#pragma once
// The pages of the battle order menu: for each page the lines in key order
// (line n is chosen by the (n + 1)-th order key), the text of each line and
// the order request code it puts into the player agent's command word. On
// the top page a line's code is the page it opens. The keys and the menu
// both read these tables, so a line always gives the order it shows.

#include <cstdint>
#include <span>

namespace zyn::windows {

struct OrderLine {
    const char* text;  // localisation key
    int32_t code;      // order request code 1..27; on the top page, the page opened
};

// The lines of a page (-1 top, 0 movement, 1 formation, 2 fire, 3 weapon
// usage); none for a closed menu or an unknown page. `advanced` is [BattleAi]
// bUseAdvancedFormation; `fire_at_will` whether a division the player
// commands is set to fire at will (the advanced fire page then offers only
// fire at my command).
[[nodiscard]] std::span<const OrderLine> order_page_lines(int32_t page, bool advanced, bool fire_at_will);

// The order code of line 0..6 on page 0..3, or -1 when the line gives none.
[[nodiscard]] int32_t order_code_for_line(int32_t page, int32_t line, bool advanced, bool fire_at_will);

}  // namespace zyn::windows
