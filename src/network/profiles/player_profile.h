#pragma once
// The multiplayer player profiles: a player name with a gender (or skin)
// choice, a banner, a face and the multiplayer client's per-profile server
// list and settings, and the profile set with its selected profile, kept in
// the user's profiles.dat (profiles_file.h).

#include <array>
#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"
#include "resources/characters/face_key.h"

namespace zyn::network {

// One entry of a profile's server list; the multiplayer client window gives
// the fields their meaning.
struct ProfileServerEntry {
    core::EngineString name;
    int32_t value_a = 0;
    int32_t value_b = -1;
    int32_t value_c = -1;
    int32_t value_d = -1;
    std::array<core::EngineString, 4> texts;
    std::array<int32_t, 6> values_e{};
    std::array<int32_t, 2> values_f{};
    std::vector<int32_t> id_list;

    bool operator==(const ProfileServerEntry&) const = default;
};

constexpr int32_t kProfileNoBanner = -1;

struct PlayerProfile {
    PlayerProfile() = default;
    PlayerProfile(const core::EngineString& profile_name, int32_t profile_gender)
        : name(profile_name), gender(profile_gender)
    {
    }

    core::EngineString name;
    int32_t gender = 0;  // 0 male, 1 female; or the skin index with more skins for profiles
    int32_t banner = kProfileNoBanner;
    resources::FaceKey face_key;
    std::vector<ProfileServerEntry> servers;
    int32_t client_setting_0 = 0;
    std::array<int32_t, 6> client_settings{};

    bool operator==(const PlayerProfile&) const = default;
};

// The profile set of the program: selected_profile is -1 when there is none,
// else an index into profiles once the file was read or a window changed it.
struct ProfileSet {
    int32_t selected_profile = -1;
    std::vector<PlayerProfile> profiles;

    [[nodiscard]] int32_t profile_count() const { return static_cast<int32_t>(profiles.size()); }
    // The selected profile, or null when none is selected or the index is stale.
    [[nodiscard]] PlayerProfile* selected();
    // An index outside the list becomes 0 with profiles, else -1.
    void clamp_selected();
};

// The program's profile set (the network manager's), read at start-up.
ProfileSet& player_profiles();

}  // namespace zyn::network
