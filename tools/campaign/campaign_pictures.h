#pragma once
// zyn_campaign --pictures: the world map of a new campaign drawn through
// the OpenGL renderer without a window (EGL). The map scene is built as the
// map window has it; then, at the campaign's start and every few campaign
// hours after it (the sun and the map's colours following the hour), two
// pictures: the whole map seen from the south at a slant, and the main
// party's surroundings from closer. Each is saved as
// <folder>/map_hour_HH_<view>.png with HH the campaign hours run.

#include <cstdint>
#include <string>

namespace zyn::tools {

struct CampaignPictureOptions {
    std::string folder;  // made when missing
    uint32_t seed = 1;
    int32_t hours = 18;  // campaign hours to run, pictures every kPictureHours of them
};

// False when the campaign could not start or a picture was not drawn or saved.
bool run_campaign_pictures(const CampaignPictureOptions& options);

}  // namespace zyn::tools
