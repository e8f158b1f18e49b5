#pragma once
// The values an agent spawns with, in the order spawning takes them: where
// it stands, where from, who it is, its side, its equipment overrides and,
// for a horse, the horse item and its rider.

#include <array>
#include <cstdint>

#include "core/math/position.h"
#include "script/items/item_slot.h"

namespace zyn::mission {

constexpr int32_t kSpawnOverrideCount = 10;

// Spawn mask bits besides the slot bits 0..9.
constexpr uint32_t kSpawnMaskHeadIfHideable = 0x200;

struct SpawnRequest {
    core::Position frame;  // an entry point's cursor, or a frame from a script or an event
    int32_t entry = -1;    // handed to the spawn event
    int32_t troop = -1;    // a human's troop (the rider's for a horse)
    int32_t party = -1;
    int32_t stack = -1;
    int32_t team = -1;  // -1 or 0..7; other values leave the team at -1
    int32_t command_group = -1;
    int32_t party_member = -1;  // seed of the face and the equipment choice
    int32_t skin = 0;
    uint32_t override_mask = 0;  // bit i: item slot i from the override list
    uint32_t ai_flags = 0;       // bit 4: starts alarmed
    int32_t override_count = 0;  // 0..10
    std::array<int32_t, kSpawnOverrideCount> overrides{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t network_player = -1;
    int32_t requested_id = -1;    // -1: any free slot
    script::ItemSlot horse_item;  // kind -1: a human
    int32_t rider = -1;           // a horse's rider
};

// A server tells every peer of a new agent (event order: a rider before
// its horse); nothing elsewhere or for -1.
void announce_spawned_agent(int32_t id);

}  // namespace zyn::mission
