#pragma once
// A battle on a site of generated terrain with the variation flag gets its
// own land: the terrain code's seeds and shape values are rewritten from
// where the main party stands, the campaign's seed and the mission counter
// (single player: one of three lands per place), or from the network
// state's shared random value alone (every peer builds the same land).

#include <array>
#include <cstdint>

#include "core/math/vec2.h"
#include "scene/terrain/terrain_code.h"

namespace zyn::mission {

struct TerrainVariationInputs {
    bool network_game = false;
    uint32_t shared_random = 0;  // network games: the network state's shared value
    core::Vec2 party_position;   // single player: the main party on the map
    int32_t campaign_seed = 0;
    int32_t mission_counter = 0;
    int32_t region = 0;                                       // the map's region type under the main party
    std::array<float, scene::kTerrainRegionCount> weights{};  // terrain weights near the main party
};

struct TerrainVariation {
    int32_t region = 0;            // 3 in every network game, and where it was 7
    uint32_t generator_state = 0;  // the deterministic generator's state after the last draw
};

// Rewrites the seeds, the river flag, valley, hill height, ruggedness,
// vegetation and (single player) the region bits of the code.
TerrainVariation vary_battle_terrain(scene::TerrainCode& code, const TerrainVariationInputs& inputs);

}  // namespace zyn::mission
