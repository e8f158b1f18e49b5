// Sounds and music for scripts: play a module sound at a position register
// or where the running trigger's object stands, ask the music player for a
// track or a cue, set the masks its random choice follows, and stop sounds.
// Every sound these operations start becomes the last-played channel.

#include "operations/sound_operations.h"

#include "core/position.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "script/script_errors.h"
#include "sound/music_player.h"
#include "sound/music_requests.h"
#include "sound/sound_system.h"

namespace {

constexpr int32_t kLastMusicRequestMode = 2;  // modes 0..2: after the track, after a fade, at once

void play_sound_at(int32_t sound, uint32_t flags, const Vec3& position)
{
    SoundPlayRequest request;
    request.channel_out = &last_played_sound_channel();
    request.flags = flags;
    request.position = position;
    sound_system().play_sound(sound, request, 0);
}

void play_sound_at_position(OperationCall& call)
{
    if (!check_sound_id(call.ints[0]))
        return;
    const Position* at = get_position_register(call, 1);
    if (!at)
        return;
    play_sound_at(call.ints[0], static_cast<uint32_t>(call.ints[2]), at->origin.to_vec3());
}

// Scene entities are not built yet, so no trigger refers to an object with a
// place of its own: the sound plays at the world's origin, as it does for a
// block that is not an object's trigger.
void play_sound(OperationCall& call)
{
    if (!check_sound_id(call.ints[0]))
        return;
    play_sound_at(call.ints[0], static_cast<uint32_t>(call.ints[1]), Vec3());
}

void request_music_track(OperationCall& call)
{
    if (!check_track_id(call.ints[0]))
        return;
    const int32_t mode = call.ints[1];
    if (mode < 0 || mode > kLastMusicRequestMode)
        return;
    MusicRequests& requests = music_requests();
    requests.requested_music_track = call.ints[0];
    requests.requested_music_fade = mode;
}

void request_cue_track(OperationCall& call)
{
    if (check_track_id(call.ints[0]))
        music_requests().requested_cue_track = call.ints[0];
}

void set_music_situation(OperationCall& call) { music_player().situation = static_cast<uint32_t>(call.ints[0]); }

void set_music_culture(OperationCall& call) { music_player().culture = static_cast<uint32_t>(call.ints[0]); }

void stop_every_sound(OperationCall& call) { stop_all_sounds(call.ints[0] != 0); }

void store_last_sound_channel(OperationCall& call) { call.store_int(last_played_sound_channel().get()); }

void stop_channel(OperationCall& call)
{
    if (call.ints[0] < 0)
        return;
    (void)stop_sound_channel(call.ints[0]);
}

constexpr OperationEntry kOperations[] = {
    {kOpPlaySoundAtPosition, play_sound_at_position},
    {kOpPlaySound, play_sound},
    {kOpRequestMusicTrack, request_music_track},
    {kOpRequestCueTrack, request_cue_track},
    {kOpSetMusicSituation, set_music_situation},
    {kOpSetMusicCulture, set_music_culture},
    {kOpStopAllSounds, stop_every_sound},
    {kOpStoreLastSoundChannel, store_last_sound_channel},
    {kOpStopSoundChannel, stop_channel},
};
static_assert(entries_match(kOperations, kSoundOpcodes));

}  // namespace

std::span<const OperationEntry> sound_operations() { return kOperations; }

SoundChannelIndex& last_played_sound_channel()
{
    static SoundChannelIndex channel;
    return channel;
}
