// Sounds and music for scripts: play a module sound at a position register
// or where the running trigger's object stands, ask the music player for a
// track or a cue, set the masks its random choice follows, and stop sounds.
// Every sound these operations start becomes the last-played channel.

#include "operations/interface/sound_operations.h"

#include "core/math/position.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_errors.h"
#include "sound/music_player.h"
#include "sound/music_requests.h"
#include "sound/sound_system.h"

namespace zyn::operations {

namespace {

constexpr int32_t kLastMusicRequestMode = 2;  // modes 0..2: after the track, after a fade, at once

void play_sound_at(int32_t sound, uint32_t flags, const core::Vec3& position)
{
    sound::SoundPlayRequest request;
    request.channel_out = &last_played_sound_channel();
    request.flags = flags;
    request.position = position;
    sound::sound_system().play_sound(sound, request, 0);
}

void play_sound_at_position(script::OperationCall& call)
{
    if (!script::check_sound_id(call.ints[0]))
        return;
    const core::Position* at = get_position_register(call, 1);
    if (!at)
        return;
    play_sound_at(call.ints[0], static_cast<uint32_t>(call.ints[2]), at->origin.to_vec3());
}

// Scene entities are not built yet, so no trigger refers to an object with a
// place of its own: the sound plays at the world's origin, as it does for a
// block that is not an object's trigger.
void play_sound(script::OperationCall& call)
{
    if (!script::check_sound_id(call.ints[0]))
        return;
    play_sound_at(call.ints[0], static_cast<uint32_t>(call.ints[1]), core::Vec3());
}

void request_music_track(script::OperationCall& call)
{
    if (!script::check_track_id(call.ints[0]))
        return;
    const int32_t mode = call.ints[1];
    if (mode < 0 || mode > kLastMusicRequestMode)
        return;
    sound::MusicRequests& requests = sound::music_requests();
    requests.requested_music_track = call.ints[0];
    requests.requested_music_fade = mode;
}

void request_cue_track(script::OperationCall& call)
{
    if (script::check_track_id(call.ints[0]))
        sound::music_requests().requested_cue_track = call.ints[0];
}

void set_music_situation(script::OperationCall& call)
{
    sound::music_player().situation = static_cast<uint32_t>(call.ints[0]);
}

void set_music_culture(script::OperationCall& call)
{
    sound::music_player().culture = static_cast<uint32_t>(call.ints[0]);
}

void stop_every_sound(script::OperationCall& call) { sound::stop_all_sounds(call.ints[0] != 0); }

void store_last_sound_channel(script::OperationCall& call) { call.store_int(last_played_sound_channel().get()); }

void stop_channel(script::OperationCall& call)
{
    if (call.ints[0] < 0)
        return;
    (void)sound::stop_sound_channel(call.ints[0]);
}

constexpr OperationEntry kSoundOperations[] = {
    {script::kOpPlaySoundAtPosition, play_sound_at_position},
    {script::kOpPlaySound, play_sound},
    {script::kOpRequestMusicTrack, request_music_track},
    {script::kOpRequestCueTrack, request_cue_track},
    {script::kOpSetMusicSituation, set_music_situation},
    {script::kOpSetMusicCulture, set_music_culture},
    {script::kOpStopAllSounds, stop_every_sound},
    {script::kOpStoreLastSoundChannel, store_last_sound_channel},
    {script::kOpStopSoundChannel, stop_channel},
};
static_assert(entries_match(kSoundOperations, kSoundOpcodes));

}  // namespace

std::span<const OperationEntry> sound_operations() { return kSoundOperations; }

sound::SoundChannelIndex& last_played_sound_channel()
{
    static sound::SoundChannelIndex channel;
    return channel;
}

}  // namespace zyn::operations
