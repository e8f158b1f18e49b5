#pragma once
// The campaign runner's savegames: --load puts a slot's campaign in place of
// the new one, --save writes the campaign into a slot at the end of the run,
// both in the module's Savegames folder of the user's documents. A run
// counts its hours from the campaign's first moment, so a loaded campaign
// stops at the whole hour the run that never stopped stops at. What the
// savegame format leaves out (the parties' paths and AI timers, the random
// sequence) starts afresh in a loaded campaign.

#include <cstdint>

namespace zyn::campaign {
class Game;
}

namespace zyn::tools {

// Where a run stands in campaign time: the ticks of the campaign's first moment.
struct CampaignTime {
    uint64_t origin = 0;
    [[nodiscard]] int64_t whole_hours_of(uint64_t ticks) const;
};

// The time of a new campaign, just started.
[[nodiscard]] CampaignTime time_of_new_campaign();

// Loads the slot into the Game (a new campaign stands there already, so the
// module's records are in place) and puts its parties on the map; false,
// with the message on stderr, when the file is refused. The campaign's
// first moment keeps the new campaign's distance from the start stamp.
bool load_campaign_slot(campaign::Game& game, int32_t slot, CampaignTime& time);
// False, with the message on stderr, when the slot was not written.
bool save_campaign_slot(campaign::Game& game, int32_t slot);

}  // namespace zyn::tools
