#pragma once
// What the profile window does to the profile set once a dialog is
// answered: the check of a typed name, a new or edited profile, a deletion
// with the selected profile kept inside the list.

#include <cstdint>

#include "core/text/engine_string.h"
#include "resources/characters/face_key.h"

namespace zyn::network {
struct ProfileSet;
}

namespace zyn::windows {

// A name is taken when it is shorter than this (after trimming).
constexpr int32_t kProfileNameLimit = 50;

enum class ProfileNameCheck : int32_t {
    blank,     // nothing but blanks: ignored without a message
    accepted,  // letters, digits and * - [ ] _ ~, shorter than the limit
    refused,   // shown as "ui_invalid_username"
};

// Trims the name in place and judges it.
[[nodiscard]] ProfileNameCheck check_profile_name(core::EngineString& name);

// The face generator's modes for a profile.
enum class ProfileFaceMode : int32_t { new_profile = 1, edit_profile = 2 };

// An accepted name: with editing, the selected profile takes the name and
// gender; otherwise a new profile (name, gender) with the face key is
// appended and selected. Answers the face generator's mode.
ProfileFaceMode apply_profile_name(network::ProfileSet& set, const core::EngineString& name, int32_t gender,
                                   bool editing, const resources::FaceKey& new_face);

// Removes the profile at index (nothing outside the list); a selected
// profile past the new end moves back by one, to -1 when none is left.
void delete_profile(network::ProfileSet& set, int32_t index);

}  // namespace zyn::windows
