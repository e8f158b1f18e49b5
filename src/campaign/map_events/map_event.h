#pragma once
// MapEvent: an object on the world map that is not a party: a battle
// between two parties that runs on the map without the player (kind 1), or
// a ship with a water and a landing position (kind 2). The Game keeps them
// in its `map_events` pool; a slot's hand-out resets the fields below that
// a new event starts from. This holds the record as the encounters fill
// it; stepping a battle, ending it and the event's savegame record belong
// with the world map.

#include <cstdint>

#include "core/containers/block_pool.h"
#include "core/math/vec2.h"
#include "core/tasks/timer.h"

namespace zyn::scene {
class Entity;
}

namespace zyn::campaign {

constexpr int32_t kMapEventPlain = 0;
constexpr int32_t kMapEventBattle = 1;  // between party_a and party_b
constexpr int32_t kMapEventShip = 2;

constexpr float kMapEventScale = 0.3f;
constexpr float kMapEventHiddenVisibility = -10000.0f;
constexpr float kMapEventFirstInterval = 0.1f;  // campaign hours before the first simulated round
constexpr int32_t kNoSoundChannel = -1;

class MapEvent : public core::PoolElement {
public:
    MapEvent();

    // The pool's hand-out hook: kind plain at the map's origin, no entity,
    // the default scale, hidden and silent.
    void on_allocate() override;
    // Takes the event off the map: its entity leaves the map scene, the main
    // party no longer takes part in it, and its slot goes back to the running
    // Game's pool. (A battle's aftermath for its two sides is not run here.)
    void end();
    // One campaign step of the event on the map.
    void step();

    int32_t kind = kMapEventPlain;
    core::Vec2 position;       // map x, y
    core::Vec2 land_position;  // a ship's landing point
    float height = 0.0f;       // of the map surface under position
    float scale = kMapEventScale;
    float visibility = kMapEventHiddenVisibility;  // fade value the campaign step keeps
    scene::Entity* entity = nullptr;               // built by the map code
    int32_t party_a = -1;                          // a battle's two parties
    int32_t party_b = -1;
    core::Timer timer;                        // campaign clock: start of the simulation interval
    float interval = kMapEventFirstInterval;  // campaign hours until the next simulated round
    int32_t track_size = 0;                   // troops of both sides when the battle began
    core::Timer sound_timer;                  // application clock
    int32_t sound = kNoSoundChannel;          // playing battle sound channel
};

}  // namespace zyn::campaign
