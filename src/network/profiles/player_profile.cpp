/*
 * Finds the selected profile with a range check at each call, so a stale index gives null, and
 * builds the program's set on first use.
 */
#include "network/profiles/player_profile.h"

namespace zyn::network {

PlayerProfile* ProfileSet::selected()
{
    if (selected_profile < 0 || selected_profile >= profile_count())
        return nullptr;
    return &profiles[static_cast<size_t>(selected_profile)];
}

void ProfileSet::clamp_selected()
{
    if (selected_profile < 0 || selected_profile >= profile_count())
        selected_profile = profiles.empty() ? -1 : 0;
}

ProfileSet& player_profiles()
{
    static ProfileSet set;
    return set;
}

}  // namespace zyn::network
