#pragma once
// The OpenAL Soft backend of the audio layer, with libsndfile decoding.
//
// Outputs: auto-detect and the legacy output open the system's default
// device; device outputs kFirstDeviceOutput + i open the i-th device OpenAL
// Soft lists (outputs past the list are refused); the no-sound output is a
// loopback device that update mixes for the time that passed and throws
// away, so channels advance and end as they would on a device. The sample
// rate of set_software_format is asked of the device; speaker mode, buffer
// sizes, sample format, resampler and channel counts other than init's are
// kept but OpenAL Soft chooses those itself.
//
// Every channel has a source of its own from init on, so channels are voices:
// when all are busy, play_sound takes the least important one as the layer
// says. When the device grants fewer sources than init asks for, there are
// that many channels.
//
// Samples are decoded whole into a buffer at creation (or on the decoding
// thread when non-blocking); streams are decoded while they play, see
// openal_stream.h. A stream plays on one channel at a time: playing it again
// ends its channel and starts it over.
//
// 3D: positions, velocities and the listener are given in the layer's
// handedness (left-handed unless init has kInitRightHanded3d) and turned
// into OpenAL's right-handed space. Channels attenuate between the sound's
// minimum and maximum distance by the inverse law times the roll-off scale
// (the gain stays at the maximum's beyond it); the distance factor scales the
// speed of sound for Doppler. Only listener 0 is heard; the others are kept.
// Flat (2D) mono channels pan by the sound's pan; flat stereo channels play
// their two channels as they are. Loop modes: bidirectional loops play as
// normal loops.
//
// The direct path of each 3D channel is worked out at every update: the
// occlusion of the polygons between listener and source (occlusion_geometry.h)
// lowers the gain by its direct value; where the device has EFX a low-pass
// filter also takes the highs off for occlusion (with
// kInitOcclusionLowpass), for sources behind the listener (with
// kInitHrtfLowpass) and with distance between minimum and maximum (with
// kInitDistanceFiltering). The layer has no reverb, so the reverb occlusion is
// worked out and kept (channel_occlusion) but lowers nothing.
//
// Only one OpenAL backend plays per process at a time: init of a second one
// while another runs answers output_failed.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio_system.h"
#include "platform/audio/channel_claim.h"
#include "platform/audio/occlusion_geometry.h"

namespace platform {

class OpenAlOutput;
class StreamFeeder;

struct OpenAlOptions {
    // Monotonic time in nanoseconds, for the no-sound output's mixing; the
    // default is the performance counter.
    std::function<int64_t()> clock;
    // Streams are decoded on a thread of their own; without it, update
    // decodes them (tests that want every step on one thread).
    bool decoding_thread = true;
};

class OpenAlAudio final : public AudioSystem {
public:
    static constexpr int32_t kMaxListeners = 4;

    explicit OpenAlAudio(OpenAlOptions options = {});
    ~OpenAlAudio() override;

    // A backend holding the system's default device, which init with the
    // auto-detect output then uses; null when that device does not open.
    static std::unique_ptr<OpenAlAudio> open_default_device(OpenAlOptions options = {});

    AudioResult get_version(uint32_t& version) override;
    AudioResult set_hardware_channels(int32_t count) override;
    AudioResult set_software_channels(int32_t count) override;
    AudioResult get_driver_count(int32_t& count) override;
    AudioResult get_driver_caps(int32_t driver, uint32_t& caps, SpeakerMode& speaker_mode) override;
    AudioResult get_driver_name(int32_t driver, std::string& name) override;
    AudioResult set_speaker_mode(SpeakerMode mode) override;
    AudioResult set_buffer_size(uint32_t samples_per_buffer, int32_t buffer_count) override;
    AudioResult set_software_format(int32_t sample_rate, SampleFormat format, int32_t output_channels,
                                    int32_t max_input_channels, Resampler resampler) override;
    AudioResult set_output(int32_t output) override;
    AudioResult init(int32_t max_channels, uint32_t flags) override;
    AudioResult set_3d_settings(float doppler_scale, float distance_factor, float rolloff_scale) override;
    AudioResult close() override;
    AudioResult update() override;
    AudioResult get_channels_playing(int32_t& count) override;
    AudioResult set_listener(int32_t listener, const AudioVector* position, const AudioVector* velocity,
                             const AudioVector* forward, const AudioVector* up) override;

    AudioResult create_sound(const std::string& path, uint32_t mode, SoundHandle& sound) override;
    AudioResult release_sound(SoundHandle sound) override;
    AudioResult get_open_state(SoundHandle sound, OpenState& state) override;
    AudioResult set_3d_min_max_distance(SoundHandle sound, float min_distance, float max_distance) override;
    AudioResult get_sound_defaults(SoundHandle sound, SoundDefaults& defaults) override;
    AudioResult set_sound_defaults(SoundHandle sound, const SoundDefaults& defaults) override;
    AudioResult set_sound_default_priority(SoundHandle sound, int32_t priority) override;
    AudioResult get_sound_length(SoundHandle sound, uint32_t& length, TimeUnit unit) override;
    AudioResult play_sound(SoundHandle sound, bool paused, ChannelHandle& channel) override;

    AudioResult get_channel(int32_t index, ChannelHandle& channel) override;
    AudioResult get_channel_index(ChannelHandle channel, int32_t& index) override;
    AudioResult is_playing(ChannelHandle channel, bool& playing) override;
    AudioResult stop_channel(ChannelHandle channel) override;
    AudioResult set_channel_mode(ChannelHandle channel, uint32_t mode) override;
    AudioResult get_channel_mode(ChannelHandle channel, uint32_t& mode) override;
    AudioResult set_channel_3d_attributes(ChannelHandle channel, const AudioVector* position,
                                          const AudioVector* velocity) override;
    AudioResult set_channel_volume(ChannelHandle channel, float volume) override;
    AudioResult get_channel_volume(ChannelHandle channel, float& volume) override;
    AudioResult set_channel_frequency(ChannelHandle channel, float frequency) override;
    AudioResult get_channel_frequency(ChannelHandle channel, float& frequency) override;
    AudioResult set_channel_priority(ChannelHandle channel, int32_t priority) override;
    AudioResult get_channel_priority(ChannelHandle channel, int32_t& priority) override;
    AudioResult set_channel_position(ChannelHandle channel, uint32_t position, TimeUnit unit) override;
    AudioResult get_channel_position(ChannelHandle channel, uint32_t& position, TimeUnit unit) override;
    AudioResult set_channel_paused(ChannelHandle channel, bool paused) override;
    AudioResult get_channel_paused(ChannelHandle channel, bool& paused) override;
    AudioResult set_channel_user_data(ChannelHandle channel, void* user_data) override;
    AudioResult get_channel_user_data(ChannelHandle channel, void*& user_data) override;
    AudioResult set_channel_end_callback(ChannelHandle channel, ChannelEndCallback callback) override;
    AudioResult get_channel_sound(ChannelHandle channel, SoundHandle& sound) override;

    AudioResult create_geometry(int32_t max_polygons, int32_t max_vertices, GeometryHandle& geometry) override;
    AudioResult add_geometry_polygon(GeometryHandle geometry, float direct_occlusion, float reverb_occlusion,
                                     bool double_sided, int32_t vertex_count, const AudioVector* vertices,
                                     int32_t& polygon_index) override;
    AudioResult set_geometry_position(GeometryHandle geometry, const AudioVector& position) override;
    AudioResult set_geometry_rotation(GeometryHandle geometry, const AudioVector& forward,
                                      const AudioVector& up) override;
    AudioResult set_geometry_scale(GeometryHandle geometry, const AudioVector& scale) override;
    AudioResult set_geometry_active(GeometryHandle geometry, bool active) override;
    AudioResult release_geometry(GeometryHandle geometry) override;

    // Diagnostics.
    [[nodiscard]] int32_t channel_count() const;
    [[nodiscard]] bool has_efx() const;
    [[nodiscard]] std::string device_name() const;
    // The occlusion of a playing 3D channel as of the last update.
    [[nodiscard]] std::optional<Occlusion> channel_occlusion(ChannelHandle channel) const;

private:
    struct SoundSlot;
    struct ChannelSlot;

    AudioResult check_running() const;
    AudioResult open_output();
    SoundSlot* find_sound(SoundHandle sound);
    ChannelSlot* find_channel_slot(ChannelHandle channel);
    const ChannelSlot* find_channel_slot(ChannelHandle channel) const;
    ChannelHandle channel_handle(int32_t index) const;
    // A non-blocking sound whose opening finished takes on what was read.
    void adopt_opened(SoundSlot& sound);
    void end_channel(int32_t index, ChannelEndReason reason);
    [[nodiscard]] bool has_played_out(const ChannelSlot& channel) const;
    void apply_hold(ChannelSlot& channel);
    void apply_pitch(ChannelSlot& channel);
    void apply_spatial_mode(ChannelSlot& channel);
    void apply_3d_attributes(ChannelSlot& channel);
    void update_occlusion(ChannelSlot& channel);
    void apply_direct_path(ChannelSlot& channel);
    void apply_listener();
    void release_everything();

    OpenAlOptions m_options;
    std::unique_ptr<OpenAlOutput> m_output;
    std::unique_ptr<StreamFeeder> m_feeder;
    bool m_initialized = false;
    bool m_closed = false;
    int32_t m_output_kind = kOutputAutoDetect;
    int32_t m_sample_rate = 0;  // asked of the device; 0 for its own
    uint32_t m_init_flags = 0;
    float m_rolloff_scale = 1.0f;
    int64_t m_last_update = 0;
    int64_t m_unrendered_ns = 0;  // the no-sound output's time not yet mixed
    uint64_t m_next_start_order = 0;
    std::vector<SoundSlot> m_sounds;
    std::vector<ChannelSlot> m_channels;
    OcclusionGeometry m_geometry;
    struct Listener {
        AudioVector position;
        AudioVector velocity;
        AudioVector forward{0.0f, 0.0f, 1.0f};
        AudioVector up{0.0f, 1.0f, 0.0f};
    };
    Listener m_listeners[kMaxListeners];
};

}  // namespace platform
