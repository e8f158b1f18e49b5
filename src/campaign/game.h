#pragma once
// The campaign game object: clock, parties, factions, quests.

#include <array>
#include <cstdint>
#include <memory>

#include "core/math/color.h"
#include "core/text/engine_string.h"
#include "core/tasks/timer.h"

namespace zyn::core { class FileStreamBase; }

namespace zyn::campaign {

// The world map's constants, in their field order, as the end of the
// campaign data stage of module loading sets them.
constexpr std::array<float, 24> kWorldMapConstantsAtLoad = {
    23.0f, 0.2f, 3.0f, 3.0f, 15.0f, 0.1f, 5.0f, 1.0f, 11.0f, 0.9f, 1.0f, -3.0f,
    3.0f, 0.3f, -5.0f, -3.0f, -100.0f, -50.0f, 100.0f, -50.0f, -100.0f, 50.0f, 100.0f, 50.0f,
};

// The command groups the player names on the battle screen.
constexpr int32_t kGroupNameCount = 9;

class Game {
public:
    Game();
    ~Game();

    // The savegame's state block, after the header: each library below the
    // campaign writes and reads its own part through its own field order,
    // in the block's order. The Game's own values lead the block and the
    // module records follow the script machine's part; those parts join
    // here as the campaign's savegame gains them. Lua's save and load events
    // are the caller's on top (the save, the loading window).
    void write_state(core::FileStreamBase& writer) const;
    // False when a part is refused or the stream ran short; the state read
    // so far stays.
    [[nodiscard]] bool read_state(core::FileStreamBase& reader);

    std::array<float, 24> world_map_constants{};  // set at the end of the campaign data stage

    int32_t player_troop = 0;  // troop id of the player character

    bool scene_editing = false;  // the battle window edits the scene
    bool scene_changed = false;  // the edited scene has unsaved changes
    bool started = false;        // the campaign's game_start hook has run
    bool cheat_switch = false;   // set by scripts in cheat mode only

    // Measures campaign hours from the clock's zero (a new campaign starts at 06:00).
    core::Timer campaign_timer;
    // Colours scripts force on a mission's lights; a red below 0 forces nothing.
    core::Color sun_color_override{-1.0f, 0.0f, 0.0f, 1.0f};
    core::Color ambient_color_override{-1.0f, 0.0f, 0.0f, 1.0f};
    core::Color ground_ambient_color_override{-1.0f, 0.0f, 0.0f, 1.0f};
    // The fog scripts last set, for the missions to come.
    float fog_distance = 0.0f;  // metres
    uint32_t fog_color = 0;     // ARGB; 0 leaves the sky's colour
    // The two weather values scripts keep, 0..1.
    std::array<float, 2> weather_values{0.5f, 0.5f};
    // The names of the player's command groups: "ui_group_1" to "ui_group_9" until a script renames them.
    std::array<core::EngineString, kGroupNameCount> group_names;
};

// The global game pointer; null until module loading builds the campaign.
Game* game();
void set_game(std::unique_ptr<Game> game);

// Ends the global game at shutdown, and runs the module's engine hook
// scripts that the console asks for.
class GameHolder {
public:
    [[nodiscard]] bool has_game() const;
    void destroy_game();
    // Runs the module script bound to an engine hook with two arguments;
    // false when the module has none.
    bool run_engine_script(int32_t hook, int32_t first, int32_t second);
};

GameHolder& game_holder();

}  // namespace zyn::campaign
