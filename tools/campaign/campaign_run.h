#pragma once
// The campaign runner's work once the module is loaded: a new campaign of
// the seed on the world map, time always running, advanced at 1/60 s a
// frame for the asked campaign hours; the map events are logged as they
// begin and end, then the calendar, the parties and a digest of the end
// state are printed (campaign_report.h).

#include <cstdint>

namespace zyn::campaign {
class Game;
}

namespace zyn::tools {

constexpr float kCampaignFrameSeconds = 1.0f / 60.0f;

struct CampaignRunOptions {
    uint32_t seed = 1;
    int32_t hours = 72;      // campaign hours to run, from 1
    int32_t load_slot = -1;  // a savegame slot to go on from instead of the new campaign; -1 none
    int32_t save_slot = -1;  // the slot the campaign is saved into at the end; -1 none
};

// The world map as the map window has it when the campaign shows: the map
// read (module loading does it), its scene built, and every party that
// shows on the map placed on the face under it. False, with the message on
// stderr, when the module has no world map.
bool prepare_world_map(campaign::Game& game);

// The running campaign started anew from `seed`, its world map prepared and
// the random sequence at the seed again; null, with the message on stderr,
// when the module made no campaign or has no world map.
campaign::Game* start_seeded_campaign(uint32_t seed);

// False, with the message on stderr, when the module made no campaign, the
// campaign clock stood still, or a savegame asked for was not loaded or saved.
bool run_campaign(const CampaignRunOptions& options);

}  // namespace zyn::tools
