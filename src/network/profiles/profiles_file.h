#pragma once
// profiles.dat: the player profiles in the user's application-data folder.
// All integers little-endian; a string is an int32 byte count, then the bytes
// (no terminator). Written as version 10; a file of an older version keeps
// the defaults of the fields it lacks ("v>N": present from version N + 1).
//
//   file:    int32 version | int32 selected_profile | int32 count | count x profile
//   profile: string name | v>5 int32 gender | v>6 int32 banner | 4 x uint64 face key
//            | v>1 uint32 n, n x server | v>2 int32 client_setting_0
//            | v>2 uint32 m, m x server (an old list: written as 0, read and dropped)
//            | v>8 int32 settings[0], settings[1], reserved, settings[2], reserved,
//                  settings[3], settings[4], settings[5] (reserved: written 0, dropped)
//   server:  string name | int32 value_a, value_b, value_c | v>7 uint64 reserved (0)
//            | int32 value_d | 4 x string texts | 4 x int32 values_e[0..3]
//            | v>4 int32 values_e[4], values_e[5] | v>9 2 x int32 values_f
//            | v>3 uint32 k, k x int32 id_list
//
// The file comes from the user's folder and may be damaged: a file that ends
// inside a field, or whose counts and lengths do not fit the bytes it holds,
// is refused whole (one warning names it) and the profile set stays as it was.

#include <cstdint>
#include <string>

#include "core/text/engine_string.h"

namespace zyn::network {

struct ProfileSet;

constexpr int32_t kProfilesFileVersion = 10;
constexpr const char* kProfilesFileName = "profiles.dat";

enum class ProfilesReadResult : int32_t {
    loaded,   // the set now holds the file's profiles
    missing,  // no file (or unreadable): nothing changed
    too_new,  // a version above 10: ignored, nothing changed
    damaged,  // truncated or corrupt: refused, nothing changed
};

// The set as the version-10 bytes of the file.
[[nodiscard]] std::string encode_profiles(const ProfileSet& set);
// Replaces the set by the bytes' profiles only when every field was read;
// otherwise the set is untouched (too_new or damaged).
[[nodiscard]] ProfilesReadResult decode_profiles(const std::string& bytes, ProfileSet& set);

// <app data>/profiles.dat (empty when the folder cannot be named).
[[nodiscard]] core::EngineString profiles_file_path();

// Loads the file at path into the set; a damaged file is named in one warning.
ProfilesReadResult read_profiles_file(ProfileSet& set, const core::EngineString& path);
// The program's set from its file (at start-up).
ProfilesReadResult read_profiles_file();
// Writes the whole set as version 10 through a temporary file, so the old
// file stays whole when writing fails (logged by the user-file writer).
bool write_profiles_file(const ProfileSet& set, const core::EngineString& path);
// The program's set to its file.
bool write_profiles_file();

}  // namespace zyn::network
