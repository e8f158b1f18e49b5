#pragma once
// The campaign game object: clock, parties, factions, quests.

#include <memory>

#include "app/engine_services.h"

class Game {
public:
    Game();
    ~Game();

    bool scene_editing = false;  // the battle window edits the scene
    bool scene_changed = false;  // the edited scene has unsaved changes
    bool started = false;        // the campaign's game_start hook has run
};

// The global game pointer; null until module loading builds the campaign.
Game* game();
void set_game(std::unique_ptr<Game> game);

class GameHolder final : public CampaignServices {
public:
    bool has_game() const override;
    void destroy_game() override;
};

GameHolder& game_holder();
