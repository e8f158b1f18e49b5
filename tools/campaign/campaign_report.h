#pragma once
// What the campaign runner prints: the map events as they begin and end,
// and at the end the calendar, every party on the map and a digest of the
// end state (one seed, one digest).

#include <cstdint>
#include <vector>

namespace zyn::campaign {
class Game;
}

namespace zyn::tools {

// A map event as the runner saw it in the Game's pool after a frame.
struct SeenMapEvent {
    int32_t id = -1;
    int32_t kind = 0;
    int32_t party_a = -1;
    int32_t party_b = -1;
    float x = 0.0f;
    float y = 0.0f;
};

// The live map events of the pool, by id.
[[nodiscard]] std::vector<SeenMapEvent> see_map_events(const campaign::Game& game);

// Prints a line for each event of `now` that `before` lacks (begun) and
// each of `before` that `now` lacks (ended); a slot handed out again to
// other parties counts as an end and a beginning. Adds to the counters.
void report_map_event_changes(const campaign::Game& game, const std::vector<SeenMapEvent>& before,
                              const std::vector<SeenMapEvent>& now, int32_t& begun, int32_t& ended);

// The calendar, every live party (id, name, place, behaviour, troops) and
// the map events still on the map.
void print_campaign_state(const campaign::Game& game);

// FNV-1a over the calendar, the clock, every live party's place,
// behaviour and stacks, and the live map events.
[[nodiscard]] uint64_t campaign_digest(const campaign::Game& game);

// The hours since the campaign's start, as the calendar counts them.
[[nodiscard]] double campaign_hours(const campaign::Game& game);

}  // namespace zyn::tools
