#pragma once
// The campaign game object: clock, parties, factions, quests.

#include <cstdint>
#include <memory>

#include "core/color.h"
#include "core/timer.h"

class Game {
public:
    Game();
    ~Game();

    bool scene_editing = false;  // the battle window edits the scene
    bool scene_changed = false;  // the edited scene has unsaved changes
    bool started = false;        // the campaign's game_start hook has run

    // Measures campaign hours from the clock's zero (a new campaign starts at 06:00).
    Timer campaign_timer;
    // Colours scripts force on a mission's lights; a red below 0 forces nothing.
    Color sun_color_override{-1.0f, 0.0f, 0.0f, 1.0f};
    Color ambient_color_override{-1.0f, 0.0f, 0.0f, 1.0f};
    Color ground_ambient_color_override{-1.0f, 0.0f, 0.0f, 1.0f};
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
