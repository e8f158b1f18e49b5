#pragma once
// MapTrack: a track that a party or a battle left on the world map. The
// campaign step ages the tracks and lets the main party spot them; the
// savegame keeps all but the display frame, which the map code builds again
// from the position and the direction.

#include <cstdint>

#include "core/math/position.h"

namespace zyn::campaign {

// The packed word of a track.
constexpr uint32_t kTrackSizeMask = 0xFF;          // bits 0-7: size value 0..255
constexpr uint32_t kTrackTemplateShift = 8;        // bits 8-15: template of the party that left it
constexpr uint32_t kTrackVariantShift = 16;        // bits 16-19: random variant 0..15
constexpr uint32_t kTrackBattle = 1u << 28;        // left by a battle
constexpr uint32_t kTrackSeenByPlayer = 1u << 29;  // the main party spotted it

struct MapTrack {
    float x = 0.0f;  // world-map position
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;                // fourth position component; not saved
    float direction = 0.0f;        // radians
    float age = 0.0f;              // campaign hours since it was left
    uint32_t packed = 0;           // the bits above
    core::Position display_frame;  // built from position and direction when the track is made
};

}  // namespace zyn::campaign
