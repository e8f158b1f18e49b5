#pragma once
// One line of the module's music.txt: a track file with the situations and
// cultures in which it may start and in which it may go on playing.
//
// music.txt, blank-separated tokens: the track count, then per track the
// file name, the start flags and the continue flags.

#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"

namespace zyn::core {
class TextFileReader;
}

namespace zyn::sound {

// Track flag bits; the module defines the other bits as situations.
constexpr uint32_t kTrackCultureMask = 0x3F;    // six culture bits
constexpr uint32_t kTrackLooping = 0x40;        // the stream loops
constexpr uint32_t kTrackStartsAtOnce = 0x80;   // no random delay once chosen
constexpr uint32_t kTrackPlaysThrough = 0x100;  // never faded or cut; starting it clears the situation

struct MusicTrack {
    uint32_t flags = 0;              // start flags as read
    uint32_t continue_flags = 0;     // start flags OR the continue flags read
    uint32_t start_cultures = 0;     // flags & 0x3F, or 0x3F when that is 0
    uint32_t continue_cultures = 0;  // (continue_flags & 0x3F) | start_cultures
    core::EngineString file_name;    // the path found for the track's file
};

// Reads the tracks that follow in music.txt; module_path is the running
// module's folder (ends in '\'). Files are looked for in the module's
// "music" and "Music" folders, then in the program's; the last form is used
// when none exists.
std::vector<MusicTrack> read_music_tracks(core::TextFileReader& reader, const core::EngineString& module_path);

}  // namespace zyn::sound
