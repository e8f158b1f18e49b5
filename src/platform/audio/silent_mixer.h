#pragma once
// The silent backend of the audio layer: it mixes nothing, but keeps every
// sound, channel, listener and geometry with its state and advances each
// channel's play position by the time its clock moved between updates, so a
// run without a sound device behaves like one with it, and tests can see
// what plays, what ended and what was cut.
//
// Files are opened for real: a missing file is file_not_found, an empty or
// broken WAVE file bad_format. WAVE files give their frequency and length;
// other files (no decoder exists for them) get the options' length.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio_system.h"
#include "platform/audio/channel_claim.h"
#include "platform/audio/occlusion_geometry.h"

namespace platform {

struct SilentMixerOptions {
    // Monotonic time in nanoseconds; the default is the performance counter.
    std::function<int64_t()> clock;
    uint32_t version = kAudioLayerVersion;
    int32_t driver_count = 1;
    uint32_t driver_caps = 0;
    SpeakerMode driver_speaker_mode = SpeakerMode::stereo;
    std::string driver_name = "Silent output";
    // The answer of init for the output and channel count chosen; null answers ok.
    std::function<AudioResult(int32_t output, int32_t max_channels, SpeakerMode mode)> init_answer;
    // Updates a non-blocking stream takes to open (0: open at creation).
    int32_t stream_open_updates = 1;
    // Frequency and length of files that are not WAVE files.
    float other_frequency = 44100.0f;
    uint32_t other_length_pcm = 44100;
};

// Snapshots for tests and diagnostics.
struct MixerChannel {
    int32_t index = -1;
    std::string path;           // of the sound it plays
    uint32_t mode = 0;
    bool paused = false;
    AudioVector position;
    AudioVector velocity;
    float volume = 1.0f;
    float frequency = 0.0f;
    int32_t priority = 0;
    uint32_t position_pcm = 0;
    void* user_data = nullptr;
    bool has_end_callback = false;
};

struct MixerChannelEnd {
    int32_t index = -1;
    std::string path;
    ChannelEndReason reason = ChannelEndReason::played_out;
};

struct MixerListener {
    AudioVector position;
    AudioVector velocity;
    AudioVector forward{0.0f, 0.0f, 1.0f};
    AudioVector up{0.0f, 1.0f, 0.0f};
};

class SilentMixer final : public AudioSystem {
public:
    static constexpr int32_t kMaxListeners = 4;

    explicit SilentMixer(SilentMixerOptions options = {});
    ~SilentMixer() override;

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

    // What the mixer holds now.
    [[nodiscard]] std::vector<MixerChannel> playing_channels() const;  // in index order
    [[nodiscard]] std::optional<MixerChannel> find_channel(int32_t index) const;
    [[nodiscard]] const std::vector<MixerChannelEnd>& ended_channels() const { return m_ended; }
    void clear_ended_channels() { m_ended.clear(); }
    [[nodiscard]] std::vector<std::string> live_sound_paths() const;  // in creation-slot order
    [[nodiscard]] const MixerListener& listener(int32_t index) const { return m_listeners[index]; }
    [[nodiscard]] std::vector<MixerGeometry> live_geometries() const { return m_geometry.live_geometries(); }
    // The start-up calls in order, as "name value ...", for checking fallback orders.
    [[nodiscard]] const std::vector<std::string>& start_calls() const { return m_start_calls; }
    [[nodiscard]] bool is_initialized() const { return m_initialized; }
    [[nodiscard]] bool is_closed() const { return m_closed; }
    [[nodiscard]] int32_t output() const { return m_output; }
    [[nodiscard]] uint32_t init_flags() const { return m_init_flags; }
    [[nodiscard]] SpeakerMode speaker_mode() const { return m_speaker_mode; }
    SilentMixerOptions& options() { return m_options; }

private:
    struct SoundSlot;
    struct ChannelSlot;

    SoundSlot* find_sound(SoundHandle sound);
    const SoundSlot* find_sound(SoundHandle sound) const;
    ChannelSlot* find_channel_slot(ChannelHandle channel);  // in use and current
    ChannelHandle channel_handle(int32_t index) const;
    MixerChannel snapshot(int32_t index) const;
    void end_channel(int32_t index, ChannelEndReason reason);
    void advance(double seconds);
    void finish_openings();
    AudioResult check_running() const;

    SilentMixerOptions m_options;
    std::vector<std::string> m_start_calls;
    bool m_initialized = false;
    bool m_closed = false;
    int32_t m_output = kOutputAutoDetect;
    uint32_t m_init_flags = 0;
    SpeakerMode m_speaker_mode = SpeakerMode::stereo;
    int64_t m_last_update = 0;
    uint64_t m_next_start_order = 0;
    std::vector<SoundSlot> m_sounds;
    std::vector<ChannelSlot> m_channels;
    OcclusionGeometry m_geometry;
    std::vector<MixerChannelEnd> m_ended;
    MixerListener m_listeners[kMaxListeners];
};

}  // namespace platform
