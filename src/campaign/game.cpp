#include "campaign/game.h"

#include "core/tasks/game_clock.h"
#include "mission/hits/player_tallies.h"

namespace zyn::campaign {

namespace {
std::unique_ptr<Game> g_game;
}

Game::Game()
{
    campaign_timer.clock = core::kCampaignClock;
    campaign_timer.start = 0;
    for (int32_t i = 0; i < kGroupNameCount; ++i)
        group_names[static_cast<size_t>(i)] = core::EngineString::format("ui_group_%d", i + 1);
    // The player's casualty tallies are the game's: a new one counts from nought.
    mission::player_tallies() = mission::PlayerTallies{};
}

Game::~Game() = default;

Game* game() { return g_game.get(); }
void set_game(std::unique_ptr<Game> game) { g_game = std::move(game); }

GameHolder& game_holder()
{
    static GameHolder holder;
    return holder;
}

bool GameHolder::has_game() const { return g_game != nullptr; }
void GameHolder::destroy_game() { g_game.reset(); }

}  // namespace zyn::campaign
