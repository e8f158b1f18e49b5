#pragma once
// What the campaign step keeps from one frame to the next beside the
// Game's saved fields: the cadence of the track redraw, and the world map's
// water meshes whose textures it moves. Neither is saved; a loaded game
// starts them again.

#include <cstdint>
#include <vector>

#include "core/math/vec2.h"

namespace zyn::resources {
class Mesh;
}

namespace zyn::campaign {

// The track meshes are rebuilt on one frame of every interval + 1 while
// time passes, and once when it stops.
struct MapStepCounters {
    int32_t track_frames = 0;   // frames with time passing since the last reset, 0..interval + 1
    bool tracks_drawn = false;  // the track meshes show the tracks as they are now
};

// A water mesh of the world map with the two texture offsets its shader
// scrolls by (in texture repeats).
struct MapWaterMesh {
    resources::Mesh* mesh = nullptr;  // owned by the map's terrain entities
    core::Vec2 offsets;               // first, second
};

// The world map's water meshes by kind. The map's terrain build fills them;
// until it exists they stay empty and the water does not move.
struct MapWaterMeshes {
    std::vector<MapWaterMesh> ocean;         // layer 0
    std::vector<MapWaterMesh> foam;          // layer 22
    std::vector<MapWaterMesh> reverse_foam;  // layer 23
    std::vector<MapWaterMesh> river;         // layer 8
};

}  // namespace zyn::campaign
