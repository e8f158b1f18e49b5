/*
 * Judges a typed profile name and applies an accepted name or a deletion to the profile set in
 * memory; nothing here writes the profiles file.
 */
#include "windows/profiles/profile_rules.h"

#include "network/profiles/player_profile.h"

namespace zyn::windows {

ProfileNameCheck check_profile_name(core::EngineString& name)
{
    name.trim();
    if (name.empty())
        return ProfileNameCheck::blank;
    // The limit is exclusive: a length of 49 can pass, 50 is refused.
    if (name.get_length() < kProfileNameLimit && name.is_valid_player_name())
        return ProfileNameCheck::accepted;
    return ProfileNameCheck::refused;
}

ProfileFaceMode apply_profile_name(network::ProfileSet& set, const core::EngineString& name, int32_t gender,
                                   bool editing, const resources::FaceKey& new_face)
{
    if (editing) {
        if (network::PlayerProfile* selected = set.selected()) {
            selected->name = name;
            selected->gender = gender;
        }
        return ProfileFaceMode::edit_profile;
    }
    network::PlayerProfile profile(name, gender);
    profile.face_key = new_face;
    set.profiles.push_back(profile);
    set.selected_profile = set.profile_count() - 1;
    return ProfileFaceMode::new_profile;
}

void delete_profile(network::ProfileSet& set, int32_t index)
{
    if (index < 0 || index >= set.profile_count())
        return;
    set.profiles.erase(set.profiles.begin() + index);
    // With three profiles and the last selected, erasing index 2 leaves two, and as 2 >= 2 the
    // selection becomes 1. Erasing the only profile turns 0 into -1.
    if (set.selected_profile >= set.profile_count())
        --set.selected_profile;
}

}  // namespace zyn::windows
