/*
 * Starts a campaign from a seed and runs it for a number of campaign hours, logging map events on
 * the way. start_seeded_campaign seeds the random sequence, starts the new game and has
 * prepare_world_map set up the map. run_campaign builds on that: it loads a savegame over the new
 * campaign if asked, then advances frame by frame until the campaign clock reaches the end tick.
 * After each frame it compares the map events with those of the frame before. The final state and
 * digest are printed before the campaign is saved.
 */
#include "campaign_run.h"

#include <cinttypes>
#include <cstdio>
#include <utility>
#include <vector>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/world_map/world_map.h"
#include "campaign_report.h"
#include "campaign_savegame.h"
#include "core/random/crt_random.h"
#include "core/tasks/game_clock.h"

namespace zyn::tools {

namespace {

// Frames without a tick of the campaign clock after which the runner gives up.
constexpr int32_t kStillFrameLimit = 600;

}  // namespace

bool prepare_world_map(campaign::Game& game)
{
    // A mesh that is already there is kept; the file is read only when there is none.
    if (!campaign::map_mesh())
        campaign::read_world_map_file(game.module_path.c_str());
    campaign::build_map_scene_grid();
    if (!campaign::map_scene()) {
        std::fprintf(stderr, "zyn_campaign: module %s has no world map\n", game.module_name.c_str());
        return false;
    }
    campaign::PartyTable& parties = game.parties;
    // Parties come last, because placing them needs the map that the steps above set up. Disabled
    // parties are left where they are.
    for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id)) {
        campaign::Party& party = *parties.find_party(id);
        if (!party.is_disabled())
            party.place_on_map();
    }
    return true;
}

campaign::Game* start_seeded_campaign(uint32_t seed)
{
    campaign::Game* game = campaign::game();
    if (!game) {
        std::fprintf(stderr, "zyn_campaign: the module made no campaign\n");
        return nullptr;
    }
    // The seed's sequence draws the campaign's seed, and the campaign is
    // drawn from it again once the new game has drawn what it draws from
    // the wall clock.
    core::crt_srand(seed);
    game->start_new_game(false);
    if (!prepare_world_map(*game))
        return nullptr;
    // Coming after the map is prepared, this also makes the run independent of how many random
    // numbers the preparation drew.
    core::crt_srand(seed);
    return game;
}

bool run_campaign(const CampaignRunOptions& options)
{
    campaign::Game* game = start_seeded_campaign(options.seed);
    if (!game)
        return false;
    // Taken before any load, since load_campaign_slot measures the new campaign's first moment
    // against its start stamp.
    CampaignTime time = time_of_new_campaign();
    if (options.load_slot >= 0) {
        if (!load_campaign_slot(*game, options.load_slot, time))
            return false;
    }
    // Set after the load, so that it holds for a loaded campaign too.
    game->map_speed_mode = campaign::kMapSpeedAlways;
    std::printf("Campaign: module %s, seed %u, campaign seed %d, %d campaign hours at 1/60 s a frame, map speed "
                "mode %d\n",
                game->module_name.c_str(), options.seed, game->seed, options.hours, game->map_speed_mode);
    print_campaign_state(*game);

    // The run ends at a whole hour of the campaign, so that a loaded campaign
    // stops where the run that never stopped does.
    const uint64_t start_ticks = core::clock_ticks[core::kCampaignClock];
    // Started 10.4 hours after the origin with 5 hours asked for, the run counts 10 whole hours
    // and ends at hour 15, after 4.6 hours. A new campaign starts at its origin and runs the full
    // number.
    const uint64_t end_ticks = time.origin + static_cast<uint64_t>(time.whole_hours_of(start_ticks) + options.hours) *
                                                 static_cast<uint64_t>(core::kClockTicksPerUnit);
    // Events already on the map before the first frame are in this list, so they are not counted
    // as begun.
    std::vector<SeenMapEvent> seen = see_map_events(*game);
    int32_t begun = 0;
    int32_t ended = 0;
    int64_t frames = 0;
    int32_t still_frames = 0;
    while (core::clock_ticks[core::kCampaignClock] < end_ticks) {
        const uint64_t before = core::clock_ticks[core::kCampaignClock];
        game->advance_campaign(kCampaignFrameSeconds);
        ++frames;
        // Any tick of the clock sets the count back to zero, so only an unbroken row of still
        // frames ends the run.
        still_frames = core::clock_ticks[core::kCampaignClock] == before ? still_frames + 1 : 0;
        if (still_frames >= kStillFrameLimit) {
            std::fprintf(stderr, "zyn_campaign: the campaign clock stood still for %d frames\n", still_frames);
            return false;
        }
        std::vector<SeenMapEvent> now = see_map_events(*game);
        report_map_event_changes(*game, seen, now, begun, ended);
        seen = std::move(now);
    }
    std::printf("Ran %" PRId64 " frames of 1/60 s: %d campaign hours\n", frames, options.hours);
    std::printf("Map events: %d begun, %d ended\n", begun, ended);
    print_campaign_state(*game);
    std::printf("Campaign digest: %016" PRIx64 "\n", campaign_digest(*game));
    return options.save_slot < 0 || save_campaign_slot(*game, options.save_slot);
}

}  // namespace zyn::tools
