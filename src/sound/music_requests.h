#pragma once
// What scripts asked of the music player; it clears each request it takes.
// A new game starts with none (reset_music_requests). Main thread only.

#include <cstdint>

namespace zyn::sound {

struct MusicRequests {
    int32_t requested_music_track = -1;  // -1: none
    int32_t requested_music_fade = 0;    // fade mode of that request, 0..2
    int32_t requested_cue_track = -1;    // -1: none
};

MusicRequests& music_requests();
// Drops every request.
void reset_music_requests();

}  // namespace zyn::sound
