#pragma once
// The lines of a party's tooltip (map_party_tooltip.cpp) and the colours the
// map's panels give a party's name, which the context menu shares.

#include <cstdint>

namespace zyn::campaign {
class Game;
}

namespace zyn::windows {

// Adds the tooltip lines of the party (and of its battle, both sides, when
// it fights one) to the UI manager's tooltip panel.
void add_party_tooltip_lines(const campaign::Game& game, int32_t party);

// A party's name colour: its faction's colour with [Campaign]
// bShowFactionColor on, else the colour of its relation to the main party.
[[nodiscard]] uint32_t map_party_name_color(const campaign::Game& game, int32_t party);

}  // namespace zyn::windows
