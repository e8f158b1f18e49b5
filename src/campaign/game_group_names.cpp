/*
 * Answers group names from the Game, which is fetched anew on each call.
 */
#include "campaign/game_group_names.h"

#include "campaign/game.h"

namespace zyn::campaign {

core::EngineString GameGroupNames::group_name(int32_t group) const
{
    const Game* campaign = game();
    // Checked before the cast, which would turn -1 into a huge index.
    if (!campaign || group < 0 || group >= kGroupNameCount)
        return mission::GroupNames::group_name(group);
    return campaign->group_names[static_cast<size_t>(group)];
}

GameGroupNames& game_group_names()
{
    static GameGroupNames names;
    return names;
}

}  // namespace zyn::campaign
