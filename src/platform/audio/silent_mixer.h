#pragma once
// The silent backend of the audio layer: it mixes nothing, but keeps every
// sound, channel, listener and geometry with its state and advances each
// channel's play position by the time its clock moved between updates, so a
// run without a sound device behaves like one with it, and tests can see
// what plays, what ended and what was cut.
//
// Files are opened for real: a missing file is file_not_found, an empty or
// broken WAVE file bad_format. WAVE files give their frequency and length;
// other files (it decodes nothing) get the options' length.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio_bookkeeping.h"

namespace zyn::platform {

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
    std::string path;  // of the sound it plays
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

using MixerListener = AudioBookkeeping::Listener;

class SilentMixer final : public AudioBookkeeping {
public:
    explicit SilentMixer(SilentMixerOptions options = {});
    ~SilentMixer() override;

    std::string describe() const override { return "the silent mixer"; }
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
    AudioResult update() override;
    AudioResult create_sound(const std::string& path, uint32_t mode, SoundHandle& sound) override;
    AudioResult play_sound(SoundHandle sound, bool paused, ChannelHandle& channel) override;
    AudioResult set_channel_position(ChannelHandle channel, uint32_t position, TimeUnit unit) override;
    AudioResult get_channel_position(ChannelHandle channel, uint32_t& position, TimeUnit unit) override;

    // What the mixer holds now.
    [[nodiscard]] std::vector<MixerChannel> playing_channels() const;  // in index order
    [[nodiscard]] std::optional<MixerChannel> find_channel(int32_t index) const;
    [[nodiscard]] const std::vector<MixerChannelEnd>& ended_channels() const { return m_ended; }
    void clear_ended_channels() { m_ended.clear(); }
    [[nodiscard]] std::vector<std::string> live_sound_paths() const;  // in creation-slot order
    // The start-up calls in order, as "name value ...", for checking fallback orders.
    [[nodiscard]] const std::vector<std::string>& start_calls() const { return m_start_calls; }
    [[nodiscard]] int32_t output() const { return m_output; }
    [[nodiscard]] uint32_t init_flags() const { return m_init_flags; }
    [[nodiscard]] SpeakerMode speaker_mode() const { return m_speaker_mode; }
    SilentMixerOptions& options() { return m_options; }

private:
    // A non-blocking stream's opening, per sound slot.
    struct Opening {
        OpenState state_when_open = OpenState::ready;
        int32_t updates_until_open = 0;
    };

    void channel_ending(int32_t index, ChannelEndReason reason) override;
    MixerChannel snapshot(int32_t index) const;
    void advance(double seconds);
    void finish_openings();

    SilentMixerOptions m_options;
    std::vector<std::string> m_start_calls;
    int32_t m_output = kOutputAutoDetect;
    uint32_t m_init_flags = 0;
    SpeakerMode m_speaker_mode = SpeakerMode::stereo;
    int64_t m_last_update = 0;
    std::vector<Opening> m_openings;  // per sound slot
    std::vector<double> m_positions;  // per channel: frames played, fractional
    std::vector<MixerChannelEnd> m_ended;
};

}  // namespace zyn::platform
