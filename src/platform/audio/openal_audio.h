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
// while another runs answers output_failed. The layer's bookkeeping is
// AudioBookkeeping's; this class adds the device.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio_bookkeeping.h"

namespace zyn::platform {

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

class OpenAlAudio final : public AudioBookkeeping {
public:
    explicit OpenAlAudio(OpenAlOptions options = {});
    ~OpenAlAudio() override;

    // A backend holding the system's default device, which init with the
    // auto-detect output then uses; null when that device does not open.
    static std::unique_ptr<OpenAlAudio> open_default_device(OpenAlOptions options = {});

    std::string describe() const override;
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

    // Diagnostics.
    [[nodiscard]] int32_t channel_count() const { return static_cast<int32_t>(m_channels.size()); }
    [[nodiscard]] bool has_efx() const;
    [[nodiscard]] std::string device_name() const;
    // The occlusion of a playing 3D channel as of the last update.
    [[nodiscard]] std::optional<Occlusion> channel_occlusion(ChannelHandle channel) const;

private:
    struct SoundData;
    struct Voice;

    void refresh_sound(size_t index) override;
    void channel_ending(int32_t index, ChannelEndReason reason) override;
    void channel_changed(int32_t index, ChannelChange change) override;
    void listener_changed(int32_t listener) override;
    void sound_releasing(size_t index) override;
    void shut_down() override;

    AudioResult open_output();
    [[nodiscard]] bool has_played_out(int32_t index) const;
    void apply_hold(int32_t index);
    void apply_pitch(int32_t index);
    void apply_spatial_mode(int32_t index);
    void apply_3d_attributes(int32_t index);
    void update_occlusion(int32_t index);
    void apply_direct_path(int32_t index);
    void apply_listener();
    void release_everything();

    OpenAlOptions m_options;
    std::unique_ptr<OpenAlOutput> m_output;
    std::unique_ptr<StreamFeeder> m_feeder;
    int32_t m_output_kind = kOutputAutoDetect;
    int32_t m_sample_rate = 0;  // asked of the device; 0 for its own
    uint32_t m_init_flags = 0;
    float m_rolloff_scale = 1.0f;
    int64_t m_last_update = 0;
    int64_t m_unrendered_ns = 0;          // the no-sound output's time not yet mixed
    std::vector<SoundData> m_sound_data;  // per sound slot
    std::vector<Voice> m_voices;          // per channel
};

}  // namespace zyn::platform
