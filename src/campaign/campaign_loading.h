#pragma once
// What module loading asks of the campaign: the campaign game object, a new
// game with its world map, and the game flow.

#include <cstdint>

namespace zyn::campaign {

class CampaignLoading {
public:
    // Builds the campaign game into the global game pointer, resets it,
    // binds it to this slot (special: not a new or loaded campaign), marks
    // it as holding loaded campaign data and sets the game index that
    // scripts read to -1.
    void create_game(int32_t save_slot, int32_t special);
    // A new campaign on the Game create_game made (Game::start_new_game);
    // nothing without one. keep_tutorials: the windows' tutorial flags stay.
    void start_new_game(bool keep_tutorials = false);
    void read_map_file();
    void reequip_regular_troops();
    // Every enabled party that stands on no face of the world map is placed
    // on it: a new campaign's parties, and those a savegame left unplaced
    // (a savegame with the parties' run state keeps each where it stood).
    void place_unplaced_parties();
    // The game flow starts afresh ("Initializing meta mission..."); once a
    // campaign, the game start hook runs.
    void reset_game_flow();
    // The game flow starts afresh, and nothing more: a game of no campaign.
    void restart_game_flow();
};

CampaignLoading& campaign_loading();

}  // namespace zyn::campaign
