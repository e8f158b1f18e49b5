#pragma once
// The colour the map and its tooltips give an attitude: reds for enemies,
// greens for friends, white for neutrals. Plain colours are dimmed toward a
// grey-blue so that the bright form stands out for what the player has
// spotted.

#include <cstdint>

namespace zyn::campaign {

// ARGB of a relation, -1 (enemies) to 1 (allies): below -0.0001 red, its
// green and blue fading out toward -1; above 0.0001 from a pale yellow-green
// toward green; between them white. Not bright: red and green x 0.65 + 0.2,
// blue x 0.455 + 0.2. Each channel packs as min(trunc(c x 256), 255).
[[nodiscard]] uint32_t get_relation_color(float relation, bool bright);

}  // namespace zyn::campaign
