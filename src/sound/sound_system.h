#pragma once
// SoundSystem: the one global object that plays the game's sound effects over
// the audio layer. It starts the audio system with the sound settings, keeps
// the module's sample and sound tables from sounds.txt, maps the engine's own
// sounds to module sound ids, plays a named sound as a positioned 3D or flat
// channel (distance variants, random sample choice, priorities, pitch), keeps
// the 3D listener, stops sounds and builds occlusion geometry from collision
// bodies. The music player runs on the same audio system and drives its update.
//
// Every operation except start does nothing while sound is off (the
// start-up copy of [Sound] bSound, sound_switches()), and play_sound then only writes -1
// to the caller's channel index. Main thread only, except the channel-end
// callback (see SoundChannelIndex).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/math/position.h"
#include "core/math/vec3.h"
#include "core/text/engine_string.h"
#include "platform/audio/audio_system.h"
#include "platform/threads/threads.h"
#include "sound/engine_sounds.h"
#include "sound/sound_channel_index.h"

namespace zyn::core {
class TextFileReader;
}

namespace zyn::sound {

class MusicPlayer;
class OcclusionBody;
class SoundSystem;

SoundSystem& sound_system();

// Sample flags.
constexpr uint32_t kSampleFlat = 0x1;  // no 3D position, no distance attenuation
constexpr uint32_t kSampleLooping = 0x2;
constexpr uint32_t kSampleRandomStart = 0x4;    // starts at a random place in the sample
constexpr uint32_t kSampleStreamed = 0x8;       // opened as a stream at each play; no pitch variation
constexpr uint32_t kSamplePriorityMask = 0xF0;  // priority class 1-15; 0 means 5
constexpr uint32_t kSampleVolumeMask = 0xF00;   // volume 1-15 of 15; 0 means 10

// Sound kind flags.
constexpr uint32_t kSoundRelayToAll = 0x100000;            // a server sends it to every client
constexpr uint32_t kSoundHasDistanceVariants = 0x1000000;  // the next records are it heard from farther away

// A request to play a sound, filled by the caller and completed by the system.
struct SoundPlayRequest {
    SoundChannelIndex* channel_out = nullptr;  // receives the channel index, -1 when nothing plays or it ended
    int32_t sample = -1;                       // sample index; set by play_sound
    uint32_t flags = 0;                        // the caller may set kSampleFlat; the sample's flags are OR-ed in
    core::Vec3 position;                       // world position of the source (may be pulled toward the listener)
    core::Vec3 velocity;                       // metres per second, for Doppler
    float frequency_factor = 1.0f;             // pitch factor, 1 for none
    int32_t priority = 0;                      // channel priority, computed when played
};

struct SoundSample {
    platform::SoundHandle sound;  // none while not loaded (sound off, file missing, streamed)
    uint32_t flags = 0;
    core::EngineString file_name;    // as read; the full path for a streamed sample; empty when no file was found
    float length_seconds = 0.0f;     // length_pcm / default_frequency
    float default_frequency = 1.0f;  // Hz; 1 until known
    uint32_t length_pcm = 0;

    // Plays this sample for a request whose `sample` is set to its index.
    void play(SoundPlayRequest& request, SoundSystem& system = sound_system()) const;
};

struct SoundKind {
    core::EngineString name;  // for example "snd_click"
    uint32_t flags = 0;
    std::vector<int32_t> sample_ids;   // indices into the sample table, as read
    std::vector<int32_t> sample_tags;  // one per sample; 0 matches every tag; only the low byte counts
};

// What the sound system reads from its surroundings.
struct SoundSystemHooks {
    std::function<bool()> sound_enabled;                                   // the start-up copy of [Sound] bSound
    std::function<std::unique_ptr<platform::AudioSystem>()> create_audio;  // null result: cannot create
    std::function<core::EngineString()> language_code;                     // the current language folder's name
};

class SoundSystem {
public:
    static constexpr int32_t kPendingSlotCount = 100;

    // The global one: the start-up sound switch, the machine's audio
    // backend and the current language.
    SoundSystem();
    explicit SoundSystem(SoundSystemHooks hooks);
    ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // Makes the audio system that start() takes up, so that the start-up
    // log can say early what plays the sound: its description ("OpenAL Soft
    // 1.19.1", "the silent mixer"), or "off" when sound is off and nothing
    // is made.
    [[nodiscard]] std::string prepare_audio();
    // Starts the audio system; once at start-up.
    void start();
    // Shutdown: close stops the output early, release frees the audio system
    // late; both do nothing while there is no audio system.
    void close();
    void release();
    [[nodiscard]] platform::AudioSystem* audio() const { return m_audio.get(); }
    [[nodiscard]] bool is_sound_on() const;

    // Replaces the tables from a reader positioned after the sounds.txt header.
    void read_sounds(core::TextFileReader& reader, int32_t version);
    [[nodiscard]] int32_t sample_count() const { return static_cast<int32_t>(samples.size()); }
    [[nodiscard]] int32_t sound_count() const { return static_cast<int32_t>(sounds.size()); }

    // Plays one sample of a named sound; tag 0 or below means any sample.
    void play_sound(int32_t sound_id, SoundPlayRequest& request, int32_t tag);
    // Plays the module's sound bound to an engine sound slot, without a
    // place in the world (the campaign's quest and money sounds); nothing
    // for a slot the module lacks or outside the table.
    void play_engine_sound(int32_t slot);
    // Starts the channels of streamed samples whose streams have opened.
    void update_pending_streams();
    platform::AudioResult stop_sound_channel(int32_t channel_index);
    // Play position x 100 / length, both in milliseconds; -1 when the channel does not play.
    int32_t get_channel_play_percent(platform::ChannelHandle channel);
    // The same for the channel of that index; -1 also for an index the audio system refuses.
    int32_t get_channel_index_play_percent(int32_t channel_index);
    // Stops every playing channel (only looping ones unless `all`) except the
    // two music channels, and puts the listener back at the identity frame.
    void stop_all_sounds(bool all);
    void set_sound_listener(const core::Position& frame, const core::Vec3& velocity);

    // Occlusion geometry from a face or composite body; none when there is
    // nothing to build or occlusion is off. The tables below own the pairs.
    platform::GeometryHandle create_sound_geometry(const OcclusionBody* body, float occlusion_scale);
    // Places a geometry in the world: its scale, position and rotation
    // (forward and up), and whether it occludes at all.
    void place_sound_geometry(platform::GeometryHandle geometry, const core::Vec3& scale, const core::Vec3& position,
                              const core::Vec3& forward, const core::Vec3& up, bool active);
    // Releases every geometry in body_by_geometry and empties both tables (a new scene).
    void release_all_sound_geometry();
    // Releases the geometries built from one body and forgets its pairs (the body went away).
    void release_body_sound_geometry(const OcclusionBody* body);
    // How far from the world's centre occlusion geometry reaches (metres, >
    // 0): a mission sets it from its scene's size. Kept while sound is on.
    void set_occlusion_world_size(float size);
    [[nodiscard]] float occlusion_world_size() const { return m_occlusion_world_size; }

    // The music player whose two channels stop_all_sounds spares.
    void set_music_player(const MusicPlayer* player) { m_music_player = player; }

    std::vector<SoundSample> samples;
    std::vector<SoundKind> sounds;                          // a sound id is an index
    core::Position listener_frame;                          // its origin is where distances are measured from
    int32_t engine_sound_ids[kEngineSoundCount];            // -1 when the module lacks that sound
    float engine_sound_relay_distances[kEngineSoundCount];  // metres within which a server relays it
    std::multimap<const OcclusionBody*, platform::GeometryHandle> geometry_by_body;
    std::multimap<platform::GeometryHandle, const OcclusionBody*> body_by_geometry;
    // Guards the pending slots.
    platform::CriticalSection sound_lock;
    SoundPlayRequest pending_requests[kPendingSlotCount];
    platform::SoundHandle pending_streams[kPendingSlotCount];  // none marks a free slot

private:
    friend struct SoundSample;

    platform::AudioResult create_audio_system(bool legacy_output);
    void read_sample(core::TextFileReader& reader, SoundSample& sample);
    void read_sound(core::TextFileReader& reader, SoundKind& sound, int32_t version);
    void map_engine_sounds();
    void release_sample_table();
    void configure_channel(platform::ChannelHandle channel, const SoundSample& sample, const SoundPlayRequest& request,
                           uint64_t ticket);
    void release_finished_streams();

    SoundSystemHooks m_hooks;
    std::unique_ptr<platform::AudioSystem> m_audio;
    std::unique_ptr<platform::AudioSystem> m_prepared_audio;  // made by prepare_audio, taken by start
    const MusicPlayer* m_music_player = nullptr;
    float m_occlusion_world_size = 0.0f;  // metres; 0 until a mission sets it
    // The ticket bound to each pending request's channel index (0 when none).
    uint64_t m_pending_tickets[kPendingSlotCount] = {};
    // Streams whose channels started; each is released once its channel is over.
    struct PlayingStream {
        platform::SoundHandle stream;
        platform::ChannelHandle channel;
    };
    std::vector<PlayingStream> m_playing_streams;
};

inline platform::AudioVector to_audio_vector(const core::Vec3& v) { return platform::AudioVector{v.x, v.y, v.z}; }

// The operations other subsystems call, on the global sound system.
platform::AudioResult stop_sound_channel(int32_t channel_index);
int32_t get_channel_play_percent(platform::ChannelHandle channel);
int32_t get_channel_index_play_percent(int32_t channel_index);
void stop_all_sounds(bool all);
void set_sound_listener(const core::Position& frame, const core::Vec3& velocity);
platform::GeometryHandle create_sound_geometry(const OcclusionBody* body, float occlusion_scale);

// Reads the running module's sounds.txt into the sound system; a missing
// file ends the program with "Unable to open file <path>".
void load_sounds_file(SoundSystem& system = sound_system());

}  // namespace zyn::sound
