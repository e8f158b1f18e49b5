#pragma once
// The audio layer: one system object that opens sound files as samples
// (decoded into memory) or streams, plays them on numbered channels with 3D
// positions, volume, pitch and priority, keeps the 3D listener and occlusion
// geometry, and advances all of it on update.
//
// Sounds, channels and geometries are addressed by value handles. A handle
// goes stale when its object is released, or, for a channel, when the channel
// stops; calls on a stale handle answer AudioResult::invalid_handle, so a kept
// handle can never reach an object that took over the same slot.
//
// Every call comes from one thread (the engine's main thread). Channel-end
// callbacks run inside the call that ended the channel: update for a sound that
// played to its end, stop_channel, release_sound, close, or play_sound when it
// takes the channel of a less important sound.

#include <cstdint>
#include <memory>
#include <string>

namespace zyn::platform {

enum class AudioResult : int32_t {
    ok = 0,
    invalid_handle = 1,  // null or stale handle
    invalid_param = 2,
    not_initialized = 3,  // init has not succeeded, or the system was closed
    already_initialized = 4,
    file_not_found = 5,
    bad_format = 6,             // the file exists but cannot be decoded
    not_ready = 7,              // a stream that is still opening
    no_free_channel = 8,        // every channel plays a more important sound
    output_failed = 9,          // the output could not be started
    output_buffer_failed = 10,  // the output could not create its buffer; a plainer speaker mode may work
    unsupported = 11,           // the backend has no such output or setting
};

// The version this layer reports; the engine requires at least this one.
constexpr uint32_t kAudioLayerVersion = 0x00044464;

// Outputs. Device outputs, the kinds of sound device a machine may or may
// not have, are numbered kFirstDeviceOutput to kLastDeviceOutput; a backend
// maps the numbers it knows to its devices and refuses the others.
constexpr int32_t kOutputAutoDetect = 0;
constexpr int32_t kOutputNoSound = 1;       // mixes without a device
constexpr int32_t kOutputLegacyDevice = 2;  // the older, widely supported device interface
constexpr int32_t kFirstDeviceOutput = 6;
constexpr int32_t kLastDeviceOutput = 27;

enum class SpeakerMode : int32_t { raw = 0, mono, stereo, quad, surround, five_point_one, seven_point_one };
enum class SampleFormat : int32_t { pcm8 = 0, pcm16, pcm24, pcm32, pcm_float };
enum class Resampler : int32_t { none = 0, linear, cubic, spline };

// Driver capability bits.
constexpr uint32_t kDriverCapsEmulated = 0x2;  // mixed in software by the system; wants bigger buffers

// Init flags.
constexpr uint32_t kInitRightHanded3d = 0x2;
constexpr uint32_t kInitOcclusionLowpass = 0x8;
constexpr uint32_t kInitHrtfLowpass = 0x10;
constexpr uint32_t kInitExclusiveOutput = 0x100;
constexpr uint32_t kInitDistanceFiltering = 0x200;
constexpr uint32_t kInitGeometryUseClosest = 0x4000000;

// Sound and channel mode bits.
constexpr uint32_t kModeLoopOff = 0x1;
constexpr uint32_t kModeLoopNormal = 0x2;
constexpr uint32_t kModeLoopBidi = 0x4;
constexpr uint32_t kMode2d = 0x8;
constexpr uint32_t kMode3d = 0x10;
constexpr uint32_t kModeSample = 0x100;       // decoded into memory at creation
constexpr uint32_t kModeStream = 0x200;       // decoded while it plays
constexpr uint32_t kModeNonBlocking = 0x400;  // creation returns at once; see get_open_state
constexpr uint32_t kModeSoftware = 0x800;     // mixed by the layer, not by the device
constexpr uint32_t kModeLowMemory = 0x1000;   // keeps no name or other extras
constexpr uint32_t kModeLoopBits = kModeLoopOff | kModeLoopNormal | kModeLoopBidi;

enum class OpenState : int32_t { ready = 0, loading = 1, error = 2, buffering = 3 };
enum class TimeUnit : int32_t { pcm = 0, milliseconds = 1 };

struct AudioVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Opaque handles; 0 is none.
struct SoundHandle {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const SoundHandle&) const = default;
};
struct ChannelHandle {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const ChannelHandle&) const = default;
};
struct GeometryHandle {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    auto operator<=>(const GeometryHandle&) const = default;
};

// What a new channel starts with; set per sound.
struct SoundDefaults {
    float frequency = 44100.0f;  // Hz
    float volume = 1.0f;         // [0, 1]
    float pan = 0.0f;            // [-1, 1]
    int32_t priority = 128;      // [0, 256], 0 the most important
};

// Runs when a channel stops for any reason; the handle is already stale then.
using ChannelEndCallback = void (*)(ChannelHandle channel, void* user_data);

class AudioSystem {
public:
    virtual ~AudioSystem() = default;  // releases every sound, channel and geometry

    // What plays the sound, for the log's start-up lines: the library and
    // its version ("OpenAL Soft 1.19.1"), or "the silent mixer".
    [[nodiscard]] virtual std::string describe() const = 0;

    // Start-up; the settings before init apply to it.
    virtual AudioResult get_version(uint32_t& version) = 0;
    virtual AudioResult set_hardware_channels(int32_t count) = 0;
    virtual AudioResult set_software_channels(int32_t count) = 0;
    virtual AudioResult get_driver_count(int32_t& count) = 0;
    virtual AudioResult get_driver_caps(int32_t driver, uint32_t& caps, SpeakerMode& speaker_mode) = 0;
    virtual AudioResult get_driver_name(int32_t driver, std::string& name) = 0;
    virtual AudioResult set_speaker_mode(SpeakerMode mode) = 0;
    virtual AudioResult set_buffer_size(uint32_t samples_per_buffer, int32_t buffer_count) = 0;
    virtual AudioResult set_software_format(int32_t sample_rate, SampleFormat format, int32_t output_channels,
                                            int32_t max_input_channels, Resampler resampler) = 0;
    virtual AudioResult set_output(int32_t output) = 0;
    // max_channels: channels that may exist at once, audible or not.
    virtual AudioResult init(int32_t max_channels, uint32_t flags) = 0;
    virtual AudioResult set_3d_settings(float doppler_scale, float distance_factor, float rolloff_scale) = 0;
    // Stops every channel and the output; afterwards only the destructor is useful.
    virtual AudioResult close() = 0;
    // Advances the channels by the time since the last update, finishes stream
    // openings and runs the end callbacks of channels that played to their end.
    virtual AudioResult update() = 0;
    virtual AudioResult get_channels_playing(int32_t& count) = 0;
    // Any argument may be null to keep that value.
    virtual AudioResult set_listener(int32_t listener, const AudioVector* position, const AudioVector* velocity,
                                     const AudioVector* forward, const AudioVector* up) = 0;

    // Sounds.
    virtual AudioResult create_sound(const std::string& path, uint32_t mode, SoundHandle& sound) = 0;
    // Stops its channels first.
    virtual AudioResult release_sound(SoundHandle sound) = 0;
    virtual AudioResult get_open_state(SoundHandle sound, OpenState& state) = 0;
    virtual AudioResult set_3d_min_max_distance(SoundHandle sound, float min_distance, float max_distance) = 0;
    virtual AudioResult get_sound_defaults(SoundHandle sound, SoundDefaults& defaults) = 0;
    virtual AudioResult set_sound_defaults(SoundHandle sound, const SoundDefaults& defaults) = 0;
    // Only the priority of the defaults; allowed while a stream is still opening.
    virtual AudioResult set_sound_default_priority(SoundHandle sound, int32_t priority) = 0;
    virtual AudioResult get_sound_length(SoundHandle sound, uint32_t& length, TimeUnit unit) = 0;
    // Starts the sound on a free channel with the sound's defaults. When no
    // channel is free, the least important channel whose priority number is not
    // below the sound's is taken (it ends); otherwise no_free_channel.
    virtual AudioResult play_sound(SoundHandle sound, bool paused, ChannelHandle& channel) = 0;

    // Channels, numbered 0 .. max_channels - 1.
    // The handle of whatever the numbered channel holds now (is_playing tells whether it plays).
    virtual AudioResult get_channel(int32_t index, ChannelHandle& channel) = 0;
    virtual AudioResult get_channel_index(ChannelHandle channel, int32_t& index) = 0;
    virtual AudioResult is_playing(ChannelHandle channel, bool& playing) = 0;
    virtual AudioResult stop_channel(ChannelHandle channel) = 0;
    virtual AudioResult set_channel_mode(ChannelHandle channel, uint32_t mode) = 0;
    virtual AudioResult get_channel_mode(ChannelHandle channel, uint32_t& mode) = 0;
    virtual AudioResult set_channel_3d_attributes(ChannelHandle channel, const AudioVector* position,
                                                  const AudioVector* velocity) = 0;
    virtual AudioResult set_channel_volume(ChannelHandle channel, float volume) = 0;
    virtual AudioResult get_channel_volume(ChannelHandle channel, float& volume) = 0;
    virtual AudioResult set_channel_frequency(ChannelHandle channel, float frequency) = 0;
    virtual AudioResult get_channel_frequency(ChannelHandle channel, float& frequency) = 0;
    virtual AudioResult set_channel_priority(ChannelHandle channel, int32_t priority) = 0;
    virtual AudioResult get_channel_priority(ChannelHandle channel, int32_t& priority) = 0;
    virtual AudioResult set_channel_position(ChannelHandle channel, uint32_t position, TimeUnit unit) = 0;
    virtual AudioResult get_channel_position(ChannelHandle channel, uint32_t& position, TimeUnit unit) = 0;
    virtual AudioResult set_channel_paused(ChannelHandle channel, bool paused) = 0;
    virtual AudioResult get_channel_paused(ChannelHandle channel, bool& paused) = 0;
    virtual AudioResult set_channel_user_data(ChannelHandle channel, void* user_data) = 0;
    virtual AudioResult get_channel_user_data(ChannelHandle channel, void*& user_data) = 0;
    // Null removes the callback.
    virtual AudioResult set_channel_end_callback(ChannelHandle channel, ChannelEndCallback callback) = 0;
    virtual AudioResult get_channel_sound(ChannelHandle channel, SoundHandle& sound) = 0;

    // Occlusion geometry: polygons that muffle the sounds behind them.
    virtual AudioResult create_geometry(int32_t max_polygons, int32_t max_vertices, GeometryHandle& geometry) = 0;
    virtual AudioResult add_geometry_polygon(GeometryHandle geometry, float direct_occlusion, float reverb_occlusion,
                                             bool double_sided, int32_t vertex_count, const AudioVector* vertices,
                                             int32_t& polygon_index) = 0;
    virtual AudioResult set_geometry_position(GeometryHandle geometry, const AudioVector& position) = 0;
    virtual AudioResult set_geometry_rotation(GeometryHandle geometry, const AudioVector& forward,
                                              const AudioVector& up) = 0;
    virtual AudioResult set_geometry_scale(GeometryHandle geometry, const AudioVector& scale) = 0;
    virtual AudioResult set_geometry_active(GeometryHandle geometry, bool active) = 0;
    virtual AudioResult release_geometry(GeometryHandle geometry) = 0;
};

// The machine's audio backend: OpenAL Soft on the default device when that
// device opens, else the silent mixer, so sound runs everywhere. The
// environment variable ZYN2_AUDIO=openal or ZYN2_AUDIO=silent overrides the
// choice (openal even without a device: its init then fails). `note` gets one
// line for the log when the choice deserves one (no device, or an unknown
// ZYN2_AUDIO value), else it is emptied.
std::unique_ptr<AudioSystem> create_audio_system(std::string& note);

}  // namespace zyn::platform
