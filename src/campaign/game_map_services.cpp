// The Game's small map services: reading the world map, the pending-screen
// stack and the frame the mission leaves for the campaign.

#include "campaign/game.h"
#include "campaign/world_map/world_map.h"

namespace zyn::campaign {

namespace {

constexpr int32_t kNoScreenArgument = -1;

}  // namespace

void Game::read_map_file() { read_world_map_file(module_path.c_str()); }

int32_t Game::get_pending_screen_argument() const { return screen_stack.empty() ? 0 : screen_stack.back().id; }

void Game::pop_pending_screen()
{
    if (!screen_stack.empty())
        screen_stack.pop_back();
}

void Game::push_pending_screen(int32_t kind, int32_t argument) { screen_stack.push_back({kind, argument}); }

void Game::push_menu_request(int32_t kind) { push_pending_screen(kind, kNoScreenArgument); }

void Game::set_last_player_frame(const core::Position& frame)
{
    last_player_frame.scale = core::Vec4{1.0f, 1.0f, 1.0f, 1.0f};
    last_player_frame.second = core::Vec4{0.0f, 0.0f, 0.0f, 0.0f};
    last_player_frame.frame = frame;
}

}  // namespace zyn::campaign
