#pragma once
// MapEvent: an object on the world map that is not a party: a battle
// between two parties that runs on the map without the player (kind 1), or
// a ship with a water and a landing position (kind 2). The Game keeps them
// in its `map_events` pool; a slot's hand-out resets the fields below that
// a new event starts from.
//
// Every campaign frame steps each live event: a battle plays its sound
// while it is seen and, every 0.36 to 0.72 campaign hours, simulates a
// round through the module's scripts (simple triggers of code -5, then the
// hook "game_event_simulate_battle"); a non-zero trigger result ends it,
// after which the hook "game_event_battle_end" runs. The end frees both
// sides' AI, detaches the parties that joined for the battle, may leave a
// battle track and removes the beaten empty parties that rode with a side.
// The methods work on the running Game (game()).
//
// Files: map_event.cpp (the record, its placement on the map),
// map_event_step.cpp, map_event_simulation.cpp, map_event_end.cpp,
// map_event_savegame.cpp.
//
// Savegame record of a live slot (inside the pool's form, block_pool.h),
// little-endian, no gaps:
//   i32 0          an empty name (its length); a stored name is skipped
//   i32 kind       0 plain, 1 battle, 2 ship
//   f32 x, y       position
//   f32 x, y       land_position
//   f32 0, f32 0   unused; ignored when read
//   i32 party_a, i32 party_b
//   u64            the start stamp of `timer` (campaign clock ticks)
//   f32 interval   campaign hours

#include <cstdint>

#include "core/containers/block_pool.h"
#include "core/math/vec2.h"
#include "core/tasks/timer.h"
#include "sound/sound_channel_index.h"

namespace zyn::core {
class FileStreamBase;
}
namespace zyn::scene {
class Entity;
}

namespace zyn::campaign {

class Game;

constexpr int32_t kMapEventPlain = 0;
constexpr int32_t kMapEventBattle = 1;  // between party_a and party_b
constexpr int32_t kMapEventShip = 2;

constexpr float kMapEventScale = 0.3f;
constexpr float kMapEventHiddenVisibility = -10000.0f;
constexpr float kMapEventFirstInterval = 0.1f;  // campaign hours before the first simulated round
constexpr int32_t kNoSoundChannel = -1;
constexpr int32_t kNoMapFace = -1;

// The trigger code of the simple triggers that simulate a map battle's round.
constexpr int32_t kSimulateBattleTriggerCode = -5;

class MapEvent : public core::PoolElement {
public:
    MapEvent();

    // The pool's hand-out hook: kind plain at the map's origin, no entity,
    // the default scale, hidden and silent; no parties, faces or track.
    void on_allocate() override;
    // Places the event on the map: the face under `position` and the map's
    // height there (0 off the map), the simulation timer restarted with the
    // first interval, hidden and silent. A ship also finds the face under
    // its landing point; a ship off water or a landing off land is told
    // once per run of the program (ship_placement_reports()).
    void init_position();
    // One campaign frame (map_event_step.cpp).
    void step();
    // One simulated round of a battle (map_event_simulation.cpp).
    void simulate_round();
    // Ends the event and frees its slot (map_event_end.cpp); the record
    // must not be used afterwards.
    void end();

    // The savegame record above (map_event_savegame.cpp). Reading refuses
    // (false) a kind other than 0, 1 and 2 or a short stream.
    void write(core::FileStreamBase& stream) const;
    [[nodiscard]] bool read(core::FileStreamBase& stream);

    int32_t kind = kMapEventPlain;
    core::Vec2 position;       // map x, y
    core::Vec2 land_position;  // a ship's landing point
    float height = 0.0f;       // of the map surface under position
    float scale = kMapEventScale;
    float visibility = kMapEventHiddenVisibility;  // fade value the campaign step keeps
    int32_t face = kNoMapFace;                     // the world map's face under position (its id), -1 off the map
    int32_t land_face = kNoMapFace;                // a ship's face under land_position
    scene::Entity* entity = nullptr;               // built by the map code in the map scene
    int32_t party_a = -1;                          // a battle's two parties
    int32_t party_b = -1;
    core::Timer timer;                        // campaign clock: start of the simulation interval
    float interval = kMapEventFirstInterval;  // campaign hours until the next simulated round
    int32_t track_size = 0;                   // troops of both sides when the battle began
    core::Timer sound_timer;                  // application clock: since the battle sound last began
    sound::SoundChannelIndex sound;           // the playing battle sound's channel, -1 none
};

// Whether this run of the program has told of a ship placed off water and
// of a ship's landing point off land: each is told once, whatever the ship.
struct ShipPlacementReports {
    bool position_not_in_water = false;
    bool land_position_not_on_land = false;
};
ShipPlacementReports& ship_placement_reports();

// The Game's map events in the pool's savegame form, each live slot's
// record as above (map_event_savegame.cpp).
void write_map_events(core::FileStreamBase& stream, const core::BlockPool<MapEvent>& events);
// Reads them into the Game's pool (false, with a log line, for a refused
// slot or record; the slots read so far stay), then ends every battle whose
// two parties are not both live parties of the Game. The end is the
// running Game's (game()); for another Game such a battle's slot is only
// freed.
[[nodiscard]] bool read_map_events(core::FileStreamBase& stream, Game& game);

}  // namespace zyn::campaign
