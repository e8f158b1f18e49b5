/*
 * Loads and saves the runner's campaigns by slot and keeps track of where a campaign's hours are
 * counted from. time_of_new_campaign records the origin, load_campaign_slot moves it to suit the
 * loaded campaign, and whole_hours_of counts from it. The origin must therefore be taken from the
 * new campaign before a load.
 */
#include "campaign_savegame.h"

#include <cstdio>

#include "campaign/campaign_loading.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/savegame/save_game_header.h"
#include "core/tasks/game_clock.h"
#include "core/user/user_files.h"

namespace zyn::tools {

namespace {

constexpr int64_t kTicksPerHour = core::kClockTicksPerUnit;

}  // namespace

int64_t CampaignTime::whole_hours_of(uint64_t ticks) const
{
    // The subtraction is unsigned and would wrap to a huge number for ticks before the origin,
    // hence the 0. Part hours are dropped: 2.9 hours count as 2.
    return ticks < origin ? 0 : static_cast<int64_t>((ticks - origin) / static_cast<uint64_t>(kTicksPerHour));
}

CampaignTime time_of_new_campaign() { return CampaignTime{core::clock_ticks[core::kCampaignClock]}; }

bool load_campaign_slot(campaign::Game& game, int32_t slot, CampaignTime& time)
{
    // The distance of a campaign's first moment from its start stamp is the
    // same in every campaign of the module: the new one here shows it.
    const uint64_t lead = time.origin - game.campaign_timer.start;
    const core::EngineString path = core::get_savegame_path(slot);
    campaign::SaveGameHeader header;
    if (!game.load_savegame(path, &header)) {
        std::fprintf(stderr, "zyn_campaign: cannot load %s\n", path.c_str());
        return false;
    }
    campaign::campaign_loading().place_unplaced_parties();
    // With origin 500 and start 200 in the new campaign the lead is 300, so a loaded start of 1000
    // gives origin 1300. A failed load returns earlier and leaves the time as it was.
    time.origin = game.campaign_timer.start + lead;
    std::printf("Loaded slot %d: \"%s\", version %d, %.2f campaign hours\n", slot, header.save_name.c_str(),
                header.version, static_cast<double>(header.campaign_hours));
    return true;
}

bool save_campaign_slot(campaign::Game& game, int32_t slot)
{
    if (!game.save(slot)) {
        std::fprintf(stderr, "zyn_campaign: the campaign was not saved into slot %d\n", slot);
        return false;
    }
    std::printf("Saved slot %d\n", slot);
    return true;
}

}  // namespace zyn::tools
