#pragma once
// What lies under the mouse on the world map: the point of the terrain the
// pick ray meets first (with its face and terrain code), the nearest
// selectable entity (a party's or a map event's), the parties under the
// cursor, and, where no entity is, the nearest track the player sees.

#include <cstdint>
#include <vector>

#include "core/math/vec3.h"

namespace zyn::campaign {
class Game;
}

namespace zyn::windows {

struct MapPick {
    core::Vec3 start;  // the pick ray, clipped to the terrain's heights
    core::Vec3 end;
    core::Vec3 point;              // on the terrain
    int32_t face = -1;             // -1: the ray meets no terrain
    int32_t terrain = -1;          // the face's terrain code
    int32_t entity_kind = 0;       // 0 none, campaign::kMapPartyEntityKind or campaign::kMapEventEntityKind
    int32_t entity_id = -1;        // the party's id or the map event's index
    std::vector<int32_t> parties;  // under the cursor: neither disabled, unlabelled nor the main party
    int32_t track = -1;            // with no entity: the nearest track seen under the cursor
};

// The parties under the cursor that a list offers at most.
constexpr int32_t kMapMaxPickedParties = 100;

// The pick along the ray from `start` to `end` in the map scene; nothing
// found without a map scene.
[[nodiscard]] MapPick pick_map(const campaign::Game& game, const core::Vec3& start, const core::Vec3& end);

}  // namespace zyn::windows
