#pragma once
// zyn_campaign --battle: a new campaign of the seed in which the main party
// rides out to engage the Sample's forest bandits. When the two meet on the
// map, the encounter goes to the game flow, whose battle request prepares
// the Sample's pitched battle from the two real parties; the mission is
// fought headless at 1/60 s a frame with the AI leading the player's side
// too, and its end brings the casualties, the wounded and the experience
// back into both parties' stacks. The runner prints the stacks before and
// after, the experience given and the map after the post-battle step.

#include <cstdint>

namespace zyn::tools {

struct CampaignBattleOptions {
    uint32_t seed = 1;
    int32_t hours = 72;  // campaign hours the main party has to meet the bandits
};

// False, with the message on stderr, when the module made no campaign, has
// no bandits, the parties never met or the battle could not be set up.
bool run_campaign_battle(const CampaignBattleOptions& options);

}  // namespace zyn::tools
