#pragma once
// What troops cost the player: wages, the cost of hiring and the ransom of
// a prisoner. Each is the module's answer (its hook, handed the troop and
// the main party) and the engine's rule where the module gives none.

#include <cstdint>

namespace zyn::campaign {

// A hero earns nothing; a regular L^2 / 20 + 25 for its level L.
[[nodiscard]] int32_t get_troop_wage(int32_t troop);
// The wages of the main party's members, the player's stack and the
// prisoners left out.
[[nodiscard]] int32_t get_total_wage();
// 0 for a negative troop; else five wages and two.
[[nodiscard]] int32_t get_troop_join_cost(int32_t troop);
// The Game's default prisoner price.
[[nodiscard]] int32_t get_prisoner_price(int32_t troop);

}  // namespace zyn::campaign
